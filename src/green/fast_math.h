#pragma once

// Exponential, sine and cosine written for loops that the compiler turns into
// vector code: no calls, no tables, no branches, only IEEE additions,
// multiplications and bit operations, so every vector width gives the same
// bits as the scalar code. Accuracy about 1 ulp, like the library functions;
// results may differ from them in the last bit.
//
// The reductions and polynomials are those of the fdlibm family (Cody-Waite
// reduction by ln 2 and by pi/2 in three parts, the minimax kernels of
// k_sin.c and k_cos.c).

#include <bit>
#include <cstdint>
#include <limits>

namespace varod::fast {

#define VAROD_FAST_INLINE [[gnu::always_inline]] inline

namespace detail {

// 1.5 * 2^52: adding it rounds a double of magnitude below 2^51 to an integer
// held in the low bits of the mantissa.
inline constexpr double round_shift = 0x1.8p52;

// The integer held by a shifted value, modulo 2^64 (unsigned, so that the
// meaningless values of lanes beyond the range wrap instead of overflowing).
VAROD_FAST_INLINE std::uint64_t shifted_integer(double shifted) {
  return std::bit_cast<std::uint64_t>(shifted) - std::bit_cast<std::uint64_t>(round_shift);
}

// 2^(b - 1024) for 2 <= b <= 2047.
VAROD_FAST_INLINE double pow2_biased(std::uint64_t b) {
  return std::bit_cast<double>((b - 1) << 52);
}

}  // namespace detail

// e^x. Overflows to +inf above about 709.78, underflows through the
// subnormals to 0 below about -745.1, and passes a NaN through.
VAROD_FAST_INLINE double exp(double x) {
  constexpr double log2e = 1.44269504088896338700e+00;
  constexpr double ln2hi = 6.93147180369123816490e-01;  // 32 bits: k*ln2hi is exact
  constexpr double ln2lo = 1.90821492927058770002e-10;
  const double shifted = x * log2e + detail::round_shift;
  const double kd = shifted - detail::round_shift;
  const double r = (x - kd * ln2hi) - kd * ln2lo;  // |r| <= 0.347
  // e^r by its Taylor series to r^13 (truncation below 1e-17 relative).
  double p = 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  // 2^k in two factors, each a normal number, so that a subnormal result is
  // rounded once, by the last product: k + 2048 = b1 + b2, each b biased by 1024.
  const std::uint64_t k = detail::shifted_integer(shifted) + 2048;
  const std::uint64_t b1 = k >> 1;
  const std::uint64_t b2 = k - b1;
  const double v = (p * detail::pow2_biased(b1)) * detail::pow2_biased(b2);
  // Beyond the ends k means nothing: the limits are put in with bit masks
  // after the whole computation, so that no operation depends on a branch
  // and every lane runs the same code (a NaN falls through both tests).
  const std::uint64_t over = x > 709.8 ? ~std::uint64_t{0} : 0;
  const std::uint64_t under = x < -746.0 ? ~std::uint64_t{0} : 0;
  const std::uint64_t inf = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity());
  const std::uint64_t bits = (std::bit_cast<std::uint64_t>(v) & ~over) | (inf & over);
  return std::bit_cast<double>(bits & ~under);
}

// Largest |x| that sincos reduces exactly: the quadrant count stays below 2^20.
inline constexpr double sincos_limit = 823549.0;

// sin x and cos x for |x| <= sincos_limit; beyond it, and for inf and NaN,
// the results are meaningless and the caller must use the library.
VAROD_FAST_INLINE void sincos(double x, double& s, double& c) {
  constexpr double invpio2 = 6.36619772367581382433e-01;
  constexpr double pio2_1 = 1.57079632673412561417e+00;   // first 33 bits of pi/2
  constexpr double pio2_2 = 6.07710050630396597660e-11;   // next 33 bits
  constexpr double pio2_2t = 2.02226624879595063154e-21;  // pi/2 - (pio2_1 + pio2_2)
  constexpr double pio2_3 = 2.02226624871116645580e-21;   // next 33 bits
  constexpr double pio2_3t = 8.47842766036889956997e-32;  // the rest
  const double shifted = x * invpio2 + detail::round_shift;
  const double fn = shifted - detail::round_shift;
  const std::uint64_t n = detail::shifted_integer(shifted);

  // x - fn*pi/2 as y0 + y1, each product exact.
  double r = x - fn * pio2_1;
  double t = r;
  double w = fn * pio2_2;
  r = t - w;
  w = fn * pio2_2t - ((t - r) - w);
  t = r;
  w = fn * pio2_3;
  r = t - w;
  w = fn * pio2_3t - ((t - r) - w);
  const double y0 = r - w;
  const double y1 = (r - y0) - w;

  // Kernels on [-pi/4, pi/4] with the tail y1.
  const double z = y0 * y0;
  const double v = z * y0;
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double rs = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  const double ks = y0 - ((z * (0.5 * y1 - v * rs) - y1) - v * S1);
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double rc = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const double hz = 0.5 * z;
  const double wc = 1.0 - hz;
  const double kc = wc + (((1.0 - wc) - hz) + (z * rc - y0 * y1));

  // Quadrant n mod 4: (sin, cos) = (ks, kc), (kc, -ks), (-ks, -kc), (-kc, ks).
  const std::uint64_t q = n & 3;
  const double sa = (q & 1) ? kc : ks;
  const double ca = (q & 1) ? ks : kc;
  s = (q & 2) ? -sa : sa;
  c = ((q + 1) & 2) ? -ca : ca;
}

#undef VAROD_FAST_INLINE

}  // namespace varod::fast
