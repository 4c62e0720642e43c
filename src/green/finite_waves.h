#pragma once

// Whether the waves of a run stay finite: velocities, Q and distances that
// each pass their own rule can still, together, overflow a double in the
// full-space response (a velocity of 1e-300 m/s, a point 1e200 m away). The
// driver probes the response before the synthesis, so that such a control
// file is refused with a message instead of a result full of NaN.

#include "model/model.h"

namespace varod {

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
