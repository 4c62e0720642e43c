/*
 * Checks the envelope in three ways: against hand-worked figures for fc = 1 Hz, for its unit
 * maximum at 0.4/fc over a range of fc, and through the sampled arrays of fill_envelopes,
 * including their zeroed head and tail and the niter = 0 case.
 */
#include "source/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/constants.h"

namespace varod {
namespace {

// The figures of the envelope that the tests check, worked out once by hand
// from its closed form, carry ten significant digits.
constexpr double kTenDigits = 1e-9;

// The tolerance is relative to the figure, so a figure of 0 demands an exact 0.
void expect_figure(double value, double figure, const char* what) {
  EXPECT_NEAR(value, figure, kTenDigits * std::fabs(figure)) << what;
}

TEST(Envelope, ParametersAndValuesForFcOneHertz) {
  const envelope_params e = envelope_of(1.0);
  expect_figure(e.a, 11.03755906, "a");
  expect_figure(e.c, 3.13275, "c");
  EXPECT_DOUBLE_EQ(e.tmax, 0.4);
  EXPECT_DOUBLE_EQ(e.tdu3, 3.0);
  EXPECT_DOUBLE_EQ(e.dtime, 2.6);

  struct row {
    double t, bov, tapered, bovn2;
  };
  // At t = 3.0 = tdu3 the taper's cosine is about 1e-16, below the 1e-10 floor, so both windows
  // are 0 though bov is not.
  const row rows[] = {
      {0.4, 1.000000000, 1.000000000, 1.000000000},
      {1.0, 0.4812126130, 0.4499416094, 0.6707768700},
      {2.0, 0.05000594645, 0.02840661530, 0.1685426216},
      {3.0, 0.003623644380, 0.0, 0.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.t);
    const double bov = bov_at(e, r.t);
    expect_figure(bov, r.bov, "bov");
    expect_figure(bovn_at(e, r.t, bov, 1), r.tapered, "tapered, niter 1");
    expect_figure(bovn_at(e, r.t, bov, 2), r.bovn2, "bovn, niter 2");
    EXPECT_EQ(bovn_at(e, r.t, bov, 0), 0.0);
  }
}

TEST(Envelope, MaximumIsOneAtPointFourOverFc) {
  for (double fc : {0.1, 0.5, 1.0, 1.203, 7.0, 40.0}) {
    const envelope_params e = envelope_of(fc);
    const double tmax = 0.4 / fc;
    EXPECT_NEAR(bov_at(e, tmax), 1.0, 1e-9) << fc;
    EXPECT_LT(bov_at(e, tmax * 0.999), bov_at(e, tmax)) << fc;
    EXPECT_LT(bov_at(e, tmax * 1.001), bov_at(e, tmax)) << fc;
    // The value 0.05 at the window's end holds only to about 1e-4, because b is rounded from
    // 1.25315.
    EXPECT_NEAR(bov_at(e, 2 / fc), 0.05, 1e-4) << fc;
  }
}

TEST(Envelope, SampledWindows) {
  // fc = 2 Hz: the taper ends at 1.5 s, sample 16 at dt = 0.1 s.
  const envelope_params e = envelope_of(2.0);
  const int nt = 32;
  std::vector<double> bov(40, -1.0), bovn(40, -1.0);
  fill_envelopes(e, 0.1, nt, 3, bov, bovn);
  EXPECT_EQ(bov[0], 0.0);
  EXPECT_EQ(bovn[0], 0.0);
  for (int i = 2; i <= nt; ++i) {
    const double t = (i - 1) * 0.1;
    EXPECT_EQ(bov[i - 1], bov_at(e, t)) << i;
    EXPECT_GT(bov[i - 1], 0.0) << i;
    // From sample 16 (t = 1.5 s) on, the taper has ended. Before it, niter 3 makes the window a
    // cube root.
    if (i >= 16)
      EXPECT_EQ(bovn[i - 1], 0.0) << i;
    else
      EXPECT_NEAR(bovn[i - 1], std::cbrt(bov_at(e, t) * std::cos((t - 0.2) * pi / 2 / 1.3)), 1e-14)
          << i;
  }
  // Elements past nt were prefilled with -1 and must come back 0.
  for (int i = nt + 1; i <= 40; ++i) {
    EXPECT_EQ(bov[i - 1], 0.0) << i;
    EXPECT_EQ(bovn[i - 1], 0.0) << i;
  }

  fill_envelopes(e, 0.1, nt, 0, bov, bovn);
  for (double v : bovn) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace varod
