/*
 * Reads a study's station CSV into station records and divides a station count into even batches.
 * read_stations takes the first line that is neither blank nor a '#' comment as the heading and
 * maps the columns from it by name. It then checks each later line's name, its uniqueness and its
 * numbers, throwing station_error with the file and line at the first problem. split_batches works
 * only with the count.
 */
#include "study/stations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "study/files.h"
#include "study/study_file.h"

namespace varod::study {

namespace {

std::vector<std::string> fields(const std::string& line) {
  // Splits at every comma, with no quoting, and trims each field; a line without commas gives one
  // field. When no comma is left, comma - start wraps around and substr takes the rest.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    out.push_back(trim(std::string_view(line).substr(start, comma - start)));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

bool parse_number(const std::string& s, double& v) {
  // from_chars must consume the whole string, so "12m" or " 12" fails, and so do out-of-range
  // values. isfinite rejects the "inf" and "nan" that from_chars accepts.
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

}  // namespace

std::vector<station> read_stations(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  // line_number counts every line, skipped ones too, so messages point at the file's own line.
  int line_number = 0;
  auto fail = [&](const std::string& why) -> void {
    throw station_error(name + ":" + std::to_string(line_number) + ": " + why);
  };

  // Column positions of name, x, y, z, vs30 (-1: absent).
  int column[5] = {-1, -1, -1, -1, -1};
  static constexpr const char* kColumn[] = {"name", "x", "y", "z", "vs30"};
  bool heading = false;
  std::vector<station> out;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    ++line_number;
    const std::string t = trim(line);
    if (t.empty() || t.front() == '#') continue;
    const std::vector<std::string> f = fields(t);
    if (!heading) {
      // Heading names match without regard to case; columns with other names are ignored, and a
      // name given twice is an error.
      for (std::size_t k = 0; k < f.size(); ++k) {
        std::string h = f[k];
        std::transform(h.begin(), h.end(), h.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        for (int c = 0; c < 5; ++c) {
          if (h != kColumn[c]) continue;
          if (column[c] >= 0) fail("column '" + h + "' is named twice");
          column[c] = static_cast<int>(k);
        }
      }
      // Only name, x, y and z are required; vs30, at index 4, may be absent.
      for (int c = 0; c < 4; ++c) {
        if (column[c] < 0)
          fail(std::string("the heading must name the columns name, x, y, z (and vs30); '") +
               kColumn[c] + "' is missing");
      }
      heading = true;
      continue;
    }
    station s;
    auto field = [&](int c) -> std::string {
      // A short line gives empty strings for its missing columns, which then fail the name or
      // number checks.
      const auto k = static_cast<std::size_t>(column[c]);
      return k < f.size() ? f[k] : std::string();
    };
    s.name = field(0);
    if (!valid_name(s.name)) {
      fail("station name \"" + s.name + "\" must be letters, digits, '-', '_' or '.'");
    }
    // set::insert reports whether the name was new, so a repeated name fails here.
    if (!names.insert(s.name).second) fail("station \"" + s.name + "\" is listed twice");
    double* xyz[] = {&s.x, &s.y, &s.z};
    for (int c = 1; c <= 3; ++c) {
      if (!parse_number(field(c), *xyz[c - 1])) {
        fail(std::string("column ") + kColumn[c] + ": \"" + field(c) + "\" is not a number");
      }
    }
    // An empty vs30 leaves the value unset.
    if (column[4] >= 0 && !field(4).empty()) {
      double v = 0;
      if (!parse_number(field(4), v) || !(v > 0)) {
        fail("column vs30: \"" + field(4) + "\" is not a velocity > 0");
      }
      s.vs30 = v;
    }
    out.push_back(std::move(s));
  }
  // Text holding only blank or comment lines has no heading.
  if (!heading) throw station_error(name + ": no heading line (name,x,y,z[,vs30])");
  if (out.empty()) throw station_error(name + ": no stations");
  return out;
}

std::vector<station> read_stations(const std::filesystem::path& file) {
  return read_stations(read_text_file(file), file.string());
}

std::vector<batch> split_batches(std::size_t count, int max_points) {
  // A max_points below 1 is taken as 1. n is count / m rounded up: 10 stations with at most 4 per
  // batch give n = 3 and sizes 4, 3, 3, that is [0,4), [4,7), [7,10). A count of 0 gives no
  // batches.
  const auto m = static_cast<std::size_t>(std::max(max_points, 1));
  const std::size_t n = (count + m - 1) / m;
  std::vector<batch> out;
  std::size_t first = 0;
  for (std::size_t b = 0; b < n; ++b) {
    // The first count % n batches take one station more.
    const std::size_t size = count / n + (b < count % n ? 1 : 0);
    out.push_back({first, first + size});
    first += size;
  }
  return out;
}

}  // namespace varod::study
