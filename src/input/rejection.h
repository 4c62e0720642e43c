#pragma once

// How the input stage refuses a control file: a message of one or more
// list-directed lines after "from Indat:", on the console and in the
// parameter log, the last line ending in a run of exclamation marks; then
// the run stops (exit status 1). A message names the record of the control
// file, the quantity and the value read.

#include <initializer_list>
#include <vector>

#include "textio/units.h"

namespace varod {

using message_line = std::vector<textio::list_item>;

// Writes "from Indat:" and the lines to the console and the log, then throws
// textio::stop_run.
[[noreturn]] void reject(textio::units& io, std::initializer_list<message_line> lines);

// Writes a formatted line of values that came from the control file to each
// of the units, unless a value is too wide for its field (it would show as
// asterisks): then the control file is refused, naming where the values came
// from (from: "Record 8", "Record 19 (sub-fault 1)"), the quantity (names,
// one per item), the value and the field.
void write_fitting(textio::units& io, std::initializer_list<int> units, const textio::format& f,
                   std::initializer_list<textio::fmt_item> items, const message_line& from,
                   std::initializer_list<const char*> names);

// The waves from sub-fault k are not finite at observation point n (read
// from record `record`), at frequency f (Hz) and distance r (m).
[[noreturn]] void reject_infinite_wave(textio::units& io, long record, int n, int k, double f,
                                       double r);

}  // namespace varod
