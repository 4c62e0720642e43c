#pragma once

#include <cmath>

#include "model/model.h"

namespace varod {

// Homogeneous (focal-sphere averaged) radiation coefficients of P and S
// waves: sqrt(4/15) and sqrt(2/5), the rms of the double-couple patterns.
inline const double fph = std::sqrt(0.26666666666666666);
inline const double fsh = std::sqrt(0.4);

// A point in the model's frame: X and Y horizontal, Z depth positive down, m.
struct point3 {
  double x = 0, y = 0, z = 0;
};

// The response of one sub-fault at one observation point and one angular
// frequency, and the complex rigidity it was divided by.
struct green_response {
  cplx gx, gy, gz;  // x, y, z displacement per unit moment and unit spectrum of
                    // the moment function; the moment must be formed with sm
  cplx sm;          // complex rigidity rho * vsc^2, which the moment cancels
};

// Displacement spectrum at point obs of a double couple at src in a
// homogeneous attenuating full space, at angular frequency om (rad/s), under
// the sign convention in which a delay tau multiplies a spectrum by
// exp(+i om tau):
//   - medium strc: velocities made complex as v (1 - i/(2Q(f))) with Q from
//     qpqs, or kept real where qp or qs is 0; the result is divided by the
//     complex rigidity sm = rho vsc^2, which the caller multiplies back in
//     through the moment;
//   - igreen 0: every near-, intermediate- and far-field term; 1: far-field
//     P and S; 2: far-field S; 3: far-field P; other values: no terms;
//   - true radiation pattern of the fault plane (strike, dip in radians) and
//     slip direction (rake, radians) below ftr1 (Hz); from ftr2 on the
//     homogeneous P term (fph, on the radial horizontal and the vertical
//     component) and S term (fsh, on the transverse horizontal component),
//     each horizontal part split equally between x and y by 1/sqrt(2);
//     linear in frequency between the two, with no blend band when
//     ftr2 <= ftr1.
// Both comparisons with ftr1 and ftr2 are strict. A point straight above or
// below the source takes the x axis as its horizontal direction. obs must not
// coincide with src (the input stage rejects that).
green_response response(const strc_record& strc, double strike, double dip, double rake,
                        const point3& src, const point3& obs, int igreen, double ftr1, double ftr2,
                        double om);

}  // namespace varod
