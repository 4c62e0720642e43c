#pragma once

// The seeds of the realisations of a study.
//
// Realisation r (1, 2, ...) of a study with seed s gets
// - the delay seed: the r-th number of the Park-Miller sequence
//   x(0) = s, x(k) = 16807 x(k-1) mod (2^31 - 1), leaving out the two numbers
//   123459876 and 2024023771 (the states in which the generator of the
//   rupture delays would return nothing but zeros);
// - the phase seed: 1 + (s + 500 (r - 1)) mod 999, in the range 1 to 999 that
//   the stochastic-source record takes.
// The sequence has the period 2^31 - 2, so no two realisations share a delay
// seed, and hence none shares the pair; 500 is prime to 999, so the first 999
// realisations have different phase seeds as well. The same realisation has
// the same seeds in every scenario and every station batch.

#include <cstdint>
#include <vector>

namespace varod::study {

// The study seed: 1 to 2^31 - 2.
constexpr std::int64_t kMinStudySeed = 1;
constexpr std::int64_t kMaxStudySeed = 2147483646;

struct realisation_seeds {
  int delay = 0;  // seed of the random rupture delays (the rupture record)
  int phase = 0;  // seed of the random phases (the stochastic-source record), 1 to 999
};

// Seeds of realisations 1 to count.
std::vector<realisation_seeds> study_seeds(std::int64_t study_seed, int count);

// True for a delay seed at which the generator would be stuck at zero.
bool degenerate_seed(std::int64_t seed);

}  // namespace varod::study
