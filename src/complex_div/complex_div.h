#pragma once

#include <cmath>
#include <complex>

namespace varod {

// a / b by scaled division: divide by the component of b of larger magnitude
// first, so that neither |b|^2 nor the products overflow or underflow early.
// Every complex division of the program goes through here.
inline std::complex<double> cdiv(std::complex<double> a, std::complex<double> b) {
  const double ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
  if (std::fabs(br) >= std::fabs(bi)) {
    const double r = bi / br;
    const double den = br + bi * r;
    return {(ar + ai * r) / den, (ai - ar * r) / den};
  }
  const double r = br / bi;
  const double den = br * r + bi;
  return {(ar * r + ai) / den, (ai * r - ar) / den};
}

// Modulus sqrt(re^2 + im^2).
inline double modulus(std::complex<double> z) {
  return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

}  // namespace varod
