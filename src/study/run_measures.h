#pragma once

// What `collect` needs of the complete runs, whatever computes it: the
// intensity measures of each run at each of its observation points (the
// stations of its batch, in order), and what the empirical model needs of
// the fault. The program computes both from the runs' files with the motion
// library (measure_run.cpp); the tests feed known numbers.

#include <filesystem>
#include <functional>
#include <vector>

#include "study/stations.h"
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

// The program's measure function: the motion of each point as the motion
// library derives it from the result spectra (the filters on the spectrum,
// velocity by integration in the frequency domain, the exact response
// spectra), its RotD50 PSA, and RotD50 of the peaks of acceleration and
// velocity.
run_measures measure_run(const std::filesystem::path& run_dir, const collect_settings& settings);

// The fault as the empirical model sees it: the moment magnitude, the
// slip-weighted mean rake (degrees) and the Joyner-Boore distance (m) of each
// station of the study. Every run of a study has the same fault (a scenario
// changes where and how fast it ruptures, not its plane, slip or rake), so
// one complete run gives them for all.
struct fault_facts {
  double mw = 0;
  double mean_rake = 0;
  std::vector<double> rjb;  // m, per station
};

// Reads them from the log of the run in `run_dir`, for `stations`. Throws
// std::runtime_error naming the file when the log cannot be used.
using fault_function = std::function<fault_facts(const std::filesystem::path& run_dir,
                                                 const std::vector<station>& stations)>;

// The program's fault function: the motion library's reading of the log
// fort.10 (the seismic moment, the sub-faults' slip, rake and place).
fault_facts fault_of_run(const std::filesystem::path& run_dir,
                         const std::vector<station>& stations);

}  // namespace varod::study
