#pragma once

// Whether the moment rates of a run can be made: a corner frequency or a
// high cut that each pass their own rule can still, with the grid, leave a
// target spectrum that is zero or infinite, and then the moment rates cannot
// be scaled to it. The check sums the same shape as the stochastic source.

#include "model/model.h"

namespace varod {

// Sum over the grid frequencies f = io*dom/(2 pi), io = 1..nom, of the target
// amplitude of a sub-fault's moment rate, om^2 times source_shape(f, fc,
// fmax, pfmax). It must be a positive finite number, or the
// moment rate cannot be scaled to it.
double source_spectrum_sum(const freq_record& g, double fc, double fmax, double pfmax);

}  // namespace varod
