#include "textio/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "textio/edit.h"
#include "textio/list_read.h"
#include "textio/list_write.h"
#include "textio/record_sink.h"
#include "textio/record_source.h"
#include "textio/temp_files.h"
#include "textio/transfer_error.h"

namespace varod::textio {

namespace {

constexpr int unit_count = 100;  // units 0 to 99
constexpr std::size_t output_buffer = std::size_t{1} << 20;
constexpr std::size_t record_shown = 200;  // characters of a record in the report

enum class direction { none, input, output };

// A record or a file name as the report shows it: at most record_shown characters, and
// control characters (a binary file, an escape sequence) as '?', so that
// the report cannot disturb the terminal.
void append_shown(std::string& r, const std::string& rec) {
  const std::size_t n = std::min(rec.size(), record_shown);
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(rec[k]);
    r += (c < 0x20 && c != '\t') || c == 0x7f ? '?' : static_cast<char>(c);
  }
  if (rec.size() > record_shown) r += "...";
}

transfer_error system_error(const char* context, int err) {
  return transfer_error{context, std::strerror(err)};
}

// Paths are made absolute at open, so that the file is the one meant at the
// open even if the working directory changes later.
std::string absolute_path(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return name;
  return std::string(cwd) + "/" + name;
}

// w of a format (Aw): the characters of the record that a text read takes;
// every character for any other format.
std::size_t text_width(std::string_view format_text) {
  try {
    const format f(format_text);
    if (f.ops().size() == 1 && f.ops()[0].kind == format::op_kind::a && f.ops()[0].w > 0 &&
        f.ops()[0].repeat == 1) {
      return static_cast<std::size_t>(f.ops()[0].w);
    }
  } catch (const std::invalid_argument&) {
  }
  return std::string::npos;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A file that the user may not, or chose not to, have written: no write
// permission for us, or none for anyone (a file made read-only stays so even
// for root).
bool read_only(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// An output file that may replace the file of that name: not a folder, and
// not a read-only file (a symbolic link is replaced, never followed). Throws
// the failure of the open.
void check_replaceable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) throw system_error("open", EISDIR);
  if (S_ISREG(st.st_mode) && read_only(path, st)) throw system_error("open", EACCES);
}

// One unit: its connection, its input position and its pending output.
struct unit_state final : list_input {
  int number = 0;
  std::ostream* stream = nullptr;  // units 0 and 6
  bool connected = false;
  std::string name;  // the file name of the report; empty for 0, 5, 6
  std::string path;
  direction dir = direction::none;

  // Input.
  std::unique_ptr<record_source> source;
  bool eof = false;  // a read met the end of the file
  long recno = 0;    // records read since the connection
  std::string spare;
  std::vector<int> nulls;  // items of the last read left as they were by a null value

  // Output: an explicitly opened file goes to temp and is renamed at close;
  // an automatically connected fort.N file is written in place (fd).
  int fd = -1;
  temp_file temp;
  bool written = false;
  bool flush_each = false;
  std::string out;

  bool fetch() override {
    bool unterminated = false;
    if (!source || !source->next(spare, unterminated)) {
      eof = true;
      return false;
    }
    rec.swap(spare);
    pos = 0;
    ++recno;
    if (unterminated) eof = true;
    return true;
  }

  // Back to unconnected; descriptors already released.
  void reset() {
    connected = false;
    name.clear();
    path.clear();
    dir = direction::none;
    source.reset();
    eof = false;
    recno = 0;
    rec.clear();
    pos = 0;
    current = false;
    fd = -1;
    temp = temp_file{};
    written = false;
    flush_each = false;
    out.clear();
  }
};

void write_all(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      throw system_error("write", errno);
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

void flush_out(unit_state& u) {
  write_all(u.fd, u.out);
  u.out.clear();
}

// Text to a unit connected to a stream (the console), flushed at once.
void put_stream(std::ostream& stream, std::string_view text, bool line_end) {
  errno = 0;
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (line_end) stream.put('\n');
  stream.flush();
  if (!stream) {
    const int err = errno;
    stream.clear();
    throw transfer_error{"write", err != 0 ? std::strerror(err) : "write error"};
  }
}

void put_record(unit_state& u, std::string_view rec) {
  if (u.stream != nullptr) {
    put_stream(*u.stream, rec, true);
    return;
  }
  u.out.append(rec);
  u.out += '\n';
  u.written = true;
  if (u.flush_each || u.out.size() >= output_buffer) flush_out(u);
}

// Whole records, each ended by a line end.
void put_records(unit_state& u, std::string_view text) {
  if (text.empty()) return;
  if (u.stream != nullptr) {
    put_stream(*u.stream, text, false);
    return;
  }
  u.written = true;
  // Small pieces join the unit's buffer; a large one goes out as it is,
  // without a copy.
  if (!u.flush_each && text.size() < output_buffer / 16 &&
      u.out.size() + text.size() < output_buffer) {
    u.out.append(text);
    return;
  }
  flush_out(u);
  write_all(u.fd, text);
}

class unit_sink final : public record_sink {
 public:
  explicit unit_sink(unit_state& u) : u_(u) {}
  void end_record(std::string_view rec) override { put_record(u_, rec); }

 private:
  unit_state& u_;
};

// An output file closed and complete, waiting for the end of the run to
// replace the file of its name.
struct pending_file {
  int unit = 0;
  std::string name, path;
  temp_file temp;
};

// Ends a connection after a failure: an output file under construction is
// discarded, so the earlier file of that name stays; a file written in place
// keeps what was written.
void abandon_unit(unit_state& u) noexcept {
  if (u.temp.fd >= 0) {
    discard_temp_file(u.temp);
  } else if (u.fd >= 0) {
    try {
      flush_out(u);
    } catch (const transfer_error&) {
    }
    ::close(u.fd);
  }
  u.reset();
}

}  // namespace

// ---------------------------------------------------------------------------
// The unit table and the fatal report

struct units::impl {
  impl(std::istream& keyboard, std::ostream& console, std::ostream& error) {
    for (int n = 0; n < unit_count; ++n) table[n].number = n;
    table[error_unit].stream = &error;
    table[console_unit].stream = &console;
    for (int n : {error_unit, console_unit}) {
      table[n].connected = true;
      table[n].dir = direction::output;
    }
    table[keyboard_unit].connected = true;
    table[keyboard_unit].dir = direction::input;
    table[keyboard_unit].source = record_source::from_stream(keyboard);
    err = &error;
  }

  static bool preconnected(int n) {
    return n == error_unit || n == keyboard_unit || n == console_unit;
  }

  // The statement that the report describes.
  void begin(bool writing, bool list, std::string_view format_text = {}) {
    lately_writing = writing;
    last_list = list;
    in_format = !list;
    format_text_ = format_text;
  }
  void end() { in_format = false; }

  [[noreturn]] void fail(int unit, const unit_state* u, const transfer_error& e) {
    std::string r = e.context + ": " + e.reason + "\n";
    r += "apparent state: unit " + std::to_string(unit);
    if (u != nullptr && !u->name.empty()) {
      r += " named ";
      append_shown(r, u->name);
      r += '\n';
    } else {
      r += " (unnamed)\n";
    }
    if (in_format) {
      r += "last format: ";
      r += format_text_;
      r += '\n';
    } else if (last_list) {
      r += "last format: list io\n";
    }
    r += lately_writing ? "lately writing" : "lately reading";
    r += " sequential formatted external IO\n";
    // The record that the failure concerns: the one whose text failed, or,
    // at the end of the file, the last one there was, so that the user sees
    // how far the file was read.
    if (u != nullptr && !preconnected(unit) && u->recno > 0 &&
        (e.on_record || e.reason == "end of file")) {
      r += e.on_record ? "record " : "last record ";
      r += std::to_string(u->recno) + ": ";
      append_shown(r, u->rec);
      r += '\n';
    }
    try {
      err->write(r.data(), static_cast<std::streamsize>(r.size()));
      err->flush();
    } catch (...) {
    }
    abandon_all();
    throw io_failure{};
  }

  unit_state& at(int unit) {
    if (unit < 0 || unit >= unit_count) {
      fail(unit, nullptr, transfer_error{"unit", "unit number out of range"});
    }
    return table[unit];
  }

  // A unit used without an open: its fort.N file in the working directory.
  void connect_fort(unit_state& u, direction d) {
    u.name = "fort." + std::to_string(u.number);
    u.path = absolute_path(u.name);
    if (d == direction::output) {
      // Created or emptied at its first use and written in place, each
      // record at once, so the parameter log survives however the run ends.
      // Never through a symbolic link, whose target would be emptied.
      u.fd = ::open(u.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (u.fd < 0) {
        if (errno == ELOOP) throw transfer_error{"open", "a symbolic link, not followed"};
        throw system_error("open", errno);
      }
      u.flush_each = true;
    } else {
      start_reading(u);
    }
    u.connected = true;
    u.dir = d;
  }

  // Input from the named file; a file that does not exist reads as empty.
  static void start_reading(unit_state& u) {
    const int fd = ::open(u.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) throw system_error("open", errno);
      u.source = record_source::empty();
    } else {
      u.source = record_source::from_fd(fd);
    }
  }

  unit_state& for_input(int unit) {
    unit_state& u = at(unit);
    if (u.stream != nullptr) throw transfer_error{"read", "unit is connected for output"};
    if (!u.connected) connect_fort(u, direction::input);
    if (u.dir == direction::output) throw transfer_error{"read", "unit is connected for output"};
    if (u.dir == direction::none) {
      if (!u.source) start_reading(u);
      u.dir = direction::input;
    }
    return u;
  }

  unit_state& for_output(int unit) {
    unit_state& u = at(unit);
    if (unit == keyboard_unit) throw transfer_error{"write", "unit is connected for input"};
    if (!u.connected) connect_fort(u, direction::output);
    if (u.dir == direction::input) throw transfer_error{"write", "unit is connected for input"};
    if (u.dir == direction::none) {
      if (u.temp.fd < 0) {  // opened with status old
        u.source.reset();
        check_replaceable(u.path);
        if (!make_temp_file(u.path, u.temp)) throw system_error("open", errno);
      }
      u.fd = u.temp.fd;
      u.out.reserve(output_buffer + 4096);
      u.dir = direction::output;
    }
    return u;
  }

  // Ends a connection normally: pending output written; a file written in
  // place closed; an output file under construction kept for the commit at
  // the end of the run (dropped when nothing was written to it and its
  // file exists).
  void close_unit(unit_state& u) {
    if (!u.connected) return;
    if (u.temp.fd >= 0) {
      if (u.written) flush_out(u);
      u.fd = -1;
      if (!u.written && exists(u.path)) {
        discard_temp_file(u.temp);
      } else {
        pending.push_back({u.number, u.name, u.path, u.temp});
        u.temp = temp_file{};
      }
    } else if (u.fd >= 0) {
      flush_out(u);
      const int fd = u.fd;
      u.fd = -1;
      if (::close(fd) != 0) throw system_error("close", errno);
    }
    u.reset();
  }

  // A file opened anew replaces what a closed unit wrote to it earlier.
  void drop_pending(const std::string& path) noexcept {
    for (auto p = pending.begin(); p != pending.end();) {
      if (p->path == path) {
        discard_temp_file(p->temp);
        p = pending.erase(p);
      } else {
        ++p;
      }
    }
  }

  // Every output file of the run takes its name, in the order of the closes.
  void commit_pending() {
    const commit_guard guard;
    while (!pending.empty()) {
      pending_file p = std::move(pending.front());
      pending.erase(pending.begin());
      if (!commit_temp_file(p.temp, p.path)) {
        const int err = errno;
        unit_state& u = table[p.unit];
        u.name = p.name;
        fail(p.unit, &u, system_error("close", err));
      }
    }
  }

  void abandon_all() noexcept {
    for (unit_state& u : table) {
      if (u.stream != nullptr) {
        try {
          u.stream->flush();
        } catch (...) {
        }
      } else if (!preconnected(u.number)) {
        abandon_unit(u);
      }
    }
    for (pending_file& p : pending) discard_temp_file(p.temp);
    pending.clear();
  }

  // The unit's state for the report, whatever went wrong.
  unit_state* state_of(int unit) { return unit >= 0 && unit < unit_count ? &table[unit] : nullptr; }

  std::array<unit_state, unit_count> table;
  std::vector<pending_file> pending;
  std::ostream* err;
  std::string scratch;  // the record being built
  bool lately_writing = true;
  bool last_list = false;
  bool in_format = false;
  std::string_view format_text_;
};

// ---------------------------------------------------------------------------
// Connection

units::units(std::istream& keyboard, std::ostream& console, std::ostream& error)
    : p_(std::make_unique<impl>(keyboard, console, error)) {}

units::~units() { abandon_all(); }

void units::open(int unit, std::string_view name, open_status status) {
  impl& m = *p_;
  unit_state& u = m.at(unit);
  std::string file(name);
  while (!file.empty() && file.back() == ' ') file.pop_back();
  if (file.empty()) m.fail(unit, nullptr, transfer_error{"open", "null file name"});
  if (impl::preconnected(unit)) {
    m.fail(unit, nullptr, transfer_error{"open", "unit is preconnected"});
  }
  try {
    m.close_unit(u);
  } catch (const transfer_error& e) {
    m.fail(unit, &u, e);
  }
  u.name = file;
  u.path = absolute_path(file);
  try {
    if (status == open_status::old) {
      const int fd = ::open(u.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        const int err = errno;
        // A name typed with a blank before it.
        const std::size_t first = file.find_first_not_of(' ');
        if (err == ENOENT && first != 0 && first != std::string::npos &&
            exists(absolute_path(file.substr(first)))) {
          throw transfer_error{"open", std::string(std::strerror(err)) + " (but " +
                                           file.substr(first) +
                                           ", the name without its leading blanks, exists)"};
        }
        throw system_error("open", err);
      }
      u.source = record_source::from_fd(fd);
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw system_error("open", EISDIR);
    } else {
      check_replaceable(u.path);
      m.drop_pending(u.path);
      if (!make_temp_file(u.path, u.temp)) throw system_error("open", errno);
      u.fd = u.temp.fd;
    }
  } catch (const transfer_error& e) {
    m.fail(unit, &u, e);
  }
  u.connected = true;
  u.dir = direction::none;  // decided by the first transfer
}

void units::close(int unit) {
  impl& m = *p_;
  unit_state& u = m.at(unit);
  if (impl::preconnected(unit)) {
    if (u.stream != nullptr) u.stream->flush();
    return;
  }
  try {
    m.close_unit(u);
  } catch (const transfer_error& e) {
    m.fail(unit, &u, e);
  }
}

void units::close_all() {
  for (int n = 0; n < unit_count; ++n) close(n);
  p_->commit_pending();
}

void units::check_output(int unit, std::string_view name) {
  impl& m = *p_;
  unit_state& u = m.at(unit);
  const std::string file(name);
  const std::string path = absolute_path(file);
  m.begin(true, false);
  m.end();
  try {
    if (file == "fort." + std::to_string(unit)) {
      // Written in place: never through a symbolic link.
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) throw transfer_error{"open", "a symbolic link, not followed"};
        if (S_ISDIR(st.st_mode)) throw system_error("open", EISDIR);
        if (read_only(path, st)) throw system_error("open", EACCES);
      }
    } else {
      check_replaceable(path);
    }
  } catch (const transfer_error& e) {
    if (!u.connected) u.name = file;
    m.fail(unit, &u, e);
  }
}

void units::abandon_all() noexcept { p_->abandon_all(); }

// ---------------------------------------------------------------------------
// Input

void units::read_list(int unit, std::initializer_list<read_item> items) {
  read_list(unit, std::span<const read_item>(items.begin(), items.size()));
}

void units::read_list(int unit, std::span<const read_item> items) {
  impl& m = *p_;
  m.begin(false, true);
  unit_state* u = m.state_of(unit);
  try {
    u = &m.for_input(unit);
    if (u->eof) throw transfer_error{"read start", "end of file"};
    read_list_items(*u, items, &u->nulls);
  } catch (const transfer_error& e) {
    m.fail(unit, u, e);
  }
  m.end();
}

void units::skip_record(int unit) { read_list(unit, std::span<const read_item>()); }

std::string units::read_text(int unit, std::string_view format_text) {
  impl& m = *p_;
  m.begin(false, false, format_text);
  unit_state* u = m.state_of(unit);
  std::string text;
  try {
    u = &m.for_input(unit);
    if (u->eof) throw transfer_error{"read start", "end of file"};
    if (!u->fetch()) throw transfer_error{"fmt", "end of file"};
    u->current = false;
    std::size_t n = std::min(u->rec.size(), text_width(format_text));
    while (n > 0 && u->rec[n - 1] == ' ') --n;
    text.assign(u->rec, 0, n);
  } catch (const transfer_error& e) {
    m.fail(unit, u, e);
  }
  m.end();
  return text;
}

std::vector<int> units::null_items(int unit) const {
  if (unit < 0 || unit >= unit_count) return {};
  return p_->table[unit].nulls;
}

std::string units::rest_of_record(int unit) const {
  if (unit < 0 || unit >= unit_count) return {};
  const unit_state& u = p_->table[unit];
  if (u.recno == 0 || u.pos >= u.rec.size()) return {};
  return u.rec.substr(u.pos);
}

long units::remaining_records(int unit, long& first, std::string& first_text) {
  first = 0;
  first_text.clear();
  unit_state* u = p_->state_of(unit);
  if (u == nullptr || !u->connected || u->dir != direction::input || u->eof) return 0;
  long count = 0;
  try {
    while (u->fetch()) {
      if (u->rec.find_first_not_of(" \t,") == std::string::npos) continue;
      if (++count == 1) {
        first = u->recno;
        first_text = u->rec;
      }
    }
  } catch (const transfer_error&) {
    // The end of what could be read: the run has what it needs.
  }
  u->current = false;
  return count;
}

std::string units::name(int unit) const {
  if (unit < 0 || unit >= unit_count) return {};
  return p_->table[unit].name;
}

long units::record_number(int unit) const {
  if (unit < 0 || unit >= unit_count) return 0;
  return p_->table[unit].recno;
}

std::string units::record_text(int unit) const {
  if (unit < 0 || unit >= unit_count || p_->table[unit].recno == 0) return {};
  return p_->table[unit].rec;
}

// ---------------------------------------------------------------------------
// Output

void units::write_list(int unit, std::initializer_list<list_item> items) {
  write_list(unit, std::span<const list_item>(items.begin(), items.size()));
}

void units::write_list(int unit, std::span<const list_item> items) {
  impl& m = *p_;
  m.begin(true, true);
  unit_state* u = m.state_of(unit);
  try {
    u = &m.for_output(unit);
    unit_sink sink(*u);
    write_list_records(items, m.scratch, sink);
  } catch (const transfer_error& e) {
    m.fail(unit, u, e);
  }
  m.end();
}

void units::write_line(int unit, std::string_view text) {
  impl& m = *p_;
  m.begin(true, false);
  m.end();
  unit_state* u = m.state_of(unit);
  try {
    u = &m.for_output(unit);
    put_record(*u, text);
  } catch (const transfer_error& e) {
    m.fail(unit, u, e);
  }
}

void units::write_formatted(int unit, const format& fmt, std::initializer_list<fmt_item> items) {
  write_formatted(unit, fmt, std::span<const fmt_item>(items.begin(), items.size()));
}

void units::write_formatted(int unit, const format& fmt, std::span<const fmt_item> items) {
  impl& m = *p_;
  m.begin(true, false, fmt.text());
  unit_state* u = m.state_of(unit);
  try {
    u = &m.for_output(unit);
    unit_sink sink(*u);
    textio::write_records(fmt, items, m.scratch, sink);
  } catch (const transfer_error& e) {
    m.fail(unit, u, e);
  }
  m.end();
}

void units::write_records(int unit, const record_buffer& records) {
  impl& m = *p_;
  // The report names the format of the last records, if the buffer has any.
  if (records.last_list()) {
    m.begin(true, true);
  } else {
    m.begin(true, false, records.last_format());
    m.in_format = !records.last_format().empty();
  }
  unit_state* u = m.state_of(unit);
  try {
    u = &m.for_output(unit);
    put_records(*u, records.text());
    if (records.failure()) throw *records.failure();
  } catch (const transfer_error& e) {
    m.fail(unit, u, e);
  }
  m.end();
}

}  // namespace varod::textio
