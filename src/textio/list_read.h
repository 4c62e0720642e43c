#pragma once

// List-directed input: values separated by commas, blanks or tabs, read
// into integer and double items, continuing on later records when needed.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/units.h"

namespace varod::textio {

// The records a list-directed read walks through.
class list_input {
 public:
  virtual ~list_input() = default;
  // Makes the next record current in rec, at pos 0; false when none is left.
  virtual bool fetch() = 0;

  std::string rec;       // the current record, without its line end
  std::size_t pos = 0;   // next character of rec
  bool current = false;  // rec is still being read (false once a read ended)
};

// One list-directed read of items (none: skip one record), starting at the
// next record. A skip when no record is left does nothing (the input notes
// its end in fetch). Throws transfer_error: "list in"/"end of file" when a
// record is needed for a value and none is left, and the value errors below,
// raised on the current record.
// The indices of the items that a null value (an empty field, or r* without
// a value) left as they were go to null_items when it is given. The rest of
// the last record, which the read discards, stays in in.rec from in.pos.
void read_list_items(list_input& in, std::span<const read_item> items,
                     std::vector<int>* null_items = nullptr);

enum class value_error {
  none,
  invalid_number,   // not a number, or beyond the range of a double
  invalid_integer,  // decimal point or exponent letter in an integer item
  integer_range,    // beyond 32 bits
  exponent_field,   // exponent letter or sign without digits, or above 99999999
  number_range,     // magnitude beyond the range of a double
};

// Parses one value (no repeat count): an optional sign, digits with at most
// one decimal point, and an optional exponent (E, e, D, d, or a sign right
// after the mantissa). At most 40 significant digits count; further digits
// before the point count as zeros, after it are ignored. A double gets the
// nearest double (underflow gives 0 or a subnormal); an integer is truncated
// toward zero.
value_error parse_value(std::string_view token, bool integer, double& d, int& i);

}  // namespace varod::textio
