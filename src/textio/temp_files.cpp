#include "textio/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace varod::textio {

namespace {

// The table of hidden names: plain arrays, so that a fault handler reads
// nothing the allocator owns.
constexpr int table_slots = 256;
constexpr std::size_t table_path = 4096;
char g_path[table_slots][table_path];
volatile std::sig_atomic_t g_used[table_slots];

// Held while a hidden name is made, recorded, renamed or removed, and for a
// whole commit; the stop handling takes it before it removes anything.
std::recursive_mutex g_mutex;
bool g_committed = false;  // the last commit is done and nothing was made since

int take_slot(const std::string& path) {
  if (path.size() >= table_path) return -1;
  for (int i = 0; i < table_slots; ++i) {
    if (g_used[i] == 0) {
      std::memcpy(g_path[i], path.c_str(), path.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      g_used[i] = 1;
      return i;
    }
  }
  return -1;
}

void forget_slot(temp_file& t) {
  if (t.slot >= 0) g_used[t.slot] = 0;
  t.slot = -1;
}

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// "dir/name" -> "dir/" and "name".
std::string folder_of(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
}

// "dir/name" -> "dir/.name.XXXXXX": hidden, and in the same file system so
// that the rename replaces the older file in one step.
std::string hidden_pattern(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, base) + "." + target.substr(base) + ".XXXXXX";
}

// A hidden name for target with six letters or digits of its own.
std::string hidden_name(const std::string& target) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  if (state == 0) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    state = static_cast<std::uint64_t>(ts.tv_nsec) ^
            (static_cast<std::uint64_t>(::getpid()) << 32) ^ 0x9e3779b97f4a7c15ULL;
  }
  std::string name = hidden_pattern(target);
  for (std::size_t k = name.size() - 6; k < name.size(); ++k) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    name[k] = letters[state % (sizeof letters - 1)];
  }
  return name;
}

// A named temporary made by mkstemp and recorded in the table.
bool make_named(const std::string& target, temp_file& t) {
  std::string name = hidden_pattern(target);
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (::fchmod(fd, creation_mode()) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(buf.data());
    errno = e;
    return false;
  }
  t.fd = fd;
  t.path = buf.data();
  t.slot = take_slot(t.path);
  return true;
}

// Copies the whole content of descriptor from into descriptor to.
bool copy_content(int from, int to) {
  char buf[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t k = ::write(to, buf + done, static_cast<std::size_t>(n - done));
      if (k < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += k;
    }
    at += n;
  }
}

// An anonymous file gets a hidden name (a link cannot replace a file, a
// rename can). Without /proc the content goes into a named temporary.
bool name_anonymous(const std::string& target, temp_file& t) {
  const std::string proc = "/proc/self/fd/" + std::to_string(t.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = hidden_name(target);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      t.path = name;
      t.slot = take_slot(name);
      return true;
    }
    if (errno == EEXIST) continue;
    if (errno != ENOENT) return false;
    temp_file named;
    if (!make_named(target, named)) return false;
    if (!copy_content(t.fd, named.fd)) {
      const int e = errno;
      discard_temp_file(named);
      errno = e;
      return false;
    }
    ::close(t.fd);
    t = named;
    return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

bool make_temp_file(const std::string& target, temp_file& t) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_committed = false;
  const int fd = ::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (::fchmod(fd, creation_mode()) != 0) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    t = temp_file{fd, "", -1};
    return true;
  }
  // File systems and kernels without anonymous files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  return make_named(target, t);
}

bool commit_temp_file(temp_file& t, const std::string& target) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (t.path.empty() && !name_anonymous(target, t)) {
    const int e = errno;
    discard_temp_file(t);
    errno = e;
    return false;
  }
  const int fd = t.fd;
  t.fd = -1;
  if (::close(fd) != 0 || ::rename(t.path.c_str(), target.c_str()) != 0) {
    const int e = errno;
    discard_temp_file(t);
    errno = e;
    return false;
  }
  forget_slot(t);
  t.path.clear();
  return true;
}

void discard_temp_file(temp_file& t) noexcept {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (t.fd >= 0) ::close(t.fd);
  if (!t.path.empty()) ::unlink(t.path.c_str());
  forget_slot(t);
  t = temp_file{};
}

commit_guard::commit_guard() { g_mutex.lock(); }

commit_guard::~commit_guard() {
  g_committed = true;
  g_mutex.unlock();
}

bool remove_temporaries_for_stop() noexcept {
  g_mutex.lock();  // held until the process ends
  if (g_committed) {
    g_mutex.unlock();
    return false;
  }
  for (int i = 0; i < table_slots; ++i) {
    if (g_used[i] != 0) {
      ::unlink(g_path[i]);
      g_used[i] = 0;
    }
  }
  return true;
}

void unlink_temporaries() noexcept {
  for (int i = 0; i < table_slots; ++i) {
    if (g_used[i] != 0) {
      ::unlink(g_path[i]);
      g_used[i] = 0;
    }
  }
}

void remove_stale_temporaries(const std::string& dir, std::span<const std::string_view> names) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    for (std::string_view name : names) {
      // "." name "." and six letters or digits.
      if (entry.size() != name.size() + 8 || entry[0] != '.' ||
          entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.') {
        continue;
      }
      bool six = true;
      for (char c : entry.substr(name.size() + 2)) {
        six = six && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
      }
      if (six) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
  }
  ::closedir(d);
}

}  // namespace varod::textio
