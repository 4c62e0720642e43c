#pragma once

#include <span>

namespace varod::motion {

// RotD50 pseudo-spectral acceleration of two orthogonal horizontal
// components a1, a2 (same step dt): for each rotation angle theta = 0, 1, ...
// 179 degrees, the oscillator's peak response to a1 cos(theta) + a2 sin(theta)
// (by linearity, the rotated combination of the two responses), times w^2; the
// median of the 180 values (the mean of the two middle ones). Both series must
// have the same length.
double rotd50(std::span<const double> a1, std::span<const double> a2, double dt, double period,
              double damping);

}  // namespace varod::motion
