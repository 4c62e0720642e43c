#include "textio/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textio/units.h"

namespace varod::textio {

namespace {

// Plain arrays, so that the signal handler reads nothing the allocator owns.
constexpr int table_slots = 256;
constexpr std::size_t table_path = 4096;
char g_path[table_slots][table_path];
volatile std::sig_atomic_t g_used[table_slots];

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

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool make_temp_file(const std::string& target, temp_file& t) {
  // "dir/name" -> "dir/.name.XXXXXX": hidden, and in the same file system so
  // that the final rename replaces the old file in one step.
  const std::size_t slash = target.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string tmpl = target.substr(0, base) + "." + target.substr(base) + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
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

void forget_temp_file(temp_file& t) {
  if (t.slot >= 0) g_used[t.slot] = 0;
  t.slot = -1;
  t.path.clear();
  t.fd = -1;
}

void unlink_temporaries() noexcept {
  for (int i = 0; i < table_slots; ++i) {
    if (g_used[i] != 0) {
      ::unlink(g_path[i]);
      g_used[i] = 0;
    }
  }
}

}  // namespace varod::textio
