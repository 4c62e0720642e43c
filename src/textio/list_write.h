#pragma once

// List-directed output: items laid out one after another on records of at
// most 80 characters.

#include <span>
#include <string>

#include "textio/record_sink.h"
#include "textio/units.h"

namespace varod::textio {

// Text of a double item, leading blank and sign position included: 9
// significant digits, fixed form for decimal exponents -4 to 8, otherwise
// d.dddE+xxx; trailing zeros dropped, a point always present ("  100.",
// "  1.E-005", "  0.333333333", " -2.5"). Zero and negative zero are "  0.";
// NaN and infinities are "  NaN", "  Infinity" and " -Infinity".
std::string list_double_text(double v);

// Lays the items out, handing every finished record to sink (rec is the
// caller's scratch record). No items give one empty record.
void write_list_records(std::span<const list_item> items, std::string& rec, record_sink& sink);

}  // namespace varod::textio
