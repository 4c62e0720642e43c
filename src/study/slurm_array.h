#pragma once

// A study on a Slurm cluster: its pending runs as a job array, one run per
// array task.
//
// Task i of an array submitted with offset o runs the run on row i + o of
// FOLDER/slurm/manifest.csv (row 1 is the first run), a copy of the manifest
// made at the submission, so that the tasks keep their runs should the study
// be planned again while they wait. Slurm numbers array tasks from 0 to
// MaxArraySize - 1 (1000 by default): a study with more runs is submitted as
// several arrays with different offsets, each starting when the one before
// has ended, so that the limit of runs at a time holds for the whole study.
//
//   FOLDER/slurm/array.sbatch       the batch script of the last submission
//   FOLDER/slurm/manifest.csv       the tasks' map of the last submission
//   FOLDER/slurm/jobs.csv           every job submitted: job,offset,array,runs,submitted
//   FOLDER/slurm/log/JOB_TASK.txt   what each task printed

#include <filesystem>
#include <string>
#include <vector>

#include "study/plan.h"

namespace varod::study {

// One array: its task numbers; task + offset is the row of the run.
struct array_part {
  int offset = 0;
  std::vector<int> tasks;  // ascending, from 1
};

// The rows (ascending, from 1) as arrays whose task numbers run from 1 to at
// most `max_task`: the rows themselves while they fit, then arrays that start
// at task 1.
std::vector<array_part> split_rows(const std::vector<int>& rows, int max_task);

// Slurm's --array value of the tasks, "1-3,7,9-10", with "%M" when
// max_parallel > 0.
std::string array_range(const std::vector<int>& tasks, int max_parallel);

struct array_settings {
  std::filesystem::path varod_study;  // this program, as the tasks start it
  std::filesystem::path study_file, folder, varod2009;
  std::string job_name;
  std::string partition, time;  // empty: the cluster's default
  int cpus_per_run = 1;
  std::vector<std::string> submissions;  // the sbatch command lines, for the reader
  std::string array;                     // the array of a single part; empty when parts differ
};

// The batch script of the study's array tasks (sh). Paths are quoted for the
// shell; `time` and `partition` must not hold a quote or a line end.
std::string array_script(const array_settings& s);

// The study's Slurm folder and the files in it.
std::filesystem::path slurm_folder(const study_plan& plan);
inline constexpr const char* kArrayScript = "array.sbatch";
inline constexpr const char* kTaskManifest = "manifest.csv";
inline constexpr const char* kJobsFile = "jobs.csv";
inline constexpr const char* kTaskLogs = "log";

// The name of the study's jobs: "varod-study-FOLDERNAME", with characters
// other than letters, digits, '.', '_' and '-' made '_'.
std::string job_name(const study_plan& plan);

// A job submitted for the study (a line of jobs.csv).
struct submitted_job {
  std::string job;    // Slurm's job id
  int offset = 0;     // task + offset = row
  std::string array;  // the --array value
  int runs = 0;
  std::string submitted;  // UTC, "2026-12-12 10:03:04"
};

// The jobs of jobs.csv (none when the file does not exist). Throws io_error.
std::vector<submitted_job> read_jobs(const std::filesystem::path& file);

// Adds a job to jobs.csv. Throws io_error.
void add_job(const std::filesystem::path& file, const submitted_job& job);

// The job id that `sbatch --parsable` prints ("123" or "123;cluster"); ""
// when the line is not one.
std::string parsable_job_id(const std::string& line);

// The highest array task number the cluster takes, from the output of
// `scontrol show config` (MaxArraySize - 1); 1000, Slurm's default, when it
// does not say.
int max_array_task(const std::string& config);

// An array task in the queue, from `squeue --array --format=%F|%K|%T`.
enum class task_state { queued, running, ended };
struct queued_task {
  std::string job;  // the array's job id
  int task = 0;
  task_state state = task_state::queued;
};
std::vector<queued_task> parse_squeue(const std::string& text);

// The row of the manifest (from 1) that a task of a submitted job runs, or 0.
int task_row(const std::vector<submitted_job>& jobs, const std::string& job, int task);

}  // namespace varod::study
