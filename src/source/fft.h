#pragma once

#include <span>

#include "model/arrays.h"
#include "simd/simd_level.h"

namespace varod {

// pi rounded to ten digits, the value the transform's twiddles are made with.
inline constexpr double pi_10_digits = 3.141592654;

// In-place radix-2 decimation-in-time discrete Fourier transform of the first
// n elements of a (element l is a(l+1) of the 1-based formulas):
//   A(m) = sum_{l=0}^{n-1} a(l) exp(i*ind*2*pi*l*m/n),  m = 0..n-1,
// unscaled in both directions, so a transform with ind = -1 followed by one
// with ind = +1 gives back n times the input. The twiddles use pi_10_digits
// for pi: the results of the program are defined by this transform, within
// about 1e-9 relative of the exact one.
// n must be a power of two no larger than a.size() (otherwise
// std::invalid_argument); elements beyond n are not touched.
void dwvfast(int n, std::span<cplx> a, int ind);

// L = lane_count(level) transforms of length n side by side, one per lane,
// with the body of the instruction set level (which the processor must
// have): the sequence of lane q is transformed as dwvfast would transform it
// alone, with the same operations in the same order, so to the same bits.
// Element l of lane q has its real part at a[2*L*l + q] and its imaginary
// part at a[2*L*l + L + q]. n must be a power of two with 2*L*n no larger
// than a.size() (otherwise std::invalid_argument).
void dwvfast_lanes(simd_level level, int n, std::span<double> a, int ind);

}  // namespace varod
