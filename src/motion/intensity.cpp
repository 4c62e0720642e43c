/*
 * Computes intensity measures of a sampled record, each treating a sample as constant over its
 * step: peak, Arias intensity, cumulative absolute velocity, and significant duration from the
 * running integral of a^2.
 */
#include "motion/intensity.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace varod::motion {

peak peak_of(std::span<const double> x, double dt) {
  peak p;
  for (std::size_t m = 0; m < x.size(); ++m) {
    // Strict > keeps the first of equal magnitudes: for -0.7 then 0.7 at steps of 0.5 s, the time
    // is 0.5.
    if (std::fabs(x[m]) > p.value) {
      p.value = std::fabs(x[m]);
      p.time = static_cast<double>(m) * dt;
    }
  }
  return p;
}

double arias_intensity(std::span<const double> a, double dt, double g) {
  double sum = 0.0;
  for (double x : a) sum += x * x;
  return std::numbers::pi / (2.0 * g) * sum * dt;
}

significant_duration_result significant_duration(std::span<const double> a, double dt, double lo,
                                                 double hi) {
  // cum[m] is the integral of a^2 up to t = m*dt, sample m covering [m dt, (m+1) dt).
  std::vector<double> cum(a.size() + 1, 0.0);
  for (std::size_t m = 0; m < a.size(); ++m) cum[m + 1] = cum[m] + a[m] * a[m] * dt;
  const double total = cum.back();
  significant_duration_result r;
  // The negated test also returns zeros when total is NaN.
  if (!(total > 0.0)) return r;

  auto crossing = [&](double fraction) {
    const double level = fraction * total;
    for (std::size_t m = 0; m < a.size(); ++m) {
      if (cum[m + 1] >= level) {
        const double step = cum[m + 1] - cum[m];
        const double part = step > 0.0 ? (level - cum[m]) / step : 0.0;
        return (static_cast<double>(m) + part) * dt;
      }
    }
    // Reached only when the level exceeds the total, as for a fraction above 1.
    return static_cast<double>(a.size()) * dt;
  };
  r.start = crossing(lo);
  r.end = crossing(hi);
  r.duration = r.end - r.start;
  return r;
}

double cumulative_absolute_velocity(std::span<const double> a, double dt) {
  double sum = 0.0;
  for (double x : a) sum += std::fabs(x);
  return sum * dt;
}

}  // namespace varod::motion
