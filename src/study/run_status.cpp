/*
 * Reads and writes the files in a run folder that decide its state. exit-status is written after
 * the process ends; started exists while it runs. The run's one-line message is drawn from the
 * console and error files. read_run_status applies the rule: a missing or malformed first line
 * counts as no status, nonzero is failed, and zero is done only when both result files exist.
 * record_exit writes exit-status before removing started, and clear_exit removes exit-status
 * before a new start.
 */
#include "study/run_status.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "study/files.h"

namespace varod::study {

run_status read_run_status(const std::filesystem::path& run_dir) {
  run_status s;
  std::ifstream in(run_dir / kExitStatusFile);
  // No file or no first line: pending with exit status -1.
  if (!in) return s;
  std::string line;
  if (!std::getline(in, line)) return s;
  try {
    std::size_t used = 0;
    s.exit_status = std::stoi(line, &used);
    // Trailing text such as "0x" counts as no status, as does a line stoi rejects ("zero").
    if (used != line.size()) return run_status{};
  } catch (const std::exception&) {
    return run_status{};
  }
  if (std::getline(in, line)) s.message = line;
  if (s.exit_status != 0) {
    s.state = run_state::failed;
  } else {
    std::error_code ec;
    // An error while checking either file counts as not present, so the run stays pending.
    const bool complete = std::filesystem::is_regular_file(run_dir / "grfault.axyz", ec) &&
                          std::filesystem::is_regular_file(run_dir / "fort.10", ec);
    s.state = complete ? run_state::done : run_state::pending;
  }
  return s;
}

void record_start(const std::filesystem::path& run_dir, pid_t pid) {
  char host[256] = {};
  // The size minus one keeps a terminating zero even when the name is cut short; on failure the
  // host is empty.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string task;
  const char* job = std::getenv("SLURM_ARRAY_JOB_ID");
  const char* index = std::getenv("SLURM_ARRAY_TASK_ID");
  // Both variables are needed; job 123 task 4 gives "123_4".
  if (job != nullptr && index != nullptr) task = std::string(job) + "_" + index;
  write_file_atomically(run_dir / kStartedFile,
                        std::string("host=") + host + "\npid=" + std::to_string(pid) +
                            "\nslurm_task=" + task + "\ntime=" + utc_now() + "\n");
}

std::optional<run_start> read_start(const std::filesystem::path& run_dir) {
  std::ifstream in(run_dir / kStartedFile);
  if (!in) return std::nullopt;
  run_start s;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    // Lines without '=' and unknown keys are ignored; a pid that is not a number reads as 0.
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "host") {
      s.host = value;
    } else if (key == "pid") {
      s.pid = std::atol(value.c_str());
    } else if (key == "slurm_task") {
      s.slurm_task = value;
    } else if (key == "time") {
      s.time = value;
    }
  }
  return s;
}

void record_exit(const std::filesystem::path& run_dir, int exit_status,
                 const std::string& message) {
  // Only the first line is kept, because the reader takes the message from exactly the second line
  // of the file.
  std::string one_line = message.substr(0, message.find('\n'));
  write_file_atomically(run_dir / kExitStatusFile,
                        std::to_string(exit_status) + "\n" + one_line + "\n");
  std::error_code ec;
  // Removing a started file that is not there is no error, so an end can be recorded for a run
  // with no recorded start.
  std::filesystem::remove(run_dir / kStartedFile, ec);
  if (ec)
    throw io_error((run_dir / kStartedFile).string() + ": cannot be removed: " + ec.message());
}

void clear_exit(const std::filesystem::path& run_dir) {
  std::error_code ec;
  std::filesystem::remove(run_dir / kExitStatusFile, ec);
  if (ec)
    throw io_error((run_dir / kExitStatusFile).string() + ": cannot be removed: " + ec.message());
}

std::string run_message(const std::filesystem::path& run_dir) {
  // A rejected input: the line after "from Indat:" on the console.
  std::ifstream console(run_dir / kConsoleFile);
  std::string line;
  bool after = false;
  while (std::getline(console, line)) {
    line = trim(line);
    if (after && !line.empty()) return line;
    // The marker is compared after trimming, so " from Indat:" matches; blank lines after it are
    // skipped.
    if (line == "from Indat:") after = true;
  }
  // Otherwise the report on the error stream, after any warnings (a line
  // "warning: ..." and its indented continuation lines).
  std::ifstream err(run_dir / kErrorFile);
  bool in_warning = false;
  while (std::getline(err, line)) {
    // A line starting with "warning" or "Warning" opens a warning; its indented lines are skipped.
    // Any other line, blank ones included, ends it.
    if (line.rfind("warning", 0) == 0 || line.rfind("Warning", 0) == 0) {
      in_warning = true;
      continue;
    }
    if (in_warning && !line.empty() && (line[0] == ' ' || line[0] == '\t')) continue;
    in_warning = false;
    line = trim(line);
    if (!line.empty()) return line;
  }
  return "";
}

const char* state_name(run_state s) {
  switch (s) {
    case run_state::done:
      return "done";
    case run_state::failed:
      return "failed";
    // Any other state, pending included, is named "pending".
    default:
      return "pending";
  }
}

}  // namespace varod::study
