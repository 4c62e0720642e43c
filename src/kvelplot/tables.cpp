/*
 * Builds the text of kvelplot's output tables: CSV files of time series, of peaks and intensity
 * measures, of response spectra and of Fourier spectra, plus a tab-separated three-component file.
 * Each CSV opens with header(), which records the result file, sign convention, filter,
 * integration and X azimuth from one table_context, then a line of column names whose units use
 * the context's length unit. Rows grow one string through append(), a printf wrapper that measures
 * the text before writing it, and cell(), which leaves an empty field for a missing value.
 * peaks_csv, psa_csv and fourier_csv take parallel vectors, so motions[p] must belong to
 * points[p]. up_north_east turns model components into geographic ones for bbp_text.
 */
#include "kvelplot/tables.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "motion/intensity.h"
#include "motion/response_spectrum.h"

namespace varod::kvelplot {

namespace {

// printf-style formatting appended to `out`, as long as the text needs.
[[gnu::format(printf, 2, 3)]] void append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // A va_list can be consumed only once, so the first pass measures with `args` and the copy
  // serves the second pass.
  va_copy(again, args);
  // With a null buffer and size 0, vsnprintf writes nothing and returns the length the text needs;
  // a negative result appends nothing.
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const std::size_t at = out.size();
    // One extra byte for the terminating null that vsnprintf writes, trimmed off again below;
    // "%.4f" of 1.5 gives n = 6 ("1.5000"), so the string grows by 7 and then settles at 6.
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
    out.resize(at + static_cast<std::size_t>(n));
  }
  va_end(again);
}

constexpr const char* component_names[] = {"x", "y", "z"};

// ",value" with `format`, or "," when the value is missing.
void cell(std::string& out, const char* format, const std::optional<double>& v) {
  out += ',';
  // With no value only the comma is written, which leaves an empty CSV field.
  if (v) append(out, format, *v);
}

}  // namespace

// Pads only single digits: 7 gives "07", while 51 and 100 stay as they are.
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string header(const table_context& c, const std::string& what) {
  std::string h = "# kvelplot: " + what + "\n";
  h += "# result file: " + c.result + "; sign convention: " + c.sign + "\n";
  h += "# filter: " + c.filter + "; velocity and displacement: " + c.integration + "\n";
  h += "# axes: x and y horizontal, z vertical = depth, positive down (the model's frame)";
  append(h, "; X axis at azimuth %g deg from north, Y 90 deg clockwise from X\n", c.x_azimuth);
  return h;
}

std::string series_csv(const table_context& c, const point_info& p, const motion::point_motion& m) {
  const std::string& l = c.length;
  std::string out = header(c, "ground motion at point " + std::to_string(p.number));
  out += "time (s),ax (" + l + "/s2),ay (" + l + "/s2),az (" + l + "/s2),vx (" + l + "/s),vy (" +
         l + "/s),vz (" + l + "/s),dx (" + l + "),dy (" + l + "),dz (" + l + ")\n";
  // The sample count comes from the x acceleration, so every velocity and displacement series must
  // hold at least as many samples.
  const std::size_t n = m.acc[0].size();
  // About 140 characters per row is an estimate that only spares repeated reallocation.
  out.reserve(out.size() + n * 140);
  for (std::size_t k = 0; k < n; ++k) {
    // Sample k is at time k dt, starting from 0.
    append(out, "%.6f", static_cast<double>(k) * m.dt);
    // Acceleration, then velocity, then displacement, each in x, y, z order, which matches the
    // column names above.
    for (const auto* q : {&m.acc, &m.vel, &m.dis})
      for (int i = 0; i < 3; ++i) append(out, ",%.6e", (*q)[i][k]);
    out += '\n';
  }
  return out;
}

std::string peaks_csv(const table_context& c, const std::vector<point_info>& points,
                      const std::vector<const motion::point_motion*>& motions) {
  const std::string& l = c.length;
  std::string out = header(c, "peaks and intensity measures per point and component");
  out +=
      "point,X (m),Y (m),Z (m),Rhyp (km),Rrup (km),Rjb (km),first P (s),last S (s),component,"
      "PGA (" +
      l + "/s2),PGA time (s),PGV (" + l + "/s),PGV time (s),PGD (" + l +
      "),PGD time (s),Arias intensity (" + l + "/s),CAV (" + l +
      "/s),D5-95 (s),t5 (s),t95 (s),D5-75 (s),t75 (s)\n";
  for (std::size_t p = 0; p < points.size(); ++p) {
    const point_info& pi = points[p];
    // The position, distance and arrival cells are built once per point and reused for each of its
    // three component rows.
    std::string where;
    cell(where, "%.4f", pi.where ? std::optional(pi.where->x) : std::nullopt);
    cell(where, "%.4f", pi.where ? std::optional(pi.where->y) : std::nullopt);
    cell(where, "%.4f", pi.where ? std::optional(pi.where->z) : std::nullopt);
    // Distances are stored in metres and written in km through a pointer to member; 2e19 m becomes
    // 2e16 km.
    const auto km = [&](double motion::point_distances::*d) -> std::optional<double> {
      if (!pi.distances) return std::nullopt;
      return (*pi.distances).*d / 1000.0;
    };
    cell(where, "%.4f", km(&motion::point_distances::hypocentral));
    cell(where, "%.4f", km(&motion::point_distances::rupture));
    cell(where, "%.4f", km(&motion::point_distances::joyner_boore));
    // Only first P and last S are written; first S and the end of motion have no column.
    cell(where, "%.4f", pi.arrivals ? std::optional(pi.arrivals->first_p) : std::nullopt);
    cell(where, "%.4f", pi.arrivals ? std::optional(pi.arrivals->last_s) : std::nullopt);
    for (int i = 0; i < 3; ++i) {
      // motions[p] must be non-null and hold the measures of points[p].
      const motion::component_measures& m = motions[p]->measures[i];
      out += std::to_string(pi.number) + where + "," + component_names[i];
      append(out, ",%.6e,%.4f,%.6e,%.4f,%.6e,%.4f", m.pga.value, m.pga.time, m.pgv.value,
             m.pgv.time, m.pgd.value, m.pgd.time);
      // The 5-75 % duration writes only its end, because its start is the same t5 already written
      // for 5-95 %.
      append(out, ",%.6e,%.6e,%.4f,%.4f,%.4f,%.4f,%.4f\n", m.arias, m.cav, m.d5_95.duration,
             m.d5_95.start, m.d5_95.end, m.d5_75.duration, m.d5_75.end);
    }
  }
  return out;
}

std::string psa_csv(const table_context& c, const std::vector<point_info>& points,
                    const std::vector<const motion::point_motion*>& motions,
                    const std::vector<double>& periods) {
  const std::string& l = c.length;
  std::string out = header(c, "response spectra per point, damping and period");
  out +=
      "# band: 'in' for periods of at least 2 dt; 'beyond' for shorter ones, whose oscillators "
      "resonate above the highest frequency of the record\n";
  const char* names[] = {"x", "y", "z", "RotD50", "RotD100"};
  out += "point,damping (%),period (s),band";
  for (const char* n : names) out += std::string(",PSA ") + n + " (" + l + "/s2)";
  for (const char* n : names) out += std::string(",PSA ") + n + " (g)";
  for (const char* n : names) out += std::string(",PSV ") + n + " (" + l + "/s)";
  for (const char* n : names) out += std::string(",SD ") + n + " (" + l + ")";
  out += '\n';
  // Standard gravity is scaled to cm/s2 when the length unit is "cm"; any other unit is treated as
  // metres.
  const double gravity = motion::standard_gravity * (l == "cm" ? 100.0 : 1.0);
  for (std::size_t p = 0; p < points.size(); ++p) {
    const motion::point_motion& pm = *motions[p];
    // One block of rows per damping, so rows run by point, then damping, then period.
    for (const motion::point_response& r : pm.response) {
      for (std::size_t i = 0; i < periods.size(); ++i) {
        // Circular frequency of the oscillator; T = 2 s gives w = pi rad/s.
        const double w = 2.0 * std::numbers::pi / periods[i];
        // Every response must hold one value per entry of `periods`, indexed alike.
        const double v[5] = {r.psa[0][i], r.psa[1][i], r.psa[2][i], r.rotd50[i], r.rotd100[i]};
        // Damping is stored as a fraction and printed as a percentage: 0.05 gives "5".
        append(out, "%d,%g,%.6g,%s", points[p].number, 100.0 * r.damping, periods[i],
               motion::beyond_band(periods[i], pm.dt) ? "beyond" : "in");
        for (double x : v) append(out, ",%.6e", x);
        for (double x : v) append(out, ",%.6e", x / gravity);
        // PSV = PSA/w and SD = PSA/w^2; at T = 2 s a PSA of 1 gives PSV 1/pi and SD 1/pi^2.
        for (double x : v) append(out, ",%.6e", x / w);
        for (double x : v) append(out, ",%.6e", x / (w * w));
        out += '\n';
      }
    }
  }
  return out;
}

std::string fourier_csv(const table_context& c, const std::vector<point_info>& points,
                        const std::vector<const motion::point_motion*>& motions, double dom) {
  const std::string& l = c.length;
  std::string out = header(c, "Fourier amplitude of acceleration per point and frequency");
  out += "# EAS = sqrt((|X|^2 + |Y|^2)/2), smoothed with the Konno-Ohmachi window, b = 40\n";
  out += "point,frequency (Hz),FAS x (" + l + "/s),FAS y (" + l + "/s),FAS z (" + l + "/s),EAS (" +
         l + "/s),EAS smoothed (" + l + "/s)\n";
  for (std::size_t p = 0; p < points.size(); ++p) {
    const motion::point_motion& m = *motions[p];
    // The row count comes from `eas`, so each Fourier component must be at least as long.
    for (std::size_t k = 0; k < m.eas.size(); ++k) {
      // Entry k stands for frequency index k + 1 of step `dom` rad/s, turned into Hz; with dom =
      // pi rad/s the first row is at 0.5 Hz.
      append(out, "%d,%.6g,%.6e,%.6e,%.6e,%.6e,%.6e\n", points[p].number,
             static_cast<double>(k + 1) * dom / (2.0 * std::numbers::pi), m.fourier[0][k],
             m.fourier[1][k], m.fourier[2][k], m.eas[k],
             m.eas_smoothed.empty() ? m.eas[k] : m.eas_smoothed[k]);
    }
  }
  return out;
}

std::array<std::vector<double>, 3> up_north_east(const std::array<std::vector<double>, 3>& xyz,
                                                 double x_azimuth) {
  // The azimuth arrives in degrees.
  const double a = x_azimuth * std::numbers::pi / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  const std::size_t n = xyz[0].size();
  std::array<std::vector<double>, 3> une;
  // The length is taken from x, so y and z must hold at least as many samples.
  for (auto& v : une) v.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double x = xyz[0][k], y = xyz[1][k];
    // Up is minus z, since z is depth, positive down.
    une[0][k] = -xyz[2][k];
    // X turned by its azimuth from north: at 90 deg north = -y and east = x, so x = 1 and y = 2
    // give north -2 and east 1.
    une[1][k] = x * ca - y * sa;
    une[2][k] = x * sa + y * ca;
  }
  return une;
}

std::string bbp_text(const table_context& c, const std::string& station, double dt,
                     const std::array<std::vector<double>, 3>& une, bool velocity) {
  const char* what = velocity ? "velocity" : "acceleration";
  std::string out;
  out += "#    Station= " + station + "\n";
  // The unit labels are fixed to cm, so the caller must pass `une` already in cm.
  out += velocity ? "#    units= cm/s\n" : "#    units= cm/s/s\n";
  // %.9g keeps dt short: 0.01 is printed as "0.01".
  append(out, "#    dt= %.9g\n", dt);
  out += "#\n# kvelplot from " + c.result + "; sign convention: " + c.sign + "\n";
  out += "# filter: " + c.filter + "; velocity: " + c.integration + "\n";
  append(out,
         "# the model's X axis at azimuth %g deg from north; up-down is minus the model's z "
         "(depth)\n",
         c.x_azimuth);
  out += "# Data fields are TAB-separated\n# Column 1: Time (s)\n";
  out += std::string("# Column 2: N/S component ground ") + what + " (+ is 000)\n";
  out += std::string("# Column 3: E/W component ground ") + what + " (+ is 090)\n";
  out += std::string("# Column 4: U/D component ground ") + what + " (+ is upward)\n#\n";
  // Columns are north, east, up, which are entries 1, 2 and 0 of `une`.
  for (std::size_t k = 0; k < une[0].size(); ++k)
    append(out, "%.6f\t%.6e\t%.6e\t%.6e\n", static_cast<double>(k) * dt, une[1][k], une[2][k],
           une[0][k]);
  return out;
}

}  // namespace varod::kvelplot
