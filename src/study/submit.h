#pragma once

// varod-study submit: the runs of a study that are not complete, as a Slurm
// job array (slurm_array.h), submitted with sbatch.
//
// The study is planned, its manifest refreshed from the run folders, and
// every run that is not done (pending or failed) becomes an array task; a
// study whose job is still in the queue is not submitted again. The batch
// script and the tasks' map are written into FOLDER/slurm/, the job ids are
// added to FOLDER/slurm/jobs.csv as soon as sbatch gives them. With `wait`,
// sbatch waits for the job (its --wait) and the runs that did not end done
// are named.

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "study/plan.h"

namespace varod::study {

struct submit_options {
  std::string partition, time;  // empty: the cluster's default
  int max_parallel = 0;         // array tasks at a time; 0: no limit
  int cpus_per_run = 1;         // cores of each task, and OpenMP threads of its run
  bool wait = false;
  std::filesystem::path varod_study;  // this program, absolute
  std::filesystem::path varod2009;    // absolute
};

// A submission that cannot be made: sbatch missing, the cluster refusing the
// job, a job of the study still in the queue. The message says why, quoting
// Slurm's own words.
struct submit_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// sbatch on PATH. Throws submit_error when it is not installed.
std::filesystem::path find_sbatch();

// Submits the study with `sbatch` (write_plan first). Returns the exit status: 0 when the
// job was submitted (or nothing was left to run) and, with `wait`, every run
// ended done; 1 when runs failed. Throws submit_error, io_error.
int submit_study(const study_plan& plan, const std::filesystem::path& sbatch,
                 const submit_options& options, std::ostream& out, std::ostream& err);

}  // namespace varod::study
