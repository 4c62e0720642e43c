/*
 * Applies Butterworth gains as a product of a low-cut and a high-cut factor, in place, to a
 * one-sided spectrum whose bin k-1 lies at k*dom/(2 pi) Hz. A filter without corners leaves the
 * spectrum untouched and is described as "none".
 */
#include "motion/filters.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace varod::motion {

bool is_pass_through(const band_filter& b) { return b.lowcut <= 0.0 && b.highcut <= 0.0; }

double filter_gain(const band_filter& b, double f) {
  const double n2 = 2.0 * b.order;
  double gain = 1.0;
  // A power that overflows gives a gain of 0, as it should far beyond a corner.
  if (b.lowcut > 0.0) gain /= std::sqrt(1.0 + std::pow(b.lowcut / f, n2));
  if (b.highcut > 0.0) gain /= std::sqrt(1.0 + std::pow(f / b.highcut, n2));
  return gain;
}

void apply_filter(std::span<std::complex<double>> g, double dom, const band_filter& b) {
  if (is_pass_through(b)) return;
  // k starts at 1, so f is never 0 and lowcut/f stays finite.
  for (std::size_t k = 1; k <= g.size(); ++k)
    g[k - 1] *= filter_gain(b, static_cast<double>(k) * dom / (2.0 * std::numbers::pi));
}

std::string filter_description(const band_filter& b) {
  if (is_pass_through(b)) return "none";
  std::ostringstream s;
  s << "zero-phase Butterworth, order " << b.order;
  if (b.lowcut > 0.0) s << ", low cut " << b.lowcut << " Hz";
  if (b.highcut > 0.0) s << ", high cut " << b.highcut << " Hz";
  return s.str();
}

}  // namespace varod::motion
