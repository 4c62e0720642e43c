#include "motion/intensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace varod::motion {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRounding = 1e-12;

// A sinusoid of amplitude A over a whole number of cycles: the integral of
// a^2 is A^2 T / 2, so Ia = pi A^2 T / (4 g); the sampled sum is exact.
TEST(Intensity, AriasIntensityOfASinusoid) {
  const double dt = 0.01, amp = 2.5, f = 2.0;
  const int n = 1000;  // T = 10 s, 20 cycles
  std::vector<double> a(n);
  for (int m = 0; m < n; ++m) a[m] = amp * std::sin(2 * kPi * f * m * dt);
  const double expected = kPi * amp * amp * (n * dt) / (4 * standard_gravity);
  EXPECT_NEAR(arias_intensity(a, dt, standard_gravity), expected, kRounding * expected);
  // in cm: a in cm/s^2 and g in cm/s^2 give cm/s, 100 times the value in m/s
  for (double& x : a) x *= 100.0;
  EXPECT_NEAR(arias_intensity(a, dt, 100.0 * standard_gravity), 100.0 * expected,
              kRounding * 100.0 * expected);
}

// Energy spread evenly over [t1, t2): 5 % is reached at t1 + 0.05 (t2 - t1)
// and 95 % at t1 + 0.95 (t2 - t1).
TEST(Intensity, SignificantDurationOfABoxcar) {
  const double dt = 0.02;
  std::vector<double> a(500, 0.0);
  for (int m = 100; m < 300; ++m) a[m] = (m % 2 ? -3.0 : 3.0);  // [2 s, 6 s)
  const auto d = significant_duration(a, dt);
  EXPECT_NEAR(d.start, 2.0 + 0.05 * 4.0, 1e-12);
  EXPECT_NEAR(d.end, 2.0 + 0.95 * 4.0, 1e-12);
  EXPECT_NEAR(d.duration, 0.9 * 4.0, 1e-12);
  const auto d2 = significant_duration(a, dt, 0.25, 0.75);
  EXPECT_NEAR(d2.duration, 2.0, 1e-12);
}

// A steady sinusoid over T: 0.9 T, within the ripple of sin^2 (1/(4 pi f)).
TEST(Intensity, SignificantDurationOfASinusoid) {
  const double dt = 0.005, f = 3.0;
  std::vector<double> a(2000);  // 10 s
  for (std::size_t m = 0; m < a.size(); ++m) a[m] = std::sin(2 * kPi * f * m * dt);
  EXPECT_NEAR(significant_duration(a, dt).duration, 9.0, 1.0 / (4 * kPi * f) + dt);
}

TEST(Intensity, PeakIsTheLargestMagnitudeAndItsFirstTime) {
  const std::vector<double> x = {0.1, -0.7, 0.3, 0.7, -0.2};
  const peak p = peak_of(x, 0.5);
  EXPECT_EQ(p.value, 0.7);
  EXPECT_EQ(p.time, 0.5);
}

// |A sin| averages 2A/pi over whole cycles; the sum over samples misses a
// little at the kinks of |a| where it crosses zero (1e-4 here).
TEST(Intensity, CumulativeAbsoluteVelocityOfASinusoid) {
  const double dt = 0.001, amp = 3.0;
  std::vector<double> a(4000);  // 4 s, 8 cycles of 2 Hz
  for (std::size_t m = 0; m < a.size(); ++m) a[m] = amp * std::sin(2 * kPi * 2.0 * m * dt);
  EXPECT_NEAR(cumulative_absolute_velocity(a, dt), 2 * amp / kPi * 4.0, 2e-4);
}

TEST(Intensity, QuietRecordGivesZeros) {
  const std::vector<double> x(50, 0.0);
  EXPECT_EQ(peak_of(x, 0.01).value, 0.0);
  EXPECT_EQ(arias_intensity(x, 0.01, standard_gravity), 0.0);
  EXPECT_EQ(cumulative_absolute_velocity(x, 0.01), 0.0);
  const auto d = significant_duration(x, 0.01);
  EXPECT_EQ(d.duration, 0.0);
  EXPECT_EQ(d.start, 0.0);
  EXPECT_EQ(peak_of({}, 0.01).time, 0.0);
}

}  // namespace
}  // namespace varod::motion
