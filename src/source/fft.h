#pragma once

#include <span>

#include "model/arrays.h"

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

}  // namespace varod
