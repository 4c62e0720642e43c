#include "study/seeds.h"

namespace varod::study {

namespace {

constexpr std::int64_t kModulus = 2147483647;  // 2^31 - 1
constexpr std::int64_t kMultiplier = 16807;
constexpr std::int64_t kMask = 123459876;  // XOR-ed into the state by the generator

}  // namespace

bool degenerate_seed(std::int64_t seed) {
  // The generator works on seed XOR mask; it stays at zero when that is 0 or
  // +-(2^31 - 1), the multiples of the modulus.
  const std::int64_t masked = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) ^ kMask);
  return masked % kModulus == 0;
}

std::vector<realisation_seeds> study_seeds(std::int64_t study_seed, int count) {
  std::vector<realisation_seeds> out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  std::int64_t x = study_seed;
  for (int r = 1; r <= count; ++r) {
    do {
      x = kMultiplier * x % kModulus;
    } while (degenerate_seed(x));
    const auto phase = 1 + (study_seed + 500 * static_cast<std::int64_t>(r - 1)) % 999;
    out.push_back({static_cast<int>(x), static_cast<int>(phase)});
  }
  return out;
}

}  // namespace varod::study
