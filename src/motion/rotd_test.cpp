#include "motion/rotd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "motion/response_spectrum.h"

namespace varod::motion {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRounding = 1e-12;

std::vector<double> record(double f1, double f2, double phase) {
  std::vector<double> a(1500);
  for (std::size_t m = 0; m < a.size(); ++m) {
    const double t = m * 0.01;
    a[m] = t * std::exp(-0.8 * t) *
           (std::sin(2 * kPi * f1 * t + phase) + 0.5 * std::cos(2 * kPi * f2 * t));
  }
  return a;
}

// Identical horizontals: the combination at angle theta is sqrt(2)
// sin(theta + 45 deg) times the record, whose median over the 180 angles is 1.
TEST(Rotd, IdenticalHorizontalsGiveTheSingleComponentValue) {
  const auto a = record(1.2, 3.5, 0.3);
  for (double period : {0.05, 0.3, 1.0, 4.0}) {
    const double single = psa(a, 0.01, period, default_damping);
    const rotd_result r = rotd(a, a, 0.01, period, default_damping);
    EXPECT_NEAR(r.rotd50, single, kRounding * single) << period;
    EXPECT_NEAR(r.rotd100, std::sqrt(2.0) * single, kRounding * single) << period;
  }
}

// One component alone: |cos theta| times its PSA, whose median over the
// whole-degree angles is cos 45 deg.
TEST(Rotd, SingleComponentGivesCos45) {
  const auto a = record(2.0, 0.7, 1.0);
  const std::vector<double> zero(a.size(), 0.0);
  const double single = psa(a, 0.01, 0.5, default_damping);
  EXPECT_NEAR(rotd(a, zero, 0.01, 0.5, default_damping).rotd50, std::sqrt(0.5) * single,
              kRounding * single);
}

// Turning the sensor pair by a whole number of degrees only shifts the set
// of angles: RotD50 does not change.
TEST(Rotd, IndependentOfSensorOrientation) {
  const auto a1 = record(1.1, 4.0, 0.0);
  const auto a2 = record(2.3, 0.9, 2.0);
  const double th = 30.0 * kPi / 180.0;
  std::vector<double> b1(a1.size()), b2(a1.size());
  for (std::size_t m = 0; m < a1.size(); ++m) {
    b1[m] = std::cos(th) * a1[m] + std::sin(th) * a2[m];
    b2[m] = -std::sin(th) * a1[m] + std::cos(th) * a2[m];
  }
  for (double period : {0.1, 1.0}) {
    const double r = rotd(a1, a2, 0.01, period, default_damping).rotd50;
    EXPECT_NEAR(rotd(b1, b2, 0.01, period, default_damping).rotd50, r, 1e-9 * r) << period;
    EXPECT_GT(r, 0.0);
  }
}

// Only the samples far enough out are searched; the result is that of every
// sample at every angle (with the same refinement between samples).
TEST(Rotd, MatchesTheSearchOverEverySample) {
  const auto a1 = record(1.7, 5.0, 0.4);
  const auto a2 = record(0.6, 2.2, 1.3);
  for (double period : {0.02, 0.2, 2.0}) {
    const double dt = 0.01, w = 2 * kPi / period;
    const auto u1 = oscillator_displacement(a1, dt, period, default_damping,
                                            free_vibration_samples(dt, period));
    const auto u2 = oscillator_displacement(a2, dt, period, default_damping,
                                            free_vibration_samples(dt, period));
    std::vector<double> peaks;
    for (int deg = 0; deg < 180; ++deg) {
      const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
      std::vector<double> r(u1.size());
      for (std::size_t m = 0; m < r.size(); ++m) r[m] = c * u1[m] + s * u2[m];
      peaks.push_back(w * w * refined_peak(r));
    }
    std::sort(peaks.begin(), peaks.end());
    const rotd_result got = rotd(a1, a2, dt, period, default_damping);
    EXPECT_NEAR(got.rotd50, 0.5 * (peaks[89] + peaks[90]), kRounding * peaks.back()) << period;
    EXPECT_NEAR(got.rotd100, peaks.back(), kRounding * peaks.back()) << period;
  }
}

// The peaks of the series themselves: for every angle the largest sample,
// found by the block search, are those of a scan of every sample, to the bit.
TEST(Rotd, SeriesPeaksAreTheLargestSamplesAtEveryAngle) {
  const auto x = record(1.7, 5.0, 0.4);
  const auto y = record(0.6, 2.2, 1.3);
  std::vector<double> peaks;
  for (int deg = 0; deg < 180; ++deg) {
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    double peak = 0;
    for (std::size_t m = 0; m < x.size(); ++m)
      peak = std::max(peak, std::fabs(c * x[m] + s * y[m]));
    peaks.push_back(peak);
  }
  std::sort(peaks.begin(), peaks.end());
  const rotd_result got = rotd_of_series(x, y);
  EXPECT_EQ(got.rotd50, 0.5 * (peaks[89] + peaks[90]));
  EXPECT_EQ(got.rotd100, peaks.back());
  EXPECT_EQ(rotd_of_series({}, {}).rotd50, 0.0);
}

}  // namespace
}  // namespace varod::motion
