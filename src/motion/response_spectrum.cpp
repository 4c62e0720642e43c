/*
 * Computes the pseudo-spectral acceleration of a damped single-degree oscillator from a sampled
 * ground acceleration. The period grid is standard_periods, which default_periods thickens to
 * about 20 per decade. psa runs oscillator_displacement over the record plus one natural period of
 * zero load, takes refined_peak of the displacement and multiplies it by w^2. band_limited_load
 * prepares an oversampled load from a spectrum, pre-divided by sinc^2 so that the piecewise-linear
 * recurrence sees the record's own spectrum.
 */
#include "motion/response_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "motion/series.h"

namespace varod::motion {

std::vector<double> standard_periods() {
  return {0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4,
          0.5,  0.75, 1.0,  1.5,  2.0,   3.0, 4.0,  5.0, 7.5,  10.0};
}

std::vector<double> default_periods() {
  const std::vector<double> standard = standard_periods();
  constexpr double per_decade = 20.0;
  std::vector<double> periods;
  // Each gap gets round(20 * decades) steps. Example: 0.01 to 0.02 spans log10(2) = 0.301 decades,
  // and 0.301 * 20 = 6.02 rounds to 6 steps, so 0.01 and 5 interior periods are pushed.
  for (std::size_t i = 0; i + 1 < standard.size(); ++i) {
    const double gap = std::log10(standard[i + 1] / standard[i]);
    // The floor of 1 keeps the left standard period even for a very narrow gap, so each standard
    // period appears exactly once.
    const int steps = std::max(1, static_cast<int>(std::lround(gap * per_decade)));
    periods.push_back(standard[i]);
    for (int k = 1; k < steps; ++k)
      periods.push_back(standard[i] * std::pow(10.0, gap * k / steps));
  }
  // The loop pushes only the left end of each gap, so the last standard period is added here.
  periods.push_back(standard.back());
  return periods;
}

// The 1e-9 relative slack keeps a period of exactly two samples in band despite rounding: 0.02 s
// at dt = 0.01 s is not beyond.
bool beyond_band(double period, double dt) { return period < 2.0 * dt * (1.0 - 1e-9); }

std::size_t free_vibration_samples(double dt, double period) {
  // Rounds up, so the zero tail covers at least one whole period.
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
  // sq divides several coefficients below, so the damping ratio must stay below 1.
  const double sq = std::sqrt(1.0 - z * z);
  const double wd = w * sq;
  const double k = w * w;
  const double e = std::exp(-z * w * dt);
  const double s = std::sin(wd * dt);
  const double c = std::cos(wd * dt);
  const double zs = z / sq;
  const double wdt = w * dt;

  // All eight coefficients depend only on dt, w and z, so they are computed once and each step is
  // a pair of dot products.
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

  // Past the record the load is zero, which gives the free-vibration tail.
  auto load = [&](std::size_t m) { return m < ag.size() ? -ag[m] : 0.0; };
  double u0 = 0.0, v0 = 0.0;
  // u[0] stays 0 (at rest), and n - 1 steps fill u[1..n-1].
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

double refined_peak(std::span<const double> u) {
  std::size_t at = 0;
  double peak = 0.0;
  for (std::size_t m = 0; m < u.size(); ++m) {
    if (std::fabs(u[m]) > peak) {
      peak = std::fabs(u[m]);
      at = m;
    }
  }
  // A peak at the first or last sample has no pair of neighbours, so the sample value is returned.
  if (at == 0 || at + 1 >= u.size()) return peak;
  const double a = u[at - 1], b = u[at], c = u[at + 1];
  const double curvature = a - 2.0 * b + c;
  // A true extremum bends towards zero; anything else keeps the sample.
  if (curvature == 0.0 || (b > 0.0) != (curvature < 0.0)) return peak;
  // Vertex of the parabola through the three samples. Example: a = 1, b = 2, c = 1.5 gives
  // curvature -1.5 and a vertex of 2 - 0.25 / -12 ≈ 2.021. The max keeps the result from dropping
  // below the sampled peak.
  return std::max(peak, std::fabs(b - (c - a) * (c - a) / (8.0 * curvature)));
}

oscillator_load band_limited_load(std::span<const std::complex<double>> g, double dom,
                                  sign_convention sc, double scale) {
  oscillator_load load;
  if (g.empty()) return load;
  // h is the fine step, which is the record step divided by load_oversampling.
  const double h = series_time_step(dom, static_cast<int>(g.size())) / load_oversampling;
  std::vector<std::complex<double>> compensated(g.begin(), g.end());
  for (std::size_t k = 1; k <= g.size(); ++k) {
    const double x = 0.5 * static_cast<double>(k) * dom * h;  // pi f h
    const double sinc = std::sin(x) / x;
    // k starts at 1, so x > 0 and sin(x)/x never divides zero by zero. Dividing by sinc^2 lifts
    // the higher bins that linear interpolation would damp.
    compensated[k - 1] *= scale / (sinc * sinc);
  }
  // load_oversampling is passed so the samples are h apart, which matches load.dt.
  load.ag = spectrum_to_series(compensated, dom, sc, load_oversampling);
  load.dt = h;
  return load;
}

double psa(std::span<const double> ag, double dt, double period, double damping) {
  const auto u =
      oscillator_displacement(ag, dt, period, damping, free_vibration_samples(dt, period));
  const double w = 2.0 * std::numbers::pi / period;
  return w * w * refined_peak(u);
}

double psa(const oscillator_load& load, double period, double damping) {
  return psa(load.ag, load.dt, period, damping);
}

}  // namespace varod::motion
