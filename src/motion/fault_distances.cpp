/*
 * Builds a fault geometry from a parsed run log and derives distances and source summaries from
 * it. fault_geometry_from_log rejects the log when any fault line or any sub-fault field is
 * absent. It copies each sub-fault block and takes the hypocentre as the centre with the smallest
 * total delay. distances measures a point against each slipping sub-fault in the strike, up-dip
 * and normal frame for Rrup, and in the horizontal strike and up-dip directions for Rjb. mean_rake
 * and moment_magnitude read only the geometry or the log, so they can be called in any order.
 */
#include "motion/fault_distances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varod::motion {

namespace {

double dot(const position& a, const position& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

position minus(const position& a, const position& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// How far a coordinate lies outside [-half, half].
double outside(double a, double half) { return std::max(0.0, std::fabs(a) - half); }

}  // namespace

std::optional<fault_geometry> fault_geometry_from_log(const parameter_log& log) {
  if (!log.strike || !log.dip || !log.sublen || !log.subwid || !log.nf) return std::nullopt;
  // Requiring nf >= 1 makes subfaults non-empty, so min_element below never returns end() and
  // first can be dereferenced.
  if (*log.nf < 1 || log.subfaults.size() != static_cast<std::size_t>(*log.nf)) return std::nullopt;
  fault_geometry f;
  f.strike = *log.strike;
  f.dip = *log.dip;
  f.sublen = *log.sublen;
  f.subwid = *log.subwid;
  for (const log_subfault& s : log.subfaults) {
    // One incomplete block rejects the whole geometry instead of skipping that sub-fault; the
    // log's disl becomes slip.
    if (!s.disl || !s.rake || !s.x || !s.y || !s.z || !s.fc || !s.tdelay) return std::nullopt;
    f.subfaults.push_back({{*s.x, *s.y, *s.z}, *s.disl, *s.rake, *s.fc, *s.tdelay});
  }
  // The rupture starts at the sub-fault nearest the hypocentre, the only one
  // without a random delay: its total delay is the smallest.
  const auto first =
      std::min_element(f.subfaults.begin(), f.subfaults.end(),
                       [](const subfault& a, const subfault& b) { return a.tdelay < b.tdelay; });
  f.hypocentre = first->centre;
  return f;
}

position strike_direction(const fault_geometry& f) {
  // Strike 90 deg gives (0, 1, 0).
  return {std::cos(f.strike), std::sin(f.strike), 0.0};
}

position updip_direction(const fault_geometry& f) {
  const double c = std::cos(f.dip);
  // For strike 0 and dip 30 deg this is (0, -0.866, -0.5): towards -Y and, with Z positive down,
  // shallower.
  return {std::sin(f.strike) * c, -std::cos(f.strike) * c, -std::sin(f.dip)};
}

point_distances distances(const fault_geometry& f, const position& point) {
  point_distances d;
  const position r = minus(point, f.hypocentre);
  d.hypocentral = std::sqrt(dot(r, r));

  const position s = strike_direction(f), u = updip_direction(f);
  // n = s x u is a unit normal, since s and u are orthogonal unit vectors.
  const position n = {s[1] * u[2] - s[2] * u[1], s[2] * u[0] - s[0] * u[2],
                      s[0] * u[1] - s[1] * u[0]};
  // Horizontal directions of the projected rectangle: along strike, and the
  // horizontal part of up-dip, over which a sub-fault spans subwid |cos dip|.
  const double sh[2] = {std::cos(f.strike), std::sin(f.strike)};
  const double uh[2] = {std::sin(f.strike), -std::cos(f.strike)};
  const double half_len = 0.5 * f.sublen, half_wid = 0.5 * f.subwid;
  const double half_wid_h = 0.5 * f.subwid * std::fabs(std::cos(f.dip));

  const bool any_slip = std::any_of(f.subfaults.begin(), f.subfaults.end(),
                                    [](const subfault& q) { return q.slip != 0.0; });
  // Starting at infinity lets std::min take the first sub-fault; with no sub-faults the values
  // stay infinite and are replaced below.
  double rrup = std::numeric_limits<double>::infinity(), rjb = rrup;
  for (const subfault& q : f.subfaults) {
    if (any_slip && q.slip == 0.0) continue;
    const position p = minus(point, q.centre);
    // Only the excess beyond each half side counts, so inside the rectangle's outline only the
    // normal offset remains. For a vertical sub-fault at (0, 0, 5000) and the point (3000, 4000,
    // 0): da = 2000, db = 4000, dn = 4000, giving 6000.
    const double da = outside(dot(p, s), half_len), db = outside(dot(p, u), half_wid);
    const double dn = dot(p, n);
    rrup = std::min(rrup, std::sqrt(da * da + db * db + dn * dn));
    const double ha = outside(p[0] * sh[0] + p[1] * sh[1], half_len);
    const double hb = outside(p[0] * uh[0] + p[1] * uh[1], half_wid_h);
    // hypot keeps the result finite for coordinates as large as 1e20.
    rjb = std::min(rjb, std::hypot(ha, hb));
  }
  // An empty sub-fault list only arises for a hand-built geometry; Rrup then falls back to the
  // hypocentral distance and Rjb to its horizontal part.
  d.rupture = f.subfaults.empty() ? d.hypocentral : rrup;
  d.joyner_boore = f.subfaults.empty() ? std::hypot(r[0], r[1]) : rjb;
  return d;
}

double mean_rake(const fault_geometry& f) {
  double c = 0.0, s = 0.0;
  for (const subfault& q : f.subfaults) {
    c += q.slip * std::cos(q.rake);
    s += q.slip * std::sin(q.rake);
  }
  // With no slip, atan2(0, 0) is avoided and 0 returned. Rakes of 170 and -170 deg give c = -2 cos
  // 10 deg and s = 0, hence pi rather than 0.
  if (c == 0.0 && s == 0.0) return 0.0;
  return std::atan2(s, c);
}

std::optional<double> moment_magnitude(const parameter_log& log) {
  // The negated comparison also rejects a NaN moment.
  if (!log.moment || !(*log.moment > 0.0)) return std::nullopt;
  // For M0 = 0.9261e24: log10 = 23.9667, minus 16.1 is 7.8667, and divided by 1.5 gives 5.244.
  return (std::log10(*log.moment) - 16.1) / 1.5;
}

}  // namespace varod::motion
