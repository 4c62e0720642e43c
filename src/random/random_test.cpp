/*
 * Pins ran0 to its first draws and to a closed form in 64-bit arithmetic, and checks the three
 * degenerate states and degenerate_seed. Also checks that gasdev's pair and spare come from one
 * accepted polar draw, and that many draws have near-standard moments.
 */
#include "random/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varod {
namespace {

// Half a unit in the tenth decimal.
constexpr double kTenDigits = 5e-11;

TEST(Ran0, FirstDrawsFromSeedOne) {
  int idum = 1;
  EXPECT_NEAR(ran0(idum), 0.2425861253, kTenDigits);
  EXPECT_NEAR(ran0(idum), 0.1450073627, kTenDigits);
  EXPECT_NEAR(ran0(idum), 0.1387441722, kTenDigits);
}

TEST(Ran0, FirstDrawMatchesClosedForm) {
  for (long long s : {0LL, 1LL, 2LL, 17LL, 999LL, 123456789LL, 2147483646LL, 2147483647LL}) {
    int idum = static_cast<int>(s);
    const long long masked = static_cast<long long>(static_cast<int>(s) ^ 123459876);
    // 16807·masked fits in 64 bits; adding im before the second % turns the negative remainder of
    // a negative masked state into 0..im−1.
    const long long rem = ((16807 * masked) % 2147483647 + 2147483647) % 2147483647;
    EXPECT_EQ(ran0(idum), static_cast<double>(rem) * 4.656612875245797e-10) << s;
    EXPECT_EQ(idum, static_cast<int>(rem) ^ 123459876) << s;
  }
}

TEST(Ran0, DegenerateStatesStayAtZero) {
  // These entries have masked values 0, im and −im.
  for (int entry : {123459876, 2147483647 ^ 123459876, -2147483647 ^ 123459876}) {
    int idum = entry;
    EXPECT_TRUE(degenerate_seed(entry));
    EXPECT_EQ(ran0(idum), 0.0);
    EXPECT_EQ(idum, 123459876);
    EXPECT_EQ(ran0(idum), 0.0);
  }
  for (int seed = 1; seed <= 999; ++seed) EXPECT_FALSE(degenerate_seed(seed)) << seed;
}

TEST(Gasdev, PairComesFromOneAcceptedDrawAndSpareIsHandedOut) {
  // Redo the polar method by hand from the uniform draws of the same seed.
  int probe = 211;
  double v1, v2, rsq;
  int draws = 0;
  do {
    v1 = 2 * ran0(probe) - 1;
    v2 = 2 * ran0(probe) - 1;
    draws += 2;
    rsq = v1 * v1 + v2 * v2;
  } while (rsq >= 1 || rsq == 0);
  const double fac = std::sqrt(-2 * std::log(rsq) / rsq);

  int idum = 211;
  gasdev_spare spare;
  // gasdev returns v2·fac first and keeps v1·fac as the spare for the next call.
  EXPECT_EQ(gasdev(idum, spare), v2 * fac);
  EXPECT_EQ(idum, probe);
  EXPECT_EQ(gasdev(idum, spare), v1 * fac);
  EXPECT_EQ(idum, probe) << "the spare takes no draw";
  EXPECT_EQ(spare.iset, 0);
  EXPECT_GE(draws, 2);
}

TEST(Gasdev, MomentsOfManyDraws) {
  int idum = 5;
  gasdev_spare spare;
  double s = 0, s2 = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double g = gasdev(idum, spare);
    ASSERT_TRUE(std::isfinite(g));
    s += g;
    s2 += g * g;
  }
  // Over 200000 draws, the mean must lie within 0.01 of 0 and the mean square within 0.01 of 1.
  EXPECT_NEAR(s / n, 0.0, 0.01);
  EXPECT_NEAR(s2 / n, 1.0, 0.01);
}

}  // namespace
}  // namespace varod
