/*
 * Sums the om^2-weighted source shape over the frequency grid, so the caller can tell whether
 * moment rates can be scaled to it.
 */
#include "input/finite_checks.h"

#include <cmath>

#include "model/constants.h"
#include "source_spectrum/source_spectrum.h"

namespace varod {

double source_spectrum_sum(const freq_record& g, double fc, double fmax, double pfmax) {
  double sum = 0;
  for (int io = 1; io <= g.nom; ++io) {
    const double om = io * g.dom;
    const double f = om / (2 * pi);
    sum += source_shape(f, fc, fmax, pfmax) * (om * om);
  }
  return sum;
}

}  // namespace varod
