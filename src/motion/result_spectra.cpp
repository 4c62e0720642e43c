/*
 * Parses the fixed-column result file into result_spectra. A record_reader counts records and
 * turns every fault into an input_error that names the file and the record. read_result_spectra
 * walks the header record, the point count, three blank records, then, for each point, nom-io1+1
 * records of six 12-column numbers. It rejects any non-blank record after the last block. The path
 * overload opens the file and reports a failed open as read_error instead.
 */
#include "motion/result_spectra.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "motion/fortran_fields.h"

namespace varod::motion {

namespace {

// Columns [first, first+width) of a record (0-based), blank where the record is short.
std::string_view field(std::string_view record, std::size_t first, std::size_t width) {
  // A start past the end gives an empty field, which the parsers reject. substr clamps the width
  // to what the record holds.
  if (first >= record.size()) return {};
  return record.substr(first, width);
}

bool parse_int(std::string_view f, long long& value) {
  f = trim(f);
  // A leading '+' is stripped by hand here, before the from_chars call.
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  if (f.empty()) return false;
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
  // The whole trimmed field must be consumed, so a field such as "1 3" fails instead of reading 1.
  return ec == std::errc() && p == f.data() + f.size();
}

class record_reader {
 public:
  // name_ keeps a reference, so the string passed in must outlive the reader.
  record_reader(std::istream& in, const std::string& name) : in_(in), name_(name) {}

  // The next record, without its line end; false at the end of the file.
  bool next(std::string& record) {
    if (!std::getline(in_, record)) {
      if (in_.bad()) fail("read error");
      return false;
    }
    ++number_;
    // Drops the carriage return of CRLF line ends. The file is opened in binary mode, so the
    // return reaches this point.
    if (!record.empty() && record.back() == '\r') record.pop_back();
    return true;
  }
  long long number() const { return number_; }

  // Reports the number of the last record read, which is the one being checked.
  [[noreturn]] void fail(const std::string& what) const {
    throw input_error(name_ + ": record " + std::to_string(number_) + ": " + what);
  }
  // Used when the file has ended, so no record exists to name.
  [[noreturn]] void fail_at_end(const std::string& what) const {
    throw input_error(name_ + ": " + what);
  }

 private:
  std::istream& in_;
  const std::string& name_;
  long long number_ = 0;
};

}  // namespace

result_spectra read_result_spectra(std::istream& in, const std::string& name) {
  record_reader r(in, name);
  std::string rec;
  result_spectra out;

  if (!r.next(rec)) r.fail_at_end("the file is empty; expected the header record (dom, io1, nom)");
  long long io1 = 0, nom = 0;
  // Offsets are 0-based; offset 1 is column 2, because the leading 1X column is skipped. Any text
  // after column 31 is rejected.
  if (!parse_fortran_real(field(rec, 1, 10), out.dom) || !parse_int(field(rec, 11, 10), io1) ||
      !parse_int(field(rec, 21, 10), nom) || !trim(field(rec, 31, std::string::npos)).empty())
    r.fail(
        "expected the header: frequency step dom (rad/s) in columns 2-11, first and last "
        "frequency index io1 and nom in columns 12-21 and 22-31");
  // Written as !(dom > 0) so that NaN also fails.
  if (!(out.dom > 0.0) || !std::isfinite(out.dom))
    r.fail("the frequency step dom must be a positive number");
  // 2*nom samples go into one transform of int length.
  if (io1 < 1 || nom < io1 || nom > 100'000'000)
    r.fail("the frequency indices must satisfy 1 <= io1 <= nom (io1 = " + std::to_string(io1) +
           ", nom = " + std::to_string(nom) + ")");
  // The bound check above keeps both values within int.
  out.io1 = static_cast<int>(io1);
  out.nom = static_cast<int>(nom);

  if (!r.next(rec)) r.fail_at_end("the file ends after record 1; expected the number of points");
  long long nob = 0;
  if (!parse_int(field(rec, 1, 10), nob) || !trim(field(rec, 11, std::string::npos)).empty())
    r.fail("expected the number of observation points in columns 2-11");
  if (nob < 0 || nob > 1'000'000) r.fail("the number of observation points must be 0 or more");
  // Records 3 to 5 may hold only blanks, since trim must leave them empty.
  for (int i = 0; i < 3; ++i) {
    if (!r.next(rec))
      r.fail_at_end("the file ends at record " + std::to_string(r.number()) +
                    "; expected three empty records after the number of points");
    if (!trim(rec).empty()) r.fail("expected an empty record after the number of points");
  }

  const long long per_point = nom - io1 + 1;
  // Total record count used in the truncation message. Example: nob = 1, io1 = 1, nom = 3 gives 5
  // + 3 = 8.
  const long long expected = 5 + nob * per_point;
  static constexpr const char* component_names[] = {"Re x", "Im x", "Re y", "Im y", "Re z", "Im z"};
  for (long long p = 1; p <= nob; ++p) {
    // Grown record by record, so that a header announcing more than the
    // file holds costs no more memory than the file itself.
    point_spectra pt;
    // Bins below io1 are filled with zeros so that index k-1 still matches w = k*dom. For example,
    // io1 = 2 makes x[0] zero.
    pt.x.assign(static_cast<std::size_t>(io1 - 1), 0.0);
    pt.y.assign(static_cast<std::size_t>(io1 - 1), 0.0);
    pt.z.assign(static_cast<std::size_t>(io1 - 1), 0.0);
    for (long long k = io1; k <= nom; ++k) {
      auto where = [&] {
        return " (point " + std::to_string(p) + ", frequency index " + std::to_string(k) + ")";
      };
      if (!r.next(rec))
        r.fail_at_end("the file ends after record " + std::to_string(r.number()) +
                      "; the header announces " + std::to_string(expected) + " records (" +
                      std::to_string(nob) + " points x " + std::to_string(per_point) +
                      " frequencies): the file is truncated");
      double v[6];
      for (int i = 0; i < 6; ++i) {
        // Field i covers 1-based columns 2+12i to 13+12i. On a short record the missing fields
        // come back empty and fail to parse.
        const auto f = field(rec, 1 + 12 * static_cast<std::size_t>(i), 12);
        if (!parse_fortran_real(f, v[i]))
          r.fail("expected six numbers of 12 columns each from column 2" + where() + "; " +
                 component_names[i] + " in columns " + std::to_string(2 + 12 * i) + "-" +
                 std::to_string(13 + 12 * i) + " is '" + std::string(f) + "'");
      }
      // Offset 73 is the first column after the six fields, so any trailing non-blank text is an
      // error.
      if (!trim(field(rec, 73, std::string::npos)).empty())
        r.fail("unexpected text after column 73" + where());
      pt.x.emplace_back(v[0], v[1]);
      pt.y.emplace_back(v[2], v[3]);
      pt.z.emplace_back(v[4], v[5]);
    }
    out.points.push_back(std::move(pt));
  }
  // Blank records after the last block are accepted, which allows trailing empty lines.
  while (r.next(rec)) {
    if (!trim(rec).empty())
      r.fail("more records than the header announces (" + std::to_string(nob) + " points x " +
             std::to_string(per_point) + " frequencies)");
  }
  return out;
}

result_spectra read_result_spectra(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw read_error(path.string() + ": cannot open the result file: " + std::strerror(errno));
  return read_result_spectra(in, path.string());
}

}  // namespace varod::motion
