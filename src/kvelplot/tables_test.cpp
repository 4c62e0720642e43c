/*
 * Tests the table writers on a small fixed motion and context, checking their output for exact
 * substrings. quiet_motion gives two samples at dt = 0.5 s, one Fourier value and one 5 % damped
 * response at two periods, and context() gives a fixed table_context in metres. Because the checks
 * match exact text, they depend on the printf formats and column order used by tables.cpp.
 */
#include "kvelplot/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varod::kvelplot {
namespace {

motion::point_motion quiet_motion() {
  motion::point_motion m;
  m.dt = 0.5;
  for (int c = 0; c < 3; ++c) {
    // Every component of acceleration, velocity and displacement is {0, 1}, so each series has two
    // samples.
    m.acc[c] = m.vel[c] = m.dis[c] = {0.0, 1.0};
    m.fourier[c] = {2.0};
  }
  m.eas = m.eas_smoothed = {2.0};
  motion::point_response r;
  r.damping = 0.05;
  // x, y, z, RotD50 and RotD100 get the distinct values 1, 2, 3, 2 and 4, so the checks can tell
  // columns apart.
  r.psa = {std::vector<double>{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}};
  r.rotd50 = {2.0, 2.0};
  r.rotd100 = {4.0, 4.0};
  m.response.push_back(r);
  return m;
}

table_context context() {
  table_context c;
  c.result = "run/grfault.axyz";
  c.sign = "changed (from run/fort.10)";
  c.filter = "none";
  c.integration = "integrated over the periodic record (zero mean)";
  c.length = "m";
  return c;
}

// Coordinates as wide as the log can hold them are written in full, with
// no buffer to run over.
TEST(Tables, PeaksOfPointsFarAwayAndWithoutALog) {
  const auto m = quiet_motion();
  // Point 1 has coordinates of magnitude 1e20, which %.4f writes with all 21 digits; its distances
  // of 2e19 and 1e19 m become 2e16 and 1e16 km; of its arrivals only 1.5 (first P) and 3.5 (last
  // S) appear.
  const std::vector<point_info> points = {
      {1, motion::log_point{1, 1e20, -1e20, 5.0}, motion::point_distances{2e19, 1e19, 1e19},
       motion::arrivals{1.5, 2.5, 3.5, 9.0}},
      {2, std::nullopt, std::nullopt, std::nullopt}};
  const std::string t = peaks_csv(context(), points, {&m, &m});
  EXPECT_NE(t.find("\n1,100000000000000000000.0000,-100000000000000000000.0000,5.0000,"
                   "20000000000000000.0000,10000000000000000.0000,10000000000000000.0000,"
                   "1.5000,3.5000,x,"),
            std::string::npos)
      << t;
  // A point without a log gets eight empty cells (three coordinates, three distances, two
  // arrivals), hence nine commas before the component.
  EXPECT_NE(t.find("\n2,,,,,,,,,z,"), std::string::npos) << t;
  EXPECT_NE(t.find("z vertical = depth, positive down"), std::string::npos);
  EXPECT_NE(t.find("filter: none"), std::string::npos);
}

TEST(Tables, ResponseSpectraMarkThePeriodsBeyondTheBand) {
  // Period 0.5 s is shorter than 2 dt = 1 s and is marked "beyond"; 2 s is "in".
  const auto m = quiet_motion();  // dt = 0.5 s: the band ends at 1 s
  const std::string t =
      psa_csv(context(), {{3, std::nullopt, std::nullopt, std::nullopt}}, {&m}, {0.5, 2.0});
  EXPECT_NE(t.find("\n3,5,0.5,beyond,1.000000e+00,2.000000e+00,3.000000e+00,2.000000e+00,"
                   "4.000000e+00,"),
            std::string::npos)
      << t;
  // PSA in g, PSV = PSA T/(2 pi) and SD = PSA (T/(2 pi))^2 of x at 2 s.
  char expected[200];
  // PSA of x in g divides by the standard gravity, 9.80665 m/s2.
  std::snprintf(expected, sizeof expected,
                "\n3,5,2,in,1.000000e+00,2.000000e+00,3.000000e+00,"
                "2.000000e+00,4.000000e+00,%.6e,",
                1.0 / 9.80665);
  EXPECT_NE(t.find(expected), std::string::npos) << t;
  // RotD100 in g, then PSV of all five at w = pi, each PSA value divided by pi.
  std::snprintf(expected, sizeof expected, ",%.6e,%.6e,%.6e,%.6e,%.6e,%.6e,", 4.0 / 9.80665,
                1.0 / std::numbers::pi, 2.0 / std::numbers::pi, 3.0 / std::numbers::pi,
                2.0 / std::numbers::pi, 4.0 / std::numbers::pi);
  EXPECT_NE(t.find(expected), std::string::npos) << t;
}

// x at azimuth 90 deg points east; y then points south.
TEST(Tables, GeographicComponentsAndTheThreeColumnFile) {
  const std::array<std::vector<double>, 3> xyz = {std::vector<double>{1.0}, {2.0}, {3.0}};
  // At azimuth 90 deg, up = -z = -3, north = -y = -2 and east = x = 1.
  const auto une = up_north_east(xyz, 90.0);
  EXPECT_DOUBLE_EQ(une[0][0], -3.0);
  EXPECT_NEAR(une[1][0], -2.0, 1e-15);
  EXPECT_NEAR(une[2][0], 1.0, 1e-15);
  const std::string t = bbp_text(context(), "P07", 0.01, une, false);
  // The first 52 characters are the station, units and dt lines, with acceleration selecting
  // cm/s/s.
  EXPECT_EQ(t.substr(0, 52), "#    Station= P07\n#    units= cm/s/s\n#    dt= 0.01\n#");
  EXPECT_NE(t.find("(+ is upward)"), std::string::npos);
  // The row at time 0 lists north, east, up.
  EXPECT_NE(t.find("\n0.000000\t-2.000000e+00\t1.000000e+00\t-3.000000e+00\n"), std::string::npos)
      << t;
  // The velocity flag switches the units line to cm/s.
  EXPECT_NE(bbp_text(context(), "P07", 0.01, une, true).find("units= cm/s\n"), std::string::npos);
}

TEST(Tables, PointNumbersInFileNames) {
  // One digit is padded to two, while longer numbers are kept whole.
  EXPECT_EQ(two_digits(1), "01");
  EXPECT_EQ(two_digits(51), "51");
  EXPECT_EQ(two_digits(100), "100");
}

}  // namespace
}  // namespace varod::kvelplot
