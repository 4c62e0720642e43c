#pragma once

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// The output stage: applies the sign convention and writes grfault.axyz.
void otdat(model& m, textio::units& io, array2<cplx>& gx, array2<cplx>& gy, array2<cplx>& gz);

}  // namespace varod
