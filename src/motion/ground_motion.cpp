/*
 * Turns the three acceleration spectra of one observation point into its series, measures and
 * spectra. compute_point_motion filters each component, integrates it twice in the frequency
 * domain and transforms all three to series scaled to the output unit. From these it derives
 * peaks, intensity and durations, Fourier and effective amplitudes, optionally smoothed. For each
 * damping it builds PSA and RotD spectra from a band-limited oscillator load. prepare_point_motion
 * readies the transform lengths for the same nom. find_oversized_value screens the spectra
 * beforehand, and all_finite checks the finished result.
 */
#include "motion/ground_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "complex_div/complex_div.h"
#include "motion/fourier.h"
#include "motion/rotd.h"
#include "motion/series.h"

namespace varod::motion {

namespace {

std::vector<double> scaled(std::vector<double> v, double scale) {
  for (double& x : v) x *= scale;
  return v;
}

bool finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

void prepare_point_motion(std::size_t nom) {
  // The series length 2*nom, and the load_oversampling times longer transform used for the
  // oscillator load.
  prepare_transform(2 * nom);
  prepare_transform(2 * nom * static_cast<std::size_t>(load_oversampling));
}

point_motion compute_point_motion(const point_spectra& spectra, double dom,
                                  const motion_options& o) {
  point_motion pm;
  const int nom = static_cast<int>(spectra.x.size());
  pm.dt = series_time_step(dom, nom);
  const std::vector<std::complex<double>>* components[3] = {&spectra.x, &spectra.y, &spectra.z};
  std::array<std::vector<std::complex<double>>, 3> acc;
  for (int c = 0; c < 3; ++c) {
    // A copy, so filtering leaves the caller's spectra unchanged; velocity and displacement come
    // from the filtered spectrum, which keeps all three consistent.
    acc[c] = *components[c];
    apply_filter(acc[c], dom, o.filter);
    const auto v = integrate_spectrum(acc[c], dom, o.sign);
    const auto d = integrate_spectrum(v, dom, o.sign);
    pm.acc[c] = scaled(spectrum_to_series(acc[c], dom, o.sign), o.scale);
    pm.vel[c] = scaled(spectrum_to_series(v, dom, o.sign), o.scale);
    pm.dis[c] = scaled(spectrum_to_series(d, dom, o.sign), o.scale);
    if (o.integration == integration_mode::causal) {
      // m0 is the sample of rest_until, floored, at least 0 and at most half the series:
      // rest_until 2.5 s with dt 0.01 s gives 250.
      const double at = std::max(0.0, std::floor(o.rest_until / pm.dt));
      const std::size_t m0 = static_cast<std::size_t>(std::min(at, 0.5 * pm.acc[c].size()));
      integrate_from_rest(pm.vel[c], pm.dis[c], pm.dt, m0);
    }
    // The amplitude is taken after filtering and carries the same scale as the series.
    pm.fourier[c] = scaled(fourier_amplitude(acc[c]), o.scale);

    component_measures& m = pm.measures[c];
    m.pga = peak_of(pm.acc[c], pm.dt);
    m.pgv = peak_of(pm.vel[c], pm.dt);
    m.pgd = peak_of(pm.dis[c], pm.dt);
    // Gravity is scaled like the series, so the intensity is computed in the same output length
    // unit.
    m.arias = arias_intensity(pm.acc[c], pm.dt, standard_gravity * o.scale);
    m.cav = cumulative_absolute_velocity(pm.acc[c], pm.dt);
    m.d5_95 = significant_duration(pm.acc[c], pm.dt, 0.05, 0.95);
    m.d5_75 = significant_duration(pm.acc[c], pm.dt, 0.05, 0.75);
  }
  pm.eas = effective_amplitude(pm.fourier[0], pm.fourier[1]);
  // With nom 0 there is nothing to smooth; the smoothed members then stay empty.
  if (o.smooth_fourier && nom > 0) {
    std::vector<double> f(static_cast<std::size_t>(nom));
    for (int k = 1; k <= nom; ++k) f[k - 1] = k * dom / (2.0 * std::numbers::pi);
    // All four spectra share f, so konno_ohmachi computes the weights once; their order here makes
    // smooth[3] the effective amplitude.
    const std::vector<std::vector<double>> all = {pm.fourier[0], pm.fourier[1], pm.fourier[2],
                                                  pm.eas};
    auto smooth = konno_ohmachi(all, f);
    for (int c = 0; c < 3; ++c) pm.fourier_smoothed[c] = std::move(smooth[c]);
    pm.eas_smoothed = std::move(smooth[3]);
  }

  std::array<oscillator_load, 3> load;
  // Each load is built once and reused for every damping and period.
  for (int c = 0; c < 3; ++c) load[c] = band_limited_load(acc[c], dom, o.sign, o.scale);
  for (double damping : o.dampings) {
    point_response r;
    r.damping = damping;
    for (double t : o.periods) {
      const double w = 2.0 * std::numbers::pi / t;
      std::array<std::vector<double>, 3> u;
      for (int c = 0; c < 3; ++c) {
        u[c] = oscillator_displacement(load[c].ag, load[c].dt, t, damping,
                                       free_vibration_samples(load[c].dt, t));
        // PSA = w^2 times the peak displacement; T = 1 s gives w^2 = 39.48.
        r.psa[c].push_back(w * w * refined_peak(u[c]));
      }
      // RotD uses only the horizontal x and y responses.
      const rotd_result h = rotd_of_responses(u[0], u[1], t);
      r.rotd50.push_back(h.rotd50);
      r.rotd100.push_back(h.rotd100);
    }
    pm.response.push_back(std::move(r));
  }
  return pm;
}

std::optional<oversized_value> find_oversized_value(const point_spectra& spectra, double dom,
                                                    double scale) {
  const std::size_t nom = spectra.x.size();
  // A series value is at most nom * dom/pi times the largest spectral value;
  // an integral divides it by a frequency of at least dom. Squares of values
  // up to 1e100, summed over any record, stay far from overflow.
  const double lowest = std::min(1.0, dom);
  // For nom 1000, dom 0.1 and scale 1: lowest 0.1, gain = 1000*0.1/pi/0.01 = 3183, so the limit is
  // about 3.1e96.
  const double gain = scale * static_cast<double>(nom) * dom / std::numbers::pi / (lowest * lowest);
  const double limit = 1e100 / gain;
  const std::vector<std::complex<double>>* components[3] = {&spectra.x, &spectra.y, &spectra.z};
  for (int c = 0; c < 3; ++c) {
    const auto& g = *components[c];
    for (std::size_t k = 0; k < g.size(); ++k) {
      const double m = std::hypot(g[k].real(), g[k].imag());
      // The negated test also stops at a NaN modulus; the index is reported 1-based.
      if (!(m <= limit)) return oversized_value{c, k + 1, m};
    }
  }
  return std::nullopt;
}

bool all_finite(const point_motion& pm) {
  for (int c = 0; c < 3; ++c) {
    // An empty smoothed spectrum, left when smoothing is off, counts as finite because all_of is
    // true on an empty range.
    if (!finite(pm.acc[c]) || !finite(pm.vel[c]) || !finite(pm.dis[c]) || !finite(pm.fourier[c]) ||
        !finite(pm.fourier_smoothed[c]))
      return false;
    for (const point_response& r : pm.response)
      if (!finite(r.psa[c])) return false;
    const component_measures& m = pm.measures[c];
    for (double x : {m.arias, m.cav, m.pga.value, m.pgv.value, m.pgd.value})
      if (!std::isfinite(x)) return false;
  }
  for (const point_response& r : pm.response)
    if (!finite(r.rotd50) || !finite(r.rotd100)) return false;
  return finite(pm.eas) && finite(pm.eas_smoothed);
}

}  // namespace varod::motion
