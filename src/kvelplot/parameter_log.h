#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "kvelplot/sign_convention.h"

namespace varod::kvelplot {

// Coordinates (m) of one observation point, as the log lists them.
struct log_point {
  int number = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};

// What kvelplot takes from the parameter log fort.10 of a run: the sign
// convention of the result file, the number of frequencies and of points (to
// tell whether the log belongs to the result file at hand) and the point
// coordinates. Each item is empty when its log line is missing.
struct parameter_log {
  std::optional<sign_convention> sign;
  bool conflicting_signs = false;  // both sign lines present: a log of more than one run
  std::optional<int> nom;
  std::optional<int> nob;
  std::vector<log_point> points;
};

// Reads the log; lines it does not know are skipped. The sign line is
//   " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"  (or "... ARE NOT CHANGED"),
// the grid line " Num. of Omega, and Delta Omega (rad/sec) =" with nom as I5,
// the count line " TOTAL NUMBER OF OBSERVATION POINTS =" with nob as I6, and
// the point lines "   OB NUM.=" I5 ",     (X,Y,Z) =" 3F12.4.
parameter_log read_parameter_log(std::istream& in);

// The same from a file; std::nullopt when the file does not exist or cannot
// be opened.
std::optional<parameter_log> read_parameter_log(const std::filesystem::path& path);

}  // namespace varod::kvelplot
