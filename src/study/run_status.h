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

#include <filesystem>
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

run_status read_run_status(const std::filesystem::path& run_dir);

// Records how the process of a run ended. Throws io_error.
void record_exit(const std::filesystem::path& run_dir, int exit_status, const std::string& message);

// Forgets an earlier attempt, before the run starts again. Throws io_error.
void clear_exit(const std::filesystem::path& run_dir);

// The first line of what the program said about its end: the message line
// after "from Indat:" on its console (a rejected input), else the first line
// of its error stream that is not a warning.
std::string run_message(const std::filesystem::path& run_dir);

const char* state_name(run_state s);

}  // namespace varod::study
