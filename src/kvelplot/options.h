#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "motion/filters.h"
#include "motion/integration.h"
#include "motion/sign_convention.h"

namespace varod::kvelplot {

using motion::sign_convention;

// A command line that kvelplot cannot follow; the message says why.
struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class length_unit { m, cm };

// A range of point numbers first..last (1-based), as typed: checked against
// the points of the result file only once it is read.
struct point_range {
  long long first = 0, last = 0;
};

// Codes of the MiniSEED files: network (1 or 2 characters), the station's
// prefix (the point number is appended, up to 5 characters in all), location
// (0 to 2), and the band and instrument codes of the channels (empty: the
// band from the sampling rate, instrument N for an accelerometer).
struct seed_codes {
  std::string network = "XX";
  std::string station_prefix = "P";
  std::string location = "00";
  std::string channel;
};

struct options {
  std::filesystem::path result = "grfault.axyz";
  std::optional<std::filesystem::path> out;  // default: kvelplot/ beside the result file
  std::optional<sign_convention> sign;       // default: from fort.10 beside the result file
  bool force = false;                        // --sign even when the log says otherwise
  length_unit units = length_unit::m;
  std::vector<point_range> points;  // empty: all points
  motion::band_filter filter;
  motion::integration_mode integration = motion::integration_mode::periodic;
  std::vector<double> dampings = {0.05};  // ratios
  std::vector<double> periods;            // s, ascending; empty: the default list
  double x_azimuth = 0.0;                 // degrees from north to the model's X axis
  seed_codes seed;
  std::string start_time = "1970-01-01T00:00:00";  // UTC time of the record's time 0
  bool help = false;
};

// Parses the arguments after the program name. Options may be given as
// "--out DIR" or "--out=DIR"; at most one result file. Throws usage_error.
options parse_options(const std::vector<std::string>& args);

// "1,3,5-7" -> {1, 1}, {3, 3}, {5, 7}: numbers of at least 1 and ranges, in
// 64 bits. Throws usage_error.
std::vector<point_range> parse_point_list(const std::string& list);

// The points the ranges select among `count` points, ascending and without
// repeats; all of them for no ranges. Throws usage_error naming a point the
// file does not have.
std::vector<int> select_points(const std::vector<point_range>& ranges, long long count,
                               const std::string& file);

// Positive numbers separated by commas or blanks ("0.1,0.2 0.5"); a '#'
// starts a comment to the end of the line. Throws usage_error naming `what`.
std::vector<double> parse_number_list(const std::string& text, const std::string& what);

// The --help text.
std::string usage_text();

}  // namespace varod::kvelplot
