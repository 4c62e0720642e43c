#pragma once

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// The stochastic source: reads its option record from the open control file
// (unit 7), then gives every sub-fault two random realisations of its
// moment-rate function (second time derivative, unit moment), as time series
// in rate and as spectra in frate, and writes the source diagnostic files.
void boore(model& m, textio::units& io, int mom, int mfl, array3<cplx>& frate,
           array3<double>& rate);

}  // namespace varod
