#include "motion/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace varod::motion {
namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// A Gaussian of width 0.1 s is band-limited far below 25 Hz and time-limited
// far inside 10.24 s: the sampled transform matches it to rounding.
constexpr double kBandLimited = 1e-10;
constexpr double kRounding = 1e-12;

constexpr int kNom = 256;
constexpr double kDt = 0.02;
const double kDom = 2.0 * kPi / (2 * kNom * kDt);

// Spectrum of g(t) = exp(-(t - tau)^2 / (2 s^2)) at w = k*dom, k = 1..nom, in
// the unchanged convention (integral of g exp(+iwt) dt): a delay tau
// multiplies it by exp(+iw tau). The changed convention is its conjugate.
std::vector<cd> gaussian_spectrum(double tau, double s, sign_convention sc) {
  std::vector<cd> g(kNom);
  for (int k = 1; k <= kNom; ++k) {
    const double w = k * kDom;
    const cd v =
        s * std::sqrt(2.0 * kPi) * std::exp(-0.5 * s * s * w * w) * std::exp(cd(0.0, w * tau));
    g[k - 1] = sc == sign_convention::unchanged ? v : std::conj(v);
  }
  return g;
}

TEST(Series, TimeStepFromGrid) {
  EXPECT_NEAR(series_time_step(kDom, kNom), kDt, 1e-15);
  // The grid of the result file: dom = 0.613592 rad/s, 256 frequencies.
  EXPECT_NEAR(series_time_step(0.613592, 256), 0.02, 2e-8);
}

// A pulse delayed by tau comes back at tau in both conventions, not at
// T - tau; its area and level are those of the known function, less its mean
// (the zero frequency is not in the file).
TEST(Series, ShiftedPulseAppearsAtItsDelayInBothConventions) {
  const double tau = 2.0, s = 0.1, period = 2 * kNom * kDt;
  const double mean = s * std::sqrt(2.0 * kPi) / period;
  for (auto sc : {sign_convention::unchanged, sign_convention::changed}) {
    const auto x = spectrum_to_series(gaussian_spectrum(tau, s, sc), kDom, sc);
    ASSERT_EQ(x.size(), 2u * kNom);
    std::size_t at = 0;
    for (std::size_t m = 0; m < x.size(); ++m) {
      const double t = m * kDt;
      EXPECT_NEAR(x[m], std::exp(-0.5 * (t - tau) * (t - tau) / (s * s)) - mean, kBandLimited) << m;
      if (x[m] > x[at]) at = m;
    }
    EXPECT_EQ(at, static_cast<std::size_t>(std::lround(tau / kDt)));
  }
}

// The same spectrum read with the other convention reverses time: the pulse
// lands at T - tau. This is the fault a wrong --sign produces.
TEST(Series, WrongConventionReversesTime) {
  const double tau = 2.0, period = 2 * kNom * kDt;
  const auto x = spectrum_to_series(gaussian_spectrum(tau, 0.1, sign_convention::unchanged), kDom,
                                    sign_convention::changed);
  std::size_t at = 0;
  for (std::size_t m = 0; m < x.size(); ++m)
    if (x[m] > x[at]) at = m;
  EXPECT_NEAR(at * kDt, period - tau, 1e-9);
}

// A decaying sinusoid sampled from t = 0: its discrete spectrum (a direct
// sum, in either sign of the exponent) transforms back to the same samples,
// the Nyquist bin included, which is real for a real series.
TEST(Series, DecayingSinusoidRoundTripsThroughItsDirectSpectrum) {
  const int n = 2 * kNom;
  std::vector<double> x(n);
  for (int m = 0; m < n; ++m) {
    const double t = m * kDt;
    x[m] = std::exp(-0.8 * t) * std::sin(2 * kPi * 3.0 * t) +
           0.3 * std::exp(-0.3 * t) * std::cos(2 * kPi * 11.0 * t);
  }
  double mean = 0.0;
  for (double v : x) mean += v / n;

  for (auto sc : {sign_convention::unchanged, sign_convention::changed}) {
    const double sign = sc == sign_convention::unchanged ? 1.0 : -1.0;
    std::vector<cd> g(kNom);
    for (int k = 1; k <= kNom; ++k) {
      cd sum = 0.0;
      for (int m = 0; m < n; ++m) sum += x[m] * std::exp(cd(0.0, sign * 2.0 * kPi * k * m / n));
      g[k - 1] = kDt * sum;
    }
    const auto y = spectrum_to_series(g, kDom, sc);
    for (int m = 0; m < n; ++m) EXPECT_NEAR(y[m], x[m] - mean, kRounding) << m;
  }
}

// The last bin stands for the cosine at the Nyquist frequency; an imaginary
// part there has no real series and is dropped.
TEST(Series, NyquistBinEntersWithItsRealPartOnly) {
  std::vector<cd> g(4, 0.0);
  g[3] = cd(2.0, 5.0);
  const double dom = 1.0, dt = series_time_step(dom, 4);
  for (auto sc : {sign_convention::unchanged, sign_convention::changed}) {
    const auto x = spectrum_to_series(g, dom, sc);
    ASSERT_EQ(x.size(), 8u);
    for (int m = 0; m < 8; ++m)
      EXPECT_NEAR(x[m], 2.0 / (8 * dt) * (m % 2 ? -1.0 : 1.0), kRounding) << m;
  }
}

TEST(Series, EmptySpectrumGivesNoSamples) {
  EXPECT_TRUE(spectrum_to_series({}, 1.0, sign_convention::changed).empty());
}

// Oversampling evaluates the same band-limited motion between the samples:
// every L-th sample is the plain series, and a pulse's known shape holds at
// the samples in between (the Nyquist cosine included, as 2 cos(pi t/dt)).
TEST(Series, OversampledSeriesIsTheMotionBetweenTheSamples) {
  const double tau = 2.0, s = 0.1;
  const auto g = gaussian_spectrum(tau, s, sign_convention::changed);
  const auto x = spectrum_to_series(g, kDom, sign_convention::changed);
  const int l = 5;
  const auto fine = spectrum_to_series(g, kDom, sign_convention::changed, l);
  ASSERT_EQ(fine.size(), l * x.size());
  const double mean = s * std::sqrt(2.0 * kPi) / (2 * kNom * kDt);
  for (std::size_t m = 0; m < fine.size(); ++m) {
    const double t = m * kDt / l;
    EXPECT_NEAR(fine[m], std::exp(-0.5 * (t - tau) * (t - tau) / (s * s)) - mean, kBandLimited)
        << m;
    if (m % l == 0) {
      EXPECT_NEAR(fine[m], x[m / l], kRounding) << m;
    }
  }
  std::vector<cd> nyquist(4, 0.0);
  nyquist[3] = cd(2.0, 5.0);
  const double dt = series_time_step(1.0, 4);
  const auto n = spectrum_to_series(nyquist, 1.0, sign_convention::changed, 4);
  for (std::size_t m = 0; m < n.size(); ++m)
    EXPECT_NEAR(n[m], 2.0 / (8 * dt) * std::cos(kPi * m / 4.0), kRounding) << m;
}

}  // namespace
}  // namespace varod::motion
