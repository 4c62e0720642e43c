#include "green/response.h"

#include <cmath>

#include "complex_div/complex_div.h"
#include "green/medium.h"
#include "model/constants.h"

namespace varod {

// ---------------------------------------------------------------------------
// The full-space Green function written as (A(r) delta_ij - B(r) g_i g_j) / (4 pi mu),
// with direction cosines g. Its derivative with respect to the source position,
// contracted with the moment tensor, is the double-couple response. The radial
// functions below are kai = B, kair = dB/dr and fair = dA/dr.
//
// The evaluation follows the formulas step by step, in their order of
// operations; a faster evaluation must reproduce these values.

green_response response(const strc_record& strc, double strike, double dip, double rake,
                        const point3& src, const point3& obs, int igreen, double ftr1, double ftr2,
                        double om) {
  // The medium at om (Q, complex velocities, rigidity, wave numbers) and
  // the radiation band of its frequency.
  const medium_terms mt = medium_at(strc, om, ftr1, ftr2);

  // 1. Geometry: rd is the unit vector from the observation point to the source.
  const double rx = src.x - obs.x, ry = src.y - obs.y, rz = src.z - obs.z;
  const double rr = std::sqrt(rx * rx + ry * ry + rz * rz);
  const double rd[3] = {rx / rr, ry / rr, rz / rr};

  // 2. Wave numbers and spherical-wave factors exp(+i om r / v) / r.
  const cplx sm = mt.sm, ss = mt.ss, pp = mt.pp, ps2 = mt.ps2;
  const cplx sr = ss * rr;
  const cplx pr = pp * rr;
  const cplx esr = std::exp(sr) / rr;
  const cplx epr = std::exp(pr) / rr;

  // 3. Radial functions.
  cplx kai = 0, kair = 0, fair = 0;
  switch (igreen) {
    case 0: {
      const cplx sr2 = sr * sr, sr3 = sr * sr2;
      const cplx pr2 = pr * pr, pr3 = pr * pr2;
      kai =
          (1.0 - cdiv(3, sr) + cdiv(3, sr2)) * esr - ps2 * (1.0 - cdiv(3, pr) + cdiv(3, pr2)) * epr;
      kair = ss * (1.0 - cdiv(4, sr) + cdiv(9, sr2) - cdiv(9, sr3)) * esr -
             ps2 * pp * (1.0 - cdiv(4, pr) + cdiv(9, pr2) - cdiv(9, pr3)) * epr;
      fair = ss * (1.0 - cdiv(2, sr) + cdiv(3, sr2) - cdiv(3, sr3)) * esr -
             ps2 * pp * (-cdiv(1, pr) + cdiv(3, pr2) - cdiv(3, pr3)) * epr;
      break;
    }
    case 1:
      kair = ss * esr - ps2 * pp * epr;
      fair = ss * esr;
      break;
    case 2:
      kair = ss * esr;
      fair = ss * esr;
      break;
    case 3:
      kair = -ps2 * pp * epr;
      break;
    default:  // refused by the input stage; no terms
      break;
  }

  // 4. Derivative tensors: u[n](i, j) is component n of the response to a
  // force couple along axis i with arm along axis j.
  cplx u[3][3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double dij = i == j ? 1.0 : 0.0;
      for (int n = 0; n < 3; ++n) {
        const double dni = n == i ? 1.0 : 0.0;
        const double dnj = n == j ? 1.0 : 0.0;
        const double rdijn = rd[i] * rd[j] * rd[n];
        const cplx ukij = fair * rd[j] * dni - kair * rdijn -
                          kai * (rd[i] * dnj + rd[n] * dij - 2.0 * rdijn) / rr;
        u[n][i][j] = cdiv(ukij, 4.0 * pi * sm);
      }
    }
  }
  const auto& ux = u[0];
  const auto& uy = u[1];
  const auto& uz = u[2];

  // The symmetric source tensor e n^T + n e^T of a slip e on a plane of normal n.
  auto source_tensor = [](const double e[3], const double n[3], double en[3][3]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) en[i][j] = e[i] * n[j] + e[j] * n[i];
  };
  // Contraction sum over i, j of en(i, j) u(j, i).
  auto contract = [](const double en[3][3], const cplx uc[3][3]) {
    cplx g = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g += en[i][j] * uc[j][i];
    return g;
  };

  // 5. Fault normal (hanging wall) and slip direction.
  double en[3][3];
  {
    const fault_frame ff = fault_frame_of(strike, dip, rake);
    source_tensor(ff.e, ff.n, en);
  }

  // 6. True radiation pattern.
  const cplx gxl = contract(en, ux);
  const cplx gyl = contract(en, uy);
  const cplx gzl = contract(en, uz);

  // Horizontal unit direction (xns, yns) of the ray from source to point;
  // straight above or below the source the x axis stands in for it.
  auto horizontal = [](double xn, double yn, double& xns, double& yns) {
    const double xy2 = std::sqrt(xn * xn + yn * yn);
    if (xy2 == 0) {
      xns = 1;
      yns = 0;
    } else {
      xns = xn / xy2;
      yns = yn / xy2;
    }
  };

  // 7. Homogeneous P: the isotropic response, radial part split on x and y.
  cplx gxhp = 0, gyhp = 0, gzhp = 0;
  if (igreen != 2) {
    for (int i = 0; i < 3; ++i) {
      gxhp += ux[i][i];
      gyhp += uy[i][i];
      gzhp += uz[i][i];
    }
    double xns = 0, yns = 0;
    horizontal(-rd[0], -rd[1], xns, yns);
    const cplx grhp = xns * gxhp + yns * gyhp;
    gxhp = fph * grhp / std::sqrt(2.0);
    gyhp = gxhp;
    gzhp = fph * gzhp;
  }

  // 8. Homogeneous S: a couple with slip along the transverse horizontal and
  // normal along the ray, transverse part split on x and y; none vertical.
  cplx gxhs = 0, gyhs = 0, gzhs = 0;
  if (igreen != 3) {
    const double n[3] = {-rd[0], -rd[1], -rd[2]};
    double xns = 0, yns = 0;
    horizontal(n[0], n[1], xns, yns);
    const double e[3] = {yns, -xns, 0};
    double enh[3][3];
    source_tensor(e, n, enh);
    const cplx gxhsh = contract(enh, ux);
    const cplx gyhsh = contract(enh, uy);
    const cplx gthsh = xns * gyhsh - yns * gxhsh;
    gxhs = fsh * gthsh / std::sqrt(2.0);
    gyhs = gxhs;
  }

  // 9. Blend, linear in frequency between ftr1 and ftr2.
  green_response out;
  out.sm = sm;
  if (mt.band == radiation_band::true_pattern) {
    out.gx = gxl;
    out.gy = gyl;
    out.gz = gzl;
  } else if (mt.band == radiation_band::blend) {
    const double dfreq = mt.dfreq;
    out.gx = gxl + (gxhp + gxhs - gxl) * dfreq;
    out.gy = gyl + (gyhp + gyhs - gyl) * dfreq;
    out.gz = gzl + (gzhp + gzhs - gzl) * dfreq;
  } else {
    out.gx = gxhp + gxhs;
    out.gy = gyhp + gyhs;
    out.gz = gzhp + gzhs;
  }
  return out;
}

}  // namespace varod
