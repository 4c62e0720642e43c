/*
 * Drives one run: the banner, the output checks, the input stage (indat with the Boore source),
 * the finite-wave check, the synthesis (hkqvw) and the output (otdat), in that order. A stop_run
 * or io_failure thrown by any stage ends the run through abandon_all and maps to its exit status.
 * close_all is reached only when every stage has finished.
 */
#include "driver/run.h"

#include "green/finite_waves.h"
#include "green/synthesis.h"
#include "input/control_file.h"
#include "input/rejection.h"
#include "model/channels.h"
#include "output/result_file.h"
#include "source/moment_rate.h"

namespace varod {

namespace {

void banner(textio::units& io) {
  io.write_list(textio::console_unit, {});
  io.write_list(textio::console_unit, {"\"varod2009\" simulates broad-band ground motions"});
  io.write_list(textio::console_unit, {"   using the Boore source model and the Green function"});
  io.write_list(textio::console_unit, {"   of the direct S-wave"});
  io.write_list(textio::console_unit, {"   Method code first made in 1992, modified in 2009"});
  io.write_list(textio::console_unit,
                {"   Questions and reports: see the README of the varod2009 project"});
  io.write_list(textio::console_unit,
                {"   Free to use for research; cite the method when you publish"});
}

// Every file the run will write can be written: a read-only file or a log
// that is a symbolic link is refused now, not at the end of a long run.
void check_outputs(textio::units& io, bool diagnostics) {
  io.check_output(log_unit, log_file);
  io.check_output(result_unit, result_file);
  // With results_only, only the log and the result file are checked. The same flag, passed as
  // diagnostics, tells the later stages to skip the other files.
  if (!diagnostics) return;
  io.check_output(phase_unit, f_function_file);
  io.check_output(phase_unit, phase_file);
  io.check_output(envelope_unit, envelope_file);
  for (int set = 0; set < 2; ++set) {
    io.check_output(acc_unit, acc_files[set]);
    io.check_output(amp_unit, amp_files[set]);
  }
}

}  // namespace

void check_waves_finite(const model& m, textio::units& io, const control_records& records) {
  const infinite_wave w = first_infinite_wave(m);
  if (w.n != 0) reject_infinite_wave(io, records.point(w.n), w.n, w.k, w.f, w.r);
}

int run(model& m, large_arrays& a, textio::units& io, const run_options& options) {
  const bool diagnostics = !options.results_only;
  try {
    banner(io);
    check_outputs(io, diagnostics);
    // The lambda captures the diagnostics flag so that boore can be passed to indat in the shape
    // source_stage expects.
    const source_stage source = [diagnostics](model& m, textio::units& io, array3<cplx>& frate,
                                              array3<double>& rate) {
      boore(m, io, frate, rate, diagnostics);
    };
    const control_records records = indat(m, io, a.frate, a.rate, source, diagnostics);
    // This check needs the model that indat filled and its records to name the point. It sits
    // before hkqvw so that overflowing input is refused before the long synthesis starts.
    check_waves_finite(m, io, records);
    // Progress lines are printed unless quiet was given.
    hkqvw(m, io, a.frate, a.gx, a.gy, a.gz, {options.path, !options.quiet});
    otdat(m, io, a.gx, a.gy, a.gz);
    io.write_list(textio::console_unit, {});
    io.write_list(textio::console_unit, {"Use FFT program \"kvelplot\" to plot waveforms"});
    io.close_all();
    return exit_normal;
  } catch (const textio::stop_run&) {
    io.abandon_all();
    return exit_stopped;
  } catch (const textio::io_failure&) {
    io.abandon_all();
    return exit_io_failure;
  }
}

}  // namespace varod
