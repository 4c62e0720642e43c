#include "driver/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "driver/run.h"
#include "textio/temp_files.h"

namespace varod {

namespace {

// The signals that end a run as a stop, with the line each writes.
struct stop_signal {
  int sig;
  const char* message;
};
constexpr stop_signal stop_signals[] = {
    {SIGINT, "Interrupt\n"},
    {SIGTERM, "Killed\n"},
    {SIGHUP, "Hangup\n"},
    {SIGQUIT, "Quit\n"},
    {SIGUSR1, "User defined signal 1\n"},
    {SIGUSR2, "User defined signal 2\n"},
    {SIGALRM, "Alarm clock\n"},
    {SIGVTALRM, "Virtual timer expired\n"},
    {SIGPROF, "Profiling timer expired\n"},
    {SIGXCPU, "CPU time limit exceeded\n"},
};

sigset_t g_stops;

void say(const char* text) {
  // Nothing useful can be done if the error stream is gone.
  if (::write(2, text, std::strlen(text)) < 0) return;
}

const char* message_of(int sig) {
  for (const stop_signal& s : stop_signals)
    if (s.sig == sig) return s.message;
  return "Killed\n";
}

// The one thread that takes the stop signals (every other thread has them
// blocked). It removes the output files under construction and ends the
// process, unless the run's files have already been committed: then the
// run is complete and ends on its own.
void take_stops() {
  for (;;) {
    int sig = 0;
    if (::sigwait(&g_stops, &sig) != 0) continue;
    if (!textio::remove_temporaries_for_stop()) continue;
    say(message_of(sig));
    ::_exit(exit_stopped);
  }
}

void on_fault_signal(int sig) {
  say(sig == SIGFPE ? "Floating Exception\n" : "IOT Trap\n");
  textio::unlink_temporaries();
  ::signal(SIGABRT, SIG_DFL);
  ::abort();
}

bool ignored_at_start(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

void install_signal_handlers() {
  sigemptyset(&g_stops);
  for (const stop_signal& s : stop_signals) {
    // nohup and background jobs leave some ignored: they stay so. A
    // termination request always stops the run.
    if (s.sig != SIGTERM && ignored_at_start(s.sig)) continue;
    ::signal(s.sig, SIG_DFL);
    sigaddset(&g_stops, s.sig);
  }
  // Blocked here, before any other thread exists, so that every thread
  // started later (the OpenMP workers) has them blocked too.
  ::pthread_sigmask(SIG_BLOCK, &g_stops, nullptr);
  std::thread(take_stops).detach();

  for (int sig : {SIGFPE, SIGABRT}) {
    struct sigaction sa {};
    sa.sa_handler = on_fault_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
  // A file-size limit and a console piped into a program that quit make the
  // writes fail (EFBIG, EPIPE): the run ends with the fatal report and its
  // files under construction are discarded.
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace varod
