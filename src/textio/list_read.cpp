#include "textio/list_read.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "textio/transfer_error.h"

namespace varod::textio {

namespace {

constexpr int max_significant = 40;
constexpr std::int64_t max_exponent = 99999999;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Ends a value: a separator, or the slash that ends the read.
bool ends_value(char c) { return c == ',' || c == ' ' || c == '\t' || c == '/'; }

[[noreturn]] void fail_value(value_error e) {
  switch (e) {
    case value_error::invalid_integer:
      throw transfer_error{"invalid integer", "read unexpected character", true};
    case value_error::integer_range:
      throw transfer_error{"invalid integer", "integer out of range", true};
    case value_error::exponent_field:
      throw transfer_error{"exponent field", "incomprehensible list input", true};
    case value_error::number_range:
      throw transfer_error{"invalid number", "number out of range", true};
    default:
      throw transfer_error{"invalid number", "incomprehensible list input", true};
  }
}

[[noreturn]] void fail_repeat() {
  throw transfer_error{"bad repetition count", "incomprehensible list input", true};
}

// r of r*: one or more digits, at least 1, within 32 bits.
long repeat_count(std::string_view r) {
  if (r.empty()) fail_repeat();
  long v = 0;
  for (char c : r) {
    if (!is_digit(c)) fail_repeat();
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<int>::max()) fail_repeat();
  }
  if (v < 1) fail_repeat();
  return v;
}

void store(const read_item& it, std::string_view token) {
  double d = 0;
  int i = 0;
  const value_error e = parse_value(token, it.is_int(), d, i);
  if (e != value_error::none) fail_value(e);
  if (it.is_int()) {
    it.as_int() = i;
  } else {
    it.as_double() = d;
  }
}

}  // namespace

value_error parse_value(std::string_view t, bool integer, double& dv, int& iv) {
  const std::size_t n = t.size();
  std::size_t i = 0;
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';

  // Significant digits sig[0..ns) times 10^exp10.
  char sig[max_significant + 32];
  int ns = 0;
  std::int64_t exp10 = 0;
  bool any_digit = false;
  bool point = false;
  for (; i < n; ++i) {
    const char c = t[i];
    if (is_digit(c)) {
      any_digit = true;
      if (ns == 0 && c == '0') {
        if (point) --exp10;  // leading zero after the point
      } else if (ns < max_significant) {
        sig[ns++] = c;
        if (point) --exp10;
      } else if (!point) {
        ++exp10;  // beyond 40 digits before the point: a zero
      }
    } else if (c == '.') {
      if (integer) return value_error::invalid_integer;
      if (point) return value_error::invalid_number;
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return value_error::invalid_number;

  if (i < n) {
    const char c = t[i];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter && integer) return value_error::invalid_integer;
    if (!letter && c != '+' && c != '-') return value_error::invalid_number;
    if (letter) ++i;
    bool eneg = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    if (i == n || !is_digit(t[i])) return value_error::exponent_field;
    std::int64_t ex = 0;
    for (; i < n && is_digit(t[i]); ++i) {
      ex = ex * 10 + (t[i] - '0');
      if (ex > max_exponent) return value_error::exponent_field;
    }
    if (i < n) return value_error::invalid_number;
    exp10 += eneg ? -ex : ex;
  }

  if (integer) {
    // The integer part: the first ns + exp10 digits of sig, zeros beyond.
    const std::int64_t int_digits = ns == 0 ? 0 : ns + exp10;
    std::int64_t m = 0;
    if (int_digits > 10) return value_error::integer_range;
    for (std::int64_t k = 0; k < int_digits; ++k) m = m * 10 + (k < ns ? sig[k] - '0' : 0);
    if (neg) m = -m;
    if (m < std::numeric_limits<int>::min() || m > std::numeric_limits<int>::max()) {
      return value_error::integer_range;
    }
    iv = static_cast<int>(m);
    return value_error::none;
  }

  if (ns == 0) {
    dv = neg ? -0.0 : 0.0;
    return value_error::none;
  }
  // Decimal exponent of the first significant digit; beyond these bounds the
  // value overflows or underflows whatever the digits.
  const std::int64_t lead = exp10 + ns - 1;
  if (lead > 400) return value_error::number_range;
  double v = 0;
  if (lead >= -400) {
    char* end = sig + ns;
    *end++ = 'e';
    end = std::to_chars(end, sig + sizeof sig, exp10).ptr;
    const auto r = std::from_chars(sig, end, v);
    if (r.ec == std::errc::result_out_of_range) {
      if (lead > 0) return value_error::number_range;
      v = 0;  // nearer to 0 than to the smallest subnormal
    }
  }
  dv = neg ? -v : v;
  return value_error::none;
}

void read_list_items(list_input& in, std::span<const read_item> items,
                     std::vector<int>* null_items) {
  if (null_items != nullptr) null_items->clear();
  int index = -1;
  auto left_empty = [&] {
    if (null_items != nullptr) null_items->push_back(index);
  };
  auto need_record = [&in] {
    if (!in.fetch()) throw transfer_error{"list in", "end of file"};
    in.current = true;
  };
  if (items.empty()) {
    // A record skip that meets the end of the file is no failure: the unit
    // notes the end, and the next read fails at its start.
    in.fetch();
    in.current = false;
    return;
  }

  long repeats = 0;           // copies of a repeated value still to hand out
  std::string_view repeated;  // that value; empty for r* nulls
  for (const read_item& it : items) {
    ++index;
    if (repeats > 0) {
      --repeats;
      if (!repeated.empty()) {
        store(it, repeated);
      } else {
        left_empty();
      }
      continue;
    }
    // Blanks, tabs and line ends before the value.
    for (;;) {
      if (!in.current || in.pos >= in.rec.size()) {
        need_record();
        continue;
      }
      if (!is_blank(in.rec[in.pos])) break;
      ++in.pos;
    }
    const char c = in.rec[in.pos];
    if (c == ',') {  // null value
      ++in.pos;
      left_empty();
      continue;
    }
    if (c == '/') break;

    const std::size_t start = in.pos;
    std::size_t star = std::string_view::npos;
    while (in.pos < in.rec.size() && !ends_value(in.rec[in.pos])) {
      if (in.rec[in.pos] == '*' && star == std::string_view::npos) star = in.pos;
      ++in.pos;
    }
    const std::string_view token(in.rec.data() + start, in.pos - start);
    if (star == std::string_view::npos) {
      store(it, token);
    } else {
      repeats = repeat_count(token.substr(0, star - start)) - 1;
      repeated = token.substr(star - start + 1);
      if (!repeated.empty()) {
        store(it, repeated);
      } else {
        left_empty();
      }
    }
    // After a value: blanks and tabs, then one comma as its separator.
    while (in.pos < in.rec.size() && is_blank(in.rec[in.pos])) ++in.pos;
    if (in.pos < in.rec.size() && in.rec[in.pos] == ',') ++in.pos;
  }
  in.current = false;  // the rest of the record is discarded
}

}  // namespace varod::textio
