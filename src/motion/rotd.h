#pragma once

#include <span>

#include "motion/response_spectrum.h"

namespace varod::motion {

// Orientation-independent response of two orthogonal horizontal components
// a1, a2 (same step dt): for each rotation angle theta = 0, 1, ... 179
// degrees, the oscillator's peak response to a1 cos(theta) + a2 sin(theta)
// (by linearity, the rotated combination of the two responses, its peak
// refined between samples as in psa), times w^2. RotD50 is the median of the
// 180 values (the mean of the two middle ones), RotD100 the largest. Both
// series must have the same length.
struct rotd_result {
  double rotd50 = 0.0;
  double rotd100 = 0.0;
};
rotd_result rotd(std::span<const double> a1, std::span<const double> a2, double dt, double period,
                 double damping);
rotd_result rotd(const oscillator_load& l1, const oscillator_load& l2, double period,
                 double damping);

// The same from the oscillator's displacements u1, u2 (same length) under
// the two components, as oscillator_displacement gives them.
rotd_result rotd_of_responses(std::span<const double> u1, std::span<const double> u2,
                              double period);

// RotD50 and RotD100 of the peaks of two orthogonal series x, y (same
// length) themselves: for each angle the largest sample of
// |x cos(theta) + y sin(theta)|, no refinement between samples, as the peak
// of one component is taken (PGA, PGV of the rotated motion).
rotd_result rotd_of_series(std::span<const double> x, std::span<const double> y);

}  // namespace varod::motion
