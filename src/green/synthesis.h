#pragma once

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// The spectral synthesis: for every frequency, observation point and
// sub-fault, the full-space response times the sub-fault's moment, one time
// integration, the F-function, its delay phase and its moment-rate spectrum,
// summed into gx, gy, gz (frequency, point).
void hkqvw(model& m, textio::units& io, int mom, int mob, int mfl, const array3<cplx>& frate,
           array2<cplx>& gx, array2<cplx>& gy, array2<cplx>& gz);

}  // namespace varod
