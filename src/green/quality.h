#pragma once

#include "model/model.h"

namespace varod {

// Quality factors of P and S waves at frequency freq (Hz), from the power law
// of the medium: Q(f) = Q0 f^n, never below Q0 (qpe from qp and fp, qse from
// qs and fs). The comparisons with the floor are strict, so qp = 0 gives
// qpe = 0, and a NaN from the power passes through unchanged.
void qpqs(const strc_record& strc, double freq, double& qpe, double& qse);

}  // namespace varod
