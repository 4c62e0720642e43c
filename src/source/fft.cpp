#include "source/fft.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace varod {

namespace {
constexpr double pai = 3.141592654;  // pi to ten digits: part of the transform's definition
}  // namespace

void dwvfast(int n, std::span<cplx> a, int ind) {
  if (n < 1 || (n & (n - 1)) != 0 || static_cast<std::size_t>(n) > a.size())
    throw std::invalid_argument("dwvfast: the length must be a power of two within the array");
  // a(i), i = 1..n, as the loops below are written.
  auto at = [&a](int i) -> cplx& { return a[static_cast<std::size_t>(i - 1)]; };

  // Bit-reversal permutation; j is the bit-reversed companion of i.
  int j = 1;
  for (int i = 1; i <= n; ++i) {
    if (i < j) std::swap(at(i), at(j));
    int m = n / 2;
    while (j > m) {
      j -= m;
      m /= 2;
      if (m <= 1) break;
    }
    j += m;
  }

  // Butterflies: sub-transforms of half-size kmax are combined in pairs.
  // The twiddle exp(i*theta) depends only on the stage and on k, so it is
  // formed once per k; the value is the same as forming it per butterfly.
  for (int kmax = 1; kmax < n;) {
    const int istep = 2 * kmax;
    for (int k = 1; k <= kmax; ++k) {
      const double theta = static_cast<double>((k - 1) * ind) * pai / kmax;
      const double wr = std::cos(theta), wi = std::sin(theta);
      for (int i = k; i <= n; i += istep) {
        cplx& lo = at(i);
        cplx& hi = at(i + kmax);
        const double ar = hi.real(), ai = hi.imag();
        const cplx temp{ar * wr - ai * wi, ar * wi + ai * wr};
        hi = lo - temp;
        lo = lo + temp;
      }
    }
    kmax = istep;
  }
}

}  // namespace varod
