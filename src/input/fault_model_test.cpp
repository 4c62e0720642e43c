#include "input/fault_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "model/constants.h"
#include "random/random.h"

namespace varod {
namespace {

constexpr double kMillimetre = 1e-3;
constexpr double kRounding = 1e-9;  // relative: a few operations of double rounding

double deg(double d) { return d * pi / 180; }

TEST(FaultGeometry, WorkedExampleOfTwoSubFaults) {
  // strike 0, dip 30 deg, 2 x 1 sub-faults of a 2000 m x 1000 m fault at (0, 0, 5000).
  const fault_plane p{0, 0, 5000, deg(0), deg(30), 1000, 1000, 2, 1};
  const dip_row row = dip_row_centre(p, 1);
  EXPECT_NEAR(row.dc, 433.0127, 1e-4);
  EXPECT_NEAR(row.zc, 4750, kMillimetre);
  const subfault_layout s = place_subfaults(p, hypo_record{0, 0, 0});
  EXPECT_NEAR(s.xs(1), 500, kMillimetre);
  EXPECT_NEAR(s.ys(1), -433.0127, 1e-4);
  EXPECT_NEAR(s.zs(1), 4750, kMillimetre);
  EXPECT_NEAR(s.xs(2), 1500, kMillimetre);
  EXPECT_NEAR(s.ys(2), -433.0127, 1e-4);
  EXPECT_NEAR(s.zs(2), 4750, kMillimetre);
}

TEST(FaultGeometry, StrikeColumnRunsFastestAndRowsClimbUpDip) {
  // A rotated, dipping fault of 2 columns and 3 rows: each centre is the
  // origin, plus (j - 1/2) sub-lengths along strike, plus (i - 1/2)
  // sub-widths up the dip, whose unit vector is (cos d sin s, -cos d cos s, -sin d).
  const double s = deg(35), d = deg(50);
  const fault_plane p{100, -200, 6000, s, d, 1500, 800, 2, 3};
  const subfault_layout layout = place_subfaults(p, hypo_record{0, 0, 0});
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const int k = (i - 1) * 2 + j;
      const double a = (j - 0.5) * 1500, b = (i - 0.5) * 800;
      EXPECT_NEAR(layout.xs(k), 100 + a * std::cos(s) + b * std::cos(d) * std::sin(s), kMillimetre);
      EXPECT_NEAR(layout.ys(k), -200 + a * std::sin(s) - b * std::cos(d) * std::cos(s),
                  kMillimetre);
      EXPECT_NEAR(layout.zs(k), 6000 - b * std::sin(d), kMillimetre);
    }
  }
  // Sub-fault 4 is dip row 2, strike column 2.
  const point3 c = subfault_centre(p, 2, 2);
  EXPECT_EQ(layout.xs(4), c.x);
  EXPECT_EQ(layout.zs(4), c.z);
}

TEST(FaultGeometry, VerticalFaultStacksItsRows) {
  const fault_plane p{0, 0, 3000, 0, deg(90), 1000, 1000, 1, 3};
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(dip_row_centre(p, i).zc, 3000 - (i - 0.5) * 1000, 1e-6);
}

TEST(FaultGeometry, NearestCentreIsHypocentralLowestIndexOnATie) {
  // dip 0: centres at (500, -500, 5000) and (1500, -500, 5000), exactly.
  const fault_plane p{0, 0, 5000, 0, 0, 1000, 1000, 2, 1};
  EXPECT_EQ(place_subfaults(p, hypo_record{1000, -500, 5000}).ihyp, 1);
  EXPECT_EQ(place_subfaults(p, hypo_record{1000.001, -500, 5000}).ihyp, 2);
  // The distance is measured from the hypocentre itself, off the fault plane.
  const subfault_layout s = place_subfaults(p, hypo_record{1500, -500, 5300});
  EXPECT_EQ(s.ihyp, 2);
  EXPECT_DOUBLE_EQ(s.r(2), 300);
  EXPECT_DOUBLE_EQ(s.r(1), std::sqrt(1000.0 * 1000 + 300 * 300));
}

TEST(RandomDelays, OneSubFaultDrawsNothing) {
  array1<double, nc_flt> tdelay;
  tdelay(1) = 1.25;
  int idum = 211;
  gasdev_spare spare;
  add_random_delays(tdelay, 1, 1, 0.5, idum, spare);
  EXPECT_EQ(tdelay(1), 1.25);
  EXPECT_EQ(idum, 211);
  EXPECT_EQ(spare.iset, 0);
}

TEST(RandomDelays, DrawsGoInAscendingOrderSkippingTheHypocentre) {
  array1<double, nc_flt> tdelay;
  for (int k = 1; k <= 4; ++k) tdelay(k) = k;
  int idum = 17;
  gasdev_spare spare;
  add_random_delays(tdelay, 4, 2, 0.1, idum, spare);

  int idum2 = 17;
  gasdev_spare spare2;
  const double g1 = gasdev(idum2, spare2), g2 = gasdev(idum2, spare2), g3 = gasdev(idum2, spare2);
  EXPECT_EQ(tdelay(1), 1 + std::fabs(g1) * 0.1);
  EXPECT_EQ(tdelay(2), 2);
  EXPECT_EQ(tdelay(3), 3 + std::fabs(g2) * 0.1);
  EXPECT_EQ(tdelay(4), 4 + std::fabs(g3) * 0.1);
  EXPECT_EQ(idum, idum2);
  EXPECT_EQ(spare.iset, spare2.iset);
}

TEST(Moment, MomentAndMagnitudes) {
  // 2 x 2 sub-faults with slips 0.3, 0.5, 0.4, 0.2 m on 4000 m x 2000 m,
  // rho 2.7, vs 3500: sm0 = 2.7e3 kg/m^3 * 3500^2 * 0.35 * 8e6 m^2 = 9.261e16 N m.
  const seismic_moment s = fault_moment(1.4, 4, 2.7, 3500, 4000, 2000);
  EXPECT_NEAR(s.fdavg, 0.35, 1e-15);
  EXPECT_NEAR(s.sm0, 9.261e23, 9.261e23 * kRounding);
  EXPECT_NEAR(s.sm0avg, 9.261e23 / 4, 9.261e23 * kRounding);
  EXPECT_NEAR(s.smw, 5.24443859, 5e-9);  // the independent run prints these 9 digits
  EXPECT_NEAR(s.smj, 5.33902383, 5e-9);
  EXPECT_NEAR(s.smw, (std::log10(9.261e23) - 16.1) / 1.5, 1e-12);
}

TEST(Moment, CornerFrequency) {
  // sdrop equal to ssm0: the cube root is 1 and fc = 4.9e6 * vs in km/s.
  EXPECT_NEAR(corner_frequency(1e21, 1e21, 3500), 4.9e6 * 3.5, 4.9e6 * 3.5 * kRounding);
  // 8 times the stress drop doubles fc.
  EXPECT_NEAR(corner_frequency(320, 1e23, 3460) / corner_frequency(40, 1e23, 3460), 2, kRounding);
  // The 2 x 2 fault above with 40 bar: ssm0 = 9.261e23 / 4^1.5; 1.203 Hz in the log.
  EXPECT_NEAR(corner_frequency(40, 9.261e23 / 8, 3500), 1.203, 5e-4);
}

TEST(Division, SubFaultCountDoesNotOverflow) {
  EXPECT_EQ(subfault_count(3, 2), 6);
  EXPECT_EQ(subfault_count(203, 1), 203);
  EXPECT_EQ(subfault_count(100000, 100000), INT_MAX);
}

}  // namespace
}  // namespace varod
