#pragma once

// One run of varod2009 as a process of its own, as on a cluster:
//   varod2009 --quiet --results-only --output-dir RUN RUN/control.csv
// with OMP_NUM_THREADS set, its console in RUN/console.txt and its error
// stream in RUN/errors.txt.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "study/run_status.h"

namespace varod::study {

struct run_options {
  std::filesystem::path program;  // the varod2009 executable
  bool diagnostics = false;       // also write the source's diagnostic CSV files
  int threads = 1;                // OpenMP threads of each run
};

// The program's arguments for the run in `run_dir` (without the program).
std::vector<std::string> run_arguments(const run_options& o, const std::filesystem::path& run_dir);

// Starts the run; returns the process id. The child has the default
// dispositions of the stop signals and is sent SIGTERM should this process
// die first. Throws io_error when the output files cannot be made or the
// process cannot be started.
pid_t start_run(const run_options& o, const std::filesystem::path& run_dir);

// The exit status of a process from waitpid's status: its own, or 128 plus
// the number of the signal that ended it.
int exit_code(int wait_status);

// Starts the run, waits for it and records its end (run_status.h). A run
// that is already done is not started again. Returns its status, or none
// when a stop signal (SIGINT, SIGTERM, SIGHUP) to this process stopped the
// run: then the run is given the signal, its end is not recorded, and it
// stays pending. Slurm stops a task (scancel, its time limit) by signalling
// each of its processes in turn, so the run may end first: a run that did
// not end well is recorded only when no stop signal follows within a second.
std::optional<run_status> run_once(const run_options& o, const std::filesystem::path& run_dir);

// The number of processors this process may use.
int available_cores();

// varod2009 to use: `given` when not empty, else $VAROD2009, else the
// varod2009 beside this program (or in the build tree's driver folder), else
// the first on PATH. Throws io_error when none is executable.
std::filesystem::path find_varod2009(const std::string& given);

// The first line that `program --version` prints ("" when it prints none).
std::string program_version(const std::filesystem::path& program);

}  // namespace varod::study
