/*
 * Turns a medium record and angular frequency into the frequency-only terms of the full-space
 * response, and strike, dip and rake into the fault normal and slip direction.
 */
#include "green/medium.h"

#include <cmath>

#include "complex_div/complex_div.h"
#include "green/quality.h"
#include "model/constants.h"

namespace varod {

medium_terms medium_at(const strc_record& strc, double om, double ftr1, double ftr2) {
  const cplx cpx(0, 1);
  medium_terms m;
  m.om = om;
  m.f = om / (2 * pi);

  double qpe = 0, qse = 0;
  qpqs(strc, m.f, qpe, qse);
  // Where qp is 0 the velocity stays real; otherwise Q damps it as v(1 - i/(2Q)), e.g. qpe 50
  // gives vp(1 - 0.01i).
  const cplx vpc = strc.qp == 0 ? cplx(strc.vp, 0) : strc.vp * (1.0 - cpx * 0.5 / qpe);
  const cplx vsc = strc.qs == 0 ? cplx(strc.vs, 0) : strc.vs * (1.0 - cpx * 0.5 / qse);
  m.sm = strc.rho * vsc * vsc;
  m.ss = cdiv(cpx * om, vsc);
  m.pp = cdiv(cpx * om, vpc);
  m.inv_ss = cdiv(1.0, m.ss);
  m.inv_pp = cdiv(1.0, m.pp);
  m.ps2 = cdiv(m.pp * m.pp, m.ss * m.ss);
  m.ps2pp = m.ps2 * m.pp;

  if (m.f < ftr1) {
    m.band = radiation_band::true_pattern;
  } else if (m.f < ftr2) {
    m.band = radiation_band::blend;
    // Reached only for ftr1 <= f < ftr2, so the divisor is positive; e.g. ftr1 1, ftr2 3, f 2
    // gives 0.5.
    m.dfreq = (m.f - ftr1) / (ftr2 - ftr1);
  } else {
    m.band = radiation_band::homogeneous;
  }
  return m;
}

fault_frame fault_frame_of(double strike, double dip, double rake) {
  const double cst = std::cos(strike), sst = std::sin(strike);
  const double cdp = std::cos(dip), sdp = std::sin(dip);
  const double crk = std::cos(rake), srk = std::sin(rake);
  return {{-sdp * sst, sdp * cst, -cdp},
          {crk * cst + srk * cdp * sst, crk * sst - srk * cdp * cst, -srk * sdp}};
}

}  // namespace varod
