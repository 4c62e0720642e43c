#include "motion/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "motion/series.h"

namespace varod::motion {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Filters, ButterworthGainAtCornersAndFarBeyond) {
  const band_filter b{0.1, 20.0, 4};
  EXPECT_NEAR(filter_gain(b, 0.1), std::sqrt(0.5), 1e-6);  // the high cut is far
  EXPECT_NEAR(filter_gain(b, 20.0), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(filter_gain(b, 0.05), 1.0 / std::sqrt(1.0 + std::pow(2.0, 8)), 1e-12);
  EXPECT_NEAR(filter_gain(b, 2.0), 1.0, 1e-7);
  EXPECT_EQ(filter_gain(band_filter{1e-3, 0.0, 8}, 1e-300), 0.0);  // the power overflows
  EXPECT_EQ(filter_gain(band_filter{}, 3.0), 1.0);
  EXPECT_EQ(filter_description(band_filter{}), "none");
  EXPECT_EQ(filter_description(b),
            "zero-phase Butterworth, order 4, low cut 0.1 Hz, high cut 20 Hz");
  EXPECT_EQ(filter_description(band_filter{0.0, 25.0, 2}),
            "zero-phase Butterworth, order 2, high cut 25 Hz");
}

// A 2 Hz cosine plus a wave 50 times larger at the lowest frequency of the
// record (0.05 Hz, the drift of a stochastic source): a low cut at 0.5 Hz
// takes the drift down by its gain below 1e-4, and changes the 2 Hz cosine
// by less than 1e-5.
TEST(Filters, LowCutRemovesADriftAndLeavesTheBand) {
  const int nom = 1024;
  const double dt = 0.01, dom = 2 * kPi / (2 * nom * dt);
  const int k_signal = static_cast<int>(std::lround(2.0 * 2 * kPi / dom));
  std::vector<std::complex<double>> g(nom, 0.0);
  g[k_signal - 1] = nom * dt;                         // a unit cosine
  g[0] = std::complex<double>(0.0, 50.0 * nom * dt);  // a sine of amplitude 50 at dom
  apply_filter(g, dom, band_filter{0.5, 0.0, 4});
  const auto x = spectrum_to_series(g, dom, sign_convention::changed);
  const double f = k_signal * dom / (2 * kPi);
  for (std::size_t m = 0; m < x.size(); ++m)
    EXPECT_NEAR(x[m], std::cos(2 * kPi * f * m * dt), 50 * 1e-4 + 1e-5) << m;
}

}  // namespace
}  // namespace varod::motion
