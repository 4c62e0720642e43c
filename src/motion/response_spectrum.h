#pragma once

#include <complex>
#include <span>
#include <vector>

#include "motion/sign_convention.h"

namespace varod::motion {

// Damping ratio of the engineering response spectrum.
constexpr double default_damping = 0.05;

// The periods (s) users compare with empirical models: 0.01, 0.02, 0.03,
// 0.05, 0.075, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.75, 1, 1.5, 2, 3, 4, 5,
// 7.5 and 10 s.
std::vector<double> standard_periods();

// The standard periods, each gap between them filled with periods evenly
// spaced in log10, as many as make the spacing closest to 20 per decade (61
// in all).
std::vector<double> default_periods();

// A period shorter than two samples lies beyond the band of a record of step
// dt (s): its oscillator resonates above the highest frequency of the record.
bool beyond_band(double period, double dt);

// Relative displacement u (in units of the input times s^2) of a damped
// oscillator of natural period `period` (s) and damping ratio `damping` (< 1),
// at rest at t = 0, under u'' + 2 damping w u' + w^2 u = -ag(t), with the
// ground acceleration ag given at the samples m*dt and linear between them.
// The recurrence over one step is the exact solution for that linear piece
// (Nigam and Jennings), so the result does not depend on dt being small
// against the period. `free_samples` zero samples are appended to ag, so that
// the free vibration after the record (where a long-period oscillator may
// peak) is included; the result has ag.size() + free_samples samples.
std::vector<double> oscillator_displacement(std::span<const double> ag, double dt, double period,
                                            double damping, std::size_t free_samples = 0);

// Number of zero samples appended for the free vibration after the record:
// one natural period.
std::size_t free_vibration_samples(double dt, double period);

// The largest |u| of a sampled response, between the samples as well: the
// vertex of the parabola through the largest sample and its two neighbours.
double refined_peak(std::span<const double> u);

// The simulated motion is band-limited: the spectrum defines it between the
// samples, where a straight line does not. The load of the oscillators is
// the record at `load_oversampling` times its sampling rate (at least 20
// samples per cycle at its highest frequency), from the spectrum padded with
// zeros; the spectrum is first divided by sinc^2(pi f h), the transfer
// function of linear interpolation between samples h apart, so that the load
// the recurrence sees has the record's own spectrum within the band.
constexpr int load_oversampling = 10;
struct oscillator_load {
  std::vector<double> ag;  // the load at the fine samples
  double dt = 0.0;         // their step, s
};
// From the acceleration spectrum g (g[k-1] at w = k*dom, as series.h),
// times `scale`.
oscillator_load band_limited_load(std::span<const std::complex<double>> g, double dom,
                                  sign_convention sc, double scale = 1.0);

// Pseudo-spectral acceleration w^2 * max|u| (units of ag) of the oscillator
// above, with the free vibration of one period after the record and the peak
// refined between samples.
double psa(std::span<const double> ag, double dt, double period, double damping);
double psa(const oscillator_load& load, double period, double damping);

}  // namespace varod::motion
