/*
 * Parses the comma-separated coefficient table built into the program, once and on first use, and
 * evaluates the ground-motion equations from its rows. Every lookup goes through the single static
 * vector of rows. A row's median joins the rock terms, a linear site term and a nonlinear site
 * term, and that last term needs the rock PGA from the PGA row, so the PGA row must be in the
 * table for any measure to work. Non-positive measures need a row that matches exactly. Positive
 * periods that are not in the table are interpolated between their nearest neighbours.
 */
#include "study/bssa14.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace varod::study {

extern const char* const kBssa14Table;

namespace {

// One row of the table. The fields must stay in the same order as the braced list in parse_table,
// because that list fills them by position.
struct coefficients {
  double period;
  double e0, e1, e2, e3, e4, e5, e6, mh;
  double c1, c2, c3, mref, rref, h;
  double c, vc, vref, f1, f3, f4, f5;
  double r1, r2, dphi_r, dphi_v, v1, v2, phi1, phi2, tau1, tau2;
};

// The first line that is not blank and not '#' is the header, which maps each column name to its
// index. Every later line becomes one row. A missing column, or a field with no number at its
// start, throws std::logic_error.
std::vector<coefficients> parse_table() {
  std::istringstream in(kBssa14Table);
  std::string line;
  std::map<std::string, std::size_t> column;
  std::vector<coefficients> rows;
  auto split = [](const std::string& s) {
    std::vector<std::string> f;
    std::stringstream ss(s);
    std::string x;
    while (std::getline(ss, x, ',')) f.push_back(x);
    return f;
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = split(line);
    if (column.empty()) {
      for (std::size_t k = 0; k < f.size(); ++k) column[f[k]] = k;
      continue;
    }
    auto v = [&](const char* name) {
      const auto it = column.find(name);
      if (it == column.end() || it->second >= f.size()) {
        throw std::logic_error(std::string("BSSA14 table: no column ") + name);
      }
      const std::string& s = f[it->second];
      double x = 0;
      const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
      if (r.ec != std::errc()) throw std::logic_error("BSSA14 table: bad number " + s);
      return x;
    };
    rows.push_back({v("period"), v("e_0"),    v("e_1"), v("e_2"), v("e_3"),   v("e_4"),
                    v("e_5"),    v("e_6"),    v("M_h"), v("c_1"), v("c_2"),   v("c_3"),
                    v("M_ref"),  v("R_ref"),  v("h"),   v("c"),   v("V_c"),   v("V_ref"),
                    v("f_1"),    v("f_3"),    v("f_4"), v("f_5"), v("R_1"),   v("R_2"),
                    v("dphi_R"), v("dphi_V"), v("V_1"), v("V_2"), v("phi_1"), v("phi_2"),
                    v("tau_1"),  v("tau_2")});
  }
  return rows;
}

// A function-local static, so the table is parsed once, on the first call, and C++ makes that
// first call's initialisation thread-safe.
const std::vector<coefficients>& table() {
  static const std::vector<coefficients> t = parse_table();
  return t;
}

// The match is exact, so a non-positive measure with no row of its own, such as -0.5, throws here.
const coefficients& row(double period) {
  for (const coefficients& c : table()) {
    if (c.period == period) return c;
  }
  throw std::logic_error("BSSA14 table: no period " + std::to_string(period));
}

// ln of the median on reference rock (F_E + F_P), global region.
double ln_rock(const coefficients& c, const gmm_site& s) {
  double fe = c.e0;
  // An unspecified mechanism keeps e0.
  if (s.mechanism == faulting::strike_slip) fe = c.e1;
  if (s.mechanism == faulting::normal) fe = c.e2;
  if (s.mechanism == faulting::reverse) fe = c.e3;
  const double dm = s.magnitude - c.mh;
  // Mh splits the magnitude scaling. M at or below Mh is quadratic, and M above Mh is linear.
  fe += s.magnitude <= c.mh ? c.e4 * dm + c.e5 * dm * dm : c.e6 * dm;
  const double r = std::sqrt(s.rjb_km * s.rjb_km + c.h * c.h);
  const double fp =
      (c.c1 + c.c2 * (s.magnitude - c.mref)) * std::log(r / c.rref) + c.c3 * (r - c.rref);
  return fe + fp;
}

gmm_value at_table_period(const coefficients& c, const gmm_site& s) {
  // The rock PGA always comes from the PGA row, whatever row c is.
  const double pga_rock = std::exp(ln_rock(row(kPga), s));
  const double f_lin = c.c * std::log(std::min(s.vs30, c.vc) / c.vref);
  // The min caps Vs30 at 760, so f2 is zero for Vs30 of 760 or more, and then only f1 is left of
  // the nonlinear term.
  const double f2 = c.f4 * (std::exp(c.f5 * (std::min(s.vs30, 760.0) - 360.0)) -
                            std::exp(c.f5 * (760.0 - 360.0)));
  const double f_nl = c.f1 + f2 * std::log((pga_rock + c.f3) / c.f3);

  // Between-event tau and within-event phi; both step linearly from M 4.5 to 5.5.
  const double wm = std::clamp(s.magnitude - 4.5, 0.0, 1.0);
  const double tau = c.tau1 + (c.tau2 - c.tau1) * wm;
  double phi = c.phi1 + (c.phi2 - c.phi1) * wm;
  // Beyond R2 the full dphi_r is added. Between R1 and R2 it is scaled in ln Rjb: at Rjb 150, R1
  // 110 and R2 270, the factor is ln(150/110)/ln(270/110).
  if (s.rjb_km > c.r2) {
    phi += c.dphi_r;
  } else if (s.rjb_km > c.r1) {
    phi += c.dphi_r * std::log(s.rjb_km / c.r1) / std::log(c.r2 / c.r1);
  }
  // At or below V1 the full dphi_v is taken off. At or above V2 phi is left as it is.
  if (s.vs30 <= c.v1) {
    phi -= c.dphi_v;
  } else if (s.vs30 < c.v2) {
    phi -= c.dphi_v * std::log(c.v2 / s.vs30) / std::log(c.v2 / c.v1);
  }
  gmm_value v;
  v.median = std::exp(ln_rock(c, s) + f_lin + f_nl);
  v.phi = phi;
  v.tau = tau;
  v.sigma_ln = std::sqrt(phi * phi + tau * tau);
  return v;
}

}  // namespace

faulting faulting_of_rake(double rake_deg) {
  // fmod keeps the sign of the rake, so r falls in (-360, 360) and the two shifts bring it into
  // (-180, 180]. A rake of 270 becomes -90 (normal), and -270 becomes 90 (reverse). The bounds ±30
  // and ±150 are strict, so they give strike-slip.
  double r = std::fmod(rake_deg, 360.0);
  if (r > 180.0) r -= 360.0;
  if (r <= -180.0) r += 360.0;
  if (r > -150.0 && r < -30.0) return faulting::normal;
  if (r > 30.0 && r < 150.0) return faulting::reverse;
  return faulting::strike_slip;
}

const char* faulting_name(faulting f) {
  switch (f) {
    case faulting::strike_slip:
      return "strike-slip";
    case faulting::normal:
      return "normal";
    case faulting::reverse:
      return "reverse";
    default:
      return "unspecified";
  }
}

std::vector<double> bssa14_periods() {
  std::vector<double> p;
  for (const coefficients& c : table()) {
    // Leaves out the PGV and PGA rows, whose periods are not positive.
    if (c.period > 0) p.push_back(c.period);
  }
  return p;
}

std::optional<gmm_value> bssa14(double measure, const gmm_site& site) {
  // PGV and PGA go to row without interpolation, and row throws if there is no exact match.
  if (measure <= 0) return at_table_period(row(measure), site);
  const std::vector<coefficients>& t = table();
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k].period == measure) return at_table_period(t[k], site);
  }
  // Interpolation in ln T between the two neighbouring periods of the table.
  const coefficients* lo = nullptr;
  const coefficients* hi = nullptr;
  for (const coefficients& c : t) {
    if (c.period <= 0) continue;
    if (c.period < measure && (lo == nullptr || c.period > lo->period)) lo = &c;
    if (c.period > measure && (hi == nullptr || c.period < hi->period)) hi = &c;
  }
  // A period below the shortest or above the longest period of the table has no neighbour on one
  // side.
  if (lo == nullptr || hi == nullptr) return std::nullopt;
  const gmm_value a = at_table_period(*lo, site);
  const gmm_value b = at_table_period(*hi, site);
  // w runs from 0 at lo to 1 at hi. For 0.21 s between 0.2 and 0.22, w = ln 1.05 / ln 1.1 ≈ 0.512.
  // The median is interpolated in ln Y, while sigma, phi and tau are interpolated linearly, each
  // on its own.
  const double w = std::log(measure / lo->period) / std::log(hi->period / lo->period);
  gmm_value v;
  v.median = std::exp(std::log(a.median) + w * (std::log(b.median) - std::log(a.median)));
  v.sigma_ln = a.sigma_ln + w * (b.sigma_ln - a.sigma_ln);
  v.phi = a.phi + w * (b.phi - a.phi);
  v.tau = a.tau + w * (b.tau - a.tau);
  return v;
}

}  // namespace varod::study
