#pragma once

// Decimal digits of a double, rounded to nearest on the exact binary value,
// with an exact tie rounded away from zero (6.25 to one decimal is 6.3).
// The common case costs one std::to_chars; only a value that is exactly
// halfway pays for a second conversion.

namespace varod::textio {

// Longest digit string these functions write: 309 integer digits of the
// largest double plus the decimals asked for (at most max_decimals).
inline constexpr int max_decimals = 255;
inline constexpr int digits_capacity = 310 + max_decimals + 8;

// True when |a| (finite) lies exactly halfway between two neighbouring
// multiples of 10^-p. With a = M*2^q, M odd: for p >= 0 that is q == -(p+1);
// for p < 0 it is q == |p|-1 with 5^|p| dividing M.
bool is_decimal_tie(double a, int p);

// |v| (finite, nonzero) rounded to n significant digits, 1 <= n <= 300.
// Writes the n digits to out (no point, no sign) and returns the decimal
// exponent x of the first digit: |v| ~ d1.d2d3... * 10^x, after rounding
// (9.99996 to 5 digits gives "10000" and x = 1).
int round_significant(double v, int n, char* out);

// |v| (finite) rounded to d decimals, 0 <= d <= max_decimals. Writes the
// integer digits without leading zeros (none when the integer part is 0)
// followed by the d decimals, no point, no sign, into out (digits_capacity
// characters), and returns the number of integer digits.
int round_fixed(double v, int d, char* out);

}  // namespace varod::textio
