/*
 * Checks the realisation seeds against hand-computed Park-Miller values, the skip of the states
 * where the delay generator is stuck, distinct seeds over 3000 realisations at both seed bounds
 * and one seed between, and that a realisation's seeds do not depend on how many are asked for.
 */
#include "study/seeds.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace varod::study {
namespace {

TEST(StudySeeds, FollowTheParkMillerSequenceOfTheStudySeed) {
  // The minimal standard sequence from 1: 16807, 282475249, 1622650073.
  const auto s = study_seeds(1, 3);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].delay, 16807);
  EXPECT_EQ(s[1].delay, 282475249);
  EXPECT_EQ(s[2].delay, 1622650073);
  // Phase seeds 1 + (1 + 500 (r - 1)) mod 999.
  EXPECT_EQ(s[0].phase, 2);
  EXPECT_EQ(s[1].phase, 502);
  EXPECT_EQ(s[2].phase, 3);
}

TEST(StudySeeds, LeaveOutTheStatesWhereTheGeneratorIsStuck) {
  // 16807 * 416675649 mod (2^31 - 1) = 123459876, whose masked value is 0;
  // 16807 * 1730807998 mod (2^31 - 1) = 2024023771, masked 2^31 - 1.
  EXPECT_EQ(study_seeds(416675649, 1)[0].delay, 520932930);  // 16807 * 123459876 mod (2^31 - 1)
  EXPECT_EQ(study_seeds(1730807998, 1)[0].delay, 1626550717);
  EXPECT_TRUE(degenerate_seed(123459876));
  EXPECT_TRUE(degenerate_seed(2024023771));
  // Masked value -(2^31 - 1), a negative seed.
  EXPECT_TRUE(degenerate_seed(static_cast<std::int32_t>(0x80000001u ^ 123459876u)));
  EXPECT_FALSE(degenerate_seed(1));
  EXPECT_FALSE(degenerate_seed(999));
}

TEST(StudySeeds, NoTwoRealisationsShareTheirSeeds) {
  for (std::int64_t seed : {kMinStudySeed, std::int64_t{2009}, kMaxStudySeed}) {
    // 3000 is more than 999, so phase seeds repeat; the pairs stay distinct because the delay
    // seeds do.
    const auto s = study_seeds(seed, 3000);
    std::set<std::pair<int, int>> pairs;
    std::set<int> delays, first_phases;
    for (std::size_t r = 0; r < s.size(); ++r) {
      EXPECT_GE(s[r].phase, 1);
      EXPECT_LE(s[r].phase, 999);
      EXPECT_GT(s[r].delay, 0);
      EXPECT_FALSE(degenerate_seed(s[r].delay));
      pairs.insert({s[r].delay, s[r].phase});
      delays.insert(s[r].delay);
      // Only the first 999 realisations are expected to have distinct phase seeds.
      if (r < 999) first_phases.insert(s[r].phase);
    }
    EXPECT_EQ(pairs.size(), s.size()) << "study seed " << seed;
    EXPECT_EQ(delays.size(), s.size());
    EXPECT_EQ(first_phases.size(), 999u) << "the first 999 realisations have 999 phase seeds";
  }
}

TEST(StudySeeds, ARealisationKeepsItsSeedsWhenTheStudyGrows) {
  const auto ten = study_seeds(77, 10);
  const auto five = study_seeds(77, 5);
  for (std::size_t r = 0; r < 5; ++r) {
    // Realisation r is computed the same way whatever the count, so a grown study keeps the seeds
    // of its first realisations.
    EXPECT_EQ(ten[r].delay, five[r].delay);
    EXPECT_EQ(ten[r].phase, five[r].phase);
  }
  // A count of 0 gives no seeds.
  EXPECT_TRUE(study_seeds(77, 0).empty());
}

}  // namespace
}  // namespace varod::study
