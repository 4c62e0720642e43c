#include "motion/fault_distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "support/files.h"

namespace varod::motion {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRounding = 1e-9;

fault_geometry one_subfault(double strike_deg, double dip_deg, position centre) {
  fault_geometry f;
  f.strike = strike_deg * kPi / 180;
  f.dip = dip_deg * kPi / 180;
  f.sublen = 2000.0;
  f.subwid = 2000.0;
  f.subfaults.push_back({centre, 1.0, 0.0, 1.0, 0.0});
  f.hypocentre = centre;
  return f;
}

// ref01: 2 x 2 sub-faults, strike 35 deg, dip 50 deg; the rupture starts at
// sub-fault 2, the one whose delay is the starting time alone.
TEST(FaultGeometry, FromTheLogOfARun) {
  const auto log =
      read_parameter_log(varod::support::source_tree() / "tests/reference" / "ref01_small/fort.10");
  ASSERT_TRUE(log);
  const auto f = fault_geometry_from_log(*log);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->strike, 35 * kPi / 180, 1e-8);
  EXPECT_NEAR(f->dip, 50 * kPi / 180, 1e-8);
  EXPECT_EQ(f->sublen, 2000.0);
  EXPECT_EQ(f->subwid, 1000.0);
  ASSERT_EQ(f->subfaults.size(), 4u);
  EXPECT_EQ(f->subfaults[2].centre, (position{1372.2, -216.2, 4850.9}));
  EXPECT_EQ(f->subfaults[2].slip, 0.4);
  EXPECT_EQ(f->subfaults[2].rake, 0.5236);
  EXPECT_EQ(f->subfaults[2].fc, 1.203);
  EXPECT_EQ(f->subfaults[2].tdelay, 0.690);
  EXPECT_EQ(f->hypocentre, (position{2641.8, 1457.5, 5617.0}));
  // Mw from the moment 0.9261E+24 dyne-cm; the log rounds it to 5.2.
  EXPECT_NEAR(*moment_magnitude(*log), (std::log10(0.9261e24) - 16.1) / 1.5, kRounding);
  EXPECT_NEAR(*moment_magnitude(*log), *log->logged_mw, 0.05);

  // Sub-fault centres one up-dip step apart (rows 1 and 2 of column 1).
  const position u = updip_direction(*f);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(f->subfaults[2].centre[i] - f->subfaults[0].centre[i], 1000.0 * u[i], 0.1) << i;

  parameter_log cut = *log;
  cut.subfaults.pop_back();
  EXPECT_FALSE(fault_geometry_from_log(cut));
  cut = *log;
  cut.subfaults[1].x.reset();  // a field of asterisks
  EXPECT_FALSE(fault_geometry_from_log(cut));
}

// A vertical fault along X, 2 km long and 2 km deep around (0, 0, 5 km): the
// nearest point of the rectangle to (3, 4, 0) km is its corner (1, 0, 4) km;
// its surface trace is the segment from -1 to 1 km on the X axis.
TEST(FaultGeometry, DistancesToAVerticalFault) {
  const auto f = one_subfault(0.0, 90.0, {0.0, 0.0, 5000.0});
  const point_distances d = distances(f, {3000.0, 4000.0, 0.0});
  EXPECT_NEAR(d.hypocentral, std::sqrt(3000.0 * 3000 + 4000.0 * 4000 + 5000.0 * 5000), 1e-6);
  EXPECT_NEAR(d.rupture, 6000.0, 1e-6);
  EXPECT_NEAR(d.joyner_boore, std::hypot(2000.0, 4000.0), 1e-6);
}

// Dip 30 deg, strike along X: the rectangle rises towards -Y, its up-dip edge
// at (y, z) = (-866.0, 4500) m, its down-dip edge at (866.0, 5500) m. Above the
// centre the point lies over the fault (Rjb 0) and nearest to the up-dip edge.
TEST(FaultGeometry, DistancesToADippingFault) {
  const auto f = one_subfault(0.0, 30.0, {0.0, 0.0, 5000.0});
  const double h = 1000.0 * std::cos(kPi / 6), v = 1000.0 * std::sin(kPi / 6);
  const point_distances above = distances(f, {0.0, 0.0, 0.0});
  EXPECT_NEAR(above.joyner_boore, 0.0, 1e-9);
  EXPECT_NEAR(above.rupture, std::hypot(h, 5000.0 - v), 1e-6);
  // Beyond the down-dip side, 2 km out along +Y at the surface.
  const point_distances side = distances(f, {0.0, h + 2000.0, 0.0});
  EXPECT_NEAR(side.joyner_boore, 2000.0, 1e-6);
  // Beyond the end along strike: the horizontal gap to the projection.
  EXPECT_NEAR(distances(f, {4000.0, 0.0, 0.0}).joyner_boore, 3000.0, 1e-6);
}

// Only sub-faults that slip make the rupture; huge coordinates stay finite.
TEST(FaultGeometry, RuptureIsTheSubfaultsThatSlipAndFarPointsStayFinite) {
  auto f = one_subfault(0.0, 90.0, {0.0, 0.0, 5000.0});
  f.subfaults.push_back({{10000.0, 0.0, 5000.0}, 0.0, 0.0, 1.0, 0.0});
  EXPECT_NEAR(distances(f, {10000.0, 1000.0, 5000.0}).rupture, std::hypot(9000.0, 1000.0), 1e-6);
  const point_distances far = distances(f, {1e20, -1e20, 0.0});
  EXPECT_TRUE(std::isfinite(far.rupture) && std::isfinite(far.joyner_boore));
  EXPECT_NEAR(far.joyner_boore, std::sqrt(2.0) * 1e20, 1e6);
}

TEST(FaultGeometry, SlipWeightedMeanRake) {
  fault_geometry f;
  f.subfaults = {{{}, 1.0, 170 * kPi / 180, 1.0, 0.0}, {{}, 1.0, -170 * kPi / 180, 1.0, 0.0}};
  EXPECT_NEAR(std::fabs(mean_rake(f)), kPi, kRounding);  // not 0: the rakes point the same way
  f.subfaults = {{{}, 1.0, 0.0, 1.0, 0.0}, {{}, 3.0, kPi / 2, 1.0, 0.0}};
  EXPECT_NEAR(mean_rake(f), std::atan2(3.0, 1.0), kRounding);
  f.subfaults = {{{}, 0.0, 1.0, 1.0, 0.0}};
  EXPECT_EQ(mean_rake(f), 0.0);
}

}  // namespace
}  // namespace varod::motion
