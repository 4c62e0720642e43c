#include "motion/fourier.h"

#include <cmath>

#include "complex_div/complex_div.h"

namespace varod::motion {

std::vector<double> fourier_amplitude(std::span<const std::complex<double>> g) {
  std::vector<double> out(g.size());
  for (std::size_t k = 0; k < g.size(); ++k) out[k] = modulus(g[k]);
  return out;
}

std::vector<double> effective_amplitude(std::span<const double> x, std::span<const double> y) {
  std::vector<double> out(std::min(x.size(), y.size()));
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = std::sqrt(0.5 * (x[k] * x[k] + y[k] * y[k]));
  return out;
}

std::vector<std::vector<double>> konno_ohmachi(std::span<const std::vector<double>> spectra,
                                               std::span<const double> f, double b) {
  const std::size_t n = f.size();
  // sin(b (l_k - l_j)) = s_k c_j - c_k s_j with l = log10 f: no sine in the
  // double loop, and the difference keeps its relative accuracy because
  // neighbouring log frequencies differ by at least log10(1 + 1/n).
  std::vector<double> bl(n), s(n), c(n);
  for (std::size_t k = 0; k < n; ++k) {
    bl[k] = b * std::log10(f[k]);
    s[k] = std::sin(bl[k]);
    c[k] = std::cos(bl[k]);
  }
  std::vector<std::vector<double>> out(spectra.size(), std::vector<double>(n, 0.0));
  std::vector<double> w(n);
  for (std::size_t j = 0; j < n; ++j) {
    double total = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      if (k == j) {
        w[k] = 1.0;
      } else {
        const double x = bl[k] - bl[j];
        const double r = (s[k] * c[j] - c[k] * s[j]) / x;
        w[k] = (r * r) * (r * r);
      }
      total += w[k];
    }
    for (std::size_t i = 0; i < spectra.size(); ++i) {
      const std::vector<double>& a = spectra[i];
      double sum = 0.0;
      for (std::size_t k = 0; k < n; ++k) sum += w[k] * a[k];
      out[i][j] = sum / total;
    }
  }
  return out;
}

}  // namespace varod::motion
