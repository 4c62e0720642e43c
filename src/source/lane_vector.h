#pragma once

// L doubles taken as one value, for running L independent computations (one
// per lane) through the same sequence of operations. Each operator is the
// IEEE operation of every lane on its own, so lane q gets the same bits as
// the scalar code would for its inputs alone. The number of lanes follows
// the instruction set: one register of AVX-512 (8), AVX (4) or SSE2 (2).

#include <cstring>

#include "simd/simd_level.h"

namespace varod {

template <int L>
struct lanes {
  typedef double vector __attribute__((vector_size(L * sizeof(double))));
};

inline constexpr int max_lane_count = 8;

inline int lane_count(simd_level level) {
  switch (level) {
    case simd_level::avx512:
      return 8;
    case simd_level::avx2:
      return 4;
    case simd_level::sse2:
      break;
  }
  return 2;
}

// Values pass by reference: a vector passed or returned by value would take
// a different calling convention in each instruction set.
#define VAROD_LANE_INLINE [[gnu::always_inline]] inline

template <class V>
VAROD_LANE_INLINE void load_lanes(V& v, const double* p) {
  std::memcpy(&v, p, sizeof v);
}

template <class V>
VAROD_LANE_INLINE void store_lanes(double* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace varod
