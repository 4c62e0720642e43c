#pragma once

// Whether the numbers of a run stay finite: inputs that each pass their own
// rule can still, together, overflow a double in the moment rates or in the
// full-space response (a velocity of 1e-300 m/s, a point 1e200 m away). These
// checks evaluate the same formulas as the stages before they run, so that
// such a control file is refused with a message instead of a result full of
// NaN.

#include "model/model.h"

namespace varod {

// Sum over the grid frequencies f = io*dom/(2 pi), io = 1..nom, of the target
// amplitude of a sub-fault's moment rate, om^2 / (1 + (f/fc)^2) /
// sqrt(1 + (f/fmax)^(2 pfmax)). It must be a positive finite number, or the
// moment rate cannot be scaled to it.
double source_spectrum_sum(const freq_record& g, double fc, double fmax, double pfmax);

// The first observation point n and slipping sub-fault k whose response is
// not a finite number at one of the probed frequencies (the lowest and the
// highest of the grid, and the transient corners ftr1 and ftr2 when they lie
// inside it); n = 0 when every response is finite. r is the distance between
// them (m), f the frequency (Hz).
struct infinite_wave {
  int n = 0, k = 0;
  double f = 0, r = 0;
};
infinite_wave first_infinite_wave(const model& m);

}  // namespace varod
