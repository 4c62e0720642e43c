/*
 * Tests the log-normal summary and the interpolated percentiles against values worked by hand, and
 * checks that inputs with no logarithm are refused.
 */
#include "study/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace varod::study {
namespace {

constexpr double kTight = 1e-12;

TEST(Statistics, LogNormalSummaryOfThreeValues) {
  // ln values 0, 1, 2: mean 1, sample standard deviation 1.
  const double e = std::exp(1.0);
  // Given out of order, so the percentiles depend on the sort inside percentile.
  const std::vector<double> v = {e * e, 1.0, e};
  const log_statistics s = log_statistics_of(v);
  EXPECT_EQ(s.count, 3u);
  EXPECT_NEAR(s.geometric_mean, e, kTight);
  ASSERT_TRUE(s.sigma_ln);
  EXPECT_NEAR(*s.sigma_ln, 1.0, kTight);
  // Ranks 0.32 and 1.68 between the sorted values 1, e, e^2.
  EXPECT_NEAR(s.p16, 1.0 + 0.32 * (e - 1.0), kTight);
  EXPECT_NEAR(s.p84, e + 0.68 * (e * e - e), kTight);
}

TEST(Statistics, OneValueHasNoSpread) {
  const std::vector<double> v = {0.25};
  const log_statistics s = log_statistics_of(v);
  EXPECT_EQ(s.count, 1u);
  EXPECT_DOUBLE_EQ(s.geometric_mean, 0.25);
  EXPECT_FALSE(s.sigma_ln);
  EXPECT_DOUBLE_EQ(s.p16, 0.25);
  EXPECT_DOUBLE_EQ(s.p84, 0.25);
}

TEST(Statistics, PercentilesInterpolateBetweenSortedValues) {
  const std::vector<double> v = {40, 10, 30, 20, 50};
  EXPECT_DOUBLE_EQ(percentile(v, 0), 10);
  EXPECT_DOUBLE_EQ(percentile(v, 50), 30);
  EXPECT_DOUBLE_EQ(percentile(v, 100), 50);
  // With five values the rank is p/100 × 4, so 16 falls at 0.64 between 10 and 20, and 84 falls at
  // 3.36 between 40 and 50.
  EXPECT_DOUBLE_EQ(percentile(v, 16), 16.4);  // rank 0.64
  EXPECT_DOUBLE_EQ(percentile(v, 84), 43.6);  // rank 3.36
}

TEST(Statistics, RefusesValuesWithoutALogarithm) {
  for (const std::vector<double>& v :
       {std::vector<double>{}, {1.0, 0.0}, {1.0, -2.0}, {1.0, NAN}, {INFINITY}}) {
    EXPECT_THROW(log_statistics_of(v), std::invalid_argument);
  }
}

}  // namespace
}  // namespace varod::study
