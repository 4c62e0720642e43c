/*
 * Computes frequency-dependent P and S quality factors from the medium's power law, floored at Q0.
 */
#include "green/quality.h"

#include <cmath>

namespace varod {

void qpqs(const strc_record& strc, double freq, double& qpe, double& qse) {
  qpe = strc.qp * std::pow(freq, strc.fp);
  if (qpe < strc.qp) qpe = strc.qp;
  qse = strc.qs * std::pow(freq, strc.fs);
  if (qse < strc.qs) qse = strc.qs;
}

}  // namespace varod
