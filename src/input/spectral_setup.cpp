/*
 * Derives the frequency grid from the time grid and writes the log records for the grid, transient
 * corners, F-function, Green-function choice, sign convention and observation points.
 * write_f_function tabulates over m.freq, which set_up_grid sets, so the grid comes first. Values
 * read from the control file pass through write_fitting, so one too wide for its field refuses the
 * run instead of printing asterisks; every stop ends in textio::stop_run.
 */
#include "input/spectral_setup.h"

#include <climits>
#include <cmath>

#include "f_function/f_function.h"
#include "input/rejection.h"
#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_rows.h"

namespace varod {

// ---------------------------------------------------------------------------
// Pure computations

int truncate_saturating(double q) {
  // The comparisons are false for NaN; INT_MAX + 1 = 2^31 is exact in a double.
  if (!(q < 2147483648.0)) return INT_MAX;
  // -2147483649.0 is exact too, and anything above it truncates to at least INT_MIN.
  if (!(q > -2147483649.0)) return INT_MIN;
  // Here -2^31 - 1 < q < 2^31, so truncation toward zero stays in range: 2147483647.9 gives
  // 2147483647.
  return static_cast<int>(q);
}

freq_record frequency_grid(int nt, double dt, double tmin) {
  const double duration = nt * dt;
  freq_record g;
  // With nt 4096 and dt 0.01 the duration is 40.96 s and dom = 2*pi/40.96, about 0.1534 rad/s.
  g.dom = (2 * pi) / duration;
  g.io1 = 1;
  // Truncation, not rounding: 4096*0.01/0.1 evaluates to 409.59999..., so nom is 409; a NaN or
  // overflowing quotient saturates to INT_MAX, which the later limit on nom rejects.
  g.nom = truncate_saturating(duration / tmin);
  return g;
}

bool grid_fits_transform(int nt, int nom) {
  // nt & (nt - 1) clears the lowest set bit, leaving 0 only when nt has a single bit; nt > 0 keeps
  // 0 out, which would also pass the bit test.
  const bool power_of_two = nt > 0 && (nt & (nt - 1)) == 0;
  // The 64-bit product keeps 2*nom from overflowing when nom saturated at INT_MAX.
  return power_of_two && 2LL * nom == nt;
}

double f_function_modulus(int iffun, double snf, double om, double tlc) {
  return modulus(f_function(iffun, snf, om * tlc));
}

bool at_subfault_centre(double x, double y, double z, double xs, double ys, double zs) {
  const double dx = x - xs, dy = y - ys, dz = z - zs;
  // An exact zero test: only a point at a centre, or a difference whose square underflows such as
  // 1e-170, counts.
  return dx * dx + dy * dy + dz * dz == 0;
}

// ---------------------------------------------------------------------------
// Logging and checks

using textio::format;

void set_up_grid(model& m, textio::units& io, long rec3, long rec5) {
  const int nt = m.ntime.nt;
  const double dt = m.time.dt, tmin = m.time.tmin;
  // m.freq is stored before the checks, so the log lines below show the grid even when it is about
  // to be refused.
  m.freq = frequency_grid(nt, dt, tmin);
  // A step dt so small that 2 pi/(nt dt) overflows.
  if (!std::isfinite(m.freq.dom)) {
    reject(io, {{"Record", static_cast<int>(rec3), ": time step dt =", dt},
                {" makes the frequency step 2*pi/(nt*dt) infinite !!!!!!"}});
  }

  static const format f1(R"f((/," Num. of Time, Delta Time and Min. Period (s)=",I5,2F8.4))f");
  static const format f2(R"f((" Num. of Omega, and Delta Omega (rad/sec) =",I5,F10.7))f");
  io.write_list(log_unit, {"FROM Indat:"});
  io.write_list(log_unit, {});
  const message_line records = {"Records", static_cast<int>(rec3), " and", static_cast<int>(rec5)};
  write_fitting(io, {log_unit}, f1, {nt, dt, tmin}, records, {"nt", "dt", "tmin"});
  // 2LL again keeps a saturated nom from overflowing the comparison.
  if (2LL * m.freq.nom > mom) {
    // The limit stop below has its own message.
    io.write_formatted(log_unit, f2, {m.freq.nom, m.freq.dom});
  } else {
    // The frequency step 2 pi/(nt dt) is written with seven decimals.
    write_fitting(io, {log_unit}, f2, {m.freq.nom, m.freq.dom}, records,
                  {"nom", "frequency step 2*pi/(nt*dt)"});
  }

  // The log and the console word this message differently.
  if (2LL * m.freq.nom > mom) {
    // mom / 2 is the largest nom the limit admits.
    const textio::list_item which[] = {"Records",
                                       static_cast<int>(rec3),
                                       " and",
                                       static_cast<int>(rec5),
                                       ": nom = nt*dt/tmin =",
                                       m.freq.nom,
                                       ", above",
                                       mom / 2,
                                       " !!!!!!"};
    io.write_list(log_unit, {"from Indat:"});
    io.write_list(log_unit, {" NOM*2 >M OM !!!!!!!!!!!!!"});
    io.write_list(log_unit, which);
    io.write_list(textio::console_unit, {"from Indat:"});
    io.write_list(textio::console_unit, {" NOM*2 > MOM !!!!!!!!!!!!!"});
    io.write_list(textio::console_unit, which);
    // reject is not used here because it would write the same heading line to both units.
    throw textio::stop_run{};
  }
  // Reached only with 2*nom <= mom: nt 4096 with tmin 0.1 gives nom 409 and fails here, while tmin
  // 0.02 gives nom 2048 = 4096/2 and passes.
  if (!grid_fits_transform(nt, m.freq.nom)) {
    reject(io, {{"Records", static_cast<int>(rec3), " and", static_cast<int>(rec5), ": dt =", dt,
                 ", nt =", nt, ", tmin =", tmin},
                {" give nom =", m.freq.nom, "; the moment rates need nt a power of two"},
                {" and nom*2 = nt, that is tmin = 2*dt !!!!!!"}});
  }
}

void log_transient_corners(const model& m, textio::units& io) {
  static const format f(R"f((/," Transient Corners Frequencies (Hz) = ",2E12.4))f");
  io.write_formatted(log_unit, f, {m.radiation.ftr1, m.radiation.ftr2});
}

void write_f_function(const model& m, textio::units& io, long record, bool diagnostics) {
  static const format f1(R"f((/," Choice of F-function and TLc (s)",I5,F8.2))f");
  static const format row(R"f((F12.4,",",E12.4))f");
  write_fitting(io, {log_unit}, f1, {m.iflt.iffun, m.flt.tlc}, {"Record", static_cast<int>(record)},
                {"iffun", "TLc"});
  // Without diagnostics only the log line is written; the console note and F-func.csv are skipped.
  if (!diagnostics) return;
  io.write_list(textio::console_unit, {"  F-function (No.1) is stored in F-func.csv"});

  // The unit is opened and closed around the whole table.
  io.open(phase_unit, f_function_file);
  io.write_list(phase_unit, {"freq.(Hz),", " F-func"});
  const double snf = std::sqrt(static_cast<double>(m.iflt.nf));
  // The lambda gets a range first..last of io1..nom, in blocks of up to 1024, and a buffer to
  // format those rows into.
  write_rows_in_parallel(io, phase_unit, m.freq.io1, m.freq.nom, 1024,
                         [&](int first, int last, textio::record_buffer& records) {
                           // Named io_ so it does not shadow the captured units object io.
                           for (int io_ = first; io_ <= last; ++io_) {
                             const double om = io_ * m.freq.dom;
                             // Frequency in Hz in the first column, |F| at the same om in the
                             // second.
                             const double freq = om / (2 * pi);
                             records.write_formatted(
                                 row, {freq, f_function_modulus(m.iflt.iffun, snf, om, m.flt.tlc)});
                           }
                         });
  io.close(phase_unit);
}

void log_green_choice(const model& m, textio::units& io) {
  static const format head(R"f((/," Choice of Green Function:"))f");
  static const format choice[] = {
      format(R"f((" Complete Homogeneous Full-Space Green Function"))f"),
      format(R"f((" Far-Field P & S waves Term (=1/r Term)"))f"),
      format(R"f((" Far-Field S waves Term (=1/r Term)"))f"),
      format(R"f((" Far-Field P waves Term (=1/r Term)"))f"),
  };
  io.write_formatted(log_unit, head, {});
  const int ig = m.iflt.igreen;
  // An igreen outside 0..3 gets the heading alone, with no choice line.
  if (ig >= 0 && ig <= 3) io.write_formatted(log_unit, choice[ig], {});
}

void log_sign(const model& m, textio::units& io) {
  static const format changed(R"f((/," SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"))f");
  static const format kept(R"f((/," SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED"))f");
  // Any isign other than 0 or 1 writes nothing.
  if (m.sign.isign == 1) io.write_formatted(log_unit, changed, {});
  if (m.sign.isign == 0) io.write_formatted(log_unit, kept, {});
}

void log_point_count(const model& m, textio::units& io) {
  static const format f(R"f((/,/," TOTAL NUMBER OF OBSERVATION POINTS =",I6,/))f");
  io.write_formatted(log_unit, f, {m.obs.nob});
}

void log_point(const model& m, textio::units& io, int n, long record) {
  static const format f(R"f(("   OB NUM.=",I5,",     (X,Y,Z) =",3F12.4))f");
  // The from line names both the record and the point, so an overflowing coordinate is refused
  // with the observation point it belongs to.
  write_fitting(io, {log_unit}, f, {n, m.obs.xo(n), m.obs.yo(n), m.obs.zo(n)},
                {"Record", static_cast<int>(record), " (observation point", n, ")"},
                {"n", "X", "Y", "Z"});
}

}  // namespace varod
