#include "study/run_status.h"

#include <fstream>
#include <sstream>

#include "study/files.h"

namespace varod::study {

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

run_status read_run_status(const std::filesystem::path& run_dir) {
  run_status s;
  std::ifstream in(run_dir / kExitStatusFile);
  if (!in) return s;
  std::string line;
  if (!std::getline(in, line)) return s;
  try {
    std::size_t used = 0;
    s.exit_status = std::stoi(line, &used);
    if (used != line.size()) return run_status{};
  } catch (const std::exception&) {
    return run_status{};
  }
  if (std::getline(in, line)) s.message = line;
  if (s.exit_status != 0) {
    s.state = run_state::failed;
  } else {
    std::error_code ec;
    const bool complete = std::filesystem::is_regular_file(run_dir / "grfault.axyz", ec) &&
                          std::filesystem::is_regular_file(run_dir / "fort.10", ec);
    s.state = complete ? run_state::done : run_state::pending;
  }
  return s;
}

void record_exit(const std::filesystem::path& run_dir, int exit_status,
                 const std::string& message) {
  std::string one_line = message.substr(0, message.find('\n'));
  write_file_atomically(run_dir / kExitStatusFile,
                        std::to_string(exit_status) + "\n" + one_line + "\n");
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
    if (line == "from Indat:") after = true;
  }
  // Otherwise the report on the error stream, after any warnings (a line
  // "warning: ..." and its indented continuation lines).
  std::ifstream err(run_dir / kErrorFile);
  bool in_warning = false;
  while (std::getline(err, line)) {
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
    default:
      return "pending";
  }
}

}  // namespace varod::study
