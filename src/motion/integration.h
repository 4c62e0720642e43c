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

// How velocity and displacement are obtained from the acceleration.
//   periodic: integration of the spectrum; the record is one period of a
//     periodic motion, so both have zero mean over it, and a permanent
//     displacement becomes a ramp across the whole window.
//   causal: integration in time from rest at the first P arrival; the
//     motion before it is taken as zero and a permanent offset stays.
enum class integration_mode { periodic, causal };

// Turns the periodic integrals vel and dis (step dt) into integrals in time
// from rest at sample m0: for m >= m0
//   vel(m) - vel(m0)  and  dis(m) - dis(m0) - vel(m0) (m - m0) dt,
// and 0 before m0. The record's acceleration has no mean (the spectrum has no
// zero frequency), so these are the exact integrals from t0 = m0 dt of the
// band-limited acceleration.
void integrate_from_rest(std::vector<double>& vel, std::vector<double>& dis, double dt,
                         std::size_t m0);

}  // namespace varod::motion
