#include "textio/record_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <string>

#include "textio/transfer_error.h"

namespace varod::textio {

namespace {

// A record longer than this is no text record (a device such as /dev/zero,
// or a binary file without line ends): reading it whole would never end or
// exhaust the memory. Megabyte-long records of a spreadsheet pass.
constexpr std::size_t longest_record = std::size_t{64} << 20;

void drop_carriage_return(std::string& rec) {
  if (!rec.empty() && rec.back() == '\r') rec.pop_back();
}

class fd_source final : public record_source {
 public:
  explicit fd_source(int fd) : fd_(fd) {}
  ~fd_source() override { ::close(fd_); }

  bool next(std::string& rec, bool& unterminated) override {
    rec.clear();
    bool any = false;
    for (;;) {
      if (begin_ == end_) {
        if (done_ || !fill()) break;
      }
      any = true;
      const char* p = buf_ + begin_;
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', end_ - begin_));
      if (nl != nullptr) {
        rec.append(p, static_cast<std::size_t>(nl - p));
        begin_ += static_cast<std::size_t>(nl - p) + 1;
        drop_carriage_return(rec);
        unterminated = false;
        return true;
      }
      rec.append(p, end_ - begin_);
      begin_ = end_;
      if (rec.size() > longest_record) {
        throw transfer_error{
            "read", "record longer than " + std::to_string(longest_record) + " characters"};
      }
    }
    drop_carriage_return(rec);
    // Carriage returns inside the only line there is: the line ends of an
    // old Macintosh text file, which would read as one long record.
    if (any && rec.find('\r') != std::string::npos) {
      throw transfer_error{"read",
                           "the lines end in carriage returns only (an old Macintosh text "
                           "file): save it with line feeds (Unix) or CR LF (Windows)"};
    }
    unterminated = true;
    return any;
  }

 private:
  bool fill() {
    for (;;) {
      const ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n > 0) {
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
      }
      if (n == 0) {
        done_ = true;
        return false;
      }
      if (errno != EINTR) throw transfer_error{"read", std::strerror(errno)};
    }
  }

  int fd_;
  char buf_[1 << 16];
  std::size_t begin_ = 0, end_ = 0;
  bool done_ = false;
};

class stream_source final : public record_source {
 public:
  explicit stream_source(std::istream& in) : in_(in) {}

  bool next(std::string& rec, bool& unterminated) override {
    rec.clear();
    if (!std::getline(in_, rec)) {
      if (in_.bad()) throw transfer_error{"read", "input/output error"};
      return false;
    }
    unterminated = in_.eof();
    drop_carriage_return(rec);
    return true;
  }

 private:
  std::istream& in_;
};

class empty_source final : public record_source {
 public:
  bool next(std::string& rec, bool&) override {
    rec.clear();
    return false;
  }
};

}  // namespace

std::unique_ptr<record_source> record_source::from_fd(int fd) {
  return std::make_unique<fd_source>(fd);
}
std::unique_ptr<record_source> record_source::from_stream(std::istream& in) {
  return std::make_unique<stream_source>(in);
}
std::unique_ptr<record_source> record_source::empty() { return std::make_unique<empty_source>(); }

}  // namespace varod::textio
