#pragma once

// The station file of a study (CSV): a heading line naming the columns
// name, x, y, z and optionally vs30 (any order, case ignored), then one
// station per line: coordinates in m with z the depth, positive down, and
// Vs30 in m/s (empty: the study's default). Blank lines and lines starting
// with '#' are skipped.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varod::study {

// A station file that cannot be used: the message names the file and line.
struct station_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct station {
  std::string name;
  double x = 0, y = 0, z = 0;  // m
  std::optional<double> vs30;  // m/s
};

std::vector<station> read_stations(const std::string& text, const std::string& name);
std::vector<station> read_stations(const std::filesystem::path& file);

// Consecutive batches of at most `max_points` of `count` stations, as even
// in size as possible: the first and one past the last index of each.
struct batch {
  std::size_t first = 0, end = 0;
};
std::vector<batch> split_batches(std::size_t count, int max_points);

}  // namespace varod::study
