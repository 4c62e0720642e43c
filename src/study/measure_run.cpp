// What collect takes of a run, through the motion library: the motion of
// each point and its measures from the result spectra, and the fault from
// the parameter log.

#include <exception>
#include <numbers>
#include <stdexcept>

#include "motion/fault_distances.h"
#include "motion/ground_motion.h"
#include "motion/rotd.h"
#include "motion/run_files.h"
#include "study/run_measures.h"

namespace varod::study {

run_measures measure_run(const std::filesystem::path& run_dir, const collect_settings& cs) {
  // A complete run's folder is not locked by a run; should one start there
  // again, its files are read when it has ended.
  const motion::run_files files = motion::read_run(run_dir / "grfault.axyz", [] {});
  if (!files.log_belongs()) {
    throw std::runtime_error(files.log_path.string() + ": " +
                             (files.log ? files.log_mismatch : std::string("missing")) +
                             " (not the log of " + (run_dir / "grfault.axyz").string() + ")");
  }
  motion::motion_options options;
  options.sign = *files.log->sign;
  options.scale = 1.0;  // m
  options.filter = {cs.lowcut.value_or(0.0), cs.highcut.value_or(0.0), cs.order};
  options.periods = cs.periods;
  options.dampings = {cs.damping};
  options.smooth_fourier = false;
  motion::prepare_point_motion(static_cast<std::size_t>(files.result.nom));

  // The points on all cores; an exception is taken out of the parallel
  // region and thrown after it.
  const std::size_t np = files.result.points.size();
  run_measures out;
  out.stations.resize(np);
  std::vector<std::exception_ptr> failed(np);
#pragma omp parallel for schedule(dynamic)
  for (std::size_t i = 0; i < np; ++i) {
    try {
      const motion::point_motion pm =
          motion::compute_point_motion(files.result.points[i], files.dom, options);
      station_measures& m = out.stations[i];
      m.pga = motion::rotd_of_series(pm.acc[0], pm.acc[1]).rotd50;
      m.pgv = motion::rotd_of_series(pm.vel[0], pm.vel[1]).rotd50;
      m.psa = pm.response.at(0).rotd50;
    } catch (...) {
      failed[i] = std::current_exception();
    }
  }
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
  return out;
}

fault_facts fault_of_run(const std::filesystem::path& run_dir,
                         const std::vector<station>& stations) {
  const std::filesystem::path path = run_dir / "fort.10";
  const std::optional<motion::parameter_log> log = motion::read_parameter_log(path);
  if (!log) throw std::runtime_error(path.string() + ": missing");
  const std::optional<motion::fault_geometry> fault = motion::fault_geometry_from_log(*log);
  const std::optional<double> mw = motion::moment_magnitude(*log);
  if (!fault || !mw) {
    throw std::runtime_error(path.string() +
                             ": its fault (sub-faults, seismic moment) cannot be read");
  }
  fault_facts facts;
  facts.mw = *mw;
  facts.mean_rake = motion::mean_rake(*fault) * 180.0 / std::numbers::pi;
  for (const station& s : stations)
    facts.rjb.push_back(motion::distances(*fault, {s.x, s.y, s.z}).joyner_boore);
  return facts;
}

}  // namespace varod::study
