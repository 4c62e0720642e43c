#pragma once

// Edit descriptors of a formatted write, and the writer that drives them
// from a parsed format.

#include <span>
#include <string>

#include "textio/format.h"
#include "textio/record_sink.h"

namespace varod::textio {

// Each returns false when it wrote asterisks.
// Iw: right-justified, minus sign when negative; w asterisks when too wide.
bool edit_i(std::string& out, int v, int w);
// Fw.d: d decimals, 0 before the point below 1 (dropped when that alone
// makes it one column too wide), no minus sign when all digits are zero;
// w asterisks when too wide or not finite.
bool edit_f(std::string& out, double v, int w, int d);
// Ew.d: 0.ddddE+xx, or 0.dddd+xxx when the exponent needs three digits; the
// 0 only when there is room; w asterisks when too wide or not finite.
bool edit_e(std::string& out, double v, int w, int d);

// Writes the items through the format, handing every finished record to
// sink (rec is the caller's scratch record). Throws transfer_error
// (context "fmt") when an item does not suit its descriptor or no
// descriptor is left for the remaining items.
void write_records(const format& fmt, std::span<const fmt_item> items, std::string& rec,
                   record_sink& sink);

// The first item (0-based) that the format would write as asterisks (too
// wide for its field, or not finite), and its descriptor ("F10.7"); item -1
// when every item fits.
struct field_overflow {
  int item = -1;
  std::string descriptor;
};
field_overflow first_overflow(const format& fmt, std::span<const fmt_item> items);

}  // namespace varod::textio
