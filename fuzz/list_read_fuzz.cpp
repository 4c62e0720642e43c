// Fuzz target: arbitrary bytes as a control file, read through the text-record
// layer with every item list that the control file uses.
//
// Input: the first byte chooses the order of the reads (0 mod 4: the order of
// a real control file, with the row counts it reads; otherwise a rotation
// through the item lists); the rest is the file. Every read must either fill
// its items and move on by at least one record, or end in the fatal report;
// a record skip that meets the end of the file notes the end without moving
// on, and the next read of items fails at its start.
// Separately, every blank- or comma-separated token of the file is parsed as
// a double and as an integer and compared with an independent reading by the
// C library.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "textio/list_read.h"
#include "textio/units.h"

namespace {

using varod::textio::read_item;
using varod::textio::value_error;

constexpr int control = 7;

// ---------------------------------------------------------------------------
// Item lists of the control file: d double, i integer, "" a skipped record,
// "A" the formatted text read of the prompt.

const char* const shapes[] = {
    "",         // heading
    "di",       // dt, nt
    "d",        // tmin
    "ddddddd",  // medium
    "ddii",     // fault size
    "dddddi",   // rupture
    "ddd",      // hypocentre, fault origin
    "idddddd",  // sub-fault row
    "dii",      // stochastic source
    "dd",       // transient corners
    "id",       // F-function
    "i",        // igreen, isign, nob
    "iddd",     // observation point
    "A",        // a text record
};
constexpr int shape_count = sizeof shapes / sizeof shapes[0];

// ---------------------------------------------------------------------------
// An independent reading of one value: the digits, the decimal exponent, and
// strtod on a canonical text.

struct reference_value {
  value_error error = value_error::none;
  double d = 0;
  int i = 0;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

reference_value reference(std::string_view t, bool integer) {
  reference_value r;
  std::size_t k = 0;
  const std::size_t n = t.size();
  bool neg = false;
  if (k < n && (t[k] == '+' || t[k] == '-')) neg = t[k++] == '-';
  std::string before, after;  // digits before and after the point
  bool point = false;
  for (; k < n; ++k) {
    if (digit(t[k])) {
      (point ? after : before) += t[k];
    } else if (t[k] == '.' && !point) {
      if (integer) return {value_error::invalid_integer};
      point = true;
    } else {
      break;
    }
  }
  if (k < n && t[k] == '.') return {value_error::invalid_number};  // a second point
  if (before.empty() && after.empty()) return {value_error::invalid_number};
  long long ex = 0;
  if (k < n) {
    const char c = t[k];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter && integer) return {value_error::invalid_integer};
    if (!letter && c != '+' && c != '-') return {value_error::invalid_number};
    if (letter) ++k;
    bool eneg = false;
    if (k < n && (t[k] == '+' || t[k] == '-')) eneg = t[k++] == '-';
    if (k == n || !digit(t[k])) return {value_error::exponent_field};
    for (; k < n && digit(t[k]); ++k) {
      ex = ex * 10 + (t[k] - '0');
      if (ex > 99999999) return {value_error::exponent_field};
    }
    if (k < n) return {value_error::invalid_number};
    if (eneg) ex = -ex;
  }

  // All digits and the exponent of the last one: value = D * 10^e.
  std::string all = before + after;
  long long e = ex - static_cast<long long>(after.size());
  std::size_t lead = 0;
  while (lead < all.size() && all[lead] == '0') ++lead;
  all.erase(0, lead);

  if (integer) {
    // Truncation toward zero: drop the digits below the units.
    if (e < 0) {
      const long long drop = -e;
      all = drop >= static_cast<long long>(all.size()) ? "" : all.substr(0, all.size() - drop);
    } else if (!all.empty()) {
      if (e > 12) return {value_error::integer_range};
      all.append(static_cast<std::size_t>(e), '0');
    }
    if (all.size() > 10) return {value_error::integer_range};
    long long v = all.empty() ? 0 : std::stoll(all);
    if (neg) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      return {value_error::integer_range};
    }
    r.i = static_cast<int>(v);
    return r;
  }

  if (all.empty()) {
    r.d = neg ? -0.0 : 0.0;
    return r;
  }
  // At most 40 significant digits: the ones beyond become zeros, whether
  // they stand before the point (kept as zeros) or after it (dropped).
  if (all.size() > 40) {
    e += static_cast<long long>(all.size()) - 40;
    all.resize(40);
  }
  const long long magnitude = e + static_cast<long long>(all.size()) - 1;
  if (magnitude > 400) return {value_error::number_range};
  if (magnitude < -400) {
    r.d = neg ? -0.0 : 0.0;
    return r;
  }
  const std::string text = all + "e" + std::to_string(e);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (std::isinf(v)) return {value_error::number_range};
  r.d = neg ? -v : v;
  return r;
}

void check_token(std::string_view token) {
  if (token.empty() || token.size() > 200) return;
  for (bool integer : {false, true}) {
    double d = 12345;
    int i = 12345;
    const value_error got = varod::textio::parse_value(token, integer, d, i);
    const reference_value want = reference(token, integer);
    const bool both_fail = got != value_error::none && want.error != value_error::none;
    fuzz_check(both_fail || got == want.error, "parse_value and the reference disagree on failing");
    if (got != value_error::none) continue;
    if (integer) {
      fuzz_check(i == want.i, "integer value differs from the reference");
    } else {
      fuzz_check(std::isfinite(d), "a double read is not finite");
      fuzz_check(std::memcmp(&d, &want.d, sizeof d) == 0,
                 "double value differs from the reference");
    }
  }
}

void check_tokens(std::string_view text) {
  int count = 0;
  std::size_t k = 0;
  while (k < text.size() && count < 256) {
    while (k < text.size() && std::strchr(" \t,\r\n/", text[k]) != nullptr) ++k;
    const std::size_t start = k;
    while (k < text.size() && std::strchr(" \t,\r\n/", text[k]) == nullptr) ++k;
    if (k > start) {
      std::string_view tok = text.substr(start, k - start);
      const std::size_t star = tok.find('*');
      if (star != std::string_view::npos) tok = tok.substr(star + 1);
      check_token(tok);
      ++count;
    }
  }
}

// ---------------------------------------------------------------------------
// The layer on the bytes as a file.

// A folder for the file, removed when the process ends.
struct scratch {
  std::string dir, path;
  scratch() {
    char tmpl[] = "/tmp/varod-fuzz-list-XXXXXX";
    fuzz_check(::mkdtemp(tmpl) != nullptr, "cannot make a scratch directory");
    dir = tmpl;
    path = dir + "/control.csv";
  }
  ~scratch() {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  }
};

void put_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  fuzz_check(fd >= 0, "cannot write the control file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t k = ::write(fd, data + done, size - done);
    fuzz_check(k > 0, "cannot write the control file");
    done += static_cast<std::size_t>(k);
  }
  ::close(fd);
}

// One read of a shape; false when the layer ended it with the fatal report.
bool read_shape(varod::textio::units& io, const char* shape) {
  if (shape[0] == 'A') {
    try {
      (void)io.read_text(control, "(A20)");
    } catch (const varod::textio::io_failure&) {
      return false;
    }
    return true;
  }
  double d[8];
  int i[8];
  std::vector<read_item> items;
  for (int k = 0; shape[k] != '\0'; ++k) {
    d[k] = 0.5;
    i[k] = 7;
    if (shape[k] == 'i') {
      items.emplace_back(i[k]);
    } else {
      items.emplace_back(d[k]);
    }
  }
  try {
    io.read_list(control, items);
  } catch (const varod::textio::io_failure&) {
    return false;
  }
  for (int k = 0; shape[k] != '\0'; ++k) {
    if (shape[k] == 'd') fuzz_check(std::isfinite(d[k]), "a double item read is not finite");
  }
  return true;
}

// The order of a real control file: returns the shapes to read, with the
// row counts the file itself gives (read ahead by a first pass).
std::vector<const char*> control_file_order(int nf, int nob) {
  std::vector<const char*> s;
  auto add = [&s](const char* shape, int n = 1) {
    for (int k = 0; k < n; ++k) s.push_back(shape);
  };
  add("A");
  add("", 1);
  add("di");
  add("");
  add("d");
  add("", 2);
  add("ddddddd");
  add("", 2);
  add("ddii");
  add("");
  add("dddddi");
  add("");
  add("ddd");
  add("");
  add("ddd");
  add("");
  add("idddddd", nf);
  add("", 2);
  add("dii");
  add("", 2);
  add("dd");
  add("", 2);
  add("id");
  add("", 2);
  add("i");
  add("", 2);
  add("i");
  add("", 2);
  add("i");
  add("");
  add("iddd", nob);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scratch dir;
  if (size == 0) return 0;
  const unsigned selector = data[0];
  put_bytes(dir.path, data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  check_tokens(text);

  std::size_t line_ends = 0;
  for (char c : text) line_ends += c == '\n';
  const std::size_t most_reads = line_ends + 2;  // each successful read takes a record

  std::istringstream keyboard;
  std::ostringstream console, error;
  varod::textio::units io(keyboard, console, error);
  io.open(control, dir.path, varod::textio::open_status::old);

  std::vector<const char*> order;
  if (selector % 4 == 0) {
    const int nf = static_cast<int>((selector / 4) % 8);
    const int nob = static_cast<int>((selector / 32) % 8);
    order = control_file_order(nf, nob);
  }
  std::size_t reads = 0;
  bool at_end = false;
  std::size_t skips_at_end = 0;
  long last_record = io.record_number(control);
  for (std::size_t n = 0;; ++n) {
    const char* shape = n < order.size() ? order[n] : shapes[(selector / 4 + n) % shape_count];
    if (!read_shape(io, shape)) {
      // The fatal report: what failed, then the unit and its file.
      const std::string report = error.str();
      fuzz_check(report.find(": ") != std::string::npos, "the fatal report has no reason");
      fuzz_check(report.find("apparent state: unit 7 named ") != std::string::npos,
                 "the fatal report does not name the control file");
      break;
    }
    fuzz_check(error.str().empty(), "a read that went well wrote to the error stream");
    const long record = io.record_number(control);
    if (shape[0] == '\0' && record == last_record) {
      // A skip that met the end of the file: the end is noted, and every
      // later read of items must fail at its start.
      at_end = true;
      fuzz_check(++skips_at_end <= order.size() + shape_count,
                 "skips at the end of the file never reach a read of items");
      continue;
    }
    fuzz_check(!at_end, "a read of items went well after the end of the file");
    fuzz_check(record > last_record, "a read did not move on to a later record");
    last_record = record;
    fuzz_check(++reads <= most_reads, "more reads succeeded than the file has records");
  }
  return 0;
}
