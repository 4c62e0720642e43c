#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "motion/sign_convention.h"

namespace varod::kvelplot {

using motion::sign_convention;

// A command line that kvelplot cannot follow; the message says why.
struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class length_unit { m, cm };

struct options {
  std::filesystem::path result = "grfault.axyz";
  std::optional<std::filesystem::path> out;  // default: kvelplot/ beside the result file
  std::optional<sign_convention> sign;       // default: from fort.10 beside the result file
  length_unit units = length_unit::m;
  std::vector<int> points;  // 1-based point numbers, ascending; empty: all points
  bool help = false;
};

// Parses the arguments after the program name. Options may be given as
// "--out DIR" or "--out=DIR"; at most one result file. Throws usage_error.
options parse_options(const std::vector<std::string>& args);

// "1,3,5-7" -> {1, 3, 5, 6, 7}: numbers of at least 1 and ranges, ascending
// and without repeats. Throws usage_error.
std::vector<int> parse_point_list(const std::string& list);

// The --help text.
std::string usage_text();

}  // namespace varod::kvelplot
