/*
 * Builds the sub-fault time envelope from a corner frequency, evaluates it and its tapered
 * per-iteration window at one time, and samples both onto arrays. bov_at, bovn_at and
 * fill_envelopes all read the parameters that envelope_of makes.
 */
#include "source/envelope.h"

#include <algorithm>
#include <cmath>

#include "model/constants.h"

namespace varod {

namespace {}  // namespace

envelope_params envelope_of(double fc) {
  envelope_params e;
  e.tdu = 1 / fc;
  e.tw = 2 * e.tdu;
  // The closed form for a maximum at 0.2*tw and 0.05 at tw gives 1.25315;
  // the program uses 1.2531.
  e.b = 1.2531;
  // With c = 5b/tw, the maximum of t^b exp(-ct), at t = b/c, falls at tw/5. For fc = 1, c =
  // 5*1.2531/2 = 3.13275.
  e.c = 5 * e.b / e.tw;
  e.a = std::pow(13.591409145 / e.tw, e.b);  // 13.591409145 = 5e to ten digits
  e.tmax = 0.4 / fc;
  e.tdu3 = 3 * e.tdu;
  e.dtime = e.tdu3 - e.tmax;
  return e;
}

double bov_at(const envelope_params& e, double t) {
  return std::pow(t, e.b) * e.a * std::exp(-e.c * t);
}

double bovn_at(const envelope_params& e, double t, double bov, int niter) {
  if (t > e.tdu3) return 0;
  const double tapered = bov * std::cos((t - e.tmax) * pi / 2 / e.dtime);
  // The niter check keeps 1.0/niter from dividing by zero.
  if (tapered < 1e-10 || niter == 0) return 0;
  return std::pow(tapered, 1.0 / niter);
}

void fill_envelopes(const envelope_params& e, double dt, int nt, int niter, std::span<double> bov,
                    std::span<double> bovn) {
  const int n = std::min<int>({nt, static_cast<int>(bov.size()), static_cast<int>(bovn.size())});
  std::fill(bov.begin(), bov.end(), 0.0);
  std::fill(bovn.begin(), bovn.end(), 0.0);
  for (int i = 2; i <= n; ++i) {
    const double t = (i - 1) * dt;
    bov[i - 1] = bov_at(e, t);
    bovn[i - 1] = bovn_at(e, t, bov[i - 1], niter);
  }
}

}  // namespace varod
