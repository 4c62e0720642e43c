#pragma once

#include "model/model.h"

namespace varod {

// Uniform deviate in (0, 1): the minimal standard generator of Park and Miller
// (16807, 2^31-1) by Schrage's method in 32-bit arithmetic, with the state
// XOR-masked by 123459876 between calls. The states whose masked value is 0
// or +-(2^31-1) are degenerate: they return 0 and stay at 123459876.
double ran0(int& idum);

// Standard normal deviate by the polar Box-Muller method on ran0; every second
// call hands out the spare deviate of the previous one without drawing.
double gasdev(int& idum, gasdev_spare& spare);

// True when the seed would leave ran0 at its degenerate fixed point.
bool degenerate_seed(int idum);

}  // namespace varod
