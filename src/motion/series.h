#pragma once

#include <complex>
#include <span>
#include <vector>

#include "motion/sign_convention.h"

namespace varod::motion {

// Time step (s) of the series that a one-sided spectrum of nom frequencies
// with step dom (rad/s) stands for: N = 2*nom samples over the period 2*pi/dom.
double series_time_step(double dom, int nom);

// Prepares the transform of n samples (its plan and tables), which is made
// on first use otherwise: a program may do it before it needs its memory for
// anything else.
void prepare_transform(std::size_t n);

// Real series of N = 2*g.size()*oversampling samples, step
// series_time_step(dom, nom)/oversampling, from the one-sided spectrum g, where
// g[k-1] is the spectrum (in units of the series times s) at w = k*dom,
// k = 1..nom. The zero frequency is 0; the last bin (the Nyquist frequency of
// the record) enters with its real part only; above it the spectrum is zero,
// so an oversampled series is the band-limited motion between the samples.
//   unchanged: x(t) = 1/(N dt) * sum over the two-sided spectrum of G exp(-iwt)
//   changed:   x(t) = 1/(N dt) * sum over the two-sided spectrum of G exp(+iwt)
// Sample m stands for t = m*dt. An empty spectrum gives an empty series.
std::vector<double> spectrum_to_series(std::span<const std::complex<double>> g, double dom,
                                       sign_convention sc, int oversampling = 1);

}  // namespace varod::motion
