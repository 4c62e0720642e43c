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

}  // namespace varod::motion
