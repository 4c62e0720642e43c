#pragma once

#include <array>
#include <vector>

#include "motion/intensity.h"
#include "motion/result_spectra.h"
#include "motion/sign_convention.h"

namespace varod::motion {

// Peaks, Arias intensity and significant duration of one component.
struct component_measures {
  peak pga, pgv, pgd;
  double arias = 0.0;
  significant_duration_result duration;
};

// Everything derived for one observation point, in the output
// length unit L: acceleration (L/s^2), velocity (L/s) and displacement (L)
// series of x, y, z with step dt (s); the Fourier amplitude of acceleration
// (L/s) at k*dom/(2 pi) Hz, k = 1..nom; the measures per component; the PSA
// (L/s^2) of x, y, z and RotD50 of x and y at the given periods.
struct point_motion {
  double dt = 0.0;
  std::array<std::vector<double>, 3> acc, vel, dis, fourier;
  std::array<component_measures, 3> measures;
  std::array<std::vector<double>, 4> psa;
};

// From the spectra of one point (acceleration spectra in m/s for lengths in
// metres), with `scale` output units per metre (1 or 100) and the periods of
// the response spectra.
point_motion compute_point_motion(const point_spectra& spectra, double dom, sign_convention sc,
                                  double scale, const std::vector<double>& periods);

}  // namespace varod::motion
