/*
 * Probes the full-space response for each slipping sub-fault and each observation point at up to
 * four angular frequencies. It returns the first pair whose response has any component that is not
 * finite.
 */
#include "green/finite_waves.h"

#include <cmath>

#include "green/response.h"
#include "model/constants.h"

namespace varod {

namespace {

bool finite(const cplx& c) { return std::isfinite(c.real()) && std::isfinite(c.imag()); }

}  // namespace

infinite_wave first_infinite_wave(const model& m) {
  const double lowest = m.freq.dom, highest = m.freq.nom * m.freq.dom;
  // count is the number of probes in use. Each corner replaces a spare slot only when it lies
  // strictly inside the grid. For example, with dom 0.6 and nom 256, highest is 153.6, and ftr1 =
  // 1 Hz gives om 6.28, which lies inside, so count becomes 3.
  double probes[4] = {lowest, highest, lowest, lowest};
  int count = 2;
  for (double ftr : {m.radiation.ftr1, m.radiation.ftr2}) {
    const double om = 2 * pi * ftr;
    if (om > lowest && om < highest) probes[count++] = om;
  }
  const flt_record& f = m.flt;
  for (int n = 1; n <= m.obs.nob; ++n) {
    const point3 po{m.obs.xo(n), m.obs.yo(n), m.obs.zo(n)};
    for (int k = 1; k <= m.iflt.nf; ++k) {
      // A sub-fault with no slip is skipped and never reported.
      if (f.disl(k) == 0) continue;
      const point3 ps{f.xs(k), f.ys(k), f.zs(k)};
      for (int p = 0; p < count; ++p) {
        const green_response w = response(m.strc, f.strike, f.dip, f.rake(k), ps, po, m.iflt.igreen,
                                          m.radiation.ftr1, m.radiation.ftr2, probes[p]);
        if (finite(w.gx) && finite(w.gy) && finite(w.gz) && finite(w.sm)) continue;
        const double dx = po.x - ps.x, dy = po.y - ps.y, dz = po.z - ps.z;
        return {n, k, probes[p] / (2 * pi), std::hypot(dx, dy, dz)};  // hypot: no overflow
      }
    }
  }
  return {};
}

}  // namespace varod
