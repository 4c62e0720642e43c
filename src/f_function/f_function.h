#pragma once

#include <cmath>
#include <complex>

#include "complex_div/complex_div.h"

namespace varod {

// The F-function at omtd = om*tlc (om in rad/s, tlc in s), for a sub-fault
// of a fault of nf sub-faults (snf = sqrt(nf)). It spreads the part of the
// moment that exceeds the high-frequency level over the time tlc:
//   iffun = 0: 1 + (snf-1) sin(omtd)/omtd e^{+i omtd}  (a boxcar of length 2 tlc)
//   other:     1 + (snf-1) / (1 - i omtd)              (a one-sided exponential)
// Both tend to snf at low frequency and to 1 at high frequency. sinc is the
// value sin(omtd)/omtd, whose limit 1 is taken at omtd = 0.
inline double f_sinc(double omtd) { return omtd == 0 ? 1.0 : std::sin(omtd) / omtd; }

inline std::complex<double> f_function(int iffun, double snf, double omtd, double sinc) {
  const std::complex<double> cpx(0, 1);
  if (iffun == 0) return 1.0 + (snf - 1) * sinc * std::exp(cpx * omtd);
  return 1.0 + cdiv(snf - 1, 1.0 - cpx * omtd);
}

inline std::complex<double> f_function(int iffun, double snf, double omtd) {
  return f_function(iffun, snf, omtd, f_sinc(omtd));
}

}  // namespace varod
