#pragma once

#include "motion/fault_distances.h"

namespace varod::motion {

// When the waves of the sub-faults that slip reach a point (s after the
// record's time 0): the first P wave (earliest delay + distance/vp), the
// first and the last S wave (delay + distance/vs), and the end of the motion,
// the last S wave plus the duration of that sub-fault's source.
struct arrivals {
  double first_p = 0.0;
  double first_s = 0.0;
  double last_s = 0.0;
  double end_of_motion = 0.0;
};

// How long a sub-fault of corner frequency fc (Hz) radiates (s): its
// stochastic time function lives under an envelope that ends at 3/fc; the
// F-function adds a rectangle of 2 tlc (iffun 0) or an exponential decay of
// time constant tlc, taken to 3 tlc where it is down to 5 % (other iffun).
double source_duration(double fc, int iffun, double tlc);

// The arrivals at `point` in a medium of P and S velocities vp and vs (m/s),
// with the F-function iffun and tlc (s). A fault without slip uses every
// sub-fault.
arrivals arrivals_at(const fault_geometry& f, double vp, double vs, int iffun, double tlc,
                     const position& point);

}  // namespace varod::motion
