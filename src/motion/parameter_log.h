#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "motion/sign_convention.h"

namespace varod::motion {

// Coordinates (m) of one observation point, as the log lists them.
struct log_point {
  int number = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};

// What is taken from the parameter log fort.10 of a run: the sign
// convention of the result file, the number of frequencies and of points (to
// tell whether the log belongs to the result file at hand) and the point
// coordinates. Each item is empty when its log line is missing.
struct parameter_log {
  std::optional<sign_convention> sign;
  bool conflicting_signs = false;  // both sign lines present: a log of more than one run
  std::optional<int> nom;
  std::optional<double> dom;  // rad/s, to 7 decimals
  std::optional<int> nt;      // time samples of the run
  std::optional<double> dt;   // s, to 4 decimals
  std::optional<int> nob;
  std::vector<log_point> points;
};

// Reads the log; lines it does not know are skipped. The sign line is
//   " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"  (or "... ARE NOT CHANGED"),
// the time line " Num. of Time, Delta Time and Min. Period (s)=" with nt as I5
// and dt as F8.4, the grid line " Num. of Omega, and Delta Omega (rad/sec) ="
// with nom as I5 and dom as F10.7,
// the count line " TOTAL NUMBER OF OBSERVATION POINTS =" with nob as I6, and
// the point lines "   OB NUM.=" I5 ",     (X,Y,Z) =" 3F12.4.
parameter_log read_parameter_log(std::istream& in);

// The frequency step of the run: the result file holds dom to six decimals
// only (a relative error up to 1e-6 in every time), the run used 2 pi/(nt dt).
// Returns that exact value when the log's nt and dt give it and it rounds to
// the file's dom and to the log's own dom; otherwise file_dom.
double frequency_step(double file_dom, const parameter_log& log);

// The same from a file; std::nullopt when the file does not exist or cannot
// be opened.
std::optional<parameter_log> read_parameter_log(const std::filesystem::path& path);

}  // namespace varod::motion
