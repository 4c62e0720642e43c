#include "source/fft.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace varod {

namespace {

// Twiddles exp(i theta), theta = (k * ind) * pi_10_digits / kmax, of every stage kmax
// (a power of two) and k = 0..kmax-1, at index kmax - 1 + k: the values the
// butterflies of that stage use, formed once and kept for later transforms.
// They do not depend on the transform length, so the table of the largest
// length serves every shorter one. One table per thread and exponent sign.
struct twiddle_table {
  int ind = 0;
  int size = 1;  // stages kmax < size are filled
  std::vector<double> wr, wi;

  void grow(int n) {
    if (n <= size) return;
    wr.resize(static_cast<std::size_t>(n) - 1);
    wi.resize(static_cast<std::size_t>(n) - 1);
    for (int kmax = size; kmax < n; kmax *= 2) {
      for (int k = 0; k < kmax; ++k) {
        const double theta = static_cast<double>(k * ind) * pi_10_digits / kmax;
        const std::size_t at = static_cast<std::size_t>(kmax) - 1 + static_cast<std::size_t>(k);
        wr[at] = std::cos(theta);
        wi[at] = std::sin(theta);
      }
    }
    size = n;
  }
};

const twiddle_table& twiddles(int n, int ind) {
  thread_local twiddle_table tables[3];  // ind = +1, -1, and the last other sign
  twiddle_table& t = ind == 1 ? tables[0] : ind == -1 ? tables[1] : tables[2];
  if (t.ind != ind) t = twiddle_table{ind, 1, {}, {}};
  t.grow(n);
  return t;
}

// The bit-reversal permutation of length n as the walk below makes it
// (0-based): element l of the permuted sequence is element source[l] of the
// original. Kept per thread for the last length, with a scratch copy.
struct bit_reversal {
  int length = 0;
  std::vector<int> source;
  std::vector<cplx> scratch;
};

bit_reversal& bit_reversal_of(int n) {
  thread_local bit_reversal b;
  if (b.length != n) {
    b.source.resize(static_cast<std::size_t>(n));
    for (int l = 0; l < n; ++l) b.source[static_cast<std::size_t>(l)] = l;
    // Walk i from 1 to n with the bit-reversed companion j, swapping.
    int j = 1;
    for (int i = 1; i <= n; ++i) {
      if (i < j) {
        std::swap(b.source[static_cast<std::size_t>(i - 1)],
                  b.source[static_cast<std::size_t>(j - 1)]);
      }
      int m = n / 2;
      while (j > m) {
        j -= m;
        m /= 2;
        if (m <= 1) break;
      }
      j += m;
    }
    b.scratch.resize(static_cast<std::size_t>(n));
    b.length = n;
  }
  return b;
}

}  // namespace

// One body per instruction set: the same IEEE operations in every clone.
[[gnu::target_clones("default", "avx2", "avx512f")]] void dwvfast(int n, std::span<cplx> a,
                                                                  int ind) {
  if (n < 1 || (n & (n - 1)) != 0 || static_cast<std::size_t>(n) > a.size())
    throw std::invalid_argument("dwvfast: the length must be a power of two within the array");

  // Bit-reversal permutation, gathered from a copy.
  {
    bit_reversal& b = bit_reversal_of(n);
    std::copy(a.begin(), a.begin() + n, b.scratch.begin());
    for (std::size_t l = 0; l < static_cast<std::size_t>(n); ++l) {
      a[l] = b.scratch[static_cast<std::size_t>(b.source[l])];
    }
  }

  // Butterflies: sub-transforms of half-size kmax are combined in pairs,
  // temp = a(i + kmax) * w, a(i + kmax) = a(i) - temp, a(i) = a(i) + temp.
  // The butterflies of a stage touch disjoint pairs, so they are taken block
  // by block with k running fastest, over contiguous elements; each gives
  // the same value in any order.
  const twiddle_table& t = twiddles(n, ind);
  double* v = reinterpret_cast<double*>(a.data());  // re, im of element l at 2l, 2l+1
  auto butterfly = [](double* lo, double* hi, double wr, double wi) {
    const double ar = hi[0], ai = hi[1];
    const double tr = ar * wr - ai * wi;
    const double ti = ar * wi + ai * wr;
    const double lr = lo[0], li = lo[1];
    hi[0] = lr - tr;
    hi[1] = li - ti;
    lo[0] = lr + tr;
    lo[1] = li + ti;
  };
  // One stage over elements [from, to): blocks of kmax butterflies, k fastest.
  auto stage = [&](int kmax, int from, int to) {
    const double* wr = t.wr.data() + (kmax - 1);
    const double* wi = t.wi.data() + (kmax - 1);
    for (int i0 = from; i0 < to; i0 += 2 * kmax) {
      double* lo = v + 2 * static_cast<std::ptrdiff_t>(i0);
      double* hi = lo + 2 * static_cast<std::ptrdiff_t>(kmax);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep  // the arrays of one loop never overlap
#endif
      for (int k = 0; k < kmax; ++k) butterfly(lo + 2 * k, hi + 2 * k, wr[k], wi[k]);
    }
  };
  // The stages up to sub-transforms of span elements stay within aligned
  // blocks of span elements: each block runs through them while it is in
  // the first-level cache, then the later stages run over the whole array.
  constexpr int span = 1024;
  const int block = n < span ? n : span;
  for (int b0 = 0; b0 < n; b0 += block) {
    // The first two stages have blocks of one and two butterflies.
    if (block >= 2) {
      const double wr = t.wr[0], wi = t.wi[0];
      for (int i0 = b0; i0 < b0 + block; i0 += 2) butterfly(v + 2 * i0, v + 2 * i0 + 2, wr, wi);
    }
    if (block >= 4) {
      const double wr1 = t.wr[1], wi1 = t.wi[1], wr2 = t.wr[2], wi2 = t.wi[2];
      for (int i0 = b0; i0 < b0 + block; i0 += 4) {
        butterfly(v + 2 * i0, v + 2 * i0 + 4, wr1, wi1);
        butterfly(v + 2 * i0 + 2, v + 2 * i0 + 6, wr2, wi2);
      }
    }
    for (int kmax = 4; kmax < block; kmax *= 2) stage(kmax, b0, b0 + block);
  }
  for (int kmax = block; kmax < n; kmax *= 2) stage(kmax, 0, n);
}

}  // namespace varod
