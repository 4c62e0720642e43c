#include "motion/ground_motion.h"

#include "motion/integration.h"
#include "motion/response_spectrum.h"
#include "motion/rotd.h"
#include "motion/series.h"

namespace varod::motion {

point_motion compute_point_motion(const point_spectra& spectra, double dom, sign_convention sc,
                                  double scale, const std::vector<double>& periods) {
  point_motion pm;
  const int nom = static_cast<int>(spectra.x.size());
  pm.dt = series_time_step(dom, nom);
  const std::vector<std::complex<double>>* comps[3] = {&spectra.x, &spectra.y, &spectra.z};
  auto scaled = [scale](std::vector<double> v) {
    for (double& x : v) x *= scale;
    return v;
  };
  for (int c = 0; c < 3; ++c) {
    const auto& a = *comps[c];
    const auto v = integrate_spectrum(a, dom, sc);
    const auto d = integrate_spectrum(v, dom, sc);
    pm.acc[c] = scaled(spectrum_to_series(a, dom, sc));
    pm.vel[c] = scaled(spectrum_to_series(v, dom, sc));
    pm.dis[c] = scaled(spectrum_to_series(d, dom, sc));
    pm.fourier[c] = scaled(fourier_amplitude(a));

    component_measures& m = pm.measures[c];
    m.pga = peak_of(pm.acc[c], pm.dt);
    m.pgv = peak_of(pm.vel[c], pm.dt);
    m.pgd = peak_of(pm.dis[c], pm.dt);
    m.arias = arias_intensity(pm.acc[c], pm.dt, standard_gravity * scale);
    m.duration = significant_duration(pm.acc[c], pm.dt);

    for (double t : periods) pm.psa[c].push_back(psa(pm.acc[c], pm.dt, t, default_damping));
  }
  for (double t : periods)
    pm.psa[3].push_back(rotd50(pm.acc[0], pm.acc[1], pm.dt, t, default_damping));
  return pm;
}

}  // namespace varod::motion
