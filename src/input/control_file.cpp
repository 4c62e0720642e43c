#include "input/control_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "input/fault_model.h"
#include "input/finite_checks.h"
#include "input/rejection.h"
#include "input/spectral_setup.h"
#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_for.h"
#include "random/random.h"
#include "textio/list_write.h"
#include "textio/spreadsheet_slips.h"

namespace varod {

namespace {

using textio::format;

// A value of a data record that fails its rule.
[[noreturn]] void reject_value(textio::units& io, long rec, const char* what, double value,
                               const char* rule) {
  reject(io, {{"Record", static_cast<int>(rec), ": ", what, " =", value, rule}});
}
[[noreturn]] void reject_value(textio::units& io, long rec, const char* what, int value,
                               const char* rule) {
  reject(io, {{"Record", static_cast<int>(rec), ": ", what, " =", value, rule}});
}

// The same for a value of row n of a table (sub-faults, observation points).
[[noreturn]] void reject_row_value(textio::units& io, long rec, const char* table, int n,
                                   const char* what, double value, const char* rule) {
  reject(io, {{"Record", static_cast<int>(rec), " (", table, n, "): ", what, " =", value, rule}});
}

// A data record; what a spreadsheet may have meant otherwise is warned about.
void read_record(textio::units& io, std::initializer_list<textio::read_item> items) {
  io.read_list(control_unit, items);
  textio::warn_spreadsheet_slips(io, control_unit, {items.begin(), items.size()});
}

// Text of a number for a warning: nine digits at most, no leading blank.
std::string number_text(double v) {
  const std::string t = textio::list_double_text(v);
  return t.substr(t.find_first_not_of(' '));
}

// A point closer to a slipping sub-fault's centre than a tenth of the
// sub-fault's smaller side sees the sub-fault as a point source, which it is
// not from there: the run goes on, with a warning per point.
void warn_near_points(const model& m, textio::units& io, const control_records& records) {
  const flt_record& f = m.flt;
  const double near = std::min(f.sublen, f.subwid) / 10;
  for (int n = 1; n <= m.obs.nob; ++n) {
    int nearest = 0;
    double r_min = near;
    for (int k = 1; k <= m.iflt.nf; ++k) {
      if (f.disl(k) == 0) continue;
      const double r =
          std::hypot(m.obs.xo(n) - f.xs(k), m.obs.yo(n) - f.ys(k), m.obs.zo(n) - f.zs(k));
      if (r < r_min) {
        r_min = r;
        nearest = k;
      }
    }
    if (nearest == 0) continue;
    io.write_line(textio::error_unit, "warning: observation point " + std::to_string(n) +
                                          " (record " + std::to_string(records.point(n)) + ") is " +
                                          number_text(r_min) + " m from the centre of sub-fault " +
                                          std::to_string(nearest) + ",");
    io.write_line(textio::error_unit,
                  "  closer than a tenth of the sub-fault's smaller side (" + number_text(near) +
                      " m): the point-source approximation does not hold there");
  }
}

// Point rows after the last of the nob points read: nob (read from record
// rec_nob) may not count them all.
void warn_rows_after_points(const model& m, textio::units& io, long rec_nob) {
  long first = 0;
  std::string text;
  if (io.remaining_records(control_unit, first, text) == 0) return;
  const std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos || (std::isdigit(static_cast<unsigned char>(text[at])) == 0 &&
                                  text[at] != '-' && text[at] != '+' && text[at] != '.')) {
    return;
  }
  io.write_line(textio::error_unit,
                "warning: " + io.name(control_unit) + ", record " + std::to_string(first) +
                    ": rows after the last of the " + std::to_string(m.obs.nob) +
                    " observation points are not read (the number of points is in record " +
                    std::to_string(rec_nob) + ")");
}

void skip(textio::units& io, int n) {
  for (int i = 0; i < n; ++i) io.skip_record(control_unit);
}

}  // namespace

control_records indat(model& m, textio::units& io, array3<cplx>& frate, array3<double>& rate,
                      const source_stage& stochastic_source, bool diagnostics) {
  io.write_list(textio::console_unit, {});
  io.write_list(textio::console_unit, {"Enter File name for tavra2x-in.csv"});
  const std::string infile = io.read_text(textio::keyboard_unit, "(A)");
  io.open(control_unit, infile, textio::open_status::old);

  // --- time grid ------------------------------------------------------------
  skip(io, 2);
  read_record(io, {m.time.dt, m.ntime.nt});
  const long rec3 = io.record_number(control_unit);
  if (!(m.time.dt > 0)) reject_value(io, rec3, "time step dt", m.time.dt, " must be > 0 !!!!!!");
  if (m.ntime.nt < 1) {
    reject_value(io, rec3, "number of times nt", m.ntime.nt, " must be >= 1 !!!!!!");
  }
  io.write_list(textio::console_unit, {});
  io.write_list(textio::console_unit,
                {"delta time (s)and number of times =", m.time.dt, m.ntime.nt});

  skip(io, 1);
  read_record(io, {m.time.tmin});
  const long rec5 = io.record_number(control_unit);
  if (!(m.time.tmin > 0)) {
    reject_value(io, rec5, "minimum period tmin", m.time.tmin, " must be > 0 !!!!!!");
  }
  io.write_list(textio::console_unit, {"minimum period (s) =", m.time.tmin});

  set_up_grid(m, io, rec3, rec5);

  // --- medium -------------------------------------------------------------
  strc_record& s = m.strc;
  skip(io, 2);
  read_record(io, {s.rho, s.vp, s.qp, s.fp, s.vs, s.qs, s.fs});
  const long rec8 = io.record_number(control_unit);
  if (!(s.rho > 0)) reject_value(io, rec8, "density rho", s.rho, " must be > 0 !!!!!!");
  if (!(s.vp > 0)) reject_value(io, rec8, "P velocity vp", s.vp, " must be > 0 !!!!!!");
  if (!(s.vs > 0)) reject_value(io, rec8, "S velocity vs", s.vs, " must be > 0 !!!!!!");
  {
    static const format head(R"f((/,/," Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs"))f");
    static const format values("(F9.3,2(F9.2,F9.3,F7.3))");
    io.write_formatted(textio::console_unit, head, {});
    io.write_formatted(log_unit, head, {});
    write_fitting(io, {textio::console_unit, log_unit}, values,
                  {s.rho, s.vp, s.qp, s.fp, s.vs, s.qs, s.fs}, {"Record", static_cast<int>(rec8)},
                  {"rho", "vp", "qp", "fp", "vs", "qs", "fs"});
  }

  // --- fault size and its division -----------------------------------------
  fault_input in;
  iflt_record& c = m.iflt;
  flt_record& f = m.flt;
  skip(io, 2);
  read_record(io, {in.slength, in.dwidth, c.nl, c.nw});
  const long rec11 = io.record_number(control_unit);
  in.size_record = rec11;
  if (!(in.slength > 0)) {
    reject_value(io, rec11, "fault length", in.slength, " must be > 0 !!!!!!");
  }
  if (!(in.dwidth > 0)) reject_value(io, rec11, "fault width", in.dwidth, " must be > 0 !!!!!!");
  if (c.nl < 1) reject_value(io, rec11, "sub-faults along L, nl", c.nl, " must be >= 1 !!!!!!");
  if (c.nw < 1) reject_value(io, rec11, "sub-faults along W, nw", c.nw, " must be >= 1 !!!!!!");
  io.write_list(textio::console_unit, {});
  io.write_list(textio::console_unit, {"Fault Model Parameters:"});
  io.write_list(textio::console_unit, {"  Fault L and W (m) =", in.slength, in.dwidth});
  io.write_list(textio::console_unit, {"  Numbers of sub-fault along L and W =", c.nl, c.nw});
  c.nf = subfault_count(c.nl, c.nw);
  // The historical line, then one that says which record and values.
  if (c.nf > mfl) {
    reject(io, {{" NF.GT.MFL !!!!!!"},
                {"Record", static_cast<int>(rec11), ": nl =", c.nl, ", nw =", c.nw,
                 ": nl*nw must be at most", mfl, " !!!!!!"}});
  }
  // The log lists every sub-fault with its row and column in two digits.
  if (c.nl > 99) reject_value(io, rec11, "sub-faults along L, nl", c.nl, " must be <= 99 !!!!!!");
  if (c.nw > 99) reject_value(io, rec11, "sub-faults along W, nw", c.nw, " must be <= 99 !!!!!!");
  f.sublen = in.slength / c.nl;
  f.subwid = in.dwidth / c.nw;

  // --- rupture, hypocentre, fault origin ------------------------------------
  skip(io, 1);
  read_record(io, {in.delay, f.strike, f.dip, f.vr, in.dtime, m.nboore.idum});
  const long rec13 = io.record_number(control_unit);
  in.rupture_record = rec13;
  if (!(f.vr > 0)) reject_value(io, rec13, "rupture velocity vr", f.vr, " must be > 0 !!!!!!");
  // A seed at the generator's fixed point makes every draw 0, and the
  // Gaussian draws of the delays would never end.
  if (degenerate_seed(m.nboore.idum)) {
    reject_value(io, rec13, "random seed", m.nboore.idum,
                 " makes every draw 0: choose another !!!!!!");
  }
  io.write_list(textio::console_unit, {"  Starting Time (s) and Vr (m/s)=", in.delay, f.vr});
  io.write_list(textio::console_unit, {"  Strike and Dip Angles (deg) =", f.strike, f.dip});
  io.write_list(textio::console_unit, {"  Average Random Delay Time (s) =", in.dtime});
  f.strike = f.strike * (2 * pi) / 360;
  f.dip = f.dip * (2 * pi) / 360;

  hypo_record& h = m.hypo;
  skip(io, 1);
  read_record(io, {h.xh, h.yh, h.zh});
  in.hypocentre_record = io.record_number(control_unit);
  io.write_list(textio::console_unit, {"  Hypocenter Location (X,Y,Z: m)   =", h.xh, h.yh, h.zh});

  skip(io, 1);
  read_record(io, {in.xflt, in.yflt, in.zflt});
  in.origin_record = io.record_number(control_unit);
  io.write_list(textio::console_unit,
                {"  Fault Origin Location (X,Y,Z: m) =", in.xflt, in.yflt, in.zflt});

  // --- sub-fault rows: k-th row is sub-fault k, whatever number it carries --
  skip(io, 1);
  int i = 0;
  for (int k = 1; k <= c.nf; ++k) {
    io.read_list(control_unit,
                 {i, f.disl(k), f.rake(k), in.sdrop(k), f.fc(k), f.fmax(k), f.pfmax(k)});
    const long rec = io.record_number(control_unit);
    in.row_record(k) = rec;
    if (in.sdrop(k) < 0) {
      reject_row_value(io, rec, "sub-fault", k, "stress drop", in.sdrop(k), " is negative !!!!!!");
    }
    if (!(f.fmax(k) > 0)) {
      reject_row_value(io, rec, "sub-fault", k, "fmax", f.fmax(k), " must be > 0 !!!!!!");
    }
    f.rake(k) = f.rake(k) * (2 * pi) / 360;
    in.fdsum = in.fdsum + f.disl(k);
  }

  set_up_fault(m, io, in);
  // The moment rate of a sub-fault is scaled to its target spectrum: a
  // spectrum that the high cut or the corner removes from the whole grid, or
  // that overflows on it, cannot be scaled.
  // The sums on the threads; a sub-fault with the parameters of the one
  // before it (the same bits) has its sum.
  std::vector<double> sums(static_cast<std::size_t>(c.nf > 0 ? c.nf : 0));
  auto same_as_previous = [&](int k) {
    auto same = [](double a, double b) {
      return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    return k > 1 && same(f.fc(k), f.fc(k - 1)) && same(f.fmax(k), f.fmax(k - 1)) &&
           same(f.pfmax(k), f.pfmax(k - 1));
  };
  parallel_for(1, c.nf, [&](int k, int) {
    if (same_as_previous(k)) return;
    sums[static_cast<std::size_t>(k - 1)] =
        source_spectrum_sum(m.freq, f.fc(k), f.fmax(k), f.pfmax(k));
  });
  for (int k = 1; k <= c.nf; ++k) {
    double& sum = sums[static_cast<std::size_t>(k - 1)];
    if (same_as_previous(k)) sum = sums[static_cast<std::size_t>(k - 2)];
    if (sum > 0 && std::isfinite(sum)) continue;
    reject(io, {{"Record", static_cast<int>(in.row_record(k)), " (sub-fault", k, "): fc =", f.fc(k),
                 ", fmax =", f.fmax(k), ", pfmax =", f.pfmax(k)},
                {" leave no finite moment-rate spectrum between", m.freq.dom / (2 * pi), " and",
                 m.freq.nom * m.freq.dom / (2 * pi), " Hz !!!!!!"}});
  }

  // --- the stochastic source reads its own record ---------------------------
  stochastic_source(m, io, frate, rate);

  // --- options ---------------------------------------------------------------
  radiation_record& r = m.radiation;
  skip(io, 2);
  read_record(io, {r.ftr1, r.ftr2});
  log_transient_corners(m, io);

  skip(io, 2);
  read_record(io, {c.iffun, f.tlc});
  const long rec_ff = io.record_number(control_unit);
  // om*TLc must stay finite up to the highest frequency, or F is NaN there.
  if (!std::isfinite(static_cast<double>(m.freq.nom) * m.freq.dom * f.tlc)) {
    reject_value(io, rec_ff, "TLc", f.tlc, " is too large: om*TLc overflows !!!!!!");
  }
  write_f_function(m, io, rec_ff, diagnostics);

  skip(io, 2);
  read_record(io, {c.igreen});
  const long rec_gr = io.record_number(control_unit);
  if (c.igreen < 0 || c.igreen > 3) {
    reject_value(io, rec_gr, "Green-function choice igreen", c.igreen, " must be 0 to 3 !!!!!!");
  }
  log_green_choice(m, io);

  skip(io, 2);
  read_record(io, {m.sign.isign});
  log_sign(m, io);

  // --- observation points ------------------------------------------------------
  obs_record& o = m.obs;
  skip(io, 2);
  read_record(io, {o.nob});
  const long rec_nob = io.record_number(control_unit);
  if (o.nob < 0) {
    reject_value(io, rec_nob, "number of observation points", o.nob, " must be >= 0 !!!!!!");
  }
  log_point_count(m, io);
  if (o.nob > mob) {
    io.write_list(log_unit, {" NOB>NMOB !!!!!!!!!!!!!"});
    reject_value(io, rec_nob, "number of observation points", o.nob,
                 (" is above the limit " + std::to_string(mob) + " !!!!!!").c_str());
  }
  skip(io, 1);
  control_records records;
  int j = 0;
  for (int n = 1; n <= o.nob; ++n) {
    read_record(io, {j, o.xo(n), o.yo(n), o.zo(n)});
    records.point(n) = io.record_number(control_unit);
    io.write_list(textio::console_unit, {j, o.xo(n), o.yo(n), o.zo(n)});
    log_point(m, io, n, records.point(n));
  }

  // The Green function is singular at a source: a point at the centre of a
  // sub-fault that slips has no finite response.
  for (int n = 1; n <= o.nob; ++n) {
    for (int k = 1; k <= c.nf; ++k) {
      if (f.disl(k) == 0) continue;
      if (!at_subfault_centre(o.xo(n), o.yo(n), o.zo(n), f.xs(k), f.ys(k), f.zs(k))) continue;
      reject(io,
             {{"Record", static_cast<int>(records.point(n)), " (observation point", n,
               "): (X,Y,Z) =", o.xo(n), o.yo(n), o.zo(n)},
              {" is the centre of sub-fault", k, ", where the Green function is singular !!!!!!"}});
    }
  }
  warn_near_points(m, io, records);
  warn_rows_after_points(m, io, rec_nob);

  io.close(control_unit);
  return records;
}

}  // namespace varod
