#pragma once

// What a spreadsheet may have meant otherwise. A control file saved from a
// spreadsheet reads by the list-directed rules, which accept things a user
// did not mean: a decimal comma (2,7 for 2.7) or a thousands separator
// (4,096) splits a number in two, and the extra number is discarded with the
// rest of the record; an empty cell is a null value that leaves its item as
// it was. The reads stand as the rules have them; these warnings, on the
// error stream, tell the user.

#include <span>

#include "textio/units.h"

namespace varod::textio {

// After a list-directed read of items from unit: a warning for every item a
// null value left as it was (with the value it keeps), and one when the rest
// of the record holds numbers (a trailing text column is no number).
void warn_spreadsheet_slips(units& io, int unit, std::span<const read_item> items);

}  // namespace varod::textio
