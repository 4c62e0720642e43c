#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "motion/filters.h"
#include "motion/integration.h"
#include "motion/intensity.h"
#include "motion/response_spectrum.h"
#include "motion/result_spectra.h"
#include "motion/sign_convention.h"

namespace varod::motion {

// How the motion of a point is derived from its spectra.
struct motion_options {
  sign_convention sign = sign_convention::changed;
  double scale = 1.0;  // output length units per metre: 1 for m, 100 for cm
  band_filter filter;
  integration_mode integration = integration_mode::periodic;
  double rest_until = 0.0;  // s: causal integration starts from rest here
  std::vector<double> periods = default_periods();
  std::vector<double> dampings = {default_damping};
  bool smooth_fourier = true;  // Konno-Ohmachi smoothing of the amplitudes
};

// Peaks with their times, Arias intensity, cumulative absolute velocity and
// the 5-95 % and 5-75 % significant durations of one component.
struct component_measures {
  peak pga, pgv, pgd;
  double arias = 0.0;
  double cav = 0.0;
  significant_duration_result d5_95, d5_75;
};

// The response spectra of one point at one damping ratio, per period: PSA of
// x, y, z and RotD50 and RotD100 of x and y (units of the acceleration).
struct point_response {
  double damping = 0.0;
  std::array<std::vector<double>, 3> psa;
  std::vector<double> rotd50, rotd100;
};

// Everything derived for one observation point, in the output length unit
// L: acceleration (L/s^2), velocity (L/s) and displacement (L) series of x, y,
// z (z depth, positive down) with step dt (s); the Fourier amplitude of
// acceleration (L/s) at k*dom/(2 pi) Hz, k = 1..nom, per component, and the
// effective amplitude spectrum of x and y, each also smoothed (Konno-Ohmachi,
// b = 40) when asked; the measures per component; the response spectra per
// damping ratio.
struct point_motion {
  double dt = 0.0;
  std::array<std::vector<double>, 3> acc, vel, dis;
  std::array<std::vector<double>, 3> fourier, fourier_smoothed;
  std::vector<double> eas, eas_smoothed;
  std::array<component_measures, 3> measures;
  std::vector<point_response> response;
};

// Prepares the transforms compute_point_motion needs for spectra of nom
// frequencies (series.h).
void prepare_point_motion(std::size_t nom);

// From the spectra of one point (acceleration spectra in m/s for lengths in
// metres) on the frequency step dom (rad/s).
point_motion compute_point_motion(const point_spectra& spectra, double dom,
                                  const motion_options& options);

// Motion too large to compute with: a spectral value whose motion, its
// integrals (divided by the lowest frequency) or its squares summed over the
// record would overflow. The first such value of the point, with its
// component (0, 1, 2 for x, y, z) and frequency index k (1-based), or none.
struct oversized_value {
  int component = 0;
  std::size_t index = 0;
  double modulus = 0.0;
};
std::optional<oversized_value> find_oversized_value(const point_spectra& spectra, double dom,
                                                    double scale);

// True when every number of the motion is finite (a last guard before
// anything is written).
bool all_finite(const point_motion& pm);

}  // namespace varod::motion
