#pragma once

// What the stochastic source tells while it works: its block in the
// parameter log (unit 10), progress lines on the console (unit 6), and the
// comma-separated files of one example of the random phases (unit 21), the
// envelopes of a sub-fault (unit 20), both sets of series of every sub-fault
// (unit 22) and their Fourier amplitudes beside the target (unit 23).

#include <span>

#include "model/model.h"
#include "source/moment_rate.h"
#include "textio/units.h"

namespace varod {

// The option record as read, before any draw.
void write_boore_log(textio::units& io, double fphs, int niter, int idum);

// The console lines before the moment rates are made: the one that announces
// the example of phases, and the one that says the work starts.
void announce_phase_file(textio::units& io);
void announce_moment_rates(textio::units& io);

// Source(No.1)-phase.csv: its header and one row per frequency index
// k = 1..nom+1 of one set: f, ran(k), +-phsav(k) (element k-1 of the spans).
void write_phase_file(textio::units& io, const source_grid& g, std::span<const double> ran,
                      std::span<const double> phsav);

// For j = first..last: " Fault No. =" j, and, with the diagnostic files, the
// line that announces the envelope file; all in one write.
void write_subfault_progress(textio::units& io, int first, int last, bool diagnostics);

// boore-env.csv: the envelopes bov and bovn (element i-1 for sample i) of a
// sub-fault at samples 2..nt; the run keeps those of the last sub-fault.
void write_envelope_file(textio::units& io, const source_grid& g, std::span<const double> bov,
                         std::span<const double> bovn);

// Moment-Rate-Acc-1/2.csv (rate of both sets) and Moment-Rate-AccAmp-1/2.csv
// (|frate| of both sets beside bos, the target of the last sub-fault, element
// k-1 for index k), with their console lines.
void write_summary_files(textio::units& io, const source_grid& g, int nf,
                         std::span<const double> bos, const array3<cplx>& frate,
                         const array3<double>& rate);

// Rejections: the message on the log and the console, then textio::stop_run.
[[noreturn]] void reject_phase_seed(textio::units& io, long record, int idum);
[[noreturn]] void reject_iterations(textio::units& io, long record, int niter);
[[noreturn]] void reject_empty_window(textio::units& io, int j, double fc, double dt);

}  // namespace varod
