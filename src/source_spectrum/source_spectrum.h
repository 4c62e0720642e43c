#pragma once

#include <cmath>

namespace varod {

// Shape of a sub-fault's acceleration source spectrum at frequency f (Hz),
// without the factor om^2: the omega-squared source 1/(1 + (f/fc)^2) times
// the high cut 1/sqrt(1 + (f/fmax)^(2 pfmax)). fc and fmax in Hz. The
// stochastic source scales its moment rates to om^2 times this shape; the
// input stage checks that the shape stays finite and positive on the grid.
inline double source_shape(double f, double fc, double fmax, double pfmax) {
  const double ffc = f / fc;
  const double sf = 1 / (1 + ffc * ffc);  // omega-squared source
  const double ffmax = f / fmax;
  const double p = 1 / std::sqrt(1 + std::pow(ffmax, 2 * pfmax));  // high cut at fmax
  return sf * p;
}

}  // namespace varod
