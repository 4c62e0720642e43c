/*
 * Writes what the stochastic source reports: its option block on the log unit, console progress
 * lines, and the comma-separated phase, envelope, series and amplitude files. The large files go
 * through write_rows_in_parallel. Its lambdas format the rows of a chunk into a record buffer on
 * any thread, while the calling thread writes the chunks in order, so the text does not depend on
 * the thread count. The reject functions write their message to the log and then the console, and
 * end the run by throwing textio::stop_run.
 */
#include "source/diagnostics.h"

#include <cmath>
#include <vector>

#include "complex_div/complex_div.h"
#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_rows.h"

namespace varod {

namespace {

// Frequency (Hz) of index k.
double frequency(const source_grid& g, int k) { return (k - 1) * g.dom / (2 * pi); }

// Writes the same list-directed records to the log_unit, then to the console.
void log_and_console(textio::units& io, std::initializer_list<textio::list_item> first,
                     std::initializer_list<textio::list_item> second) {
  // Each unit gets both records before the next unit is written, log first.
  for (int unit : {log_unit, textio::console_unit}) {
    io.write_list(unit, first);
    io.write_list(unit, second);
  }
}

}  // namespace

void write_boore_log(textio::units& io, double fphs, int niter, int idum) {
  // The empty list writes an empty record, so the block in fort.10 starts with a blank line.
  io.write_list(log_unit, {});
  io.write_list(log_unit, {"From subroutine Boore:"});
  io.write_list(log_unit, {"  Upper Limit Freq. for Random Phases (Hz) ", fphs});
  io.write_list(log_unit, {"  Number of Iterrations =", niter});
  io.write_list(log_unit, {"  Initial Random Number (1-999) =", idum});
}

void announce_phase_file(textio::units& io) {
  // The console names the file differently from the name it is created under.
  io.write_list(textio::console_unit, {"  One Example of Phase Spectra is stored in phase.csv"});
}

void announce_moment_rates(textio::units& io) {
  io.write_list(textio::console_unit, {"  Now calculating moment-rates for all the sub-faults!"});
}

void write_phase_file(textio::units& io, const source_grid& g, std::span<const double> ran,
                      std::span<const double> phsav) {
  io.open(phase_unit, phase_file);
  io.write_list(phase_unit, {"freq.(Hz),", "phase,", "envelope(+),", "envelope(-)"});
  // An empty ran gives rows = 0, and write_rows_in_parallel returns at once, leaving only the
  // header. Otherwise the rows run to nom + 1, because index 1 is 0 Hz.
  const int rows = ran.empty() ? 0 : g.nom + 1;
  write_rows_in_parallel(io, phase_unit, 1, rows, 1024,
                         [&](int k0, int k1, textio::record_buffer& records) {
                           for (int k = k0; k <= k1; ++k) {
                             const auto at = static_cast<std::size_t>(k - 1);
                             const double p = phsav[at];
                             // List-directed output, so the commas are written as string items
                             // between the numbers.
                             records.write_list({frequency(g, k), ",", ran[at], ",", p, ",", -p});
                           }
                         });
  io.close(phase_unit);
}

void write_subfault_progress(textio::units& io, int first, int last, bool diagnostics) {
  // The lines of all sub-faults first..last are gathered first and reach the console in one
  // write_records call.
  textio::record_buffer lines;
  for (int j = first; j <= last; ++j) {
    lines.write_list({" Fault No. =", j});
    if (diagnostics) lines.write_list({"Boore Envelope Function is stored in boore-env.csv"});
  }
  io.write_records(textio::console_unit, lines);
}

void write_envelope_file(textio::units& io, const source_grid& g, std::span<const double> bov,
                         std::span<const double> bovn) {
  // The format ends with a comma literal, so every row ends with a comma; the time and both values
  // take 12 characters each, 39 with the commas.
  static const textio::format row(R"f((F12.4,",",E12.4,",",E12.4,","))f");
  io.open(envelope_unit, envelope_file);
  io.write_list(envelope_unit, {"time,", "boore,", "envelope"});
  // Rows start at sample 2, time dt, and run to nt in chunks of 2048; element i − 1 of each span
  // belongs to sample i.
  write_rows_in_parallel(io, envelope_unit, 2, g.nt, 2048,
                         [&](int i0, int i1, textio::record_buffer& records) {
                           for (int i = i0; i <= i1; ++i) {
                             const auto s = static_cast<std::size_t>(i - 1);
                             records.write_formatted(row, {(i - 1) * g.dt, bov[s], bovn[s]});
                           }
                         });
  io.close(envelope_unit);
}

void write_summary_files(textio::units& io, const source_grid& g, int nf,
                         std::span<const double> bos, const array3<cplx>& frate,
                         const array3<double>& rate) {
  // The 300 repeats bound the column count. As the tests expect, output runs on through the
  // literal text before the first unused data field, so headers end with ",Sub-Fault No." and data
  // rows end with a comma.
  static const textio::format acc_header(R"f(("time(sec)",300(",Sub-Fault No.",I3)))f");
  static const textio::format acc_row(R"f((F8.4,300(",",E17.5)))f");
  static const textio::format amp_header(
      R"f(("freq.(Hz),Theory for the last sub-fault",300(",Sub-Fault No.",I3)))f");
  // Amplitude rows carry the frequency, bos(k) of the last sub-fault, and then one modulus per
  // sub-fault: nf + 2 numbers.
  static const textio::format amp_row(R"f((F8.4,",",E15.7,300(",",E15.7)))f");

  // The header items are just the numbers 1..nf, one for each I3 that is used.
  auto write_header = [&](int unit, const textio::format& fmt) {
    std::vector<textio::fmt_item> items;
    for (int j = 1; j <= nf; ++j) items.emplace_back(j);
    io.write_formatted(unit, fmt, items);
  };
  // Rows of nf + 1 or nf + 2 numbers, formatted by the threads, about 64
  // rows (a quarter of a megabyte for 203 sub-faults) at a time.
  const int rows_per_chunk = 64;

  // The empty list writes a blank console line before the announcement.
  io.write_list(textio::console_unit, {});
  io.write_list(textio::console_unit, {"  Two sets of the double derivatives of the normalized"});
  io.write_list(textio::console_unit, {"  moment rates are stored in"});
  io.write_list(textio::console_unit, {"  Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv"});
  // Set 1, then set 2: each set's file is opened, written whole and closed before the next one is
  // opened.
  for (int irnd = 1; irnd <= 2; ++irnd) {
    io.open(acc_unit, acc_files[irnd - 1]);
    write_header(acc_unit, acc_header);
    write_rows_in_parallel(io, acc_unit, 1, g.nfast(), rows_per_chunk,
                           [&](int i0, int i1, textio::record_buffer& records) {
                             // Each chunk builds its own items vector, since chunks run on
                             // different threads; it is cleared and refilled for every row, with
                             // room for the time and nf rates.
                             std::vector<textio::fmt_item> items;
                             items.reserve(static_cast<std::size_t>(nf) + 1);
                             for (int i = i0; i <= i1; ++i) {
                               items.clear();
                               items.emplace_back((i - 1) * g.dt);
                               for (int j = 1; j <= nf; ++j) items.emplace_back(rate(i, j, irnd));
                               records.write_formatted(acc_row, items);
                             }
                           });
    io.close(acc_unit);
  }

  // Again the console names the files differently from their real names.
  io.write_list(textio::console_unit, {"  Two-sets of Fourier amp. of moment-rates are stored"});
  io.write_list(textio::console_unit, {"  in Moment_Rate-Amp-1.csv and Moment_Rate-Amp-2.csv"});
  for (int irnd = 1; irnd <= 2; ++irnd) {
    io.open(amp_unit, amp_files[irnd - 1]);
    write_header(amp_unit, amp_header);
    // Rows k = 1..nom + 1 at frequency (k−1)·dom/(2π), so row 1 is 0 Hz.
    write_rows_in_parallel(io, amp_unit, 1, g.nom + 1, rows_per_chunk,
                           [&](int k0, int k1, textio::record_buffer& records) {
                             std::vector<textio::fmt_item> items;
                             items.reserve(static_cast<std::size_t>(nf) + 2);
                             for (int k = k0; k <= k1; ++k) {
                               items.clear();
                               items.emplace_back(frequency(g, k));
                               items.emplace_back(bos[static_cast<std::size_t>(k - 1)]);
                               for (int j = 1; j <= nf; ++j) {
                                 items.emplace_back(modulus(frate(k, j, irnd)));
                               }
                               records.write_formatted(amp_row, items);
                             }
                           });
    io.close(amp_unit);
  }
}

void reject_phase_seed(textio::units& io, long record, int idum) {
  // The record number is narrowed to int for the list item.
  log_and_console(io, {"from Boore: the initial random number of record", static_cast<int>(record)},
                  {" leaves the generator where every draw is 0 (idum =", idum, ") !!!!!!"});
  throw textio::stop_run{};
}

void reject_iterations(textio::units& io, long record, int niter) {
  log_and_console(io, {"from Boore: the number of iterations of record", static_cast<int>(record)},
                  {" niter =", niter, " is above", max_iterations, " !!!!!!"});
  throw textio::stop_run{};
}

// The window of sub-fault j holds no sample at step dt; fc and dt are reported so the cause can be
// read from the message.
void reject_empty_window(textio::units& io, int j, double fc, double dt) {
  log_and_console(io, {"from Boore: the window of sub-fault", j, " holds no sample"},
                  {" (fc =", fc, " Hz, dt =", dt, " s) !!!!!!"});
  throw textio::stop_run{};
}

}  // namespace varod
