#include "motion/parameter_log.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string_view>

#include "motion/fortran_fields.h"
#include "motion/result_spectra.h"

namespace varod::motion {

namespace {

std::optional<int> leading_int(std::string_view s) {
  s = trim(s);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p == s.data()) return std::nullopt;
  return v;
}

// After `label`, the rest of the line (empty optional when the line does not start with it).
std::optional<std::string_view> after(std::string_view line, std::string_view label) {
  if (line.substr(0, label.size()) != label) return std::nullopt;
  return line.substr(label.size());
}

}  // namespace

parameter_log read_parameter_log(std::istream& in) {
  parameter_log log;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view t = trim(line);
    if (t == "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED" ||
        t == "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED") {
      const auto sc = t.find("NOT") == std::string_view::npos ? sign_convention::changed
                                                              : sign_convention::unchanged;
      if (log.sign && *log.sign != sc) log.conflicting_signs = true;
      log.sign = sc;
    } else if (auto rest = after(line, " Num. of Omega, and Delta Omega (rad/sec) =")) {
      log.nom = leading_int(rest->substr(0, 5));
      if (double v = 0.0; rest->size() > 5 && parse_fortran_real(rest->substr(5, 10), v))
        log.dom = v;
    } else if (auto rest1 = after(line, " Num. of Time, Delta Time and Min. Period (s)=")) {
      log.nt = leading_int(rest1->substr(0, 5));
      if (double v = 0.0; rest1->size() > 5 && parse_fortran_real(rest1->substr(5, 8), v))
        log.dt = v;
    } else if (auto rest2 = after(line, " TOTAL NUMBER OF OBSERVATION POINTS =")) {
      log.nob = leading_int(*rest2);
    } else if (auto rest3 = after(line, "   OB NUM.=")) {
      // I5, then ",     (X,Y,Z) =" and three F12.4 fields (which touch when wide).
      constexpr std::string_view mark = ",     (X,Y,Z) =";
      const auto number = leading_int(rest3->substr(0, 5));
      if (!number || rest3->substr(5, mark.size()) != mark) continue;
      const std::string_view xyz = rest3->substr(5 + mark.size());
      log_point pt;
      pt.number = *number;
      double* c[3] = {&pt.x, &pt.y, &pt.z};
      bool ok = true;
      for (std::size_t i = 0; i < 3 && ok; ++i)
        ok = 12 * i < xyz.size() && parse_fortran_real(xyz.substr(12 * i, 12), *c[i]);
      if (ok) log.points.push_back(pt);
    }
  }
  return log;
}

double frequency_step(double file_dom, const parameter_log& log) {
  if (!log.nt || !log.dt || !log.dom || *log.nt <= 0 || !(*log.dt > 0.0)) return file_dom;
  const double exact = 2.0 * std::numbers::pi / (*log.nt * *log.dt);
  // Half a unit in the last printed decimal, and a little for the binary value.
  const bool rounds_to_file = std::fabs(exact - file_dom) <= 0.5e-6 * (1.0 + 1e-9);
  const bool rounds_to_log = std::fabs(exact - *log.dom) <= 0.5e-7 * (1.0 + 1e-6);
  return rounds_to_file && rounds_to_log ? exact : file_dom;
}

std::optional<parameter_log> read_parameter_log(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return read_parameter_log(in);
}

}  // namespace varod::motion
