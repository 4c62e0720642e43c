#include "motion/response_spectrum.h"

#include <cmath>
#include <numbers>

namespace varod::motion {

std::vector<double> psa_periods() {
  std::vector<double> periods;
  for (int i = 0; i <= 60; ++i) periods.push_back(std::pow(10.0, -2.0 + i / 20.0));
  periods.front() = 0.01;
  periods.back() = 10.0;
  return periods;
}

std::size_t free_vibration_samples(double dt, double period) {
  return static_cast<std::size_t>(std::ceil(period / dt));
}

std::vector<double> oscillator_displacement(std::span<const double> ag, double dt, double period,
                                            double damping, std::size_t free_samples) {
  const std::size_t n = ag.size() + free_samples;
  std::vector<double> u(n, 0.0);
  if (n == 0) return u;

  // Exact step for a piecewise-linear load p(t) = -ag(t) on a unit mass with
  // stiffness k = w^2 (Nigam and Jennings):
  //   u1 = A u0 + B v0 + C p0 + D p1,   v1 = A' u0 + B' v0 + C' p0 + D' p1.
  const double w = 2.0 * std::numbers::pi / period;
  const double z = damping;
  const double sq = std::sqrt(1.0 - z * z);
  const double wd = w * sq;
  const double k = w * w;
  const double e = std::exp(-z * w * dt);
  const double s = std::sin(wd * dt);
  const double c = std::cos(wd * dt);
  const double zs = z / sq;
  const double wdt = w * dt;

  const double a = e * (zs * s + c);
  const double b = e * s / wd;
  const double cc = (2.0 * z / wdt +
                     e * (((1.0 - 2.0 * z * z) / (wd * dt) - zs) * s - (1.0 + 2.0 * z / wdt) * c)) /
                    k;
  const double d =
      (1.0 - 2.0 * z / wdt + e * ((2.0 * z * z - 1.0) / (wd * dt) * s + 2.0 * z / wdt * c)) / k;
  const double ap = -e * w / sq * s;
  const double bp = e * (c - zs * s);
  const double cp = (-1.0 / dt + e * ((w / sq + z / (dt * sq)) * s + c / dt)) / k;
  const double dp = (1.0 - e * (zs * s + c)) / (k * dt);

  auto load = [&](std::size_t m) { return m < ag.size() ? -ag[m] : 0.0; };
  double u0 = 0.0, v0 = 0.0;
  for (std::size_t m = 0; m + 1 < n; ++m) {
    const double p0 = load(m), p1 = load(m + 1);
    const double u1 = a * u0 + b * v0 + cc * p0 + d * p1;
    const double v1 = ap * u0 + bp * v0 + cp * p0 + dp * p1;
    u[m + 1] = u1;
    u0 = u1;
    v0 = v1;
  }
  return u;
}

double psa(std::span<const double> ag, double dt, double period, double damping) {
  const auto u =
      oscillator_displacement(ag, dt, period, damping, free_vibration_samples(dt, period));
  double peak = 0.0;
  for (double x : u) peak = std::max(peak, std::fabs(x));
  const double w = 2.0 * std::numbers::pi / period;
  return w * w * peak;
}

}  // namespace varod::motion
