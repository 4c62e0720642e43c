#pragma once

// kvelplot as the end-to-end tests run it: a command line typed without
// quotes, in a folder that holds a run's files, and the CSV tables it writes
// read back as numbers.

#include <filesystem>
#include <string>
#include <vector>

namespace varod::support {

struct kvelplot_outcome {
  int status = -1;
  std::string out, err;
};

// The words of a command line typed without quotes.
std::vector<std::string> words(const std::string& line);

// `binary` with `args` in `dir`; `prefix` runs before it in the same shell
// (limits, traps: sh, where ulimit -f counts blocks of 512 bytes).
kvelplot_outcome run_kvelplot(const std::string& binary, const std::string& args,
                              const std::filesystem::path& dir, const std::string& prefix = "");

// The lines of the error stream that are not warnings.
std::vector<std::string> error_lines(const std::string& err);

// A CSV file as rows of numbers (empty or text cells as NaN); comment lines
// ("# ...") and the column header dropped.
std::vector<std::vector<double>> csv_numbers(const std::filesystem::path& p);

// The log in `dir` made two seconds older than the result file beside it, as
// a run leaves them.
void log_older_than_result(const std::filesystem::path& dir);

}  // namespace varod::support
