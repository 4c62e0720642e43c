#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "motion/parameter_log.h"
#include "motion/result_spectra.h"

namespace varod::motion {

// varod2009 holds an exclusive lock (flock) on this file in its output folder
// for as long as it runs.
inline constexpr const char* run_lock_name = ".varod2009.lock";

// A shared lock on the run lock of a folder, held while a run's files are
// read, so that they are not read while a run is writing them. Without a lock
// file (a folder no run has used since locking began) nothing is locked. When
// a run holds the lock, `waiting` is called once and the lock is awaited.
class run_folder_lock {
 public:
  run_folder_lock(const std::filesystem::path& dir, const std::function<void()>& waiting);
  ~run_folder_lock();
  run_folder_lock(const run_folder_lock&) = delete;
  run_folder_lock& operator=(const run_folder_lock&) = delete;

 private:
  int fd_ = -1;
};

// The files of one run: the result file and the parameter log fort.10 beside
// it, read under the folder's run lock.
struct run_files {
  result_spectra result;
  std::filesystem::path log_path;
  std::optional<parameter_log> log;  // the log beside the result file, if any
  std::string log_mismatch;          // why that log is not the result's log; "" when it is
  double dom = 0.0;                  // frequency step (rad/s): exact when the log belongs
  bool log_belongs() const { return log.has_value() && log_mismatch.empty(); }
};

// Reads both files. Throws read_error when a file cannot be read, input_error
// when the result file is malformed (result_spectra.h).
run_files read_run(const std::filesystem::path& result_path, const std::function<void()>& waiting);

// Why `log` is not the log of the run that wrote `result` ("" when it is):
// a run writes its log's last block ("Radiation Coefficients") before its
// result file, so the log of that run shows that block at its end and is not
// newer than the result file; its counts of frequencies and points, its grid
// (nt samples of dt s give dom = 2 pi/(nt dt)) and its sign lines agree.
std::string log_mismatch(const parameter_log& log, bool newer_than_result,
                         const result_spectra& result);

}  // namespace varod::motion
