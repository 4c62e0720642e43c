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

// The waves from sub-fault k are not finite at observation point n (read
// from record `record`), at frequency f (Hz) and distance r (m).
[[noreturn]] void reject_infinite_wave(textio::units& io, long record, int n, int k, double f,
                                       double r);

}  // namespace varod
