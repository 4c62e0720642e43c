#include "motion/response_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace varod::motion {
namespace {

constexpr double kPi = std::numbers::pi;
// RK4 with 4000 sub-steps per sample agrees with the exact recurrence to
// about 1e-10 of the peak; the margin covers the shortest period.
constexpr double kFineIntegration = 1e-7;

// An irregular ground acceleration (m/s^2), `n` samples.
std::vector<double> irregular_record(int n) {
  std::vector<double> a(n);
  for (int m = 0; m < n; ++m)
    a[m] = std::sin(1.3 * m) + 0.5 * std::cos(0.37 * m * m / 10.0) + 0.2 * std::sin(0.05 * m);
  return a;
}

// u'' + 2 z w u' + w^2 u = -ag(t) from rest, ag linear between samples, by
// classical Runge-Kutta with `sub` steps per sample: u at every sample.
std::vector<double> fine_integration(const std::vector<double>& ag, double dt, double period,
                                     double z, int sub) {
  const double w = 2 * kPi / period;
  const double h = dt / sub;
  auto f = [&](double load, double u, double v, double& du, double& dv) {
    du = v;
    dv = -load - 2 * z * w * v - w * w * u;
  };
  std::vector<double> out(ag.size(), 0.0);
  double u = 0.0, v = 0.0;
  for (std::size_t m = 0; m + 1 < ag.size(); ++m) {
    const double a0 = ag[m], slope = (ag[m + 1] - ag[m]) / dt;
    for (int i = 0; i < sub; ++i) {
      const double s = i * h;
      double k1u, k1v, k2u, k2v, k3u, k3v, k4u, k4v;
      f(a0 + slope * s, u, v, k1u, k1v);
      f(a0 + slope * (s + h / 2), u + h / 2 * k1u, v + h / 2 * k1v, k2u, k2v);
      f(a0 + slope * (s + h / 2), u + h / 2 * k2u, v + h / 2 * k2v, k3u, k3v);
      f(a0 + slope * (s + h), u + h * k3u, v + h * k3v, k4u, k4v);
      u += h / 6 * (k1u + 2 * k2u + 2 * k3u + k4u);
      v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    out[m + 1] = u;
  }
  return out;
}

TEST(ResponseSpectrum, DefaultPeriodsHoldTheModelPeriodsAndTwentyPerDecade) {
  const auto p = default_periods();
  for (double t : {0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4,
                   0.5,  0.75, 1.0,  1.5,  2.0,   3.0, 4.0,  5.0, 7.5,  10.0})
    EXPECT_EQ(std::count(p.begin(), p.end(), t), 1) << t;
  EXPECT_EQ(p.front(), 0.01);
  EXPECT_EQ(p.back(), 10.0);
  EXPECT_GE(p.size(), 58u);  // three decades at about 20 per decade
  EXPECT_LE(p.size(), 66u);
  for (std::size_t i = 1; i < p.size(); ++i) {
    const double step = std::log10(p[i] / p[i - 1]);
    EXPECT_GT(step, 0.2 / 20) << p[i];
    EXPECT_LT(step, 1.8 / 20) << p[i];
  }
}

TEST(ResponseSpectrum, PeriodsBelowTwoSamplesAreBeyondTheBand) {
  EXPECT_TRUE(beyond_band(0.0199, 0.01));
  EXPECT_FALSE(beyond_band(0.02, 0.01));
  EXPECT_TRUE(beyond_band(0.03, 0.02));
}

// The recurrence is exact for a load linear over each step: it matches a
// finely stepped integration of the same oscillator for periods shorter than
// the step (0.01 s with dt = 0.02 s) up to far longer, damped or not.
TEST(ResponseSpectrum, RecurrenceMatchesFineIntegration) {
  const double dt = 0.02;
  const auto ag = irregular_record(250);
  struct c {
    double period, damping;
  };
  for (const c& cs :
       {c{0.01, 0.05}, c{0.1, 0.05}, c{0.7, 0.05}, c{3.0, 0.05}, c{1.0, 0.0}, c{0.4, 0.3}}) {
    const auto u = oscillator_displacement(ag, dt, cs.period, cs.damping);
    const auto ref = fine_integration(ag, dt, cs.period, cs.damping, 4000);
    ASSERT_EQ(u.size(), ref.size());
    double peak = 0.0;
    for (double x : ref) peak = std::max(peak, std::fabs(x));
    for (std::size_t m = 0; m < u.size(); ++m)
      EXPECT_NEAR(u[m], ref[m], kFineIntegration * peak)
          << "T " << cs.period << " z " << cs.damping << " m " << m;
  }
}

// A stiff oscillator follows the ground: PSA at 0.01 s is PGA, to within
// the small dynamic lag of a 5 %-damped 100 Hz oscillator under motion below
// 10 Hz.
TEST(ResponseSpectrum, ShortPeriodPsaEqualsPga) {
  const double dt = 0.01;
  std::vector<double> ag(2000);
  double pga = 0.0;
  for (std::size_t m = 0; m < ag.size(); ++m) {
    const double t = m * dt;
    const double env = t * t * std::exp(-t);
    ag[m] = env * (std::sin(2 * kPi * 1.7 * t) + 0.6 * std::sin(2 * kPi * 4.1 * t + 1.0) +
                   0.3 * std::sin(2 * kPi * 8.3 * t));
    pga = std::max(pga, std::fabs(ag[m]));
  }
  EXPECT_NEAR(psa(ag, dt, 0.01, default_damping), pga, 0.01 * pga);
}

// One natural period of free vibration after the record catches the peak
// that a long-period oscillator reaches after the ground has stopped: the
// result equals that of a record padded with many seconds of zeros.
TEST(ResponseSpectrum, FreeVibrationAfterTheRecordIsIncluded) {
  const double dt = 0.02;
  std::vector<double> ag(100, 0.0);
  ag[98] = 1.0;  // a short pulse at the very end
  for (double period : {0.1, 1.0, 10.0}) {
    std::vector<double> padded = ag;
    padded.resize(ag.size() + static_cast<std::size_t>(5 * period / dt), 0.0);
    const double w = 2 * kPi / period;
    const auto u = oscillator_displacement(padded, dt, period, default_damping);
    const double peak = refined_peak(u);
    EXPECT_NEAR(psa(ag, dt, period, default_damping), w * w * peak, 1e-12 * w * w * peak) << period;
    EXPECT_GT(peak, 0.0);
  }
}

// A unit cosine line at frequency f over a whole record: the oscillator in
// resonance (T = 1/f) builds up to the steady state 1/(2 z) in PSA. A
// straight line between the samples lost 5 % here (12.5 Hz at dt = 0.01 s).
TEST(ResponseSpectrum, CosineLinesReachTheSteadyStateResonance) {
  constexpr double kHalfPercent = 0.005;
  const int nom = 2048;
  const double dt = 0.01, dom = 2 * kPi / (2 * nom * dt);
  for (double f0 : {12.5, 10.01, 2.49, 40.0}) {
    const int k = static_cast<int>(std::lround(f0 * 2 * kPi / dom));
    const double f = k * dom / (2 * kPi);
    std::vector<std::complex<double>> g(nom, 0.0);
    g[k - 1] = nom * dt;  // (G + conj G)/(N dt) = cos
    const auto load = band_limited_load(g, dom, sign_convention::changed);
    const double steady = 1.0 / (2 * default_damping);
    EXPECT_NEAR(psa(load, 1.0 / f, default_damping), steady, kHalfPercent * steady) << f0 << " Hz";
  }
}

// A Gaussian pulse, and a Gaussian-windowed 20 Hz wavelet, both band-limited
// within dt = 0.01 s: PSA against an independent solution of the oscillator
// equation by fine Runge-Kutta steps on the analytic motion (less its mean
// over the record, which the spectrum does not hold).
TEST(ResponseSpectrum, PulsesAgreeWithTheOscillatorEquationSolvedFinely) {
  constexpr double kSmall = 2e-4;  // seen: below 2e-5
  const int nom = 512;
  const double dt = 0.01, dom = 2 * kPi / (2 * nom * dt), record = 2 * nom * dt, t0 = 4.0;
  struct pulse {
    double s, fw;
  };
  for (const pulse p : {pulse{0.05, 0.0}, pulse{0.04, 20.0}}) {
    auto a = [&](double t) {
      const double x = t - t0;
      return std::exp(-x * x / (2 * p.s * p.s)) * std::cos(2 * kPi * p.fw * x);
    };
    const double mean =
        p.s * std::sqrt(2 * kPi) * std::exp(-0.5 * std::pow(2 * kPi * p.fw * p.s, 2)) / record;
    std::vector<std::complex<double>> g(nom);
    for (int k = 1; k <= nom; ++k) {
      const double w = k * dom, wf = 2 * kPi * p.fw;
      const double amp = 0.5 * p.s * std::sqrt(2 * kPi) *
                         (std::exp(-0.5 * p.s * p.s * (w - wf) * (w - wf)) +
                          std::exp(-0.5 * p.s * p.s * (w + wf) * (w + wf)));
      g[k - 1] = amp * std::exp(std::complex<double>(0.0, w * t0));
    }
    const auto load = band_limited_load(g, dom, sign_convention::unchanged);
    for (double period : {0.01, 0.02, 0.03, 0.05, 0.1, 0.3, 1.0, 3.0}) {
      const double w = 2 * kPi / period, z = default_damping;
      const double h = std::min(period, 0.05) / 400;
      double u = 0.0, v = 0.0, peak = 0.0;
      auto accel = [&](double t, double uu, double vv) {
        const double ag = t < record ? a(t) - mean : 0.0;
        return -ag - 2 * z * w * vv - w * w * uu;
      };
      for (double t = 0.0; t < record + 2 * period; t += h) {
        const double k1v = accel(t, u, v), k1u = v;
        const double k2v = accel(t + h / 2, u + h / 2 * k1u, v + h / 2 * k1v),
                     k2u = v + h / 2 * k1v;
        const double k3v = accel(t + h / 2, u + h / 2 * k2u, v + h / 2 * k2v),
                     k3u = v + h / 2 * k2v;
        const double k4v = accel(t + h, u + h * k3u, v + h * k3v), k4u = v + h * k3v;
        u += h / 6 * (k1u + 2 * k2u + 2 * k3u + k4u);
        v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
        peak = std::max(peak, std::fabs(u));
      }
      const double expected = w * w * peak;
      EXPECT_NEAR(psa(load, period, z), expected, kSmall * expected)
          << "pulse " << p.fw << " Hz, T " << period;
    }
  }
}

}  // namespace
}  // namespace varod::motion
