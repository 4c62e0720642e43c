#include "motion/integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "motion/series.h"

namespace varod::motion {
namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kBandLimited = 1e-10;  // Gaussian pulses well inside band and record

constexpr int kNom = 256;
constexpr double kDt = 0.02;
constexpr double kPeriod = 2 * kNom * kDt;
const double kDom = 2.0 * kPi / kPeriod;

// Velocity pulse v(t) = exp(-(t - tau)^2 / (2 s^2)), its acceleration v' and
// its displacement, as functions of t.
constexpr double kTau = 3.0, kS = 0.15;
double vel(double t) { return std::exp(-0.5 * (t - kTau) * (t - kTau) / (kS * kS)); }
double acc(double t) { return -(t - kTau) / (kS * kS) * vel(t); }
double dis_from_zero(double t) {
  return kS * std::sqrt(kPi / 2.0) *
         (std::erf((t - kTau) / (kS * std::sqrt(2.0))) - std::erf(-kTau / (kS * std::sqrt(2.0))));
}

// The acceleration spectrum in the unchanged convention, built from the
// velocity's spectrum by the derivative -iw (integration by parts), or its
// conjugate.
std::vector<cd> acceleration_spectrum(sign_convention sc) {
  std::vector<cd> g(kNom);
  for (int k = 1; k <= kNom; ++k) {
    const double w = k * kDom;
    const cd v =
        kS * std::sqrt(2.0 * kPi) * std::exp(-0.5 * kS * kS * w * w) * std::exp(cd(0.0, w * kTau));
    const cd a = cd(0.0, -w) * v;
    g[k - 1] = sc == sign_convention::unchanged ? a : std::conj(a);
  }
  return g;
}

TEST(Integration, DerivativeFactorFollowsTheConvention) {
  EXPECT_EQ(derivative_factor(2.0, sign_convention::unchanged), cd(0.0, -2.0));
  EXPECT_EQ(derivative_factor(2.0, sign_convention::changed), cd(0.0, 2.0));
}

// Velocity of a known acceleration and displacement of that velocity: the
// integrals over the period with zero mean, since the zero frequency is 0.
TEST(Integration, VelocityAndDisplacementOfAKnownAcceleration) {
  const double vmean = kS * std::sqrt(2.0 * kPi) / kPeriod;
  const int n = 2 * kNom;
  // Displacement: the integral of v - vmean from 0, made zero-mean; its
  // sample mean is its mean over the period (smooth and periodic).
  std::vector<double> d(n);
  double dmean = 0.0;
  for (int m = 0; m < n; ++m) {
    d[m] = dis_from_zero(m * kDt) - vmean * m * kDt;
    dmean += d[m] / n;
  }
  for (auto sc : {sign_convention::unchanged, sign_convention::changed}) {
    const auto ga = acceleration_spectrum(sc);
    const auto gv = integrate_spectrum(ga, kDom, sc);
    const auto gd = integrate_spectrum(gv, kDom, sc);
    const auto a = spectrum_to_series(ga, kDom, sc);
    const auto v = spectrum_to_series(gv, kDom, sc);
    const auto x = spectrum_to_series(gd, kDom, sc);
    const double apeak = 1.0 / (kS * std::exp(0.5));
    for (int m = 0; m < n; ++m) {
      const double t = m * kDt;
      EXPECT_NEAR(a[m], acc(t), kBandLimited * apeak) << m;
      EXPECT_NEAR(v[m], vel(t) - vmean, kBandLimited) << m;
      EXPECT_NEAR(x[m], d[m] - dmean, kBandLimited) << m;
    }
  }
}

// The velocity pulse leaves a permanent displacement s sqrt(2 pi). Integrated
// from rest before the pulse, velocity and displacement are the pulse and
// its step, and the offset stays to the end of the record; the periodic
// integrals turn it into a ramp across the record instead.
TEST(Integration, FromRestKeepsThePermanentOffset) {
  for (auto sc : {sign_convention::unchanged, sign_convention::changed}) {
    const auto ga = acceleration_spectrum(sc);
    const auto gv = integrate_spectrum(ga, kDom, sc);
    auto v = spectrum_to_series(gv, kDom, sc);
    auto d = spectrum_to_series(integrate_spectrum(gv, kDom, sc), kDom, sc);
    const std::size_t m0 = 50;  // 1 s, long before the pulse at 3 s
    integrate_from_rest(v, d, kDt, m0);
    for (std::size_t m = 0; m < v.size(); ++m) {
      const double t = m * kDt;
      if (m < m0) {
        EXPECT_EQ(v[m], 0.0);
        EXPECT_EQ(d[m], 0.0);
      } else {
        EXPECT_NEAR(v[m], vel(t), kBandLimited) << m;
        EXPECT_NEAR(d[m], dis_from_zero(t), kBandLimited) << m;
      }
    }
    EXPECT_NEAR(d.back(), kS * std::sqrt(2.0 * kPi), kBandLimited);
  }
}

}  // namespace
}  // namespace varod::motion
