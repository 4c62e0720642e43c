#pragma once

// The state of one run, read from its folder. This is the one rule that
// tells a complete run from an unfinished one, for `run`, for `collect` and
// for the array tasks of a cluster:
//
//   a run is done when its folder holds the file "exit-status" with status 0
//   and the result files grfault.axyz and fort.10;
//   it failed when "exit-status" holds another status;
//   it is pending otherwise (never started, interrupted, or killed).
//
// "exit-status" is written, under a temporary name and renamed, only after
// the varod2009 process has ended; its first line is the exit status, its
// second the first line of the program's message. It is removed before a run
// starts.
//
// While a run goes, its folder also holds "started": where and when its
// process started, and the Slurm array task that started it, if any. It is
// removed when the end is recorded, so a "started" beside no "exit-status"
// is a run that is going, or one that was killed before its end was recorded
// (a time limit, a lost node, a stopped `run`).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace varod::study {

enum class run_state { pending, done, failed };

struct run_status {
  run_state state = run_state::pending;
  int exit_status = -1;  // of the last attempt; -1 when none has ended
  std::string message;   // its first message line
};

// The files a run leaves in its folder besides the result files.
inline constexpr const char* kExitStatusFile = "exit-status";
inline constexpr const char* kConsoleFile = "console.txt";
inline constexpr const char* kErrorFile = "errors.txt";
inline constexpr const char* kControlFile = "control.csv";
inline constexpr const char* kStationsFile = "stations.csv";
inline constexpr const char* kStartedFile = "started";

run_status read_run_status(const std::filesystem::path& run_dir);

// Where and when the process of a run started.
struct run_start {
  std::string host;        // the machine's name
  long pid = 0;            // the varod2009 process there
  std::string slurm_task;  // "JOB_TASK" of the array task that runs it; empty outside Slurm
  std::string time;        // UTC, "2026-12-12 10:03:04"
};

// Records that the process `pid` of a run has started, with the Slurm array
// task of this process's environment (SLURM_ARRAY_JOB_ID, SLURM_ARRAY_TASK_ID).
// Throws io_error.
void record_start(const std::filesystem::path& run_dir, pid_t pid);

// The start of the run's process, when its end has not been recorded.
std::optional<run_start> read_start(const std::filesystem::path& run_dir);

// Records how the process of a run ended, and forgets its start. Throws
// io_error.
void record_exit(const std::filesystem::path& run_dir, int exit_status, const std::string& message);

// Forgets an earlier attempt, before the run starts again. Throws io_error.
void clear_exit(const std::filesystem::path& run_dir);

// The first line of what the program said about its end: the message line
// after "from Indat:" on its console (a rejected input), else the first line
// of its error stream that is not a warning.
std::string run_message(const std::filesystem::path& run_dir);

const char* state_name(run_state s);

}  // namespace varod::study
