#include "green/synthesis.h"

#include <cmath>

#include "green/response.h"
#include "model/f_function.h"
#include "textio/format.h"

namespace varod {

namespace {

// Stops on a count beyond the capacity of the per-point or per-sub-fault
// arrays, with the message on the parameter log only.
void check_capacity(textio::units& io, int n, int nc, const char* what, const char* counts) {
  if (n <= nc) return;
  io.write_list(10, {what});
  io.write_list(10, {counts, n, nc});
  throw textio::stop_run{};
}

}  // namespace

void hkqvw(model& m, textio::units& io, int /*mom*/, int /*mob*/, int /*mfl*/,
           const array3<cplx>& frate, array2<cplx>& gx, array2<cplx>& gy, array2<cplx>& gz) {
  static const textio::format progress(R"(("   Freq (%) =",F7.3," (",F5.1," %),"))");

  const strc_record& strc = m.strc;
  const freq_record& fr = m.freq;
  const iflt_record& ifl = m.iflt;
  const flt_record& flt = m.flt;
  const obs_record& obs = m.obs;
  const radiation_record& rad = m.radiation;

  // 1. Capacity of the model records.
  check_capacity(io, obs.nob, nc_obs, " FROM HKQVW:NOB>NC !!!!!!!!!!", " NOB,NC=");
  check_capacity(io, ifl.nf, nc_flt, " FROM HKQVW:NF>NC !!!!!!!!!!", " NF,NC=");

  // 2. Constants.
  const cplx cpx(0, 1);
  const double pai = 4 * std::atan(1.0);

  // 3. Log.
  io.write_list(10, {});
  io.write_list(10, {});
  io.write_list(10, {"Radiation Coefficients"});
  io.write_list(10, {"Homogeneous Coefficients for P and S waves =", fph, fsh});

  // 4. Clear the range that the loops fill.
  for (int iob = 1; iob <= obs.nob; ++iob)
    for (int iom = 1; iom <= fr.nom; ++iom) {
      gx(iom, iob) = 0;
      gy(iom, iob) = 0;
      gz(iom, iob) = 0;
    }

  // 5. sqrt(nf), counting sub-faults without slip too.
  const double snf = std::sqrt(static_cast<double>(ifl.nf));

  // 6. Frequency outermost, then point, then sub-fault. iom is the frequency
  // index (om = iom dom); frate holds om at index iom + 1, gx at iom.
  for (int iom = fr.io1; iom <= fr.nom; ++iom) {
    const double om = iom * fr.dom;
    const double f = om / (2 * pai);
    const double omtd = om * flt.tlc;
    const double sinc = f_sinc(omtd);

    io.write_formatted(6, progress, {f, 100.0 * iom / fr.nom});

    for (int iob = 1; iob <= obs.nob; ++iob) {
      const point3 po{obs.xo(iob), obs.yo(iob), obs.zo(iob)};
      for (int is = 1; is <= ifl.nf; ++is) {
        if (flt.disl(is) == 0) continue;
        const point3 ps{flt.xs(is), flt.ys(is), flt.zs(is)};

        // Delay phase exp(+i om tau).
        cplx edt = std::exp(cpx * om * flt.tdelay(is));

        const green_response r = response(strc, flt.strike, flt.dip, flt.rake(is), ps, po,
                                          ifl.igreen, rad.ftr1, rad.ftr2, om);

        // Moment of the sub-fault's high-frequency level, integrated once in time.
        const cplx sm00 = flt.disl(is) * r.sm * flt.sublen * flt.subwid / snf;
        const cplx smo = sm00 * cpx / om;

        edt = edt * f_function(ifl.iffun, snf, omtd, sinc);

        // Set 1 feeds x, set 2 feeds y, their mean z.
        const cplx p1 = frate(iom + 1, is, 1);
        const cplx p2 = frate(iom + 1, is, 2);
        gx(iom, iob) += r.gx * smo * edt * p1;
        gy(iom, iob) += r.gy * smo * edt * p2;
        gz(iom, iob) += r.gz * smo * edt * (p1 + p2) / 2.0;
      }
    }
  }
}

}  // namespace varod
