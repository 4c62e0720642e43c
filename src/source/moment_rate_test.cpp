// The numerical core of the stochastic source, without files.

#include "source/moment_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/constants.h"
#include "random/random.h"
#include "source/envelope.h"

namespace varod {
namespace {

// The transform's pi has ten digits: results built through it agree with
// direct sums using the exact pi to about nine digits.
constexpr double kNineDigits = 1e-9;

// 4 s of record at 64 samples per second: df = 0.25 Hz, so 1 Hz is index 5.
source_grid small_grid() { return {256, 1.0 / 64, 2 * pi / 4.0, 128}; }

double fc_of(int j) { return 0.8 + 0.3 * j; }
subfault_spectrum spectrum_of(int j) { return {fc_of(j), 8.0 + j, 4.0 - 0.5 * j}; }

// rate and frate of sub-faults 1..nf, both sets, with one capacity per column.
struct run_result {
  int cap;
  std::vector<double> rate;  // (sample, sub-fault, set)
  std::vector<cplx> frate;
  int idum;
  double& r(int i, int j, int set) { return rate[(i - 1) + cap * ((j - 1) + nf * (set - 1))]; }
  cplx& f(int k, int j, int set) { return frate[(k - 1) + cap * ((j - 1) + nf * (set - 1))]; }
  int nf;
};

// The loop of boore over sub-faults and sets, from sub-fault first to nf.
run_result run_subfaults(const source_grid& g, int nf, int seed, int niter, double fphs,
                         int first = 1) {
  const int cap = 300;
  run_result out{cap, std::vector<double>(cap * nf * 2), std::vector<cplx>(cap * nf * 2), seed, nf};
  source_work w(cap);
  for (int j = first; j <= nf; ++j) {
    subfault_envelopes(g, fc_of(j), niter, w);
    for (int set = 1; set <= 2; ++set)
      moment_rate_set(g, spectrum_of(j), fphs, niter, out.idum, w,
                      std::span<double>(&out.r(1, j, set), cap),
                      std::span<cplx>(&out.f(1, j, set), cap));
  }
  return out;
}

int advanced(int seed, long draws) {
  for (long d = 0; d < draws; ++d) ran0(seed);
  return seed;
}

// Direct discrete Fourier sum with the exact pi: sum_m x(m) exp(sign*i*2pi*k*m/n).
std::vector<cplx> direct_dft(const std::vector<cplx>& x, int sign) {
  const int n = static_cast<int>(x.size());
  std::vector<cplx> out(x.size());
  for (int k = 0; k < n; ++k) {
    long double re = 0, im = 0;
    for (int m = 0; m < n; ++m) {
      const long double th = sign * 2 * std::numbers::pi_v<long double> * ((long)k * m % n) / n;
      re += x[m].real() * std::cos(th) - x[m].imag() * std::sin(th);
      im += x[m].real() * std::sin(th) + x[m].imag() * std::cos(th);
    }
    out[k] = {static_cast<double>(re), static_cast<double>(im)};
  }
  return out;
}

double max_abs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(TargetSpectrum, AmplitudeDampedPhasesAndOneDrawPerIndex) {
  const source_grid g = small_grid();
  const subfault_spectrum s{1.5, 6.0, 3.0};
  source_work w(300);
  int idum = 17, probe = 17;
  target_spectrum(g, s, 2.0, idum, w);
  EXPECT_EQ(idum, advanced(17, g.nom + 1));

  for (int k = 1; k <= g.nom + 1; ++k) {
    SCOPED_TRACE(k);
    const double f = (k - 1) * 0.25, om = 2 * pi * f;
    const double sa = 1 / (1 + (f / 1.5) * (f / 1.5)) / std::sqrt(1 + std::pow(f / 6.0, 6.0));
    const double bos = sa * om * om;
    EXPECT_NEAR(w.bos[k - 1], bos, 1e-13 * (bos + 1));
    const double damping = f < 2.0 ? std::pow(std::sin(pi / 2 * f / 2.0), 4) : 1.0;
    const double ran = 2 * pi * (ran0(probe) - 0.5) * damping;
    EXPECT_NEAR(w.ran[k - 1], ran, 1e-14);
    EXPECT_NEAR(w.phsav[k - 1], pi * damping, 1e-14);
    EXPECT_LE(std::fabs(w.ran[k - 1]), w.phsav[k - 1]);
    // fx = -bos * (cos ran - i sin ran), and fx1 keeps it.
    EXPECT_NEAR(w.fx[k - 1].real(), -bos * std::cos(ran), 1e-12 * (bos + 1));
    EXPECT_NEAR(w.fx[k - 1].imag(), bos * std::sin(ran), 1e-12 * (bos + 1));
    EXPECT_EQ(w.fx1[k - 1], w.fx[k - 1]);
  }
  EXPECT_EQ(w.ran[0], 0.0) << "zero frequency: the phase is exactly 0";
  EXPECT_EQ(w.bos[0], 0.0);
  EXPECT_NEAR(w.phsav[4], pi / 4, 1e-15) << "1 Hz with fphs = 2 Hz: factor sin(pi/4)^4 = 0.25";
  EXPECT_EQ(w.phsav[8], pi) << "at fphs itself the phase is fully random";
}

TEST(TargetSpectrum, NoDampingWhenFphsIsNotPositive) {
  const source_grid g = small_grid();
  for (double fphs : {0.0, -1.0}) {
    source_work w(300);
    int idum = 5, probe = 5;
    target_spectrum(g, {1.0, 10.0, 2.0}, fphs, idum, w);
    for (int k = 1; k <= g.nom + 1; ++k) {
      EXPECT_EQ(w.phsav[k - 1], pi) << k;
      EXPECT_NEAR(w.ran[k - 1], 2 * pi * (ran0(probe) - 0.5), 1e-14) << k;
    }
    EXPECT_NE(w.ran[0], 0.0);
  }
}

TEST(ImposeTargetAmplitude, KeepsPhaseAndTakesTheTargetWhereTheBinIsZero) {
  source_work w(8);
  const int nom = 3;
  w.fx1 = {{0, 0}, {3, -4}, {-1, 1}, {2, 0}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
  w.fx = {{0.5, 0}, {0, 0}, {-0.3, -0.4}, {0, -7}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
  impose_target_amplitude(nom, w);
  EXPECT_EQ(w.fx[0], cplx(0, 0)) << "zero target modulus";
  EXPECT_EQ(w.fx[1], cplx(3, -4)) << "a zero bin takes the target with its initial phase";
  EXPECT_NEAR(w.fx[2].real(), -0.6 * std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(w.fx[2].imag(), -0.8 * std::sqrt(2.0), 1e-15);
  EXPECT_EQ(w.fx[3], cplx(0, -2));
  EXPECT_EQ(w.fx[4], cplx(1, 1)) << "beyond nom+1 nothing changes";
}

TEST(NormaliseSpectrum, ModuliAddUpToTheTargetAndTheNyquistBinIsUnscaled) {
  const source_grid g = small_grid();
  const int n = g.nfast();
  source_work w(300);
  std::vector<cplx> x(n);
  for (int i = 0; i < n; ++i) {
    w.xr[i] = std::exp(-0.02 * i) * std::sin(0.3 * i) + (i % 2 ? 0.01 : -0.02);
    x[i] = w.xr[i];
  }
  for (int k = 1; k <= g.nom + 1; ++k) w.bos[k - 1] = 3.0 * k;
  normalise_spectrum(g, w);

  double sum = 0, target = 0;
  for (int k = 1; k <= g.nom; ++k) {
    sum += std::abs(w.fx[k - 1]);
    target += w.bos[k - 1];
  }
  EXPECT_NEAR(sum, target, 1e-12 * target);

  const std::vector<cplx> spectrum = direct_dft(x, -1);
  const double sratio = std::abs(w.fx[5]) / (g.dt * std::abs(spectrum[5]));
  EXPECT_GT(sratio, 10.0) << "a scaling that the Nyquist check can see";
  const cplx nyquist = g.dt * spectrum[g.nom];
  EXPECT_NEAR(w.fx[g.nom].real(), nyquist.real(), kNineDigits * std::abs(nyquist));
  EXPECT_NEAR(w.fx[g.nom].imag(), nyquist.imag(), kNineDigits * std::abs(nyquist) + 1e-15);
}

TEST(WindowHoldsSample, EmptyWhenTheSourceIsShorterThanAStep) {
  source_grid g{256, 0.01, 2 * pi / 2.56, 128};
  source_work w(300);
  struct row {
    double fc;
    int niter;
    bool holds;
  };
  // fc = 120 Hz: the taper ends at 0.025 s, but 3/fc < dt holds for 400 Hz.
  for (const row& r : {row{1.0, 2, true}, row{120.0, 2, true}, row{400.0, 2, false},
                       row{400.0, 0, true}, row{400.0, -1, true}, row{1e5, 0, false}}) {
    subfault_envelopes(g, r.fc, r.niter, w);
    EXPECT_EQ(window_holds_sample(g, r.niter, w), r.holds) << r.fc << " " << r.niter;
  }
}

TEST(MomentRateSet, StoredFunctionsAndTheDrawOrder) {
  const source_grid g = small_grid();
  const int nf = 3, seed = 211;
  run_result a = run_subfaults(g, nf, seed, 2, 0.8);

  EXPECT_EQ(a.idum, advanced(seed, nf * 2L * (g.nom + 1))) << "nf*2*(nom+1) draws";

  run_result again = run_subfaults(g, nf, seed, 2, 0.8);
  EXPECT_EQ(again.rate, a.rate);
  EXPECT_EQ(again.frate, a.frate);

  // Sub-fault 1 does not depend on nf; sub-fault j starts after
  // 2*(j-1)*(nom+1) draws.
  run_result one = run_subfaults(g, 1, seed, 2, 0.8);
  run_result third = run_subfaults(g, 3, advanced(seed, 2L * 2 * (g.nom + 1)), 2, 0.8, 3);
  for (int set = 1; set <= 2; ++set)
    for (int i = 1; i <= g.nfast(); ++i) {
      ASSERT_EQ(one.r(i, 1, set), a.r(i, 1, set));
      ASSERT_EQ(third.r(i, 3, set), a.r(i, 3, set));
    }

  for (int j = 1; j <= nf; ++j)
    for (int set = 1; set <= 2; ++set) {
      SCOPED_TRACE(testing::Message() << j << " " << set);
      std::vector<double> r(g.nfast());
      std::vector<cplx> x(g.nfast());
      double mean = 0;
      for (int i = 1; i <= g.nfast(); ++i) {
        r[i - 1] = a.r(i, j, set);
        x[i - 1] = r[i - 1];
        mean += r[i - 1];
      }
      const double scale = max_abs(r);
      EXPECT_GT(scale, 1.0);
      EXPECT_NEAR(mean / g.nfast(), 0.0, 1e-12 * scale);
      // frate = dt * sum_m rate(m) exp(+i om_k t_m), zero at k = 1.
      const std::vector<cplx> spectrum = direct_dft(x, +1);
      const double fscale = g.dt * g.nfast() * scale;
      for (int k = 1; k <= g.nom + 1; ++k) {
        const cplx expected = g.dt * spectrum[k - 1];
        ASSERT_NEAR(a.f(k, j, set).real(), expected.real(), kNineDigits * fscale) << k;
        ASSERT_NEAR(a.f(k, j, set).imag(), expected.imag(), kNineDigits * fscale) << k;
      }
      EXPECT_NEAR(std::abs(a.f(1, j, set)), 0.0, 1e-12 * fscale);
      // The last window (bovn) is zero from 3/fc on: there the series is only
      // the removed mean and the Nyquist term, so it alternates between two values.
      const int tail = static_cast<int>(3 / fc_of(j) / g.dt) + 2;
      for (int i = tail; i + 2 <= g.nfast(); ++i)
        ASSERT_NEAR(a.r(i, j, set), a.r(i + 2, j, set), 1e-9 * scale) << i;
    }
  // The two sets differ only in their draws.
  EXPECT_NE(a.r(10, 1, 1), a.r(10, 1, 2));
}

TEST(MomentRateSet, WithoutIterationsTheFirstWindowedSeriesIsNormalised) {
  // niter = 0, redone with direct sums: the target with the drawn phases, to
  // time under bov, then scaled so that sum_{k=1..nom} |dt X(k)| = sum bos;
  // the mean removed and the Nyquist term X(nom+1) left unscaled.
  const source_grid g = small_grid();
  const int n = g.nfast(), nom = g.nom, seed = 333;
  const double fphs = 0.8;
  run_result a = run_subfaults(g, 1, seed, 0, fphs);

  const subfault_spectrum s = spectrum_of(1);
  std::vector<double> bov(n), bovn(n);
  fill_envelopes(envelope_of(s.fc), g.dt, g.nt, 0, bov, bovn);
  int probe = seed;
  for (int set = 1; set <= 2; ++set) {
    SCOPED_TRACE(set);
    std::vector<cplx> tgt(n);
    double sbos = 0;
    for (int k = 1; k <= nom + 1; ++k) {
      const double f = (k - 1) * g.dom / (2 * pi), om = (k - 1) * g.dom;
      const double sa =
          1 / (1 + (f / s.fc) * (f / s.fc)) / std::sqrt(1 + std::pow(f / s.fmax, 2 * s.pfmax));
      double ran = 2 * pi * (ran0(probe) - 0.5);
      if (f < fphs) ran *= std::pow(std::sin(pi / 2 * f / fphs), 4);
      tgt[k - 1] = -sa * om * om * std::exp(cplx(0, -ran));
      if (k <= nom) sbos += sa * om * om;
    }
    for (int k = 2; k <= nom; ++k) tgt[n + 1 - k] = std::conj(tgt[k - 1]);
    const std::vector<cplx> series = direct_dft(tgt, +1);
    std::vector<cplx> xr(n);
    double mean = 0;
    for (int i = 0; i < n; ++i) {
      xr[i] = series[i].real() / g.dur() * bov[i];
      mean += xr[i].real() / n;
    }
    const std::vector<cplx> xfreq = direct_dft(xr, -1);
    double sfx = 0;
    for (int k = 1; k <= nom; ++k) sfx += g.dt * std::abs(xfreq[k - 1]);
    const double sratio = sbos / sfx;
    const double nyq = xfreq[nom].real() / n;
    std::vector<double> expected(n);
    for (int i = 0; i < n; ++i)
      expected[i] = sratio * (xr[i].real() - mean) + (1 - sratio) * nyq * (i % 2 ? -1 : 1);
    const double scale = max_abs(expected);
    for (int i = 1; i <= n; ++i) ASSERT_NEAR(a.r(i, 1, set), expected[i - 1], 1e-8 * scale) << i;
  }
}

}  // namespace
}  // namespace varod
