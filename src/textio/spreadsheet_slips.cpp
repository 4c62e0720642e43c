/*
 * Warns on the error unit about what a list-directed read from a spreadsheet row may have got
 * wrong. For every null item it names the value the item keeps, and it then splits the unread rest
 * of the record at commas, blanks and tabs. If any piece there parses whole as a number, one
 * warning lists them all with a hint about decimal commas and thousands separators.
 */
#include "textio/spreadsheet_slips.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "textio/list_write.h"

namespace varod::textio {

namespace {

bool separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

bool is_number(std::string_view token) {
  // std::from_chars takes no leading '+', so it is removed first; the token counts only if it is
  // consumed to its end.
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
  return r.ec == std::errc() && r.ptr == token.data() + token.size();
}

// "unit 7 (control.csv), record 8"
std::string where(const units& io, int unit) {
  // Without a unit name only "record N" is given.
  std::string w = "record " + std::to_string(io.record_number(unit));
  const std::string name = io.name(unit);
  return name.empty() ? w : name + ", " + w;
}

std::string value_of(const read_item& it) {
  if (it.is_int()) return std::to_string(it.as_int());
  const std::string text = list_double_text(it.as_double());
  // The leading blank and sign position are dropped: "  2.5" becomes "2.5".
  return text.substr(text.find_first_not_of(' '));
}

}  // namespace

void warn_spreadsheet_slips(units& io, int unit, std::span<const read_item> items) {
  for (int k : io.null_items(unit)) {
    // k is a zero-based item index; the message counts values from 1.
    io.write_line(error_unit, "warning: " + where(io, unit) + ": value " + std::to_string(k + 1) +
                                  " is empty and keeps " +
                                  value_of(items[static_cast<std::size_t>(k)]));
  }
  const std::string rest = io.rest_of_record(unit);
  std::vector<std::string_view> numbers;
  for (std::size_t a = 0; a < rest.size();) {
    while (a < rest.size() && separator(rest[a])) ++a;
    std::size_t b = a;
    while (b < rest.size() && !separator(rest[b])) ++b;
    const std::string_view token(rest.data() + a, b - a);
    // Pieces that are no number, such as a trailing text column, are not reported.
    if (!token.empty() && is_number(token)) numbers.push_back(token);
    a = b;
  }
  if (numbers.empty()) return;
  std::string left;
  // Joined with ", ", for example "7, 96".
  for (std::string_view n : numbers) left += (left.empty() ? "" : ", ") + std::string(n);
  io.write_line(error_unit, "warning: " + where(io, unit) + ": more numbers than the " +
                                std::to_string(items.size()) + " values read; not read: " + left);
  io.write_line(error_unit,
                "  (a decimal comma, 2,7 for 2.7, or a thousands separator, 4,096, splits a "
                "number in two)");
}

}  // namespace varod::textio
