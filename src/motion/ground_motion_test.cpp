#include "motion/ground_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace varod::motion {
namespace {

constexpr double kPi = std::numbers::pi;

constexpr int kNom = 512;
constexpr double kDt = 0.01;
const double kDom = 2 * kPi / (2 * kNom * kDt);

// The same Gaussian acceleration pulse (centre tau, width s) on x, half of
// it on y, none on z, in the changed convention.
point_spectra pulse(double tau, double s) {
  point_spectra p;
  for (int k = 1; k <= kNom; ++k) {
    const double w = k * kDom;
    const auto g = s * std::sqrt(2 * kPi) * std::exp(-0.5 * s * s * w * w) *
                   std::exp(std::complex<double>(0.0, -w * tau));
    p.x.push_back(g);
    p.y.push_back(0.5 * g);
    p.z.push_back(0.0);
  }
  return p;
}

TEST(GroundMotion, EverythingOfAPointHangsTogether) {
  motion_options o;
  o.scale = 100.0;  // cm
  o.dampings = {0.02, 0.05};
  const point_motion pm = compute_point_motion(pulse(3.0, 0.05), kDom, o);
  EXPECT_NEAR(pm.dt, kDt, 1e-15);
  ASSERT_EQ(pm.acc[0].size(), 2u * kNom);
  // The pulse of 1 m/s^2 (100 cm/s^2) at 3 s, less its mean over the record.
  const double mean = 0.05 * std::sqrt(2 * kPi) / (2 * kNom * kDt);
  EXPECT_NEAR(pm.measures[0].pga.value, 100.0 * (1 - mean), 1e-9);
  EXPECT_NEAR(pm.measures[0].pga.time, 3.0, 1e-9);
  EXPECT_NEAR(pm.measures[1].pga.value, 50.0 * (1 - mean), 1e-9);
  EXPECT_EQ(pm.measures[2].pga.value, 0.0);
  ASSERT_EQ(pm.response.size(), 2u);
  for (const point_response& r : pm.response) {
    ASSERT_EQ(r.psa[0].size(), o.periods.size());
    for (std::size_t i = 0; i < o.periods.size(); ++i) {
      // y is half of x, so every rotation is x times cos(theta) + sin(theta)/2,
      // largest near 26.6 deg; RotD50 lies below it.
      double largest = 0.0;
      for (int deg = 0; deg < 180; ++deg)
        largest = std::max(largest,
                           std::fabs(std::cos(deg * kPi / 180) + 0.5 * std::sin(deg * kPi / 180)));
      EXPECT_NEAR(r.psa[1][i], 0.5 * r.psa[0][i], 1e-9 * r.psa[0][i]);
      EXPECT_NEAR(r.rotd100[i], largest * r.psa[0][i], 1e-9 * r.psa[0][i]);
      EXPECT_LT(r.rotd50[i], r.rotd100[i]);
    }
  }
  // Less damping, more response at every period.
  for (std::size_t i = 0; i < o.periods.size(); ++i)
    EXPECT_GT(pm.response[0].psa[0][i], pm.response[1].psa[0][i]);
  // The EAS of x and y = x/2 is sqrt(5/8) |X|; smoothing keeps a smooth spectrum.
  const std::size_t k = 40;
  EXPECT_NEAR(pm.eas[k], std::sqrt(0.625) * pm.fourier[0][k], 1e-12 * pm.eas[k]);
  EXPECT_NEAR(pm.eas_smoothed[k], pm.eas[k], 0.01 * pm.eas[k]);
  EXPECT_TRUE(all_finite(pm));
}

TEST(GroundMotion, FilterAndCausalIntegrationApply) {
  motion_options o;
  o.filter = {0.0, 5.0, 4};
  o.integration = integration_mode::causal;
  o.rest_until = 2.0;
  o.periods = {0.1, 1.0};
  const point_motion pm = compute_point_motion(pulse(3.0, 0.02), kDom, o);
  // The high cut at 5 Hz spreads the 0.02 s pulse of 1 m/s^2 and lowers it.
  EXPECT_LT(pm.measures[0].pga.value, 0.6);
  for (std::size_t m = 0; m < 200; ++m) {
    EXPECT_EQ(pm.vel[0][m], 0.0);
    EXPECT_EQ(pm.dis[0][m], 0.0);
  }
  EXPECT_NE(pm.vel[0][400], 0.0);
}

TEST(GroundMotion, OversizedValuesAreFound) {
  point_spectra p = pulse(3.0, 0.05);
  EXPECT_FALSE(find_oversized_value(p, kDom, 100.0));
  p.y[16] = {1e223, 0.0};
  const auto big = find_oversized_value(p, kDom, 1.0);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->component, 1);
  EXPECT_EQ(big->index, 17u);
  EXPECT_EQ(big->modulus, 1e223);
  p.y[16] = {1e300, 1e300};  // the modulus itself overflows
  EXPECT_TRUE(find_oversized_value(p, kDom, 1.0));
}

}  // namespace
}  // namespace varod::motion
