#pragma once

#include <span>
#include <vector>

namespace varod::motion {

// Damping ratio of the engineering response spectrum.
constexpr double default_damping = 0.05;

// The periods (s) of the response spectra: 61 periods spaced evenly in
// log10, 20 per decade, from 0.01 s to 10 s.
std::vector<double> psa_periods();

// Relative displacement u (in units of the input times s^2) of a damped
// oscillator of natural period `period` (s) and damping ratio `damping` (< 1),
// at rest at t = 0, under u'' + 2 damping w u' + w^2 u = -ag(t), with the
// ground acceleration ag given at the samples m*dt and linear between them.
// The recurrence over one step is the exact solution for that linear piece,
// so the result does not depend on dt being small against the period.
// `free_samples` zero samples are appended to ag, so that the free vibration
// after the record (where a long-period oscillator may peak) is included; the
// result has ag.size() + free_samples samples.
std::vector<double> oscillator_displacement(std::span<const double> ag, double dt, double period,
                                            double damping, std::size_t free_samples = 0);

// Number of zero samples appended for the free vibration after the record:
// one natural period.
std::size_t free_vibration_samples(double dt, double period);

// Pseudo-spectral acceleration w^2 * max|u| (units of ag) of the oscillator
// above, with the free vibration of one period after the record.
double psa(std::span<const double> ag, double dt, double period, double damping);

}  // namespace varod::motion
