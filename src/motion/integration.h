#pragma once

#include <complex>
#include <span>
#include <vector>

#include "motion/sign_convention.h"

namespace varod::motion {

// The factor by which one time derivative multiplies a spectrum at angular
// frequency w (rad/s): -iw in the unchanged convention, +iw in the changed one.
std::complex<double> derivative_factor(double w, sign_convention sc);

// One time integration of the one-sided spectrum g (g[k-1] at w = k*dom,
// rad/s): each bin divided by derivative_factor(w, sc). The zero frequency
// stays 0, so the integrated series has zero mean over its period.
std::vector<std::complex<double>> integrate_spectrum(std::span<const std::complex<double>> g,
                                                     double dom, sign_convention sc);

}  // namespace varod::motion
