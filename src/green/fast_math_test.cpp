#include "green/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace varod {
namespace {

constexpr double kOneUlp = 1;  // the library functions are within 1/2 ulp; these within 1

// Distance of a from b in units of the last place of b.
double ulps(double a, double b) {
  if (a == b) return 0;
  const double b_abs = std::fabs(b);
  const double ulp = std::nextafter(b_abs, std::numeric_limits<double>::infinity()) - b_abs;
  return std::fabs(a - b) / ulp;
}

TEST(fast_math, exp_within_one_ulp_of_the_library_over_its_whole_range) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> wide(-750, 712), narrow(-2, 2);
  for (int i = 0; i < 400000; ++i) {
    const double x = i % 2 ? wide(gen) : narrow(gen);
    ASSERT_LE(ulps(fast::exp(x), std::exp(x)), kOneUlp) << "x = " << x;
  }
}

TEST(fast_math, exp_at_the_ends) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fast::exp(0.0), 1.0);
  EXPECT_EQ(fast::exp(-0.0), 1.0);
  EXPECT_EQ(fast::exp(709.79), inf);
  EXPECT_EQ(fast::exp(1e300), inf);
  EXPECT_EQ(fast::exp(inf), inf);
  EXPECT_EQ(fast::exp(-745.2), 0.0);
  EXPECT_EQ(fast::exp(-inf), 0.0);
  EXPECT_TRUE(std::isnan(fast::exp(std::nan(""))));
  // Subnormal results, rounded once.
  for (double x : {-708.5, -720.0, -740.0, -745.0})
    EXPECT_LE(ulps(fast::exp(x), std::exp(x)), kOneUlp) << "x = " << x;
  EXPECT_EQ(fast::exp(-745.1), std::numeric_limits<double>::denorm_min());
}

TEST(fast_math, sincos_within_one_ulp_of_the_library_up_to_its_limit) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> wide(-fast::sincos_limit, fast::sincos_limit),
      narrow(-10, 10);
  for (int i = 0; i < 400000; ++i) {
    const double x = i % 2 ? wide(gen) : narrow(gen);
    double s = 0, c = 0;
    fast::sincos(x, s, c);
    ASSERT_LE(ulps(s, std::sin(x)), kOneUlp) << "x = " << x;
    ASSERT_LE(ulps(c, std::cos(x)), kOneUlp) << "x = " << x;
  }
}

TEST(fast_math, sincos_near_multiples_of_half_pi_and_at_zero) {
  // The reduction carries pi/2 to about 160 bits, so sin stays accurate
  // relative to its own tiny value next to a multiple of pi.
  const double pio2 = 1.5707963267948966;
  for (int k = -2000; k <= 2000; k += 7) {
    const double x = k * pio2;
    double s = 0, c = 0;
    fast::sincos(x, s, c);
    EXPECT_LE(ulps(s, std::sin(x)), kOneUlp) << "k = " << k;
    EXPECT_LE(ulps(c, std::cos(x)), kOneUlp) << "k = " << k;
  }
  double s = 1, c = 0;
  fast::sincos(-0.0, s, c);
  EXPECT_EQ(s, 0.0);
  EXPECT_TRUE(std::signbit(s));
  EXPECT_EQ(c, 1.0);
  fast::sincos(std::nan(""), s, c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

}  // namespace
}  // namespace varod
