#pragma once

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// The input stage: asks for the control file's name, reads the file from
// start to end, echoes it to the console and the parameter log, builds the
// fault model and the spectral set-up, and in the middle hands the open file
// to the stochastic source, which fills frate and rate. Writes F-func.csv.
void indat(model& m, textio::units& io, int mom, int mob, int mfl, array3<cplx>& frate,
           array3<double>& rate);

}  // namespace varod
