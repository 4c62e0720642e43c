#include "motion/series.h"

#include <fftw3.h>

#include <climits>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>

namespace varod::motion {

namespace {

// FFTW's planner is not reentrant, and it stops the program when it runs
// out of memory: one plan per transform length is made, under a lock, and
// kept for the life of the program; transforms run through it on arrays of
// their own (which FFTW allows from several threads at once).
std::mutex planner;

// The plans by transform length, destroyed when the program ends.
struct plan_cache {
  std::map<int, fftw_plan> plans;
  plan_cache() = default;
  plan_cache(const plan_cache&) = delete;
  plan_cache& operator=(const plan_cache&) = delete;
  ~plan_cache() {
    for (const auto& [n, p] : plans) fftw_destroy_plan(p);
  }
};

fftw_plan plan_for(int n) {
  static plan_cache cache;
  const std::lock_guard<std::mutex> lock(planner);
  const auto found = cache.plans.find(n);
  if (found != cache.plans.end()) return found->second;
  std::vector<std::complex<double>> in(static_cast<std::size_t>(n) / 2 + 1);
  std::vector<double> out(static_cast<std::size_t>(n));
  const fftw_plan p = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in.data()),
                                           out.data(), FFTW_ESTIMATE | FFTW_UNALIGNED);
  if (p == nullptr)
    throw std::runtime_error("FFTW could not plan a transform of length " + std::to_string(n));
  cache.plans.emplace(n, p);
  return p;
}

// out = the real backward transform of the half spectrum x (x.size() = n/2 + 1).
void run_backward_transform(std::vector<std::complex<double>>& x, std::vector<double>& out) {
  fftw_execute_dft_c2r(plan_for(static_cast<int>(out.size())),
                       reinterpret_cast<fftw_complex*>(x.data()), out.data());
}

}  // namespace

double series_time_step(double dom, int nom) {
  return 2.0 * std::numbers::pi / (2.0 * static_cast<double>(nom) * dom);
}

void prepare_transform(std::size_t n) {
  if (n == 0) return;
  if (n > INT_MAX) throw std::length_error("spectrum too long for one transform");
  plan_for(static_cast<int>(n));
}

std::vector<double> spectrum_to_series(std::span<const std::complex<double>> g, double dom,
                                       sign_convention sc, int oversampling) {
  const std::size_t nom = g.size();
  if (nom == 0) return {};
  if (oversampling < 1) throw std::invalid_argument("oversampling must be 1 or more");
  const std::size_t bins = nom * static_cast<std::size_t>(oversampling);
  if (bins > INT_MAX / 2) throw std::length_error("spectrum too long for one transform");
  const std::size_t n = 2 * bins;

  // FFTW's backward real transform sums X_k exp(+2 pi i k m / N) over the
  // two-sided Hermitian spectrum, given X_0 .. X_{N/2}. The unchanged
  // convention needs exp(-iwt); its conjugate spectrum gives the same real sum.
  std::vector<std::complex<double>> x(bins + 1, 0.0);
  for (std::size_t k = 1; k <= nom; ++k)
    x[k] = sc == sign_convention::changed ? g[k - 1] : std::conj(g[k - 1]);
  // The last bin of the record has no partner: only its cosine part is real.
  // On a finer grid it is an ordinary bin, which the transform counts twice.
  x[nom] = oversampling == 1 ? x[nom].real() : 0.5 * x[nom].real();

  std::vector<double> out(n);
  run_backward_transform(x, out);

  // 1/(N dt) = dom/(2 pi): the sum over frequencies is (1/2pi) * integral of
  // G exp(-+iwt) dw taken with the step dom.
  const double scale = dom / (2.0 * std::numbers::pi);
  for (double& v : out) v *= scale;
  return out;
}

}  // namespace varod::motion
