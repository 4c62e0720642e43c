#pragma once

// Runs the real program as a user would: in a fresh temporary directory,
// with the keyboard answer on standard input, capturing both output streams.

#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/files.h"

namespace varod::support {

// The files a complete run writes, besides the console.
inline const char* const run_files[] = {
    "fort.10",
    "F-func.csv",
    "Source(No.1)-phase.csv",
    "boore-env.csv",
    "Moment-Rate-Acc-1.csv",
    "Moment-Rate-Acc-2.csv",
    "Moment-Rate-AccAmp-1.csv",
    "Moment-Rate-AccAmp-2.csv",
    "grfault.axyz",
};
// Those of them beside the log, which take their names together at the end
// of a run.
inline const std::span<const char* const> output_files(run_files + 1, std::size(run_files) - 1);

struct program_run {
  std::filesystem::path dir;  // working directory of the run, kept for inspection
  int status = -1;            // exit status, or 128 + signal number
  std::string out;            // standard output
  std::string err;            // standard error
  std::string file(const std::string& name) const;  // contents of a file the run left ("" if none)
  bool has(const std::string& name) const;
};

// Runs `binary` with the arguments args in dir, with `keyboard` on standard
// input. Extra environment assignments (e.g. "OMP_NUM_THREADS=1") may be
// given as a shell prefix.
program_run run_in(const std::filesystem::path& dir, const std::string& keyboard,
                   const std::string& binary, const std::string& env_prefix = "",
                   const std::vector<std::string>& args = {});

// Runs varod2009 in a fresh directory (removed when the test passes) on a control file given as
// text, typing its name "control.csv" at the prompt.
program_run run_varod(const std::string& control_text, const std::string& env_prefix = "");

// s as one word of a POSIX shell command line (single quotes).
std::string quoted(const std::string& s);

// Path of the varod2009 binary under test, and of the source tree.
std::string varod_binary();
std::filesystem::path source_dir();

}  // namespace varod::support
