#include "motion/fortran_fields.h"

#include <charconv>
#include <string>

namespace varod::motion {

bool parse_fortran_real(std::string_view f, double& value) {
  f = trim(f);
  if (f.empty()) return false;
  // The field with a D exponent read as E; an exponent of three digits
  // replaces the letter (mantissa, then a sign): the letter is put back.
  std::string text;
  text.reserve(f.size() + 1);
  const bool has_letter = f.find_first_of("EeDd") != std::string_view::npos;
  const auto sign = has_letter ? std::string_view::npos : f.find_last_of("+-");
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (i == sign && i > 0) text.push_back('E');
    text.push_back(f[i] == 'D' || f[i] == 'd' ? 'E' : f[i]);
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  // Only digits, a point, signs and the exponent letter: from_chars would
  // also take "inf" and "nan", which a result file never holds as numbers.
  for (const char* p = first; p != last; ++p) {
    const char ch = *p;
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'E' ||
          ch == 'e'))
      return false;
  }
  auto [p, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && p == last;
}

}  // namespace varod::motion
