/*
 * Blocks SIGINT, SIGTERM, SIGHUP and SIGCHLD while the object lives, so that they stay pending and
 * are taken one at a time with sigtimedwait. The destructor drains whatever is still pending and
 * then restores the previous mask.
 */
#include "study/stop_signals.h"

#include <cmath>
#include <ctime>
#include <initializer_list>

namespace varod::study {

blocked_stop_signals::blocked_stop_signals() {
  sigemptyset(&set_);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&set_, sig);
  ::sigprocmask(SIG_BLOCK, &set_, &old_);
}

blocked_stop_signals::~blocked_stop_signals() {
  timespec zero{0, 0};
  // A zero timeout takes each pending signal without waiting, and the loop ends when none is left.
  while (::sigtimedwait(&set_, nullptr, &zero) > 0) {
  }
  ::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

bool blocked_stop_signals::stop_pending() const {
  sigset_t p;
  sigemptyset(&p);
  ::sigpending(&p);
  return sigismember(&p, SIGINT) == 1 || sigismember(&p, SIGTERM) == 1 ||
         sigismember(&p, SIGHUP) == 1;
}

int blocked_stop_signals::wait(double seconds) const {
  timespec t{static_cast<time_t>(seconds),
             static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
  const int sig = ::sigtimedwait(&set_, nullptr, &t);
  return sig > 0 ? sig : 0;
}

}  // namespace varod::study
