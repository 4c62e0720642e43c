// The measures of a run from its result spectra, through the motion
// library: the motion of each point by the inverse transform, its velocity
// by integration in the frequency domain, and RotD50 peaks and PSA.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "motion/integration.h"
#include "motion/parameter_log.h"
#include "motion/result_spectra.h"
#include "motion/rotd.h"
#include "motion/series.h"
#include "study/run_measures.h"

namespace varod::study {

namespace {

namespace kv = varod::motion;

// Zero-phase Butterworth filters of the given order on a one-sided spectrum
// (bin k-1 at k*dom rad/s): the amplitude 1/sqrt(1 + (fc/f)^2n) of the low
// cut and 1/sqrt(1 + (f/fc)^2n) of the high cut, the phase untouched.
void filter(std::vector<std::complex<double>>& g, double dom, const collect_settings& cs) {
  if (!cs.lowcut && !cs.highcut) return;
  const double n2 = 2.0 * cs.order;
  for (std::size_t k = 0; k < g.size(); ++k) {
    const double f = static_cast<double>(k + 1) * dom / (2.0 * std::numbers::pi);
    double h = 1.0;
    if (cs.lowcut) h /= std::sqrt(1.0 + std::pow(*cs.lowcut / f, n2));
    if (cs.highcut) h /= std::sqrt(1.0 + std::pow(f / *cs.highcut, n2));
    g[k] *= h;
  }
}

// RotD50 of the peak of two orthogonal components: the median over the
// directions 0, 1, ... 179 degrees of the peak of x cos(theta) + y sin(theta).
double rotd50_peak(const std::vector<double>& x, const std::vector<double>& y) {
  std::array<double, 180> peaks{};
  for (int deg = 0; deg < 180; ++deg) {
    const double th = deg * std::numbers::pi / 180.0;
    const double c = std::cos(th), s = std::sin(th);
    double peak = 0.0;
    for (std::size_t m = 0; m < x.size(); ++m)
      peak = std::max(peak, std::fabs(c * x[m] + s * y[m]));
    peaks[static_cast<std::size_t>(deg)] = peak;
  }
  std::sort(peaks.begin(), peaks.end());
  return 0.5 * (peaks[89] + peaks[90]);
}

}  // namespace

run_measures measure_run(const std::filesystem::path& run_dir, const collect_settings& cs) {
  const kv::result_spectra spectra = kv::read_result_spectra(run_dir / "grfault.axyz");
  const auto log = kv::read_parameter_log(run_dir / "fort.10");
  if (!log || !log->sign || log->conflicting_signs) {
    throw std::runtime_error((run_dir / "fort.10").string() + ": no single sign-convention line");
  }
  if (log->nob && static_cast<std::size_t>(*log->nob) != spectra.points.size()) {
    throw std::runtime_error((run_dir / "fort.10").string() + ": not the log of " +
                             (run_dir / "grfault.axyz").string());
  }
  const double dom = kv::frequency_step(spectra.dom, *log);
  const double dt = kv::series_time_step(dom, spectra.nom);

  // The transforms first, one at a time (FFTW plans are made by one thread),
  // then the oscillators and rotations of every point and period on all cores.
  const std::size_t np = spectra.points.size();
  std::vector<std::array<std::vector<double>, 4>> series(np);  // ax, ay, vx, vy
  for (std::size_t i = 0; i < np; ++i) {
    const kv::point_spectra& p = spectra.points[i];
    auto gx = p.x;
    auto gy = p.y;
    filter(gx, dom, cs);
    filter(gy, dom, cs);
    series[i][0] = kv::spectrum_to_series(gx, dom, *log->sign);
    series[i][1] = kv::spectrum_to_series(gy, dom, *log->sign);
    series[i][2] =
        kv::spectrum_to_series(kv::integrate_spectrum(gx, dom, *log->sign), dom, *log->sign);
    series[i][3] =
        kv::spectrum_to_series(kv::integrate_spectrum(gy, dom, *log->sign), dom, *log->sign);
  }

  run_measures out;
  out.stations.resize(np);
  const std::size_t nq = cs.periods.size() + 2;  // PGA, PGV, then PSA
  for (auto& m : out.stations) m.psa.resize(cs.periods.size());
#pragma omp parallel for schedule(dynamic)
  for (std::size_t job = 0; job < np * nq; ++job) {
    const std::size_t i = job / nq, q = job % nq;
    const auto& s = series[i];
    station_measures& m = out.stations[i];
    if (q == 0) {
      m.pga = rotd50_peak(s[0], s[1]);
    } else if (q == 1) {
      m.pgv = rotd50_peak(s[2], s[3]);
    } else {
      m.psa[q - 2] = kv::rotd(s[0], s[1], dt, cs.periods[q - 2], cs.damping).rotd50;
    }
  }
  return out;
}

}  // namespace varod::study
