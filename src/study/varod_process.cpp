/*
 * Starts the varod2009 program for a run and waits for it; the file also finds that program and
 * reads its version. run_once skips runs already done. Otherwise start_run forks a child with the
 * arguments from run_arguments, its output in the run folder's console files and its own thread
 * count, and run_once records the start and the exit around a wait loop that forwards a stop
 * signal. exit_code turns wait statuses into shell-style codes.
 */
#include "study/varod_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "study/files.h"
#include "study/stop_signals.h"

extern char** environ;

namespace varod::study {

namespace {

bool executable(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

// Example without diagnostics: --quiet --results-only --output-dir DIR DIR/kControlFile; start_run
// puts the program name first.
std::vector<std::string> run_arguments(const run_options& o, const std::filesystem::path& run_dir) {
  std::vector<std::string> args = {"--quiet"};
  if (!o.diagnostics) args.push_back("--results-only");
  args.push_back("--output-dir");
  args.push_back(run_dir.string());
  args.push_back((run_dir / kControlFile).string());
  return args;
}

pid_t start_run(const run_options& o, const std::filesystem::path& run_dir) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a child of a forked process.
  const std::filesystem::path dir = std::filesystem::absolute(run_dir);
  std::vector<std::string> args = run_arguments(o, dir);
  args.insert(args.begin(), o.program.string());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Copies the parent's environment, with any OMP_NUM_THREADS replaced by o.threads; 16 is the
  // length of that prefix.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0) env.emplace_back(*e);
  }
  env.push_back("OMP_NUM_THREADS=" + std::to_string(o.threads));
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Both files are opened close-on-exec; the dup2 copies on descriptors 1 and 2 lose that flag, so
  // the child keeps only those copies.
  const int out =
      ::open((dir / kConsoleFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err =
      ::open((dir / kErrorFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || err < 0) {
    const int e = errno;
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    throw io_error(dir.string() + ": cannot write the run's console files: " + std::strerror(e));
  }
  const std::string program = o.program.string();
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The child asks for SIGTERM on its parent's death; if the parent died before that request,
    // the parent pid has changed and the child leaves.
    if (::getppid() != parent) ::_exit(1);
    // The signal mask and ignored dispositions survive execve, so they are reset before the
    // program starts.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(out, 1);
    ::dup2(err, 2);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; status 127 marks it, and the reason goes to the error file.
    const char* why = std::strerror(errno);
    const char* head = "cannot start ";
    [[maybe_unused]] ssize_t n = ::write(2, head, std::strlen(head));
    n = ::write(2, program.c_str(), program.size());
    n = ::write(2, ": ", 2);
    n = ::write(2, why, std::strlen(why));
    n = ::write(2, "\n", 1);
    ::_exit(127);
  }
  // errno is saved before close can change it.
  const int e = errno;
  ::close(out);
  ::close(err);
  if (pid < 0) throw io_error("cannot start " + program + ": " + std::strerror(e));
  return pid;
}

// Example: a run killed by SIGTERM (15) gives 143; a status neither exited nor signalled gives 1.
int exit_code(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

// Returns std::nullopt when stopped, without recording an exit; only the first stop signal is
// forwarded to the child.
std::optional<run_status> run_once(const run_options& o, const std::filesystem::path& run_dir) {
  run_status s = read_run_status(run_dir);
  if (s.state == run_state::done) return s;
  const blocked_stop_signals signals;
  clear_exit(run_dir);
  const pid_t pid = start_run(o, run_dir);
  record_start(run_dir, pid);
  int ws = 0;
  int stop = 0;
  for (;;) {
    // WNOHANG lets each pass reach signals.wait with its 1-second limit; EINTR only repeats the
    // pass.
    const pid_t ended = ::waitpid(pid, &ws, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR)
      throw io_error("waiting for the run in " + run_dir.string() + ": " + std::strerror(errno));
    const int sig = signals.wait(1.0);
    if (blocked_stop_signals::is_stop(sig) && stop == 0) {
      stop = sig;
      ::kill(pid, sig);
    }
  }
  const int code = exit_code(ws);
  // A failing exit may come from a stop signal not yet seen here, so pending signals are read
  // until a wait gives 0; a stop signal among them makes the run count as stopped, not failed.
  if (stop == 0 && code != 0) {
    for (int sig = signals.wait(1.0); sig != 0; sig = signals.wait(1.0)) {
      if (blocked_stop_signals::is_stop(sig)) {
        stop = sig;
        break;
      }
    }
  }
  if (stop != 0) return std::nullopt;
  record_exit(run_dir, code, code == 0 ? "" : run_message(run_dir));
  return read_run_status(run_dir);
}

// A process limited to 4 of 16 cores gets 4.
int available_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

// Searches in order: the given path, VAROD2009, this executable's folder or ../driver beside it,
// then PATH. A given path or VAROD2009 value that is not executable throws instead of searching
// on.
std::filesystem::path find_varod2009(const std::string& given) {
  if (!given.empty()) {
    if (!executable(given)) throw io_error(given + ": not an executable varod2009");
    return std::filesystem::absolute(given);
  }
  if (const char* env = std::getenv("VAROD2009"); env != nullptr && *env != '\0') {
    if (!executable(env))
      throw io_error(std::string("VAROD2009=") + env + ": not an executable varod2009");
    return std::filesystem::absolute(env);
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const auto& p : {self.parent_path() / "varod2009",
                          self.parent_path().parent_path() / "driver" / "varod2009"}) {
      if (executable(p)) return p;
    }
  }
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::filesystem::path p =
          std::filesystem::path(std::string(rest.substr(0, colon))) / "varod2009";
      if (executable(p)) return std::filesystem::absolute(p);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  throw io_error("varod2009 not found: give it with --varod2009 PATH or VAROD2009=PATH");
}

// Returns the first line of the --version output without trailing carriage returns, or an empty
// string when the pipe, the spawn or the exit fails.
std::string program_version(const std::filesystem::path& program) {
  int fd[2];
  if (::pipe2(fd, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string name = program.string();
  std::string flag = "--version";
  char* argv[] = {name.data(), flag.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd[1]);
  // The write end was closed above, so read sees end of file once the child closes its output.
  std::string text;
  if (rc == 0) {
    char buf[256];
    ssize_t n = 0;
    while ((n = ::read(fd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) text.append(buf, static_cast<std::size_t>(n));
    }
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    if (exit_code(ws) != 0) text.clear();
  }
  ::close(fd[0]);
  // Without a newline, find gives npos and the whole text stays.
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace varod::study
