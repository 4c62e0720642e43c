#pragma once

#include "driver/command_line.h"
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
// the exit status; every unit is closed on return. Of the options, run
// follows quiet, results_only and the synthesis path (the reference path
// serves tests and benchmarks); main has dealt with the others.
int run(model& m, large_arrays& a, textio::units& io, const run_options& options = {});

// The step between the input stage and the synthesis: velocities, Q and
// distances far out of range overflow the response. Stops the run with the
// input stage's message, naming the record of the observation point.
void check_waves_finite(const model& m, textio::units& io, const control_records& records);

}  // namespace varod
