#pragma once

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// Exit statuses of a run.
inline constexpr int exit_normal = 0;
inline constexpr int exit_stopped = 1;    // a limit stop, a rejected input, or an interrupt
inline constexpr int exit_io_failure = 2;  // a failed input or output operation

// One run: banner, the three stages in their order, closing lines. Returns
// the exit status; every unit is closed on return.
int run(model& m, large_arrays& a, textio::units& io);

}  // namespace varod
