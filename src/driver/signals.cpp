#include "driver/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "driver/run.h"
#include "textio/units.h"

namespace varod {

namespace {

void say(const char* text) {
  // write(2) is async-signal-safe; nothing useful can be done if it fails.
  if (::write(2, text, std::strlen(text)) < 0) return;
}

void on_stop_signal(int sig) {
  say(sig == SIGINT ? "Interrupt\n" : sig == SIGHUP ? "Hangup\n" : "Killed\n");
  textio::unlink_temporaries();
  _exit(exit_stopped);
}

void on_fatal_signal(int sig) {
  say(sig == SIGFPE ? "Floating Exception\n" : "IOT Trap\n");
  textio::unlink_temporaries();
  ::signal(SIGABRT, SIG_DFL);
  ::abort();
}

void install(int sig, void (*handler)(int), bool keep_if_ignored) {
  struct sigaction old {};
  if (keep_if_ignored && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_signal_handlers() {
  install(SIGINT, on_stop_signal, true);
  install(SIGTERM, on_stop_signal, false);
  // The terminal closed: a stop like the others (nohup leaves it ignored).
  install(SIGHUP, on_stop_signal, true);
  install(SIGFPE, on_fatal_signal, false);
  install(SIGABRT, on_fatal_signal, false);
  ::signal(SIGXFSZ, SIG_IGN);
  // A console piped into a program that quit: the write fails with EPIPE and
  // the run ends with the fatal report, its temporaries removed.
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace varod
