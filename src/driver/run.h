#pragma once

#include "green/synthesis.h"
#include "input/control_file.h"
#include "model/model.h"
#include "textio/units.h"

namespace varod {

// Exit statuses of a run.
inline constexpr int exit_normal = 0;
inline constexpr int exit_stopped = 1;     // a limit stop, a rejected input, or an interrupt
inline constexpr int exit_io_failure = 2;  // a failed input or output operation

// One run: banner, the three stages in their order, closing lines. Returns
// the exit status; every unit is closed on return. The synthesis takes the
// given path (the reference path serves tests and benchmarks).
int run(model& m, large_arrays& a, textio::units& io, synthesis_path path = synthesis_path::fast);

// The step between the input stage and the synthesis: velocities, Q and
// distances far out of range overflow the response. Stops the run with the
// input stage's message, naming the record of the observation point.
void check_waves_finite(const model& m, textio::units& io, const control_records& records);

}  // namespace varod
