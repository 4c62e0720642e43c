/*
 * Derives what an empirical model needs from a control file's base values: the moment magnitude
 * from the mean slip, the slip-weighted mean rake, the fault's surface projection as four corners,
 * and the Joyner-Boore distance from a point to that projection.
 */
#include "study/fault_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varod::study {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Distance from p to the segment ab.
double segment_distance(const std::array<double, 2>& a, const std::array<double, 2>& b, double x,
                        double y) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len2 = dx * dx + dy * dy;
  // t locates the foot of the perpendicular along ab. Clamping t to 0..1 measures to the nearer
  // end when the foot falls outside, and a zero-length segment measures to a.
  double t = len2 > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a[0] + t * dx), y - (a[1] + t * dy));
}

}  // namespace

double moment_magnitude(const base_values& v) {
  double slip = 0;
  for (double d : v.disl) slip += d;
  // With rho 2.7, vs 3460, mean slip 0.8 (from 0.4 and 1.2), L 18000 and W 12000, M0 is about
  // 5.59e25 and Mw about 6.43.
  slip /= static_cast<double>(v.disl.size());
  const double m0 = v.rho * v.vs * v.vs * slip * v.slength * v.dwidth * 1e10;
  return (std::log10(m0) - 16.1) / 1.5;
}

double mean_rake(const base_values& v) {
  double c = 0, s = 0;
  for (std::size_t k = 0; k < v.disl.size(); ++k) {
    c += v.disl[k] * std::cos(v.rake[k] * kDegree);
    s += v.disl[k] * std::sin(v.rake[k] * kDegree);
  }
  // Summing slip-weighted unit vectors keeps rakes on either side of the 180-degree cut together;
  // atan2 returns degrees in -180..180.
  return std::atan2(s, c) / kDegree;
}

surface_polygon surface_projection(const base_values& v) {
  const double cs = std::cos(v.strike * kDegree), ss = std::sin(v.strike * kDegree);
  const double up = v.dwidth * std::cos(v.dip * kDegree);
  const double x0 = v.origin[0], y0 = v.origin[1];
  const double x1 = x0 + v.slength * cs, y1 = y0 + v.slength * ss;
  // Strike 0, dip 60, origin (1000, 2000), L 18000 and W 12000 give up = 6000 and corners (1000,
  // 2000), (19000, 2000), (19000, -4000) and (1000, -4000).
  return {{{x0, y0}, {x1, y1}, {x1 + up * ss, y1 - up * cs}, {x0 + up * ss, y0 - up * cs}}};
}

double joyner_boore_distance(const surface_polygon& p, double x, double y) {
  // Inside when the point is on the same side of all four edges.
  int positive = 0, negative = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& a = p[k];
    const auto& b = p[(k + 1) % 4];
    const double cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    // A zero cross product counts for neither side, so a point on the boundary is inside whichever
    // way the corners wind.
    if (cross > 0) ++positive;
    if (cross < 0) ++negative;
  }
  if (positive == 0 || negative == 0) {
    // A vertical fault projects on a line: "inside" only on it.
    const double area = std::fabs((p[1][0] - p[0][0]) * (p[3][1] - p[0][1]) -
                                  (p[1][1] - p[0][1]) * (p[3][0] - p[0][0]));
    // With zero area (dip 90, so up = 0), a point on the line beyond the segment also shows no
    // sign change. It falls through to the edge distances, which give 0 only on the segment
    // itself.
    if (area > 0) return 0.0;
  }
  // Outside the projection, the distance is the least over the four edges, including the closing
  // edge from p3 to p0.
  double d = segment_distance(p[3], p[0], x, y);
  for (std::size_t k = 0; k < 3; ++k) d = std::min(d, segment_distance(p[k], p[k + 1], x, y));
  return d;
}

}  // namespace varod::study
