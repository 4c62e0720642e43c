#pragma once

// The full-space response of many sub-faults at once, reduced algebraically.
//
// Contracted with a symmetric source tensor, the derivative tensors of the
// response collapse onto three radial functions:
//   R_n = (fair * cf_n + kair * ck_n + (kai/rr) * cb_n) / (4 pi sm),
// where the real coefficients cf, ck, cb depend only on the geometry of the
// (sub-fault, point) pair: the direction rd from the point to the source and
// the source tensor en (true pattern) or the tensors of the homogeneous P and
// S radiation. So per frequency only the medium is evaluated (medium_at), per
// pair only the geometry (pair_geometry_of), and per (frequency, pair) the
// two spherical waves and the radial functions (response_batch), in a loop
// over contiguous arrays of sub-faults that the compiler vectorises.
//
// The values agree with the step-by-step response() to rounding: the sums
// are taken in another order and the divisions by sm, rr and the wave
// numbers become products with reciprocals.

#include "green/medium.h"
#include "green/response.h"
#include "model/model.h"

namespace varod {

// Coefficients of fair, kair and kai/rr in the three components of the true
// pattern (x, y, z) and of the homogeneous radiation (the same on x and y;
// z), and the distance.
struct pair_geometry {
  double rr = 0, inv_rr = 0;         // distance from point to source, m, and 1/rr
  double tf[3]{}, tk[3]{}, tb[3]{};  // true pattern, components x, y, z
  double hf[2]{}, hk[2]{}, hb[2]{};  // homogeneous radiation, x and y (equal), z
};

// Geometry of a source at src with rake (rad) on the fault (strike, dip in
// rad), seen from obs. igreen decides which homogeneous waves count (no P
// for 2, no S for 3). Straight above or below the source the x axis stands
// in for the horizontal direction, as in response().
pair_geometry pair_geometry_of(double strike, double dip, double rake, const point3& src,
                               const point3& obs, int igreen);

// ---------------------------------------------------------------------------
// Arrays of n pairs (structure of arrays).

// The fields of pair_geometry, one array of n values each.
struct geometry_columns {
  // clang-format off
  enum field : int {
    rr, inv_rr,
    tf_x, tf_y, tf_z, tk_x, tk_y, tk_z, tb_x, tb_y, tb_z,
    hf_xy, hf_z, hk_xy, hk_z, hb_xy, hb_z,
    count
  };
  // clang-format on
  const double* f[count]{};
  // The largest distance rr of the columns, when the caller knows it (it
  // decides whether the phases need the library's sine); negative: the
  // batch finds it.
  double rr_max = -1;
  // Columns laid out one after the other in data, n values each.
  static geometry_columns at(const double* data, int n);
  // Stores g as element k of the columns in data (n values each).
  static void store(double* data, int n, int k, const pair_geometry& g);
};

// Three complex components as six arrays: real and imaginary parts of x, y, z.
struct component_columns {
  double* re[3]{};
  double* im[3]{};
};
struct const_component_columns {
  const double* re[3]{};
  const double* im[3]{};
};

// For k = 0..n-1: out_c(k) = R_c(k) * weight_c(k), c = x, y, z, where R is
// the response of pair k at the frequency of m with the Green-function
// choice igreen (a choice outside 0..3 gives zero). The weight absorbs
// 1/(4 pi sm) and whatever the caller multiplies the response by.
// The instruction sets the batch is compiled for, one body each: the same
// operations in the same order, so the same bits on every one.
enum class simd_level { sse2, avx2, avx512 };
const char* simd_level_name(simd_level level);  // "sse2", "avx2", "avx512"
bool simd_available(simd_level level);          // the processor has it
// The level response_batch uses: the best the processor has, or the one the
// environment variable VAROD_SIMD names (sse2, avx2, avx512) if the
// processor has it.
simd_level batch_level();

void response_batch(const medium_terms& m, int igreen, const geometry_columns& g,
                    const_component_columns weight, component_columns out, int n);

// response_batch at a given level, which the processor must have.
void response_batch_at(simd_level level, const medium_terms& m, int igreen,
                       const geometry_columns& g, const_component_columns weight,
                       component_columns out, int n);

}  // namespace varod
