#include "source/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace varod {
namespace {

// The transform's pi has ten digits: its results agree with the exact
// transform, and a round trip with n times the input, to about nine digits.
constexpr double kNineDigits = 1e-9;

std::vector<cplx> test_sequence(int n) {
  std::vector<cplx> a(static_cast<std::size_t>(n));
  for (int l = 0; l < n; ++l) a[l] = {std::sin(0.37 * l) + 0.25 * l, std::cos(1.3 * l * l) - 0.5};
  return a;
}

TEST(Dwvfast, LengthOneLeavesTheElement) {
  for (int ind : {-1, 1}) {
    std::vector<cplx> a{{2.5, -1.25}, {7, 7}};
    dwvfast(1, a, ind);
    EXPECT_EQ(a[0], cplx(2.5, -1.25));
    EXPECT_EQ(a[1], cplx(7, 7));
  }
}

TEST(Dwvfast, LengthTwoIsSumAndDifference) {
  for (int ind : {-1, 1}) {
    std::vector<cplx> a{{1.5, 2}, {0.25, -3}};
    dwvfast(2, a, ind);
    EXPECT_EQ(a[0], cplx(1.75, -1));
    EXPECT_EQ(a[1], cplx(1.25, 5));
  }
}

TEST(Dwvfast, ImpulseAndConstant) {
  for (int n : {4, 8, 64, 1024}) {
    for (int ind : {-1, 1}) {
      std::vector<cplx> impulse(n), ones(n, cplx(1, 0));
      impulse[0] = 1;
      dwvfast(n, impulse, ind);
      dwvfast(n, ones, ind);
      for (int m = 0; m < n; ++m) {
        EXPECT_EQ(impulse[m], cplx(1, 0)) << n << " " << ind << " " << m;
        // Every butterfly of a constant subtracts equal values: exact zeros.
        EXPECT_EQ(ones[m], cplx(m == 0 ? n : 0, 0)) << n << " " << ind << " " << m;
      }
    }
  }
}

TEST(Dwvfast, RoundTripGivesNTimesTheInputToNineDigits) {
  for (int n : {16, 512, 8192}) {
    const std::vector<cplx> x = test_sequence(n);
    std::vector<cplx> a = x;
    dwvfast(n, a, -1);
    dwvfast(n, a, 1);
    double scale = 0;
    for (const cplx& v : x) scale = std::max(scale, std::abs(v));
    bool exact = true;
    for (int l = 0; l < n; ++l) {
      ASSERT_NEAR(a[l].real() / n, x[l].real(), kNineDigits * scale) << n << " " << l;
      ASSERT_NEAR(a[l].imag() / n, x[l].imag(), kNineDigits * scale) << n << " " << l;
      exact = exact && a[l] == static_cast<double>(n) * x[l];
    }
    EXPECT_FALSE(exact) << "the ten-digit pi makes the round trip inexact";
  }
}

// Direct O(n^2) sum of the transform with its own twiddles. Writing
// l = sum l_t 2^t and m = sum m_s 2^s, exp(i*ind*2*pi*l*m/n) is the product over
// the stages s = 0..log2(n)-1 in which bit log2(n)-1-s of l is set of
//   (-1)^(m_s) * exp(i*ind*pi_10_digits*(m mod 2^s)/2^s):
// the sign is exact and the angle uses the ten-digit constant. Long double
// keeps the sum's own rounding far below the transform's.
std::vector<cplx> direct_sum(const std::vector<cplx>& x, int ind, double pi_used) {
  const int n = static_cast<int>(x.size());
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  std::vector<cplx> out(x.size());
  for (int m = 0; m < n; ++m) {
    long double sre = 0, sim = 0;
    for (int l = 0; l < n; ++l) {
      long double fre = 1, fim = 0;
      for (int s = 0; s < bits; ++s) {
        if (((l >> (bits - 1 - s)) & 1) == 0) continue;
        const int kmax = 1 << s;
        const double theta = static_cast<double>((m % kmax) * ind) * pi_used / kmax;
        long double wr = std::cos(theta), wi = std::sin(theta);
        if ((m >> s) & 1) wr = -wr, wi = -wi;
        const long double r = fre * wr - fim * wi;
        fim = fre * wi + fim * wr;
        fre = r;
      }
      sre += x[l].real() * fre - x[l].imag() * fim;
      sim += x[l].real() * fim + x[l].imag() * fre;
    }
    out[m] = {static_cast<double>(sre), static_cast<double>(sim)};
  }
  return out;
}

double max_difference(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

TEST(Dwvfast, MatchesTheDirectSumWithTheSameConstant) {
  const int n = 256;
  const std::vector<cplx> x = test_sequence(n);
  double sum = 0;
  for (const cplx& v : x) sum += std::abs(v);
  for (int ind : {-1, 1}) {
    std::vector<cplx> a = x;
    dwvfast(n, a, ind);
    EXPECT_LT(max_difference(a, direct_sum(x, ind, pi_10_digits)), 1e-13 * sum) << ind;
    // With the exact pi the same sum departs by the constant's 4e-10: the
    // comparison above would see a transform that used another pi.
    EXPECT_GT(max_difference(a, direct_sum(x, ind, 3.141592653589793)), 1e-11 * sum) << ind;
  }
}

TEST(Dwvfast, ElementsBeyondNAreUntouched) {
  std::vector<cplx> a = test_sequence(40);
  const std::vector<cplx> before = a;
  dwvfast(32, a, -1);
  for (int l = 32; l < 40; ++l) EXPECT_EQ(a[l], before[l]) << l;
  EXPECT_NE(a[1], before[1]);
}

// The algorithm as written, one butterfly at a time with its twiddle formed
// in place: the program's results are defined by it, so the transform must
// give the same bits, whatever order it takes the butterflies in.
void butterfly_by_butterfly(int n, std::vector<cplx>& a, int ind) {
  int j = 1;
  for (int i = 1; i <= n; ++i) {
    if (i < j) std::swap(a[i - 1], a[j - 1]);
    int m = n / 2;
    while (j > m) {
      j -= m;
      m /= 2;
      if (m <= 1) break;
    }
    j += m;
  }
  for (int kmax = 1; kmax < n; kmax *= 2) {
    for (int k = 1; k <= kmax; ++k) {
      for (int i = k; i <= n; i += 2 * kmax) {
        const double theta = static_cast<double>((k - 1) * ind) * pi_10_digits / kmax;
        const double wr = std::cos(theta), wi = std::sin(theta);
        const cplx hi = a[i + kmax - 1];
        const cplx temp{hi.real() * wr - hi.imag() * wi, hi.real() * wi + hi.imag() * wr};
        a[i + kmax - 1] = a[i - 1] - temp;
        a[i - 1] = a[i - 1] + temp;
      }
    }
  }
}

TEST(Dwvfast, SameBitsAsTheButterflyByButterflyAlgorithm) {
  // Lengths below, at and above the cache block, in both directions and in
  // turn, so that kept twiddles and permutations of other lengths are reused.
  for (int n : {2, 8, 1024, 8192, 64, 2048}) {
    for (int ind : {-1, 1}) {
      std::vector<cplx> a = test_sequence(n), b = a;
      dwvfast(n, a, ind);
      butterfly_by_butterfly(n, b, ind);
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)), 0) << n << " " << ind;
    }
  }
}

TEST(Dwvfast, RejectsALengthThatIsNotAPowerOfTwoOrTooLong) {
  std::vector<cplx> a(16);
  EXPECT_THROW(dwvfast(12, a, 1), std::invalid_argument);
  EXPECT_THROW(dwvfast(0, a, 1), std::invalid_argument);
  EXPECT_THROW(dwvfast(32, a, 1), std::invalid_argument);
}

}  // namespace
}  // namespace varod
