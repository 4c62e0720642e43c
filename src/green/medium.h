#pragma once

// What the full-space response takes from the medium at one frequency and
// from the fault's orientation, shared by the step-by-step response and the
// batch over sub-faults, so that both use the same numbers.

#include "model/model.h"

namespace varod {

// Which radiation a frequency uses: the true pattern below ftr1, the
// homogeneous radiation from ftr2 on, a linear blend of the two between.
enum class radiation_band { true_pattern, blend, homogeneous };

// The quantities of the response that depend only on the frequency.
struct medium_terms {
  double om = 0;        // angular frequency, rad/s
  double f = 0;         // frequency, Hz
  cplx sm;              // complex rigidity rho vsc^2
  cplx ss, pp;          // i om / vsc and i om / vpc, 1/m
  cplx inv_ss, inv_pp;  // their reciprocals, m
  cplx ps2;             // (pp/ss)^2
  cplx ps2pp;           // ps2 * pp
  radiation_band band = radiation_band::true_pattern;
  double dfreq = 0;  // blend weight of the homogeneous radiation, in the blend band
};

// Medium at angular frequency om (rad/s): Q from qpqs, complex velocities,
// wave numbers, and the radiation band of f = om/(2 pi) against ftr1, ftr2 (Hz).
medium_terms medium_at(const strc_record& strc, double om, double ftr1, double ftr2);

// Normal n of the fault plane (pointing to the hanging wall) and unit slip
// direction e of a sub-fault, from strike and dip of the fault and the
// sub-fault's rake (radians; strike from X towards Y, Z down).
struct fault_frame {
  double n[3]{}, e[3]{};
};
fault_frame fault_frame_of(double strike, double dip, double rake);

}  // namespace varod
