#pragma once

// Statistics of a positive quantity over the realisations of a study, in the
// log-normal terms ground-motion models use.

#include <cstddef>
#include <optional>
#include <span>

namespace varod::study {

struct log_statistics {
  std::size_t count = 0;
  double geometric_mean = 0;       // exp(mean of ln x): the median of a log-normal
  std::optional<double> sigma_ln;  // sample standard deviation of ln x (n - 1); none below 2 values
  double p16 = 0, p84 = 0;         // 16th and 84th percentiles
};

// The p-th percentile (0 <= p <= 100) of the values: linear interpolation
// between the sorted values at the rank p/100 (n - 1) (NumPy's and R's
// default). One value is every percentile of itself.
double percentile(std::span<const double> values, double p);

// The statistics of values that are all > 0 and finite; throws
// std::invalid_argument otherwise, and for no values.
log_statistics log_statistics_of(std::span<const double> values);

}  // namespace varod::study
