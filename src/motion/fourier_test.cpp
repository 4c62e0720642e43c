/*
 * Tests fourier_amplitude and effective_amplitude on small hand values. It then checks
 * konno_ohmachi on 300 frequencies from 0.05 Hz against a direct window that takes its own sine of
 * 40 log10(f_k/f_j) at every pair, and checks that a flat spectrum stays flat.
 */
#include "motion/fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace varod::motion {
namespace {

constexpr double kRounding = 1e-12;

TEST(Fourier, AmplitudeAndEffectiveAmplitude) {
  const std::vector<std::complex<double>> g = {{3.0, -4.0}, {0.0, 0.0}, {-1e-3, 0.0}};
  EXPECT_EQ(fourier_amplitude(g), (std::vector<double>{5.0, 0.0, 1e-3}));
  const std::vector<double> x = {3.0, 1.0}, y = {4.0, 1.0};
  const auto eas = effective_amplitude(x, y);
  // sqrt((3^2 + 4^2)/2) = sqrt(12.5).
  EXPECT_DOUBLE_EQ(eas[0], std::sqrt(12.5));
  EXPECT_DOUBLE_EQ(eas[1], 1.0);
}

// The smoothing, against the window written out with its own sine at every
// pair of frequencies; a flat spectrum stays flat.
TEST(Fourier, KonnoOhmachiSmoothing) {
  const std::size_t n = 300;
  std::vector<double> f(n), a(n), flat(n, 2.5);
  for (std::size_t k = 0; k < n; ++k) {
    // Frequencies start above 0, since the window takes log10 of them.
    f[k] = 0.05 * static_cast<double>(k + 1);
    a[k] = 1.0 + std::sin(0.37 * static_cast<double>(k)) + 0.01 * static_cast<double>(k);
  }
  const auto out = konno_ohmachi(std::vector<std::vector<double>>{a, flat}, f);
  for (std::size_t j = 0; j < n; ++j) {
    double sum = 0.0, total = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      double w = 1.0;
      if (k != j) {
        const double x = 40.0 * std::log10(f[k] / f[j]);
        w = std::pow(std::sin(x) / x, 4);
      }
      sum += w * a[k];
      total += w;
    }
    // The tolerance is relative to the expected value, as the difference-of-products sine differs
    // from the direct sine only by rounding.
    EXPECT_NEAR(out[0][j], sum / total, 1e-11 * sum / total) << j;
    // Dividing by the weight total makes any constant spectrum reproduce itself.
    EXPECT_NEAR(out[1][j], 2.5, kRounding) << j;
  }
}

}  // namespace
}  // namespace varod::motion
