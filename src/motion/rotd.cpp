#include "motion/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "motion/response_spectrum.h"

namespace varod::motion {

double rotd50(std::span<const double> a1, std::span<const double> a2, double dt, double period,
              double damping) {
  if (a1.size() != a2.size()) throw std::invalid_argument("rotd50: components differ in length");
  const std::size_t tail = free_vibration_samples(dt, period);
  const auto u1 = oscillator_displacement(a1, dt, period, damping, tail);
  const auto u2 = oscillator_displacement(a2, dt, period, damping, tail);

  std::array<double, 180> peaks{};
  for (int deg = 0; deg < 180; ++deg) {
    const double th = deg * std::numbers::pi / 180.0;
    const double c = std::cos(th), s = std::sin(th);
    double peak = 0.0;
    for (std::size_t m = 0; m < u1.size(); ++m)
      peak = std::max(peak, std::fabs(c * u1[m] + s * u2[m]));
    peaks[static_cast<std::size_t>(deg)] = peak;
  }
  std::sort(peaks.begin(), peaks.end());
  const double w = 2.0 * std::numbers::pi / period;
  return w * w * 0.5 * (peaks[89] + peaks[90]);
}

}  // namespace varod::motion
