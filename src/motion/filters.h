#pragma once

#include <complex>
#include <span>
#include <string>

namespace varod::motion {

// Zero-phase Butterworth filters applied to the spectrum: a real gain at
// every frequency, so nothing moves in time. Corner frequencies in Hz, 0 for
// none; `order` N sets the slope beyond a corner (6N dB per octave).
struct band_filter {
  double lowcut = 0.0;
  double highcut = 0.0;
  int order = 4;
};

// True when the filter changes nothing (no corner given).
bool is_pass_through(const band_filter& b);

// The gain at f (Hz): the amplitude response of an order-N Butterworth
// filter at each corner, 1/sqrt(1 + (fl/f)^2N) for the low cut and
// 1/sqrt(1 + (f/fh)^2N) for the high cut (1/sqrt(2) at a corner).
double filter_gain(const band_filter& b, double f);

// Multiplies the one-sided spectrum g (g[k-1] at w = k*dom rad/s) by the gain.
void apply_filter(std::span<std::complex<double>> g, double dom, const band_filter& b);

// "none", or e.g. "zero-phase Butterworth, order 4, low cut 0.1 Hz, high cut 25 Hz".
std::string filter_description(const band_filter& b);

}  // namespace varod::motion
