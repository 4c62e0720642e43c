#include "motion/parameter_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/files.h"

namespace varod::motion {
namespace {

TEST(ParameterLog, ReadsSignGridCountAndPointsOfARun) {
  const auto log =
      read_parameter_log(varod::support::source_tree() / "tests/reference" / "ref01_small/fort.10");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->sign, sign_convention::changed);
  EXPECT_FALSE(log->conflicting_signs);
  EXPECT_EQ(log->nom, 256);
  EXPECT_EQ(log->dom, 0.6135923);
  EXPECT_EQ(log->nt, 512);
  EXPECT_EQ(log->dt, 0.02);
  EXPECT_EQ(log->nob, 3);
  ASSERT_EQ(log->points.size(), 3u);
  EXPECT_EQ(log->points[2].number, 3);
  EXPECT_EQ(log->points[2].x, 1500.0);
  EXPECT_EQ(log->points[2].y, -7000.0);
  EXPECT_EQ(log->points[2].z, 150.0);

  const auto log2 = read_parameter_log(varod::support::source_tree() / "tests/reference" /
                                       "ref02_single_far_s/fort.10");
  ASSERT_TRUE(log2);
  EXPECT_EQ(log2->sign, sign_convention::unchanged);
  EXPECT_EQ(log2->nob, 2);
}

// The run's step 2 pi/(512 * 0.02 s) = 0.613592315 rad/s, which the result
// file rounds to 0.613592 and the log to 0.6135923.
TEST(ParameterLog, FrequencyStepFromTheRecordLength) {
  parameter_log log;
  EXPECT_EQ(frequency_step(0.613592, log), 0.613592);  // nothing to refine with
  log.nt = 512;
  log.dt = 0.02;
  log.dom = 0.6135923;
  const double exact = 2.0 * 3.14159265358979323846 / 10.24;
  EXPECT_EQ(frequency_step(0.613592, log), exact);
  // A log of another grid, or a dt the log rounded, leaves the file's value.
  EXPECT_EQ(frequency_step(0.613600, log), 0.613600);
  log.dt = 0.0200001;
  EXPECT_EQ(frequency_step(0.613592, log), 0.613592);
  log.dt = 0.02;
  log.dom = 0.6135925;
  EXPECT_EQ(frequency_step(0.613592, log), 0.613592);
}

TEST(ParameterLog, MissingFileIsNoLog) {
  EXPECT_FALSE(read_parameter_log(std::filesystem::path("no/such/fort.10")));
}

// A run with isign other than 0 or 1 writes no sign line; two runs' logs
// pasted together may say both.
TEST(ParameterLog, AbsentAndConflictingSignLines) {
  std::istringstream none(
      " FROM Indat:\n\n Choice of Green Function:\n\n\n TOTAL NUMBER OF OBSERVATION POINTS =     "
      "1\n");
  const auto a = read_parameter_log(none);
  EXPECT_FALSE(a.sign);
  EXPECT_EQ(a.nob, 1);

  std::istringstream both(
      "\n SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED\n\n"
      " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\r\n");
  EXPECT_TRUE(read_parameter_log(both).conflicting_signs);
}

// F12.4 fields touch when a coordinate fills all twelve columns.
TEST(ParameterLog, PointLinesWithTouchingFields) {
  std::istringstream in(
      "   OB NUM.=   12,     (X,Y,Z) =-123456.7890  12000.0000-100000.0000\n"
      "   OB NUM.=   13,     (X,Y,Z) =   1.0\n");
  const auto log = read_parameter_log(in);
  ASSERT_EQ(log.points.size(), 1u);
  EXPECT_EQ(log.points[0].number, 12);
  EXPECT_DOUBLE_EQ(log.points[0].x, -123456.789);
  EXPECT_DOUBLE_EQ(log.points[0].y, 12000.0);
  EXPECT_DOUBLE_EQ(log.points[0].z, -100000.0);
}

}  // namespace
}  // namespace varod::motion
