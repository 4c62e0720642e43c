/*
 * Finds when waves from a fault's sub-faults reach a point by taking the extremes, over
 * sub-faults, of rupture delay plus travel time. source_duration gives how long each sub-fault
 * radiates, which extends the last S arrival to the end of motion.
 */
#include "motion/arrivals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varod::motion {

double source_duration(double fc, int iffun, double tlc) {
  // With fc 0.5 Hz, iffun 0 and tlc 0.4 s, the duration is 6 + 0.8 = 6.8 s.
  const double tail = iffun == 0 ? 2.0 * tlc : 3.0 * tlc;
  return 3.0 / fc + std::max(0.0, tail);
}

arrivals arrivals_at(const fault_geometry& f, double vp, double vs, int iffun, double tlc,
                     const position& point) {
  const bool any_slip = std::any_of(f.subfaults.begin(), f.subfaults.end(),
                                    [](const subfault& q) { return q.slip != 0.0; });
  constexpr double never = std::numeric_limits<double>::infinity();
  // Starting at plus and minus infinity lets the first sub-fault set every extreme.
  arrivals a{never, never, -never, -never};
  for (const subfault& q : f.subfaults) {
    // Only slipping sub-faults count, unless none slips.
    if (any_slip && q.slip == 0.0) continue;
    const double r =
        std::hypot(point[0] - q.centre[0], point[1] - q.centre[1], point[2] - q.centre[2]);
    const double s = q.tdelay + r / vs;
    a.first_p = std::min(a.first_p, q.tdelay + r / vp);
    a.first_s = std::min(a.first_s, s);
    a.last_s = std::max(a.last_s, s);
    a.end_of_motion = std::max(a.end_of_motion, s + source_duration(q.fc, iffun, tlc));
  }
  // An empty fault gives zeros rather than infinities.
  if (f.subfaults.empty()) a = {};
  return a;
}

}  // namespace varod::motion
