#include "motion/series.h"

#include <fftw3.h>

#include <climits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

#include "complex_div/complex_div.h"

namespace varod::motion {

namespace {

struct plan_deleter {
  void operator()(fftw_plan_s* p) const { fftw_destroy_plan(p); }
};

}  // namespace

double series_time_step(double dom, int nom) {
  return 2.0 * std::numbers::pi / (2.0 * static_cast<double>(nom) * dom);
}

std::vector<double> spectrum_to_series(std::span<const std::complex<double>> g, double dom,
                                       sign_convention sc) {
  const std::size_t nom = g.size();
  if (nom == 0) return {};
  if (nom > INT_MAX / 2) throw std::length_error("spectrum too long for one transform");
  const std::size_t n = 2 * nom;

  // FFTW's backward real transform sums X_k exp(+2 pi i k m / N) over the
  // two-sided Hermitian spectrum, given X_0 .. X_{N/2}. The unchanged
  // convention needs exp(-iwt); its conjugate spectrum gives the same real sum.
  std::vector<std::complex<double>> x(nom + 1);
  x[0] = 0.0;
  for (std::size_t k = 1; k <= nom; ++k)
    x[k] = sc == sign_convention::changed ? g[k - 1] : std::conj(g[k - 1]);
  x[nom] = x[nom].real();  // the Nyquist bin has no partner: only its cosine part is real

  std::vector<double> out(n);
  std::unique_ptr<fftw_plan_s, plan_deleter> plan(fftw_plan_dft_c2r_1d(
      static_cast<int>(n), reinterpret_cast<fftw_complex*>(x.data()), out.data(), FFTW_ESTIMATE));
  if (!plan)
    throw std::runtime_error("FFTW could not plan a transform of length " + std::to_string(n));
  fftw_execute(plan.get());

  // 1/(N dt) = dom/(2 pi): the sum over frequencies is (1/2pi) * integral of
  // G exp(-+iwt) dw taken with the step dom.
  const double scale = dom / (2.0 * std::numbers::pi);
  for (double& v : out) v *= scale;
  return out;
}

std::vector<double> fourier_amplitude(std::span<const std::complex<double>> g) {
  std::vector<double> out(g.size());
  for (std::size_t k = 0; k < g.size(); ++k) out[k] = modulus(g[k]);
  return out;
}

}  // namespace varod::motion
