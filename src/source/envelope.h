#pragma once

#include <span>

namespace varod {

// The Boore time envelope of a sub-fault with corner frequency fc (Hz):
//   bov(t) = a * t^b * exp(-c*t),
// with its maximum (about 1) at tmax = 0.2*tw and 0.05 of it at the end of
// the window tw = 2/fc. The tapered window multiplies it by
// cos((t - tmax)*pi/2/dtime), which is 1 at tmax and 0 at tdu3 = 3/fc.
struct envelope_params {
  double tdu;    // source duration 1/fc, s
  double tw;     // window length 2*tdu, s
  double b;      // shape exponent
  double c;      // decay rate 5*b/tw, 1/s
  double a;      // scale (5e/tw)^b
  double tmax;   // time of the maximum 0.4/fc, s
  double tdu3;   // end of the taper 3*tdu, s
  double dtime;  // length of the taper tdu3 - tmax, s
};

envelope_params envelope_of(double fc);

// The envelope at time t (s): t^b * a * exp(-c*t).
double bov_at(const envelope_params& e, double t);

// The window of each iteration at time t with the envelope value bov there:
// the tapered envelope raised to 1/niter, zero beyond tdu3, where the taper
// falls below 1e-10, and everywhere when niter = 0.
double bovn_at(const envelope_params& e, double t, double bov, int niter);

// bov(i) and bovn(i) of the samples i = 1..nt at times (i-1)*dt, as spans
// of element i-1: sample 1 (t = 0) is 0 in both. Elements from nt on, up
// to the spans' size, are set to 0 (the windows are used over the whole
// transform length).
void fill_envelopes(const envelope_params& e, double dt, int nt, int niter, std::span<double> bov,
                    std::span<double> bovn);

}  // namespace varod
