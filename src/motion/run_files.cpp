/*
 * Reads one run's result file and the parameter log fort.10 beside it while holding a shared flock
 * on the folder's run lock file, so a run holding the exclusive lock finishes writing before
 * anything is read. read_run takes the lock, reads both files, and compares the log's modification
 * time with the result file's. log_mismatch then checks the log against the result in a fixed
 * order and returns the first reason it finds. Only when it finds none is the frequency step taken
 * from frequency_step with the log; otherwise the result file's dom stands.
 */
#include "motion/run_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <numbers>
#include <sstream>

namespace varod::motion {

namespace {

// Modification time of a file in nanoseconds; 0 when it cannot be read.
long long modified_ns(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  // Seconds and nanoseconds are combined so that two files written within the same second still
  // order by time.
  return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

// Seven significant digits: 2 pi/(512*0.01) = 1.2271846... prints as 1.227185.
std::string number(double v) {
  std::ostringstream s;
  s.precision(7);
  s << v;
  return s.str();
}

}  // namespace

run_folder_lock::run_folder_lock(const std::filesystem::path& dir,
                                 const std::function<void()>& waiting) {
  fd_ = ::open((dir / run_lock_name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return;  // no lock file, or not ours to read: nothing to wait for
  // Trying first without blocking tells a free lock from a held one, so `waiting` is called only
  // when a run holds it.
  if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    if (waiting) waiting();
    // The blocking wait is started again when a signal interrupts it.
    while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
    }
  }
}

run_folder_lock::~run_folder_lock() {
  // Closing the descriptor releases the shared lock.
  if (fd_ >= 0) ::close(fd_);
}

// The checks run in order and the first one that fails gives the message.
std::string log_mismatch(const parameter_log& log, bool newer_than_result,
                         const result_spectra& result) {
  if (!log.ends_with_synthesis)
    return "it does not end as the log of a complete run (with the \"Radiation Coefficients\" "
           "block): it is the log of a run that stopped before its result file was written";
  if (newer_than_result)
    return "it is newer than the result file: it is the log of a later run that did not write "
           "its result file (if the files were copied, give the result file the later time)";
  if (log.conflicting_signs)
    return "it says both that the signs were changed and that they were not: it holds more "
           "than one run";
  if (log.nom && *log.nom != result.nom)
    return "it is the log of another run (" + std::to_string(*log.nom) +
           " frequencies, the result file has " + std::to_string(result.nom) + ")";
  const auto nob = static_cast<long long>(result.points.size());
  if (log.nob && *log.nob != nob)
    return "it is the log of another run (" + std::to_string(*log.nob) +
           " points, the result file has " + std::to_string(nob) + ")";
  if (log.nt && log.dt && *log.nt > 0 && *log.dt > 0.0) {
    // dt has four decimals in the log, dom six in the result file.
    const double dom = 2.0 * std::numbers::pi / (*log.nt * *log.dt);
    // The log's dt is rounded to 0.5e-4, which moves dom by about dom*0.5e-4/dt; the result's six
    // decimals add 0.5e-6. For nt = 512 and dt = 0.02: dom = 0.6135923, tolerance = 0.0015340 +
    // 0.0000005 = 0.0015345.
    const double tolerance = dom * 0.5e-4 / *log.dt + 0.5e-6;
    if (std::fabs(dom - result.dom) > tolerance * (1.0 + 1e-9))
      return "its time step " + number(*log.dt) + " s and " + std::to_string(*log.nt) +
             " samples give a frequency step of " + number(dom) + " rad/s, the result file has " +
             number(result.dom) + " rad/s";
  }
  // Half a unit in the seventh decimal plus half in the sixth: 0.6135923 against 0.613592 passes,
  // 0.6235923 does not.
  if (log.dom && std::fabs(*log.dom - result.dom) > (0.5e-6 + 0.5e-7) * (1.0 + 1e-6))
    return "its frequency step " + number(*log.dom) + " rad/s is not the result file's " +
           number(result.dom) + " rad/s";
  return "";
}

run_files read_run(const std::filesystem::path& result_path, const std::function<void()>& waiting) {
  // A bare file name has an empty parent, so the lock file and fort.10 are then looked for in the
  // working folder.
  const std::filesystem::path dir =
      result_path.parent_path().empty() ? std::filesystem::path(".") : result_path.parent_path();
  // The lock is held until read_run returns, over both reads and the two time stamps.
  const run_folder_lock lock(dir, waiting);
  run_files run;
  run.result = read_result_spectra(result_path);
  run.log_path = dir / "fort.10";
  run.log = read_parameter_log(run.log_path);
  run.dom = run.result.dom;
  if (run.log) {
    // A time that cannot be read counts as 0, so a log whose time is unknown is never taken as
    // newer.
    const bool newer = modified_ns(run.log_path) > modified_ns(result_path);
    run.log_mismatch = log_mismatch(*run.log, newer, run.result);
    if (run.log_mismatch.empty()) run.dom = frequency_step(run.result.dom, *run.log);
  }
  return run;
}

}  // namespace varod::motion
