/*
 * Integrates spectra in frequency and re-bases periodic integrals so they start from rest.
 * integrate_spectrum divides each bin by derivative_factor, whose sign follows the convention.
 * integrate_from_rest removes the value and slope at sample m0.
 */
#include "motion/integration.h"

#include "complex_div/complex_div.h"

namespace varod::motion {

std::complex<double> derivative_factor(double w, sign_convention sc) {
  return sc == sign_convention::unchanged ? std::complex<double>(0.0, -w)
                                          : std::complex<double>(0.0, w);
}

std::vector<std::complex<double>> integrate_spectrum(std::span<const std::complex<double>> g,
                                                     double dom, sign_convention sc) {
  std::vector<std::complex<double>> out(g.size());
  for (std::size_t k = 1; k <= g.size(); ++k)
    out[k - 1] = cdiv(g[k - 1], derivative_factor(static_cast<double>(k) * dom, sc));
  return out;
}

void integrate_from_rest(std::vector<double>& vel, std::vector<double>& dis, double dt,
                         std::size_t m0) {
  if (m0 >= vel.size() || vel.size() != dis.size()) return;
  const double v0 = vel[m0], d0 = dis[m0];
  for (std::size_t m = 0; m < vel.size(); ++m) {
    if (m < m0) {
      vel[m] = 0.0;
      dis[m] = 0.0;
    } else {
      vel[m] -= v0;
      // Taking off d0 plus the ramp v0 (m - m0) dt leaves dis at 0 at m0 with zero slope there.
      dis[m] -= d0 + v0 * static_cast<double>(m - m0) * dt;
    }
  }
}

}  // namespace varod::motion
