/*
 * Runs the pending runs as child processes, at most `jobs` at a time, and records each end in its
 * run folder so that read_run_status can tell done from failed. The map `running` ties each child
 * pid to its index in plan.runs. The loop starts runs, waits for a stop signal with a timeout,
 * then reaps without blocking. Stop signals stay blocked while the queue is alive and are picked
 * up by signals.wait. A stop sends SIGINT to each running child and starts nothing more. An
 * exception stops and waits for every child before it is rethrown.
 */
#include "study/run_queue.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>

#include "study/files.h"
#include "study/stop_signals.h"

namespace varod::study {

// Rounds to whole seconds and clamps negatives to 0: 3725 s gives "1:02:05", 125 s gives "2:05".
std::string clock_text(double seconds) {
  const long s = std::lround(std::max(seconds, 0.0));
  char buf[32];
  if (s >= 3600) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  }
  return buf;
}

queue_report run_queue(const study_plan& plan, const std::vector<std::size_t>& pending,
                       const run_options& options, int jobs, std::ostream& progress, bool terminal,
                       const std::function<void(std::size_t, const run_status&)>& finished) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };

  queue_report report;
  const blocked_stop_signals signals;
  std::map<pid_t, std::size_t> running;  // process -> run index
  std::size_t next = 0;

  // Only signals the children; their ends are collected by reap or by the catch block.
  auto stop_all = [&] {
    for (const auto& [pid, k] : running) ::kill(pid, SIGINT);
  };
  // Remaining time is the mean time per finished run times the runs left. For example, 4 finished
  // in 120 s with 10 pending gives 30 x 6 = 180 s, "3:00". The escape sequence returns to the line
  // start and clears it.
  auto show = [&] {
    if (!terminal) return;
    const double t = elapsed();
    std::string line = "runs: " + std::to_string(report.finished) + " of " +
                       std::to_string(pending.size()) + " done";
    if (!report.failed.empty()) line += " (" + std::to_string(report.failed.size()) + " failed)";
    line += ", " + std::to_string(running.size()) + " running, elapsed " + clock_text(t);
    if (report.finished > 0 && !report.interrupted) {
      const double left = t / static_cast<double>(report.finished) *
                          static_cast<double>(pending.size() - report.finished);
      line += ", about " + clock_text(left) + " left";
    }
    if (report.interrupted) line += ", stopping";
    progress << "\r\033[K" << line << std::flush;
  };
  // The WNOHANG loop collects every child that has ended by now; pids not in `running` are
  // skipped.
  auto reap = [&] {
    int ws = 0;
    pid_t pid = 0;
    while ((pid = ::waitpid(-1, &ws, WNOHANG)) > 0) {
      auto it = running.find(pid);
      if (it == running.end()) continue;
      const std::size_t k = it->second;
      running.erase(it);
      const int code = exit_code(ws);
      // A nonzero exit while a stop signal is still pending is taken as that interrupt, so the run
      // is not recorded as failed.
      if (code != 0 && !report.interrupted && signals.stop_pending()) {
        report.interrupted = true;
        stop_all();
      }
      const std::filesystem::path dir = run_folder(plan, plan.runs[k]);
      // After an interrupt a run that did not end normally was stopped by
      // it: it stays pending.
      if (report.interrupted && code != 0) continue;
      record_exit(dir, code, code == 0 ? "" : run_message(dir));
      const run_status s = read_run_status(dir);
      ++report.finished;
      // An exit 0 without both result files reads as pending, so it is counted as failed too.
      if (s.state != run_state::done) report.failed.push_back(k);
      if (!terminal) {
        progress << (s.state == run_state::done ? "done   " : "failed ") << plan.runs[k].id << " ("
                 << report.finished << " of " << pending.size() << ", elapsed "
                 << clock_text(elapsed());
        if (s.state != run_state::done)
          progress << "; status " << s.exit_status << ": " << s.message;
        progress << ")\n" << std::flush;
      }
      if (finished) finished(k, s);
    }
  };

  try {
    for (;;) {
      // A `jobs` below 1 is treated as 1.
      while (!report.interrupted && running.size() < static_cast<std::size_t>(std::max(jobs, 1)) &&
             next < pending.size()) {
        const std::size_t k = pending[next++];
        const std::filesystem::path dir = run_folder(plan, plan.runs[k]);
        // The old exit-status goes before the start, so a stale status cannot make the new attempt
        // look ended; record_start needs the pid, so it comes after start_run.
        clear_exit(dir);
        const pid_t pid = start_run(options, dir);
        running[pid] = k;
        record_start(dir, pid);
      }
      if (running.empty()) break;
      show();
      // The short timeout keeps the terminal line fresh; each wake-up also reaps.
      const int sig = signals.wait(terminal ? 0.5 : 5.0);
      if (blocked_stop_signals::is_stop(sig) && !report.interrupted) {
        report.interrupted = true;
        stop_all();
      }
      reap();
    }
  } catch (...) {
    report.interrupted = true;
    stop_all();
    while (!running.empty()) {
      int ws = 0;
      // Blocks for each child; EINTR is retried, and any other error ends the wait.
      const pid_t pid = ::waitpid(-1, &ws, 0);
      if (pid < 0 && errno != EINTR) break;
      running.erase(pid);
    }
    throw;
  }
  show();
  if (terminal) progress << "\n" << std::flush;
  return report;
}

}  // namespace varod::study
