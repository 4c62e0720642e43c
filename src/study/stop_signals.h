#pragma once

// The signals that stop the runs of a study (SIGINT from a terminal,
// SIGTERM and SIGHUP, as Slurm and shells send them), taken in order rather
// than by handlers: while an object of this class lives they are blocked,
// with SIGCHLD, and the code that waits for its runs takes them with wait().

#include <signal.h>

namespace varod::study {

class blocked_stop_signals {
 public:
  blocked_stop_signals();
  // Signals still pending (a SIGCHLD of the last run) are taken, not
  // delivered to their default action once unblocked.
  ~blocked_stop_signals();
  blocked_stop_signals(const blocked_stop_signals&) = delete;
  blocked_stop_signals& operator=(const blocked_stop_signals&) = delete;

  // True when a stop signal waits to be taken: a Ctrl-C reaches the runs and
  // this process at once, and a run it ended must not count as failed.
  bool stop_pending() const;

  // The next signal (a stop signal or SIGCHLD), or 0 after `seconds`.
  int wait(double seconds) const;

  static bool is_stop(int sig) { return sig == SIGINT || sig == SIGTERM || sig == SIGHUP; }

 private:
  sigset_t set_, old_;
};

}  // namespace varod::study
