#pragma once

// What the empirical model needs to know of the fault of a control file:
// its moment magnitude, its style of faulting (from the slip-weighted mean
// rake) and the surface projection of the fault plane, from which the
// Joyner-Boore distance of each station follows.

#include <array>

#include "study/control_template.h"

namespace varod::study {

// Moment magnitude as the program derives it (Hanks and Kanamori 1979, with
// 16.1): M0 = rho vs^2 (mean slip) L W 1e10 dyne-cm, Mw = (log10 M0 - 16.1)/1.5.
double moment_magnitude(const base_values& v);

// Mean rake (degrees) weighted by slip: the direction of the summed slip
// vectors, so that rakes of 179 and -179 degrees average to 180.
double mean_rake(const base_values& v);

// Corners (x, y) in m of the fault's vertical projection on the surface: the
// origin, the end of the strike along the deep edge, and the two corners of
// the shallow edge, W cos(dip) up-dip in the direction (sin strike, -cos strike).
using surface_polygon = std::array<std::array<double, 2>, 4>;
surface_polygon surface_projection(const base_values& v);

// Horizontal distance (m) from (x, y) to the projection: 0 inside it.
double joyner_boore_distance(const surface_polygon& p, double x, double y);

}  // namespace varod::study
