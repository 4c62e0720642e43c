#pragma once

#include <span>

namespace varod::motion {

// Standard gravity, m/s^2.
constexpr double standard_gravity = 9.80665;

// Largest absolute value of a series and the time of its first occurrence
// (sample m at t = m*dt). An empty series gives {0, 0}.
struct peak {
  double value = 0.0;
  double time = 0.0;
};
peak peak_of(std::span<const double> x, double dt);

// Arias intensity pi/(2 g) * integral of a^2 dt over the record, with a in the
// units of g per s^2 (m/s^2 with g in m/s^2 gives m/s). Each sample holds its
// value over one step (for a band-limited periodic series this is the exact
// integral over the period).
double arias_intensity(std::span<const double> a, double dt, double g);

// Significant duration: the times at which the cumulative integral of a^2
// (built as in arias_intensity, linear within a step) reaches the fractions
// lo and hi of its total, and their difference. A series with no energy gives
// zeros.
struct significant_duration_result {
  double start = 0.0;
  double end = 0.0;
  double duration = 0.0;
};
significant_duration_result significant_duration(std::span<const double> a, double dt,
                                                 double lo = 0.05, double hi = 0.95);

// Cumulative absolute velocity: the integral of |a| dt over the record (units
// of a times s), each sample holding its value over one step.
double cumulative_absolute_velocity(std::span<const double> a, double dt);

}  // namespace varod::motion
