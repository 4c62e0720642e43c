#pragma once

// The intensity measures of one complete run, at each of its observation
// points (the stations of its batch, in order): what `collect` needs of a
// run, whatever computes it.

#include <filesystem>
#include <functional>
#include <vector>

#include "study/study_file.h"

namespace varod::study {

// RotD50 of the two horizontal components (x and y of the model) of the
// simulated motion, as the run wrote it (no free-surface factor): PGA and PSA
// in m/s^2 at the collect periods and damping, PGV in m/s.
struct station_measures {
  double pga = 0;
  double pgv = 0;
  std::vector<double> psa;
};

struct run_measures {
  std::vector<station_measures> stations;
};

// Computes the measures of the run in `run_dir` (grfault.axyz and fort.10)
// with the collect settings (filters, periods, damping). Throws
// std::runtime_error naming the file when the run's files cannot be used.
using measure_function = std::function<run_measures(const std::filesystem::path& run_dir,
                                                    const collect_settings& settings)>;

// The program's measure function: the motion computed from the result
// spectra as kvelplot computes it.
run_measures measure_run(const std::filesystem::path& run_dir, const collect_settings& settings);

}  // namespace varod::study
