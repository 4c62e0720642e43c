#pragma once

#include <complex>
#include <span>
#include <vector>

namespace varod::motion {

// Fourier amplitude |g[k-1]| of a one-sided spectrum, at the frequencies
// k*dom/(2 pi) Hz.
std::vector<double> fourier_amplitude(std::span<const std::complex<double>> g);

// The effective amplitude spectrum of two horizontal components:
// sqrt((|X|^2 + |Y|^2)/2) at each frequency.
std::vector<double> effective_amplitude(std::span<const double> x, std::span<const double> y);

// Konno-Ohmachi smoothing of amplitudes given at the positive frequencies f
// (Hz, ascending): at each fc the average of all amplitudes weighted by
// (sin(b log10(f/fc)) / (b log10(f/fc)))^4, the weight 1 at f = fc. b = 40
// gives a window about a fifth of a decade wide. Every spectrum of `spectra`
// has the length of f; the weights are computed once for all of them.
constexpr double konno_ohmachi_b = 40.0;
std::vector<std::vector<double>> konno_ohmachi(std::span<const std::vector<double>> spectra,
                                               std::span<const double> f,
                                               double b = konno_ohmachi_b);

}  // namespace varod::motion
