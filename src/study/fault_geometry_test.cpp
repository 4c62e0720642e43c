#include "study/fault_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varod::study {
namespace {

constexpr double kMillimetre = 1e-3;

base_values fault(double strike, double dip) {
  base_values v;
  v.rho = 2.7;
  v.vs = 3460;
  v.slength = 18000;
  v.dwidth = 12000;
  v.nl = 2;
  v.nw = 1;
  v.strike = strike;
  v.dip = dip;
  v.origin = {1000, 2000, 15000};
  v.disl = {0.4, 1.2};
  v.rake = {80, 100};
  return v;
}

TEST(FaultGeometry, MomentMagnitudeAsTheProgramDerivesIt) {
  // M0 = 2.7 * 3460^2 * 0.8 * 18000 * 12000 * 1e10 dyne-cm.
  const double m0 = 2.7 * 3460.0 * 3460.0 * 0.8 * 18000.0 * 12000.0 * 1e10;
  EXPECT_NEAR(moment_magnitude(fault(30, 45)), (std::log10(m0) - 16.1) / 1.5, 1e-12);
}

TEST(FaultGeometry, MeanRakeWeightedBySlip) {
  base_values v = fault(30, 45);
  // 0.4 at 80 and 1.2 at 100 degrees: the summed slip vector.
  const double c = 0.4 * std::cos(80 * M_PI / 180) + 1.2 * std::cos(100 * M_PI / 180);
  const double s = 0.4 * std::sin(80 * M_PI / 180) + 1.2 * std::sin(100 * M_PI / 180);
  EXPECT_NEAR(mean_rake(v), std::atan2(s, c) * 180 / M_PI, 1e-12);
  // Across the +-180 degree cut the mean stays near 180, not near 0.
  v.rake = {179, -179};
  v.disl = {1, 1};
  EXPECT_NEAR(std::fabs(mean_rake(v)), 180.0, 1e-9);
}

TEST(FaultGeometry, JoynerBooreDistanceToTheSurfaceProjection) {
  // Strike 0 (along X), dip 60: the shallow edge lies W cos 60 = 6000 m
  // towards -Y. The projection spans x 1000..19000, y -4000..2000.
  const surface_polygon p = surface_projection(fault(0, 60));
  EXPECT_NEAR(p[2][0], 19000, kMillimetre);
  EXPECT_NEAR(p[2][1], -4000, kMillimetre);
  const struct {
    double x, y, rjb;
  } cases[] = {
      {10000, 0, 0},          // above the fault
      {1000, 2000, 0},        // on a corner
      {10000, 5000, 3000},    // beside the deep edge
      {10000, -10000, 6000},  // beside the shallow edge
      {25000, 0, 6000},       // beyond the end of the strike
      {-2000, 6000, 5000},    // off a corner: 3-4-5
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(joyner_boore_distance(p, c.x, c.y), c.rjb, kMillimetre) << c.x << ", " << c.y;
  }
  // Strike 90 (along Y), the shallow edge towards +X.
  const surface_polygon q = surface_projection(fault(90, 60));
  EXPECT_NEAR(joyner_boore_distance(q, 4000, 10000), 0, kMillimetre);
  EXPECT_NEAR(joyner_boore_distance(q, 10000, 10000), 3000, kMillimetre);
  EXPECT_NEAR(joyner_boore_distance(q, 0, 10000), 1000, kMillimetre);
}

TEST(FaultGeometry, AVerticalFaultProjectsOnALine) {
  const surface_polygon p = surface_projection(fault(0, 90));
  EXPECT_NEAR(joyner_boore_distance(p, 10000, 2000), 0, kMillimetre);
  EXPECT_NEAR(joyner_boore_distance(p, 10000, 2500), 500, kMillimetre);
  EXPECT_NEAR(joyner_boore_distance(p, 10000, 1000), 1000, kMillimetre);
}

}  // namespace
}  // namespace varod::study
