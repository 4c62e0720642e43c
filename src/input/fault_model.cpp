/*
 * Computes the fault's seismic moment, magnitudes, sub-fault corner frequencies, centres and
 * rupture delays, and writes them to the console and the parameter log. set_up_fault drives the
 * path: it rejects a total slip that is not positive and a moment that is not positive and finite,
 * prints the moment summary, and sets and checks corner frequencies. It then places sub-fault
 * centres, adds random delays, rejects non-finite centres or delays, and logs. The functions
 * before it take plain values; add_random_delays alone advances shared random state, the seed and
 * the Gaussian spare. Sub-faults are numbered from 1, with the along-strike index running fastest.
 */
#include "input/fault_model.h"

#include <climits>
#include <cmath>

#include "input/rejection.h"
#include "model/channels.h"
#include "random/random.h"

namespace varod {

// ---------------------------------------------------------------------------
// Pure computations

int subfault_count(int nl, int nw) {
  // The product is formed in 64 bits and clamped, so 100000 x 100000 gives INT_MAX and still
  // exceeds the sub-fault limit instead of wrapping.
  const long long nf = static_cast<long long>(nl) * nw;
  return nf > INT_MAX ? INT_MAX : static_cast<int>(nf);
}

seismic_moment fault_moment(double fdsum, int nf, double rho, double vs, double slength,
                            double dwidth) {
  seismic_moment s;
  // nf must be non-zero. fdsum is the summed sub-fault slip, so fdavg is the mean slip.
  s.fdavg = fdsum / nf;
  s.sm = rho * vs * vs;
  // rho in g/cm^3 and lengths in m: 1e3 kg/m^3 * 1e7 (N m -> dyne cm) = 1e10.
  s.sm0 = s.sm * s.fdavg * slength * dwidth * 1.0e10;
  s.sm0avg = s.sm0 / nf;
  // Both magnitudes use log10 of the moment in dyne-cm. For sm0 = 1e25, Mw = (25 - 16.1)/1.5 =
  // 5.93 and Mj = (25 - 17.72)/1.17 = 6.22.
  s.smw = (std::log10(s.sm0) - 16.1) / 1.5;
  s.smj = (std::log10(s.sm0) - 17.72) / 1.17;
  return s;
}

double corner_frequency(double sdrop, double ssm0, double vs) {
  constexpr double sfac = 0.3333333333333333;
  // Grows as the cube root of sdrop/ssm0 and linearly with vs, which is divided by 1000 first.
  return 4.9e6 * std::pow(sdrop / ssm0, sfac) * vs / 1000.0;
}

dip_row dip_row_centre(const fault_plane& p, int i) {
  const double dcs = std::cos(p.dip) * p.subwid;  // horizontal projection of one row
  dip_row row;
  // Row i's centre lies half a row past the first i-1 rows, so i = 1 gives 0.5*dcs.
  row.dc = (i - 1 + 0.5) * dcs;
  // zc drops by sin(dip)*subwid per row, so higher rows have smaller zc and may go below 0. With
  // dip 0 every row sits at zflt.
  row.zc = p.zflt - std::tan(p.dip) * row.dc;
  return row;
}

point3 subfault_centre(const fault_plane& p, int i, int j) {
  const dip_row row = dip_row_centre(p, i);
  const double cst = std::cos(p.strike), sst = std::sin(p.strike);
  const double sc = (j - 1 + 0.5) * p.sublen;  // along strike from the origin
  // Along strike the offset runs along (cos, sin) of strike, and down dip along (sin, -cos). With
  // strike 0, i = 1, j = 2 and 2000 m x 1000 m sub-faults, this gives (xflt + 3000, yflt - 500,
  // zc).
  return {p.xflt + sc * cst + row.dc * sst, p.yflt + sc * sst - row.dc * cst, row.zc};
}

subfault_layout place_subfaults(const fault_plane& p, const hypo_record& h) {
  subfault_layout s;
  // ihyp becomes the sub-fault nearest the hypocentre. The strict < keeps the first of equal
  // distances, and ihyp is set only if some distance falls below this starting bound.
  double dismin = 999999999999999.0;
  int k = 0;
  // k counts j fastest within each row i, the same order log_source_listing walks.
  for (int i = 1; i <= p.nw; ++i) {
    for (int j = 1; j <= p.nl; ++j) {
      ++k;
      const point3 c = subfault_centre(p, i, j);
      s.xs(k) = c.x;
      s.ys(k) = c.y;
      s.zs(k) = c.z;
      const double xx = c.x - h.xh, yy = c.y - h.yh, zz = c.z - h.zh;
      s.r(k) = std::sqrt(xx * xx + yy * yy + zz * zz);
      if (s.r(k) < dismin) {
        s.ihyp = k;
        dismin = s.r(k);
      }
    }
  }
  return s;
}

void add_random_delays(array1<double, nc_flt>& tdelay, int nf, int ihyp, double dtime, int& idum,
                       gasdev_spare& spare) {
  // One draw per sub-fault other than ihyp, in k order, so the seed left in idum and every delay
  // depend on nf and ihyp. fabs keeps each added delay non-negative, and the nearest sub-fault
  // gets none.
  for (int k = 1; k <= nf; ++k) {
    if (k == ihyp) continue;
    tdelay(k) = tdelay(k) + std::fabs(gasdev(idum, spare)) * dtime;
  }
}

// ---------------------------------------------------------------------------
// The fault stage

namespace {

using textio::format;

void log_fault_summary(const model& m, textio::units& io, const fault_input& in,
                       const seismic_moment& s) {
  // Each format is parsed once and reused on every call.
  static const format f1(R"f((/,/,"Seismic Source Data:",/,"  Total Number of Sources =",I3))f");
  static const format f2(R"f(("  Strike Angle (rd)=",F12.8,",  Dip Angle   (rd)=",F12.8))f");
  static const format f3(R"f(("  Fault Length  (m)=",F12.3,",  Width(m)        =",F12.3))f");
  static const format f4(R"f(("  Sub-Length    (m)=",F12.3,",  Sub-Width(m)    =",F12.3))f");
  static const format f5(
      R"f(("  Avgerage Slip (m)=",F12.3,",  Seismic Moment (dyne-cm)=",E12.4))f");
  static const format f6(R"f(("  Moment Magnitude =",F12.1,",  JMA Magnitude   =",F12.1))f");
  const int size = static_cast<int>(in.size_record);
  const int rupture = static_cast<int>(in.rupture_record);
  // Average slip and the magnitudes come from all slip rows, so messages about them name the first
  // to the last row record.
  const message_line rows = {"Records", static_cast<int>(in.row_record(1)), " to",
                             static_cast<int>(in.row_record(m.iflt.nf))};
  io.write_formatted(log_unit, f1, {m.iflt.nf});
  write_fitting(io, {log_unit}, f2, {m.flt.strike, m.flt.dip}, {"Record", rupture},
                {"strike (rad)", "dip (rad)"});
  write_fitting(io, {log_unit}, f3, {in.slength, in.dwidth}, {"Record", size}, {"L", "W"});
  write_fitting(io, {log_unit}, f4, {m.flt.sublen, m.flt.subwid}, {"Record", size},
                {"sub-fault length L/nl", "sub-fault width W/nw"});
  write_fitting(io, {log_unit}, f5, {s.fdavg, s.sm0}, rows, {"average slip", "moment"});
  write_fitting(io, {log_unit}, f6, {s.smw, s.smj}, rows, {"Mw", "Mj"});
}

void log_source_listing(const model& m, textio::units& io, const fault_input& in,
                        const subfault_layout& layout) {
  static const format f1(R"f((/,"   Source Number   =",I4," (",I2,",",I2,")"))f");
  static const format f2(R"f(("   Dislocation (m)=",F12.3,", Rake Ang. (rad)=",F9.5))f");
  static const format f3(R"f(("   Source X, Y, and Z Location (m) =",3F9.1))f");
  static const format f4(R"f(("   Stress Drop (bar), fc & fmax (Hz) =",F8.2,2F9.3))f");
  static const format f5(R"f(("   Total Time Delay, r/Vr & delta Tr (s) =",3F9.3))f");
  const flt_record& f = m.flt;
  int ii = 0;
  for (int i = 1; i <= m.iflt.nw; ++i) {
    for (int j = 1; j <= m.iflt.nl; ++j) {
      ++ii;
      // tdelay(ii) - rvr is then the common start delay plus the random delay.
      const double rvr = layout.r(ii) / f.vr;  // rupture arrival from the hypocentre
      const int row = static_cast<int>(in.row_record(ii));
      io.write_formatted(log_unit, f1, {ii, i, j});
      write_fitting(io, {log_unit}, f2, {f.disl(ii), f.rake(ii)},
                    {"Record", row, " (sub-fault", ii, ")"}, {"slip", "rake (rad)"});
      // The centre follows from the fault's size, orientation and origin.
      write_fitting(io, {log_unit}, f3, {f.xs(ii), f.ys(ii), f.zs(ii)},
                    {"Records", static_cast<int>(in.size_record), " to",
                     static_cast<int>(in.origin_record), " (sub-fault", ii, ")"},
                    {"centre X", "centre Y", "centre Z"});
      write_fitting(io, {log_unit}, f4, {in.sdrop(ii), f.fc(ii), f.fmax(ii)},
                    {"Record", row, " (sub-fault", ii, ")"}, {"stress drop", "fc", "fmax"});
      write_fitting(io, {log_unit}, f5, {f.tdelay(ii), rvr, f.tdelay(ii) - rvr},
                    {"Records", static_cast<int>(in.rupture_record), " and",
                     static_cast<int>(in.hypocentre_record), " (sub-fault", ii, ")"},
                    {"total delay", "rupture time r/Vr", "start and random delay"});
    }
  }
}

}  // namespace

// Reads m.hypo, m.strc and the flt angles, sub-fault sizes and vr as already set, and fills fc,
// the centres and tdelay for sub-faults 1 to nf.
void set_up_fault(model& m, textio::units& io, const fault_input& in) {
  flt_record& f = m.flt;
  const int nf = m.iflt.nf;
  const int first = static_cast<int>(in.row_record(1));
  const int last = static_cast<int>(in.row_record(nf));

  // Without slip there is no moment: its logarithm, the magnitudes and every
  // corner frequency would be meaningless.
  if (!(in.fdsum > 0)) {
    // The !(x > 0) test rejects a NaN sum too.
    reject(io,
           {{"Records", first, " to", last, ": total slip =", in.fdsum, " must be > 0 !!!!!!"}});
  }
  const seismic_moment s = fault_moment(in.fdsum, nf, m.strc.rho, m.strc.vs, in.slength, in.dwidth);
  // 1e300 m by 1e300 m, as in moment_overflows, makes sm0 infinite and stops the run here.
  if (!(s.sm0 > 0 && std::isfinite(s.sm0))) {
    reject(io, {{"Records 8 to", last, ": seismic moment rho*vs^2*slip*L*W"},
                {" is not a positive finite number !!!!!!"}});
  }

  // The summary reaches the console only after both checks pass.
  io.write_list(textio::console_unit, {});
  io.write_list(textio::console_unit, {"  Average Slip (cm)     =", s.fdavg * 100});
  io.write_list(textio::console_unit, {"  Seismic Moment(dyne-cm)=", s.sm0});
  io.write_list(textio::console_unit, {"  Mw (by Hanks and Kanamori,1979) =", s.smw});
  io.write_list(textio::console_unit, {"  Mj (by M.Takemura, 1990)        =", s.smj});
  io.write_list(textio::console_unit, {});

  // A zero stress drop keeps the corner frequency of the control file.
  const double snf = std::sqrt(static_cast<double>(nf));
  // Every sub-fault's corner frequency uses the mean moment divided by sqrt(nf): with nf = 4, ssm0
  // = sm0/4/2 = sm0/8.
  const double ssm0 = s.sm0avg / snf;
  for (int k = 1; k <= nf; ++k) {
    if (in.sdrop(k) != 0) f.fc(k) = corner_frequency(in.sdrop(k), ssm0, m.strc.vs);
    // Checked whether fc was computed or kept, so a zero kept value or an infinite computed one
    // stops the run.
    if (!(f.fc(k) > 0 && std::isfinite(f.fc(k)))) {
      reject(io, {{"Record", static_cast<int>(in.row_record(k)), " (sub-fault", k,
                   "): corner frequency fc =", f.fc(k), " must be > 0 !!!!!!"}});
    }
  }

  const fault_plane plane{in.xflt,  in.yflt,  in.zflt,   f.strike, f.dip,
                          f.sublen, f.subwid, m.iflt.nl, m.iflt.nw};
  for (int i = 1; i <= plane.nw; ++i) {
    // A row above Z = 0 only prints a notice, and the run goes on.
    if (dip_row_centre(plane, i).zc < 0) {
      io.write_list(textio::console_unit, {"Fault Depth is less than 0!: Dip Number=", i});
    }
  }
  const subfault_layout layout = place_subfaults(plane, m.hypo);
  for (int k = 1; k <= nf; ++k) {
    f.xs(k) = layout.xs(k);
    f.ys(k) = layout.ys(k);
    f.zs(k) = layout.zs(k);
    // Rupture arrival r/vr from the hypocentre plus the common delay. vr = 1e-320 makes this
    // infinite, which the check below reports for sub-fault 1.
    f.tdelay(k) = layout.r(k) / f.vr + in.delay;
  }
  // Random delays are added after the base delays and before the finiteness check, so an infinite
  // delay from either source is caught.
  add_random_delays(f.tdelay, nf, layout.ihyp, in.dtime, m.nboore.idum, m.spare);
  for (int k = 1; k <= nf; ++k) {
    if (!(std::isfinite(f.xs(k)) && std::isfinite(f.ys(k)) && std::isfinite(f.zs(k)) &&
          std::isfinite(f.tdelay(k)))) {
      reject(io, {{"Record", static_cast<int>(in.row_record(k)), " (sub-fault", k,
                   "): its centre or time delay is not finite !!!!!!"}});
    }
  }

  // Logging comes last, so the log lists sources only for a fault that passed every check.
  log_fault_summary(m, io, in, s);
  log_source_listing(m, io, in, layout);
}

}  // namespace varod
