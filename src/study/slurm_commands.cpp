/*
 * Runs Slurm's client programs and reads their answers. find_on_path locates a program, and
 * run_command spawns it, reads both output pipes together until they close, then waits for it.
 * read_queue and cluster_max_array_task build on these and pass the output to parse_squeue and
 * max_array_task. A missing program, a failed start or a nonzero status becomes no answer or the
 * 1000 fallback limit.
 */
#include "study/slurm_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "study/files.h"
#include "study/varod_process.h"

extern char** environ;

namespace varod::study {

std::optional<std::filesystem::path> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    // An empty PATH entry, as in "a::b" or a leading ':', stands for the current folder.
    if (folder.empty()) folder = ".";
    const std::filesystem::path p = std::filesystem::path(folder) / name;
    std::error_code ec;
    // Only a regular file this process may execute counts, and the first matching folder in PATH
    // wins.
    if (std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

command_output run_command(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::function<void(const std::string&)>& on_line) {
  int out[2], err[2];
  // O_CLOEXEC keeps the pipe ends out of other programs; the dup2 file actions give the child its
  // own copies on 1 and 2 without that flag.
  if (::pipe2(out, O_CLOEXEC) != 0)
    throw io_error("cannot start " + program.string() + ": " + std::strerror(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    // errno is saved before close, which may change it.
    const int e = errno;
    ::close(out[0]);
    ::close(out[1]);
    throw io_error("cannot start " + program.string() + ": " + std::strerror(e));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> words = args;
  words.insert(words.begin(), program.string());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn reports failure in its return value, not in errno, hence strerror(rc).
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent closes its write ends right after the spawn. While they stay open, read never sees
  // end of file and the loop below never ends.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw io_error("cannot start " + program.string() + ": " + std::strerror(rc));
  }

  command_output result;
  std::string line;  // the standard output's line being printed
  // A line the caller could not take (on_line threw) ends the calls, not the
  // command: its output is still drained and the process waited for, and the
  // exception is thrown again after that.
  std::exception_ptr failed;
  auto take_line = [&] {
    if (!on_line || failed) return;
    try {
      on_line(line);
    } catch (...) {
      failed = std::current_exception();
    }
  };
  // Both pipes are polled together, so a program that fills one pipe is not left blocked while
  // only the other is read.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_streams = 2;
  while (open_streams > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (pollfd& f : fds) {
      if (f.fd < 0 || f.revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(f.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // A read of 0 is end of file. The stream is then dropped by setting fd to -1, which poll
      // ignores.
      if (n <= 0) {
        ::close(f.fd);
        f.fd = -1;
        --open_streams;
        continue;
      }
      const std::string text(buf, static_cast<std::size_t>(n));
      // A line may span several reads, so it is built up in line and handed over at each '\n'.
      if (f.fd == out[0]) {
        result.out += text;
        for (char c : text) {
          if (c != '\n') {
            line += c;
            continue;
          }
          take_line();
          line.clear();
        }
      } else {
        result.err += text;
      }
    }
  }
  // A last line without a line end is still handed over, as "three" is for printf three.
  if (!line.empty()) take_line();
  int ws = 0;
  // waitpid is retried when a signal interrupts it. Waiting before rethrowing leaves no zombie
  // behind.
  while (::waitpid(pid, &ws, 0) < 0) {
    if (errno != EINTR)
      throw io_error("waiting for " + program.string() + ": " + std::strerror(errno));
  }
  if (failed) std::rethrow_exception(failed);
  result.status = exit_code(ws);
  return result;
}

std::optional<std::vector<queued_task>> read_queue(const std::string& name) {
  const std::optional<std::filesystem::path> squeue = find_on_path("squeue");
  if (!squeue) return std::nullopt;
  try {
    // --noheader and this format give exactly the three '|'-separated fields parse_squeue reads;
    // --array prints array tasks one per line.
    const command_output r =
        run_command(*squeue, {"--noheader", "--array", "--name=" + name, "--format=%F|%K|%T"});
    if (r.status != 0) return std::nullopt;
    return parse_squeue(r.out);
  } catch (const io_error&) {
    return std::nullopt;
  }
}

int cluster_max_array_task() {
  const std::optional<std::filesystem::path> scontrol = find_on_path("scontrol");
  if (!scontrol) return max_array_task("");
  try {
    const command_output r = run_command(*scontrol, {"show", "config"});
    // A failing scontrol is read as an empty config, which gives the 1000 fallback.
    return max_array_task(r.status == 0 ? r.out : "");
  } catch (const io_error&) {
    return max_array_task("");
  }
}

}  // namespace varod::study
