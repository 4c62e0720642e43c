/*
 * Helpers for the kvelplot end-to-end tests: they split an unquoted command line into words, run
 * the binary in a run's folder and return its status and streams, keep the error lines that are
 * not warnings, read CSV tables back as rows of doubles, and set the log's time relative to the
 * result file's.
 */
#include "kvelplot_runs.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace varod::support {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string word;
  while (in >> word) w.push_back(word);
  return w;
}

kvelplot_outcome run_kvelplot(const std::string& binary, const std::string& args,
                              const fs::path& dir, const std::string& prefix) {
  const program_run r = run_in(dir, "", binary, prefix, words(args));
  for (const char* scratch : {".keyboard", ".stdout", ".stderr"}) fs::remove(dir / scratch);
  return {r.status, r.out, r.err};
}

std::vector<std::string> error_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("kvelplot: warning:", 0) != 0) lines.push_back(line);
  return lines;
}

std::vector<std::vector<double>> csv_numbers(const fs::path& p) {
  std::istringstream in(read_file(p));
  std::string line;
  std::vector<std::vector<double>> rows;
  bool header = true;
  while (std::getline(in, line)) {
    // Comment lines are skipped before the header flag is checked, so a '#' preamble does not use
    // up the header.
    if (line.rfind('#', 0) == 0) continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<double> row;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) {
      char* end = nullptr;
      const double v = std::strtod(cell.c_str(), &end);
      // A cell counts as a number only if strtod takes all of it: "0.03" gives 0.03, while "",
      // "beyond" or "1x" give NaN.
      row.push_back(end != cell.c_str() && *end == '\0' ? v : NAN);
    }
    // getline yields no empty cell after a trailing comma, so "1,2," would give only {1,2} without
    // this step; with it the row is {1,2,NaN}.
    if (!line.empty() && line.back() == ',') row.push_back(NAN);
    rows.push_back(row);
  }
  return rows;
}

void log_older_than_result(const fs::path& dir) {
  fs::last_write_time(dir / "fort.10",
                      fs::last_write_time(dir / "grfault.axyz") - std::chrono::seconds(2));
}

}  // namespace varod::support
