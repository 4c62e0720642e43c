/*
 * Picks the vector instruction set for the kernels once per process. A name in VAROD_SIMD wins
 * when the processor supports it; otherwise the widest supported level is used, with sse2 as the
 * floor.
 */
#include "simd/simd_level.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace varod {

namespace {

simd_level level_of_machine() {
  const char* forced = std::getenv("VAROD_SIMD");
  if (forced != nullptr) {
    for (simd_level l : {simd_level::sse2, simd_level::avx2, simd_level::avx512}) {
      // An unknown name, or a level the processor lacks, falls through to the automatic choice
      // below.
      if (std::strcmp(forced, simd_level_name(l)) == 0 && simd_available(l)) return l;
    }
  }
  if (simd_available(simd_level::avx512)) return simd_level::avx512;
  if (simd_available(simd_level::avx2)) return simd_level::avx2;
  return simd_level::sse2;
}

}  // namespace

const char* simd_level_name(simd_level level) {
  switch (level) {
    case simd_level::avx512:
      return "avx512";
    case simd_level::avx2:
      return "avx2";
    case simd_level::sse2:
      break;
  }
  return "sse2";
}

bool simd_available(simd_level level) {
  __builtin_cpu_init();
  switch (level) {
    case simd_level::avx512:
      return __builtin_cpu_supports("avx512f");
    case simd_level::avx2:
      return __builtin_cpu_supports("avx2");
    case simd_level::sse2:
      break;
  }
  return true;  // every x86-64 processor
}

simd_level chosen_simd_level() {
  // A function-local static: C++ runs level_of_machine on the first call only, so the environment
  // is read once.
  static const simd_level level = level_of_machine();
  return level;
}

}  // namespace varod
