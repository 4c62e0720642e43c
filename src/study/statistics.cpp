/*
 * Summarises positive samples. percentile interpolates in a sorted copy, and log_statistics_of
 * takes the mean and sample spread of the natural logarithms, then the 16th and 84th percentiles
 * of the raw values.
 */
#include "study/statistics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace varod::study {

double percentile(std::span<const double> values, double p) {
  if (values.empty()) throw std::invalid_argument("percentile of no values");
  std::vector<double> v(values.begin(), values.end());
  std::sort(v.begin(), v.end());
  // With 5 values and p = 16 the rank is 0.16 × 4 = 0.64, giving v[0] + 0.64 (v[1] − v[0]); a p
  // outside 0 to 100 is clamped first.
  const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(rank));
  // For one value the rank is 0 and hi stays 0, so the result is that value.
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (rank - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

log_statistics log_statistics_of(std::span<const double> values) {
  if (values.empty()) throw std::invalid_argument("statistics of no values");
  double sum = 0;
  for (double x : values) {
    // Written as !(x > 0) so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(x > 0) || !std::isfinite(x))
      throw std::invalid_argument("a value is not positive and finite");
    sum += std::log(x);
  }
  const double n = static_cast<double>(values.size());
  const double mean = sum / n;
  log_statistics s;
  s.count = values.size();
  s.geometric_mean = std::exp(mean);
  if (values.size() >= 2) {
    double ss = 0;
    for (double x : values) ss += (std::log(x) - mean) * (std::log(x) - mean);
    s.sigma_ln = std::sqrt(ss / (n - 1));
  }
  s.p16 = percentile(values, 16);
  s.p84 = percentile(values, 84);
  return s;
}

}  // namespace varod::study
