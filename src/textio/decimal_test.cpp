#include "textio/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace varod::textio {
namespace {

// Reference: the exact decimal expansion of a double (at most 767
// significant digits, so 780 is exact), rounded half away from zero by
// looking at the first dropped digit.
bool round_up_digits(std::string& s) {
  for (auto i = s.size(); i-- > 0;) {
    if (s[i] != '9') {
      ++s[i];
      return false;
    }
    s[i] = '0';
  }
  return true;
}

std::string reference_significant(double a, int n, int& x) {
  std::vector<char> buf(1000);
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, 780);
  std::string all(buf.data(), r.ptr);
  const auto e = all.find('e');
  x = std::stoi(all.substr(e + 1));
  std::string digits = all.substr(0, 1) + all.substr(2, e - 2);
  std::string kept = digits.substr(0, static_cast<std::size_t>(n));
  if (digits[static_cast<std::size_t>(n)] >= '5' && round_up_digits(kept)) {
    kept[0] = '1';
    ++x;
  }
  return kept;
}

std::string reference_fixed(double a, int d) {
  std::vector<char> buf(1500);
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, 1100);
  std::string all(buf.data(), r.ptr);
  const auto point = all.find('.');
  std::string int_part = all.substr(0, point);
  if (int_part == "0") int_part.clear();
  std::string kept = int_part + all.substr(point + 1, static_cast<std::size_t>(d));
  if (all[point + 1 + static_cast<std::size_t>(d)] >= '5' && round_up_digits(kept)) {
    kept.insert(kept.begin(), '1');
  }
  return kept;
}

// Values that stress the rounding: random bit patterns over the whole range,
// magnitudes like those of the result file, exact ties at many decimal places and their
// neighbours, and powers of ten with theirs.
std::vector<double> test_values() {
  std::vector<double> v;
  std::mt19937_64 g(20090101);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::bit_cast<double>(g() & 0x7fefffffffffffffULL);
    if (std::isfinite(x) && x != 0) v.push_back(x);
  }
  std::uniform_real_distribution<double> mag(-30, 30), unit(0.1, 1);
  for (int i = 0; i < 20000; ++i) v.push_back(unit(g) * std::pow(10.0, mag(g)));
  for (int k = 1; k <= 12; ++k) {  // (2m+1)/2^k: ties at k-1 decimals
    for (int m = 0; m < 200; ++m) {
      const double t = std::ldexp(2.0 * (m * 37 % 997) + 1, -k) * (1 + m % 7);
      v.push_back(t);
    }
  }
  for (int j = 1; j <= 15; ++j) {  // digits followed by 5: ties at significant digits
    std::uniform_int_distribution<std::int64_t> lead(1, 99999);
    for (int i = 0; i < 100; ++i) {
      double t = static_cast<double>(lead(g) * 10 + 5);
      for (int s = 0; s < j % 6; ++s) t *= 10;
      v.push_back(t);
    }
  }
  for (double t : {6.25, 0.125, 2.5, 0.5, 1.5, 999995.0, 123455.0, 0.0625, 9.5, 99.5}) {
    v.push_back(t);
  }
  const std::size_t base = v.size();
  for (std::size_t i = 0; i < base; i += 3) {
    v.push_back(std::nextafter(v[i], 0.0));
    v.push_back(std::nextafter(v[i], HUGE_VAL));
  }
  for (int k = -320; k <= 308; ++k) {
    const double p = std::pow(10.0, k);
    if (p == 0 || !std::isfinite(p)) continue;
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, HUGE_VAL));
    v.push_back(p * 0.999995);
    v.push_back(p * 9.9999995);
  }
  v.push_back(5e-324);
  v.push_back(1.7976931348623157e308);
  std::erase_if(v, [](double x) { return !std::isfinite(x) || x == 0; });
  return v;
}

TEST(decimal, tie_detection) {
  EXPECT_TRUE(is_decimal_tie(6.25, 1));
  EXPECT_FALSE(is_decimal_tie(6.25, 2));
  EXPECT_FALSE(is_decimal_tie(6.25, 0));
  EXPECT_TRUE(is_decimal_tie(0.5, 0));
  EXPECT_TRUE(is_decimal_tie(0.125, 2));
  EXPECT_FALSE(is_decimal_tie(0.35, 1));  // not exactly representable
  EXPECT_TRUE(is_decimal_tie(123455.0, -1));
  EXPECT_TRUE(is_decimal_tie(1250.0, -2));
  EXPECT_FALSE(is_decimal_tie(1251.0, -1));
  EXPECT_FALSE(is_decimal_tie(1240.0, -1));
  EXPECT_TRUE(is_decimal_tie(5.0e21, -22));   // 5^22 still fits 53 bits
  EXPECT_FALSE(is_decimal_tie(5.0e22, -23));  // 5^23 does not: not exactly 5e22
  EXPECT_FALSE(is_decimal_tie(0.0, 0));
}

TEST(decimal, significant_digits_match_the_exact_expansion) {
  const auto values = test_values();
  char out[digits_capacity];
  for (int n : {1, 2, 4, 5, 7, 9, 12, 17, 25}) {
    for (double v : values) {
      int want_x = 0;
      const std::string want = reference_significant(v, n, want_x);
      const int x = round_significant(-v, n, out);  // the sign plays no part
      ASSERT_EQ(std::string(out, static_cast<std::size_t>(n)), want) << v << " to " << n;
      ASSERT_EQ(x, want_x) << v << " to " << n;
    }
  }
}

TEST(decimal, fixed_digits_match_the_exact_expansion) {
  const auto values = test_values();
  char out[digits_capacity];
  for (int d : {0, 1, 2, 3, 4, 6, 9, 13}) {
    for (double v : values) {
      if (std::fabs(v) > 1e30) continue;  // no field is that wide
      const std::string want = reference_fixed(v, d);
      const int ni = round_fixed(v, d, out);
      ASSERT_EQ(std::string(out, static_cast<std::size_t>(ni + d)), want) << v << " to " << d;
    }
  }
}

}  // namespace
}  // namespace varod::textio
