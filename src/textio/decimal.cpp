#include "textio/decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace varod::textio {

namespace {

constexpr std::uint64_t pow5(int k) {
  std::uint64_t r = 1;
  for (int i = 0; i < k; ++i) r *= 5;
  return r;
}

// Adds one unit in the last place of the n decimal digits at s; returns true
// when the carry runs out of the first digit (all were 9 and are now 0).
bool increment_digits(char* s, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (s[i] != '9') {
      ++s[i];
      return false;
    }
    s[i] = '0';
  }
  return true;
}

// Exponent of a std::to_chars scientific result: the text after 'e'.
int scientific_exponent(const char* e, const char* end) {
  int x = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, x);
  return x;
}

// Powers of ten as the doubles nearest to them, 10^-330 to 10^330 (0 and
// infinity at the ends), read once from their decimal text.
class pow10_table {
 public:
  static constexpr int lo = -330, hi = 330;
  pow10_table() {
    for (int k = lo; k <= hi; ++k) {
      char text[8];
      char* end = text;
      *end++ = '1';
      *end++ = 'e';
      end = std::to_chars(end, text + sizeof text, k).ptr;
      double v = 0;
      if (std::from_chars(text, end, v).ec == std::errc::result_out_of_range) {
        v = k > 0 ? HUGE_VAL : 0.0;
      }
      p_[k - lo] = v;
    }
  }
  double operator()(int k) const { return p_[k - lo]; }

 private:
  double p_[hi - lo + 1];
};

const pow10_table& pow10() {
  static const pow10_table table;
  return table;
}

// Fast path for both roundings. The scaled value y = a * 10^s is computed
// with two roundings (the table entry and the product), so it is within a
// relative 2.3e-16 of the exact a*10^s. Where that cannot change the
// outcome (y not near a power of ten, its fraction not near one half) the
// result is exact; otherwise the callers take the exact path.
constexpr double guard = 1e-15;  // relative, four times the error bound

// "00" to "99".
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of m, exactly n of them (leading zeros kept),
// two at a time from the right.
void put_digits(std::uint64_t m, int n, char* out) {
  int i = n;
  while (i >= 2) {
    const auto pair = static_cast<unsigned>(m % 100);
    m /= 100;
    i -= 2;
    std::memcpy(out + i, digit_pairs + 2 * pair, 2);
  }
  if (i == 1) out[0] = static_cast<char>('0' + m % 10);
}

// Binary exponent e2 of a normal positive double, a = f * 2^e2 with f in
// [0.5, 1), as std::frexp gives it.
int binary_exponent(double a) {
  return static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1022;
}

// Significant digits for n <= 9 and |v| well inside the normal range;
// false when the exact path must decide.
bool fast_significant(double a, int n, char* out, int& x_out) {
  if (n > 9 || !(a > 1e-280 && a < 1e280)) return false;
  const auto& p10 = pow10();
  const double lo = p10(n - 1), hi = p10(n);
  const int e2 = binary_exponent(a);  // a is normal here
  // log10(a) lies in [(e2-1)*log10(2), e2*log10(2)): x is this or one more.
  // floor((e2-1) log10 2) in integers: 78913/2^18 is log10 2 to 6e-7, exact
  // for |e2| below 2600 (the shift rounds towards minus infinity).
  int x = ((e2 - 1) * 78913) >> 18;
  double y = a * p10(n - 1 - x);
  if (y >= hi) {
    ++x;
    y = a * p10(n - 1 - x);
  } else if (y < lo) {
    --x;
    y = a * p10(n - 1 - x);
  }
  if (y < lo * (1 + guard) || y >= hi * (1 - guard)) return false;  // near 10^x
  const auto truncated = static_cast<std::uint64_t>(y);             // floor: 1 <= y < 1e9
  const double frac = y - static_cast<double>(truncated);
  if (std::fabs(frac - 0.5) < hi * guard) return false;  // near a half
  auto m = truncated + (frac > 0.5 ? 1 : 0);
  if (m == static_cast<std::uint64_t>(hi)) {  // 9.99996 -> 10.0000
    m = static_cast<std::uint64_t>(lo);
    ++x;
  }
  put_digits(m, n, out);
  x_out = x;
  return true;
}

// Fixed-point digits when a*10^d stays below 10^14; false when the exact
// path must decide.
bool fast_fixed(double a, int d, char* out, int& ni) {
  if (d > pow10_table::hi) return false;
  const double y = a * pow10()(d);
  if (!(y < 1e14)) return false;
  const auto truncated = static_cast<std::uint64_t>(y);  // floor: 0 <= y < 1e14
  const double frac = y - static_cast<double>(truncated);
  if (std::fabs(frac - 0.5) < y * guard) return false;  // near a half
  std::uint64_t m = truncated + (frac > 0.5 ? 1 : 0);
  // Digits of m (none for 0); m <= 1e14.
  static constexpr std::uint64_t powers[] = {
      1,           10,           100,           1000,           10000,
      100000,      1000000,      10000000,      100000000,      1000000000,
      10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000};
  int len = 0;
  while (len < 15 && m >= powers[len]) ++len;
  if (len > d) {
    ni = len - d;
    put_digits(m, len, out);
  } else {
    ni = 0;
    put_digits(m, d, out);
  }
  return true;
}

}  // namespace

bool is_decimal_tie(double a, int p) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int q;
  if (biased == 0) {
    if (m == 0) return false;
    q = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    q = biased - 1075;
  }
  const int tz = std::countr_zero(m);
  m >>= tz;
  q += tz;
  if (p >= 0) return q == -(p + 1);
  const int k = -p;
  // 5^23 exceeds every 53-bit mantissa.
  if (k > 22 || q != k - 1) return false;
  return m % pow5(k) == 0;
}

int round_significant(double v, int n, char* out) {
  const double a = std::fabs(v);
  int fx = 0;
  if (fast_significant(a, n, out, fx)) return fx;
  char buf[digits_capacity];
  // "d.ddde+xx" (no point when n == 1); correctly rounded, ties to even.
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n - 1);
  const char* e = n > 1 ? buf + n + 1 : buf + 1;
  int x = scientific_exponent(e, r.ptr);
  out[0] = buf[0];
  if (n > 1) std::memcpy(out + 1, buf + 2, n - 1);
  if (is_decimal_tie(a, n - 1 - x)) {
    // The digits were rounded to even. One more digit is exact (a 5) and
    // carries the same exponent; round the first n away from zero.
    std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n);
    out[0] = buf[0];
    if (n > 1) std::memcpy(out + 1, buf + 2, n - 1);
    if (increment_digits(out, n)) {
      out[0] = '1';
      ++x;
    }
  }
  return x;
}

int round_fixed(double v, int d, char* out) {
  const double a = std::fabs(v);
  int fni = 0;
  if (fast_fixed(a, d, out, fni)) return fni;
  const bool tie = is_decimal_tie(a, d);
  const int shown = tie ? d + 1 : d;  // a tie is printed exactly, one digit more
  char buf[digits_capacity];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, shown);
  const int len = static_cast<int>(r.ptr - buf);
  const int int_len = shown > 0 ? len - shown - 1 : len;
  int ni = 0;
  if (!(int_len == 1 && buf[0] == '0')) {
    std::memcpy(out, buf, int_len);
    ni = int_len;
  }
  if (d > 0) std::memcpy(out + ni, buf + int_len + 1, d);
  if (tie && increment_digits(out, ni + d)) {
    // Carry out of the first digit: 9.95 -> 10.0, 0.5 -> 1.
    std::memmove(out + 1, out, ni + d);
    out[0] = '1';
    ++ni;
  }
  return ni;
}

}  // namespace varod::textio
