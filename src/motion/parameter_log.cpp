/*
 * Parses the fixed-column text log of a run into parameter_log and uses its grid to refine the
 * frequency step. read_parameter_log scans line by line, matches each known label at the start of
 * a line and reads the Fortran-format fields after it by column. A header line arms medium_next so
 * the next line is read as the medium. Sub-fault lines attach to the block opened by the last
 * Source Number line, and the last two non-blank lines decide ends_with_synthesis.
 */
#include "motion/parameter_log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string_view>
#include <system_error>

#include "motion/fortran_fields.h"
#include "motion/result_spectra.h"

namespace varod::motion {

namespace {

// The columns [first, first + width) of a line (0-based), blank where it is short.
std::string_view columns(std::string_view s, std::size_t first, std::size_t width) {
  // substr clamps the width, so a field cut off by the line's end is read from what remains.
  if (first >= s.size()) return {};
  return s.substr(first, width);
}

// An integer field (Iw): blanks around it, an optional sign.
std::optional<int> int_field(std::string_view f) {
  f = trim(f);
  // std::from_chars rejects a leading '+', so it is dropped here; a lone '+' becomes empty and
  // fails.
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  if (f.empty() || ec != std::errc() || p != f.data() + f.size()) return std::nullopt;
  return v;
}

std::optional<double> real_field(std::string_view f) {
  double v = 0.0;
  if (!parse_fortran_real(f, v)) return std::nullopt;
  return v;
}

// After `label`, the rest of the line (empty optional when the line does not start with it).
std::optional<std::string_view> after(std::string_view line, std::string_view label) {
  if (line.substr(0, label.size()) != label) return std::nullopt;
  return line.substr(label.size());
}

// Two real fields of widths w1 and w2 separated by the literal `mid`.
void two_reals(std::string_view rest, std::size_t w1, std::string_view mid, std::size_t w2,
               std::optional<double>& a, std::optional<double>& b) {
  a = real_field(columns(rest, 0, w1));
  // b is assigned only when the separator sits where it is expected; otherwise it keeps its
  // previous value.
  if (columns(rest, w1, mid.size()) == mid) b = real_field(columns(rest, w1 + mid.size(), w2));
}

}  // namespace

parameter_log read_parameter_log(std::istream& in) {
  parameter_log log;
  std::string line;
  bool medium_next = false;
  // The last two lines that are not blank: the end of the log.
  std::string last, before_last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view t = trim(line);
    // Tracking happens before the medium line's continue, so that line counts toward the last two.
    if (!t.empty()) {
      before_last = std::move(last);
      last = line;
    }
    if (medium_next) {
      medium_next = false;
      const auto f = [&](std::size_t first, std::size_t width) {
        return real_field(columns(line, first, width));
      };
      // Offsets follow F9.3, 2(F9.2, F9.3, F7.3): 0, 9, 18, 27, 34, 43, 52; one unreadable field
      // leaves the whole medium empty.
      const auto rho = f(0, 9), vp = f(9, 9), qp = f(18, 9), fp = f(27, 7), vs = f(34, 9),
                 qs = f(43, 9), fs = f(52, 7);
      if (rho && vp && qp && fp && vs && qs && fs)
        log.medium = log_medium{*rho, *vp, *qp, *fp, *vs, *qs, *fs};
      continue;
    }
    if (t == "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED" ||
        t == "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED") {
      const auto sc = t.find("NOT") == std::string_view::npos ? sign_convention::changed
                                                              : sign_convention::unchanged;
      // A second sign line that disagrees flags the conflict; sign keeps the later one.
      if (log.sign && *log.sign != sc) log.conflicting_signs = true;
      log.sign = sc;
    } else if (t == "Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs") {
      medium_next = true;
    } else if (auto r = after(line, " Num. of Omega, and Delta Omega (rad/sec) =")) {
      log.nom = int_field(columns(*r, 0, 5));
      log.dom = real_field(columns(*r, 5, 10));
    } else if (auto r = after(line, " Num. of Time, Delta Time and Min. Period (s)=")) {
      log.nt = int_field(columns(*r, 0, 5));
      log.dt = real_field(columns(*r, 5, 8));
    } else if (auto r = after(line, "  Total Number of Sources =")) {
      log.nf = int_field(columns(*r, 0, 3));
    } else if (auto r = after(line, "  Strike Angle (rd)=")) {
      two_reals(*r, 12, ",  Dip Angle   (rd)=", 12, log.strike, log.dip);
    } else if (auto r = after(line, "  Sub-Length    (m)=")) {
      two_reals(*r, 12, ",  Sub-Width(m)    =", 12, log.sublen, log.subwid);
    } else if (auto r = after(line, "  Avgerage Slip (m)=")) {
      std::optional<double> slip;
      two_reals(*r, 12, ",  Seismic Moment (dyne-cm)=", 12, slip, log.moment);
    } else if (auto r = after(line, "  Moment Magnitude =")) {
      log.logged_mw = real_field(columns(*r, 0, 12));
    } else if (auto r = after(line, "   Source Number   =")) {
      log_subfault s;
      // An unreadable number becomes 0 but still opens a block, so the lines that follow attach to
      // it.
      s.number = int_field(columns(*r, 0, 4)).value_or(0);
      log.subfaults.push_back(s);
    } else if (auto r = after(line, "   Dislocation (m)=")) {
      // Lines of a block that come before any Source Number line are ignored.
      if (!log.subfaults.empty())
        two_reals(*r, 12, ", Rake Ang. (rad)=", 9, log.subfaults.back().disl,
                  log.subfaults.back().rake);
    } else if (auto r = after(line, "   Source X, Y, and Z Location (m) =")) {
      if (!log.subfaults.empty()) {
        log_subfault& s = log.subfaults.back();
        s.x = real_field(columns(*r, 0, 9));
        s.y = real_field(columns(*r, 9, 9));
        s.z = real_field(columns(*r, 18, 9));
      }
    } else if (auto r = after(line, "   Stress Drop (bar), fc & fmax (Hz) =")) {
      // Skips the F8.2 stress drop to read fc, the first F9.3.
      if (!log.subfaults.empty()) log.subfaults.back().fc = real_field(columns(*r, 8, 9));
    } else if (auto r = after(line, "   Total Time Delay, r/Vr & delta Tr (s) =")) {
      if (!log.subfaults.empty()) log.subfaults.back().tdelay = real_field(columns(*r, 0, 9));
    } else if (auto r = after(line, " Choice of F-function and TLc (s)")) {
      log.iffun = int_field(columns(*r, 0, 5));
      log.tlc = real_field(columns(*r, 5, 8));
    } else if (auto r = after(line, " TOTAL NUMBER OF OBSERVATION POINTS =")) {
      log.nob = int_field(columns(*r, 0, 6));
    } else if (auto r = after(line, "   OB NUM.=")) {
      // I5, then ",     (X,Y,Z) =" and three F12.4 fields (which touch when wide).
      constexpr std::string_view mark = ",     (X,Y,Z) =";
      const auto number = int_field(columns(*r, 0, 5));
      // A point line without a number or the expected mark is skipped, and one unreadable
      // coordinate drops the point too.
      if (!number || columns(*r, 5, mark.size()) != mark) continue;
      const std::string_view xyz = r->substr(5 + mark.size());
      const auto x = real_field(columns(xyz, 0, 12)), y = real_field(columns(xyz, 12, 12)),
                 z = real_field(columns(xyz, 24, 12));
      if (x && y && z) log.points.push_back({*number, *x, *y, *z});
    }
  }
  // Only the last two non-blank lines are checked, so any text after the coefficients line clears
  // the flag.
  log.ends_with_synthesis =
      trim(before_last) == "Radiation Coefficients" &&
      std::string_view(last).starts_with(" Homogeneous Coefficients for P and S waves =");
  return log;
}

std::optional<parameter_log> read_parameter_log(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file gives no log; when exists itself fails, the code goes on to open the file and
  // reports that failure.
  if (!std::filesystem::exists(path, ec) && !ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw read_error(path.string() + ": cannot open the parameter log: " + std::strerror(errno));
  parameter_log log = read_parameter_log(in);
  // End of file sets failbit, not badbit, so only a real read error throws.
  if (in.bad()) throw read_error(path.string() + ": cannot read the parameter log");
  return log;
}

double frequency_step(double file_dom, const parameter_log& log) {
  // Without a positive nt and dt and a logged dom, there is nothing to check against.
  if (!log.nt || !log.dt || !log.dom || *log.nt <= 0 || !(*log.dt > 0.0)) return file_dom;
  const double exact = 2.0 * std::numbers::pi / (*log.nt * *log.dt);
  // Half a unit in the last printed decimal, and a little for the binary value.
  const bool rounds_to_file = std::fabs(exact - file_dom) <= 0.5e-6 * (1.0 + 1e-9);
  // It is off from the log's 0.6135923 by 1.5e-8, under 5e-8, so the exact value is returned; a
  // log dom of 0.6135925 fails this test.
  const bool rounds_to_log = std::fabs(exact - *log.dom) <= 0.5e-7 * (1.0 + 1e-6);
  return rounds_to_file && rounds_to_log ? exact : file_dom;
}

}  // namespace varod::motion
