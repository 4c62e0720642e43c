/*
 * Turns list items into text and lays them out on records shorter than 80 columns. append_double
 * writes a blank, a sign position and up to 9 significant digits in fixed or exponent form;
 * append_integer writes a blank and the digits. write_list_records measures each piece, hands the
 * record to the sink before a piece would reach column 80, and then appends the piece.
 */
#include "textio/list_write.h"

#include <cmath>

#include "textio/decimal.h"

namespace varod::textio {

namespace {

constexpr std::size_t line_length = 80;
constexpr int list_digits = 9;

void append_double(std::string& out, double v) {
  out += ' ';
  // The sign position holds a blank for positive values, zero and negative zero.
  out += std::signbit(v) && v != 0 ? '-' : ' ';  // negative zero is written as zero
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += "Infinity";
    return;
  }
  if (v == 0) {
    out += "0.";
    return;
  }
  char dig[list_digits];
  // x is the decimal exponent of the leading rounded digit, as the branches use it: 1500 gives
  // digits "150000000" and x = 3.
  const int x = round_significant(v, list_digits, dig);
  int n = list_digits;
  while (n > 1 && dig[n - 1] == '0') --n;
  // Example: 1.5e9 has x = 9 and becomes "1.5E+009", with the exponent always three digits.
  if (x < -4 || x >= 9) {
    out += dig[0];
    out += '.';
    out.append(dig + 1, static_cast<std::size_t>(n - 1));
    out += 'E';
    out += x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    out += static_cast<char>('0' + ax / 100);
    out += static_cast<char>('0' + ax / 10 % 10);
    out += static_cast<char>('0' + ax % 10);
  } else if (x >= 0) {
    const int ni = x + 1;
    // Pads with zeros past the kept digits: 100 (n = 1, x = 2) becomes "100.".
    for (int k = 0; k < ni; ++k) out += k < n ? dig[k] : '0';
    out += '.';
    if (n > ni) out.append(dig + ni, static_cast<std::size_t>(n - ni));
  } else {
    // Example: 0.001 has x = -3, so "0." is followed by two zeros and then "1".
    out += "0.";
    out.append(static_cast<std::size_t>(-x - 1), '0');
    out.append(dig, static_cast<std::size_t>(n));
  }
}

void append_integer(std::string& out, int v) {
  out += ' ';
  out += std::to_string(v);
}

}  // namespace

std::string list_double_text(double v) {
  std::string s;
  append_double(s, v);
  return s;
}

void write_list_records(std::span<const list_item> items, std::string& rec, record_sink& sink) {
  rec.clear();
  std::string text;
  for (const list_item& it : items) {
    // A new record begins when the item would reach column 80: integers
    // count their digits (and sign), doubles their whole text, and text its
    // length; text that begins a record is never split.
    std::size_t need = 0;
    std::string_view piece;
    switch (it.k) {
      case list_item::kind::integer:
        text.clear();
        append_integer(text, it.i);
        piece = text;
        // The integer's leading blank is not counted, only its digits and sign.
        need = text.size() - 1;
        break;
      case list_item::kind::real:
        text.clear();
        append_double(text, it.d);
        piece = text;
        need = text.size();
        break;
      case list_item::kind::text:
        piece = it.t;
        need = it.t.size();
        break;
    }
    // An empty record never wraps, so a piece longer than the line still starts a record of its
    // own.
    if (!rec.empty() && rec.size() + need >= line_length) {
      sink.end_record(rec);
      rec.clear();
    }
    if (it.k == list_item::kind::text && rec.empty()) rec += ' ';
    rec += piece;
  }
  sink.end_record(rec);
}

}  // namespace varod::textio
