#include "kvelplot/output_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

namespace varod::kvelplot {

namespace fs = std::filesystem;

namespace {

// ---- temporaries to remove when a signal ends the process -------------------

// The names of every temporary not yet committed. Changed only with the
// stop signals blocked, so that the handler never sees it half-changed.
std::vector<std::string>& pending_temporaries() {
  static std::vector<std::string> names;
  return names;
}

constexpr std::array<int, 4> stop_signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : stop_signals) sigaddset(&set, s);
  return set;
}

// The stop signals blocked in this thread while the object lives.
class signals_blocked {
 public:
  signals_blocked() {
    const sigset_t set = stop_set();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~signals_blocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  signals_blocked(const signals_blocked&) = delete;
  signals_blocked& operator=(const signals_blocked&) = delete;

 private:
  sigset_t old_;
};

// The permissions of a new file: mkstemp makes it private, an output file
// is made as any other (0644 less the umask).
mode_t file_mode() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return 0644 & ~mask;
}

void forget(const fs::path& p) {
  const signals_blocked guard;
  auto& v = pending_temporaries();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == p.string()) {
      v.erase(it);
      break;
    }
}

extern "C" void on_stop_signal(int) {
  for (const std::string& name : pending_temporaries()) ::unlink(name.c_str());
  static const char message[] = "kvelplot: interrupted; no file of this run was written\n";
  [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
  ::_exit(1);
}

// A library that cannot go on (FFTW or the fonts out of memory) aborts.
extern "C" void on_abort(int) {
  for (const std::string& name : pending_temporaries()) ::unlink(name.c_str());
  static const char message[] =
      "kvelplot: a library it uses stopped the program (most often for lack of memory); no "
      "file of this run was written\n";
  [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
  ::_exit(2);
}

// ---- writing through a descriptor -------------------------------------------

void write_all(int fd, const std::string& contents, const fs::path& name) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw output_error(name.string() +
                         ": write failed: " + (n < 0 ? std::strerror(errno) : "nothing written"));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The name of a file a run writes: point-NN with one of its endings, or a
// table, picture or the warnings.
bool own_name(const std::string& name) {
  for (const char* fixed :
       {"peaks.csv", "psa.csv", "fourier.csv", "fourier.png", "psa.png", "warnings.txt"})
    if (name == fixed) return true;
  const std::string prefix = "point-";
  if (name.rfind(prefix, 0) != 0) return false;
  std::size_t digits = 0;
  while (prefix.size() + digits < name.size() &&
         std::isdigit(static_cast<unsigned char>(name[prefix.size() + digits])) != 0)
    ++digits;
  if (digits < 2) return false;
  const std::string ending = name.substr(prefix.size() + digits);
  for (const char* e : {".csv", "-motion.png", ".acc.bbp", ".vel.bbp", ".mseed"})
    if (ending == e) return true;
  return false;
}

}  // namespace

bool own_output_name(const std::string& filename) {
  if (own_name(filename)) return true;
  // A temporary: "." NAME "." and six characters of mkstemp, or ".tmp" (the
  // fixed suffix of earlier versions).
  if (filename.size() < 3 || filename[0] != '.') return false;
  const auto dot = filename.rfind('.');
  if (dot == 0) return false;
  const std::string suffix = filename.substr(dot + 1);
  const bool random = suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) != 0;
                      });
  return (random || suffix == "tmp") && own_name(filename.substr(1, dot - 1));
}

void remove_temporaries_on_signals() {
  pending_temporaries();  // made now, not first in a handler
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : stop_signals) sigaddset(&sa.sa_mask, s);
  for (int s : stop_signals) sigaction(s, &sa, nullptr);
  sa.sa_handler = on_abort;
  sigaction(SIGABRT, &sa, nullptr);
}

output_set::output_set(fs::path dir) : dir_(std::move(dir)) {}

output_set::~output_set() {
  for (entry& e : files_) {
    if (e.fd >= 0) ::close(e.fd);
    if (!e.temporary.empty()) {
      std::error_code ec;
      fs::remove(e.temporary, ec);
      forget(e.temporary);
    }
  }
}

output_set::entry& output_set::open_temporary(const std::string& name) {
  std::string pattern = (dir_ / ("." + name + ".XXXXXX")).string();
  int fd = -1;
  {
    // Blocked, so that no signal comes between the file and its record.
    const signals_blocked guard;
    fd = ::mkstemp(pattern.data());
    if (fd >= 0) pending_temporaries().push_back(pattern);
  }
  if (fd < 0)
    throw output_error((dir_ / name).string() + ": cannot create a temporary file in " +
                       dir_.string() + ": " + std::strerror(errno));
  ::fchmod(fd, file_mode());
  files_.push_back({name, pattern, fd});
  return files_.back();
}

void output_set::add(const std::string& name, const std::string& contents) {
  entry& e = open_temporary(name);
  write_all(e.fd, contents, dir_ / name);
  const int fd = e.fd;
  e.fd = -1;
  if (::close(fd) != 0)
    throw output_error((dir_ / name).string() + ": write failed: " + std::strerror(errno));
}

output_set::slot output_set::reserve(const std::string& name) {
  const entry& e = open_temporary(name);
  return {e.fd, e.temporary};
}

void output_set::check_png(const std::string& name) const {
  for (const entry& e : files_) {
    if (e.name != name) continue;
    // A PNG starts with its eight-byte signature and ends with the twelve
    // bytes of the IEND chunk; a picture cut short by a full disk lacks them.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    unsigned char head[8] = {}, tail[12] = {};
    const off_t size = ::lseek(e.fd, 0, SEEK_END);
    const bool complete = size >= 20 && ::pread(e.fd, head, 8, 0) == 8 &&
                          ::pread(e.fd, tail, 12, size - 12) == 12 &&
                          std::memcmp(head, signature, 8) == 0 && std::memcmp(tail, end, 12) == 0;
    if (!complete)
      throw output_error((dir_ / name).string() +
                         ": the picture was not written completely (is the disk full?)");
    return;
  }
  throw output_error((dir_ / name).string() + ": no picture was drawn");
}

void output_set::commit() {
  for (entry& e : files_) {
    if (e.fd >= 0) {
      const int fd = e.fd;
      e.fd = -1;
      if (::close(fd) != 0)
        throw output_error((dir_ / e.name).string() + ": write failed: " + std::strerror(errno));
    }
  }
  std::set<std::string> written;
  for (entry& e : files_) {
    std::error_code ec;
    fs::rename(e.temporary, dir_ / e.name, ec);
    if (ec)
      throw output_error((dir_ / e.name).string() + ": cannot replace the file: " + ec.message());
    forget(e.temporary);
    e.temporary.clear();
    written.insert(e.name);
  }
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(dir_, ec)) {
    const std::string name = item.path().filename().string();
    if (written.count(name) == 0 && own_output_name(name)) {
      std::error_code rm;
      fs::remove(item.path(), rm);
    }
  }
}

std::vector<std::string> output_set::names() const {
  std::vector<std::string> out;
  for (const entry& e : files_) out.push_back(e.name);
  return out;
}

}  // namespace varod::kvelplot
