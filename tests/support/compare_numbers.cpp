/*
 * Splits each line of two texts into the text between numbers and the numbers themselves, then
 * walks the lines in step and stops at the first line that fails. A line passes when its text
 * pieces are identical and each number agrees with the one in the same column: exactly for
 * integers, otherwise within one unit of the larger last printed place, or with both inside noise
 * times that column's largest magnitude over the whole expected text. skip_lines holds zero-based
 * indices, while reports count lines from one.
 */
#include "support/compare_numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace varod::support {

namespace {

struct number {
  double value;
  double last_place;  // one unit in the last printed digit
  bool integer;       // written without a decimal point: must agree exactly
};

struct line_parts {
  std::vector<std::string> text;  // text between numbers: numbers.size() + 1 pieces
  std::vector<number> numbers;
};

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Scans a number at s[i] (optional sign, digits with optional point, optional
// exponent as E/e/D/d with sign and digits, or a sign and three digits).
bool scan_number(const std::string& s, std::size_t i, std::size_t& end, number& n) {
  std::size_t j = i;
  if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
  std::size_t digits = 0, decimals = 0;
  bool point = false;
  while (j < s.size() && (digit(s[j]) || (s[j] == '.' && !point))) {
    if (s[j] == '.') {
      point = true;
    } else {
      ++digits;
      if (point) ++decimals;
    }
    ++j;
  }
  // A lone sign or point is not a number, and the caller keeps it as text.
  if (digits == 0) return false;
  std::string mantissa = s.substr(i, j - i);
  long exponent = 0;
  std::size_t k = j;
  // An exponent letter counts only when digits follow it, so in "2E" the letter stays text.
  // Otherwise, after a point, a sign and exactly three digits form a bare exponent: "0.5+123"
  // reads as 0.5 times 10^123.
  if (k < s.size() && std::strchr("EeDd", s[k])) {
    std::size_t m = k + 1;
    if (m < s.size() && (s[m] == '-' || s[m] == '+')) ++m;
    std::size_t e0 = m;
    while (m < s.size() && digit(s[m])) ++m;
    if (m > e0) {
      exponent = std::strtol(s.substr(k + 1, m - k - 1).c_str(), nullptr, 10);
      j = m;
    }
  } else if (point && k + 3 < s.size() && (s[k] == '-' || s[k] == '+') && digit(s[k + 1]) &&
             digit(s[k + 2]) && digit(s[k + 3]) &&
             (k + 4 >= s.size() || !(digit(s[k + 4]) || s[k + 4] == '.'))) {
    exponent = std::strtol(s.substr(k, 4).c_str(), nullptr, 10);
    j = k + 4;
  }
  n.value = std::strtod(mantissa.c_str(), nullptr) * std::pow(10.0, static_cast<double>(exponent));
  n.integer = !point;
  // Example: "1.25E+02" has two decimals and exponent 2, so it gives value 125 and last place
  // 10^(2-2) = 1.
  n.last_place = std::pow(10.0, static_cast<double>(exponent) - static_cast<double>(decimals));
  end = j;
  return true;
}

line_parts split(const std::string& line) {
  line_parts p;
  std::string text;
  std::size_t i = 0;
  while (i < line.size()) {
    number n{};
    std::size_t end = 0;
    const bool starts = digit(line[i]) || line[i] == '.' || line[i] == '-' || line[i] == '+';
    // Each number closes the current text piece, so there is always one more piece than there are
    // numbers.
    if (starts && scan_number(line, i, end, n)) {
      p.text.push_back(text);
      text.clear();
      p.numbers.push_back(n);
      i = end;
    } else {
      text += line[i++];
    }
  }
  p.text.push_back(text);
  return p;
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace

text_difference compare_numbers(const std::string& expected, const std::string& actual,
                                double noise, const std::set<int>& skip_lines) {
  text_difference d;
  const auto el = lines_of(expected), al = lines_of(actual);
  // A count mismatch clears same, so the loop below never runs and where names only the counts.
  if (el.size() != al.size()) {
    d.same = false;
    d.where = "line count " + std::to_string(al.size()) + ", expected " + std::to_string(el.size());
  }
  std::vector<line_parts> ep, ap;
  std::map<std::size_t, double> column_max;
  for (std::size_t i = 0; i < el.size(); ++i) {
    ep.push_back(split(el[i]));
    for (std::size_t c = 0; c < ep.back().numbers.size(); ++c) {
      column_max[c] = std::max(column_max[c], std::fabs(ep.back().numbers[c].value));
    }
  }
  const std::size_t n = std::min(el.size(), al.size());
  for (std::size_t i = 0; i < n && d.same; ++i) {
    if (skip_lines.count(static_cast<int>(i))) continue;
    const line_parts a = split(al[i]);
    const line_parts& e = ep[i];
    std::string why;
    // Equal pieces imply equal numbers of numbers, so indexing a.numbers by e's columns stays in
    // range.
    if (a.text != e.text) {
      why = "text differs";
    } else {
      for (std::size_t c = 0; c < e.numbers.size() && why.empty(); ++c) {
        const number& x = e.numbers[c];
        const number& y = a.numbers[c];
        const double diff = std::fabs(x.value - y.value);
        const double floor = noise * column_max[c];
        const bool last_digit =
            x.integer ? diff == 0 : diff <= 1.000001 * std::max(x.last_place, y.last_place);
        const bool rounding_noise = std::fabs(x.value) <= floor && std::fabs(y.value) <= floor;
        if (!last_digit && !rounding_noise) why = "number " + std::to_string(c + 1) + " differs";
      }
    }
    if (!why.empty()) {
      d.same = false;
      std::ostringstream o;
      o << "line " << i + 1 << ": " << why << "\n  expected: [" << el[i] << "]\n  actual:   ["
        << al[i] << "]";
      d.where = o.str();
    }
  }
  return d;
}

}  // namespace varod::support
