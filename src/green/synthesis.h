#pragma once

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// How the synthesis evaluates the response.
enum class synthesis_path {
  fast,       // reduced per frequency and per pair, vectorised, on every core
  reference,  // step by step through response(), one thread: the values the
              // fast path is checked against
};

struct synthesis_options {
  synthesis_path path = synthesis_path::fast;
  bool progress = true;  // one console line per frequency
};

// The spectral synthesis: for every frequency, observation point and
// sub-fault, the full-space response times the sub-fault's moment, one time
// integration, the F-function, its delay phase and its moment-rate spectrum,
// summed into gx, gy, gz (frequency, point).
//
// The fast path runs the frequencies on OpenMP threads (OMP_NUM_THREADS;
// every core by default). Each output position is summed over the sub-faults
// in index order by one thread, so the results do not depend on the number
// of threads; the progress lines come one per frequency, in frequency order,
// written by the calling thread.
void hkqvw(model& m, textio::units& io, const array3<cplx>& frate, array2<cplx>& gx,
           array2<cplx>& gy, array2<cplx>& gz, synthesis_options options = {});

}  // namespace varod
