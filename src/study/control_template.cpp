/*
 * Walks a control file's text record by record in a fixed order. Each value is checked against its
 * kind, and for every read the code records the lines it spans, each item's text (or a null) and
 * whatever followed the items. scan_control_file returns both these raw reads and the numbers a
 * study uses. make_control_file takes that template and a run's changes, rewrites only the
 * affected reads onto their first line, drops those reads' later lines and swaps the base
 * observation points for the run's. The scanner's line position is the only state carried between
 * calls, so the order of skip and read calls must match the file's layout exactly.
 */
#include "study/control_template.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "textio/list_read.h"

namespace varod::study {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A value token stops at any of these. A slash is left in place, so the next letter of the read
// sees it and turns into a null.
bool ends_value(char c) { return c == ',' || c == ' ' || c == '\t' || c == '/'; }

// Walks the lines of a control file read by read, as the program does: each
// read starts on a new line and may continue on later lines.
class scanner {
 public:
  // Keeps references to the lines and the name, so both must outlive the scanner;
  // scan_control_file passes its own template's members.
  scanner(const std::vector<std::string>& lines, const std::string& name)
      : lines_(lines), name_(name) {}

  // A record consumed whatever it holds (titles and column headings).
  void skip(const char* what) {
    // skip fails only when no line is left; it never looks at the line's text.
    if (line_ >= lines_.size()) fail_end(what);
    ++line_;
  }

  // A read of one item per letter of `kinds`: 'i' integer, 'd' double.
  control_read read(std::string_view kinds, const char* what) {
    // Every branch of the loop below appends exactly one item per letter, so items.size() always
    // equals kinds.size(). make_control_file relies on this when it indexes items directly.
    if (line_ >= lines_.size()) fail_end(what);
    control_read r;
    r.first_line = line_;
    std::size_t pos = 0;
    // These carry an r*c value over later letters. For "2*30" the 30 is added at once and repeats
    // becomes 1, so the next letter also gets 30 without reading more text.
    long repeats = 0;
    std::optional<std::string> repeated;
    bool slash = false;
    for (char kind : kinds) {
      if (repeats > 0) {
        --repeats;
        add(r, repeated, kind, what);
        continue;
      }
      // Once a slash has been met, every remaining letter is a null and no more text is consumed.
      if (slash) {
        r.items.emplace_back();
        continue;
      }
      for (;;) {  // blanks, tabs and line ends before the value
        // Running off the end of a line moves to the next one, which is how a record continues.
        // The fault size "3000 1000" followed by "3,1" spans two lines.
        if (pos >= lines_[line_].size()) {
          if (++line_ >= lines_.size()) fail_end(what);
          pos = 0;
          continue;
        }
        if (!is_blank(lines_[line_][pos])) break;
        ++pos;
      }
      const std::string& s = lines_[line_];
      // A comma where a value should start is a null item: in "1000,,5000" the y item is null and
      // later reads as 0.
      if (s[pos] == ',') {
        ++pos;
        r.items.emplace_back();
        continue;
      }
      if (s[pos] == '/') {
        ++pos;
        slash = true;
        r.items.emplace_back();
        continue;
      }
      const std::size_t start = pos;
      std::size_t star = std::string::npos;
      while (pos < s.size() && !ends_value(s[pos])) {
        if (s[pos] == '*' && star == std::string::npos) star = pos;
        ++pos;
      }
      std::string token = s.substr(start, pos - start);
      if (star == std::string::npos) {
        add(r, token, kind, what);
      } else {
        // The digits before the star give the count and the text after it is the repeated value.
        // With nothing after the star the repeated item is a null, so "3*" gives three nulls.
        repeats = repeat_count(token.substr(0, star - start), what) - 1;
        repeated.reset();
        if (star + 1 < pos) repeated = token.substr(star - start + 1);
        add(r, repeated, kind, what);
      }
      // Blanks and at most one comma after a value are eaten, so "1.0 2 517" and "1,0.4" both
      // separate values. A slash right after a value is left for the next letter.
      if (!slash) {
        while (pos < s.size() && is_blank(s[pos])) ++pos;
        if (pos < s.size() && s[pos] == ',') ++pos;
      }
    }
    r.last_line = line_;
    // rest keeps the text after the last item on the last line, for example "the seed" after the
    // rupture values, or "/ ignored" after an origin cut short by a slash. rewrite puts it back.
    r.rest = lines_[line_].substr(std::min(pos, lines_[line_].size()));
    // The next read or skip always starts on a fresh line, even when text remains on this one.
    ++line_;
    return r;
  }

  std::size_t line() const { return line_; }

  // Lines are held 0-based and reported 1-based.
  [[noreturn]] void fail(std::size_t line, const std::string& why) const {
    throw control_error(name_ + ": line " + std::to_string(line + 1) + ": " + why);
  }

 private:
  [[noreturn]] void fail_end(const char* what) const {
    throw control_error(name_ + ": the file ends before the end of " + what);
  }

  // Only plain digits are accepted. Once the value passes 100000, the next digit turns it into -1,
  // so counts above 1000009 are rejected, as are zero, an empty count and a sign: "0*3" reports
  // "0*".
  long repeat_count(const std::string& r, const char* what) const {
    long v = 0;
    for (char c : r) {
      if (c < '0' || c > '9' || v > 100000) v = -1;
      if (v < 0) break;
      v = v * 10 + (c - '0');
    }
    if (r.empty() || v < 1) fail(line_, std::string(what) + ": bad repeat count \"" + r + "*\"");
    return v;
  }

  // Checks a value as the program will read it.
  void add(control_read& r, const std::optional<std::string>& token, char kind, const char* what) {
    // A null needs no check. A present token must parse as its letter's kind, so "512.5" fails
    // where an integer is read. The error names the line the scanner is on, which is the token's
    // line.
    if (token) {
      double d = 0;
      int i = 0;
      if (textio::parse_value(*token, kind == 'i', d, i) != textio::value_error::none) {
        fail(line_, std::string(what) + ": \"" + *token + "\" is not " +
                        (kind == 'i' ? "an integer" : "a number"));
      }
    }
    r.items.push_back(token);
  }

  const std::vector<std::string>& lines_;
  const std::string& name_;
  std::size_t line_ = 0;
};

double real_item(const control_read& r, std::size_t k) {
  // An index past the end, or a null, reads as 0. The parse result is ignored because add has
  // already rejected bad text.
  if (k >= r.items.size() || !r.items[k]) return 0.0;
  double d = 0;
  int i = 0;
  textio::parse_value(*r.items[k], false, d, i);
  return d;
}

int integer_item(const control_read& r, std::size_t k) {
  if (k >= r.items.size() || !r.items[k]) return 0;
  double d = 0;
  int i = 0;
  textio::parse_value(*r.items[k], true, d, i);
  return i;
}

// Splits on line feeds and drops one trailing carriage return per line, so CRLF files scan alike.
// A final line feed adds no empty line, and empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The read written again on one line: the items as they were, with the
// changed ones replaced; trailing nulls become a slash (a line end would let
// the read go on to the next line). The text after the items follows.
std::string rewrite(const control_read& r, const std::vector<std::optional<std::string>>& items) {
  // Trailing nulls are cut and replaced by a slash: [a, null, b, null, null] is written "a,,b,/",
  // and all nulls are written "/".
  std::size_t n = items.size();
  while (n > 0 && !items[n - 1]) --n;
  std::string out;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) out += ',';
    if (items[k]) out += *items[k];
  }
  if (n < items.size()) out += n > 0 ? ",/" : "/";
  // Leading blanks of rest are dropped and a comma goes before it, so text such as a comment
  // column stays a separate item after the rewritten values.
  std::string_view rest = r.rest;
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  if (!rest.empty()) {
    out += ',';
    out += rest;
  }
  return out;
}

}  // namespace

// std::to_chars without a format gives the shortest text that reads back as the same double, such
// as "3000" or "0.1"; 64 bytes is more than any double needs.
std::string number_text(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

control_template scan_control_file(const std::string& text, const std::string& name) {
  control_template t;
  t.name = name;
  // The scanner refers to t.lines and name, so the lines must be in place before the scanner is
  // made.
  t.lines = split_lines(text);
  scanner s(t.lines, name);
  base_values& v = t.values;

  // Each skip consumes one heading line and each read one record, in a fixed order. A file with
  // one heading line more or fewer shifts every later record.
  s.skip("the title (line 1)");
  s.skip("the time step record");
  s.read("di", "the time step and number of times (dt, nt)");
  s.skip("the minimum period");
  s.read("d", "the minimum period (tmin)");
  s.skip("the medium");
  s.skip("the medium");
  t.medium = s.read("ddddddd", "the medium (rho, vp, qp, fp, vs, qs, fs)");
  v.rho = real_item(t.medium, 0);
  v.vs = real_item(t.medium, 4);
  s.skip("the fault size");
  s.skip("the fault size");
  t.fault_size = s.read("ddii", "the fault size (length, width, nl, nw)");
  v.slength = real_item(t.fault_size, 0);
  v.dwidth = real_item(t.fault_size, 1);
  v.nl = integer_item(t.fault_size, 2);
  v.nw = integer_item(t.fault_size, 3);
  const long nf = static_cast<long>(v.nl) * v.nw;
  if (v.nl < 1 || v.nw < 1 || nf > 203) {
    s.fail(t.fault_size.last_line, "nl = " + std::to_string(v.nl) +
                                       ", nw = " + std::to_string(v.nw) +
                                       ": the number of sub-faults nl*nw must be 1 to 203");
  }
  s.skip("the rupture record");
  t.rupture = s.read("dddddi", "the rupture record (delay, strike, dip, vr, dtime, seed)");
  v.strike = real_item(t.rupture, 1);
  v.dip = real_item(t.rupture, 2);
  v.vr = real_item(t.rupture, 3);
  s.skip("the hypocentre");
  t.hypocentre = s.read("ddd", "the hypocentre (x, y, z)");
  for (std::size_t k = 0; k < 3; ++k) v.hypocentre[k] = real_item(t.hypocentre, k);
  s.skip("the fault origin");
  t.origin = s.read("ddd", "the fault origin (x, y, z)");
  for (std::size_t k = 0; k < 3; ++k) v.origin[k] = real_item(t.origin, k);
  s.skip("the sub-fault rows");
  // A null keeps the value of the same sub-fault before, which is 0.
  for (long k = 0; k < nf; ++k) {
    t.subfaults.push_back(
        s.read("idddddd", "a sub-fault row (No., slip, rake, stress drop, fc, fmax, pfmax)"));
    // Item 1 is the slip, item 2 the rake and item 3 the stress drop; a null stress drop is stored
    // as 0.
    v.disl.push_back(real_item(t.subfaults.back(), 1));
    v.rake.push_back(real_item(t.subfaults.back(), 2));
    v.sdrop.push_back(real_item(t.subfaults.back(), 3));
  }
  s.skip("the stochastic-source record");
  s.skip("the stochastic-source record");
  t.source_options = s.read("dii", "the stochastic-source record (fphs, niter, seed)");
  v.fphs = real_item(t.source_options, 0);
  v.niter = integer_item(t.source_options, 1);
  s.skip("the radiation record");
  s.skip("the radiation record");
  s.read("dd", "the radiation record (ftr1, ftr2)");
  s.skip("the F-function record");
  s.skip("the F-function record");
  s.read("id", "the F-function record (form, TLc)");
  s.skip("the Green-function record");
  s.skip("the Green-function record");
  s.read("i", "the Green-function record");
  s.skip("the sign record");
  s.skip("the sign record");
  s.read("i", "the sign record");
  s.skip("the number of observation points");
  s.skip("the number of observation points");
  t.point_count = s.read("i", "the number of observation points");
  v.nob = integer_item(t.point_count, 0);
  if (v.nob < 0) s.fail(t.point_count.last_line, "the number of observation points is negative");
  s.skip("the observation points");
  // Exactly nob rows are read, so a count larger than the rows present reads the following text as
  // points and fails on it.
  for (int n = 0; n < v.nob; ++n)
    t.points.push_back(s.read("iddd", "an observation point (No., x, y, z)"));
  return t;
}

std::string make_control_file(const control_template& base, const control_changes& c) {
  // New text for some lines; lines of a rewritten read after its first one go.
  std::vector<std::optional<std::string>> replaced(base.lines.size());
  // replaced holds new text for a read's first line and dropped marks its later lines, so a
  // rewritten read that spanned several lines becomes one line.
  std::vector<bool> dropped(base.lines.size(), false);
  auto put = [&](const control_read& r, std::string text) {
    replaced[r.first_line] = std::move(text);
    for (std::size_t l = r.first_line + 1; l <= r.last_line; ++l) dropped[l] = true;
  };

  // Since items has one entry per letter of "dddddi", index 5 is the delay seed and index 3 is vr.
  // The seed is always rewritten; the velocity only when it is set.
  auto items = base.rupture.items;
  items[5] = std::to_string(c.delay_seed);
  if (c.rupture_velocity) items[3] = number_text(*c.rupture_velocity);
  put(base.rupture, rewrite(base.rupture, items));

  if (c.hypocentre) {
    items = base.hypocentre.items;
    for (std::size_t k = 0; k < 3; ++k) items[k] = number_text((*c.hypocentre)[k]);
    put(base.hypocentre, rewrite(base.hypocentre, items));
  }

  if (c.stress_drop_factor) {
    // Every sub-fault row is rewritten when a factor is set, which also spells out repeat counts
    // item by item. With factor 2, "2*30" becomes "60,30", because only item 3 takes the new
    // value.
    for (std::size_t k = 0; k < base.subfaults.size(); ++k) {
      const control_read& row = base.subfaults[k];
      items = row.items;
      // A null stress drop is 0 (fc as given) and stays so.
      if (items[3]) items[3] = number_text(base.values.sdrop[k] * *c.stress_drop_factor);
      put(row, rewrite(row, items));
    }
  }

  items = base.source_options.items;
  // For "dii", index 2 is the phase seed, 0 is fphs and 1 is niter.
  items[2] = std::to_string(c.phase_seed);
  if (c.fphs) items[0] = number_text(*c.fphs);
  if (c.niter) items[1] = std::to_string(*c.niter);
  put(base.source_options, rewrite(base.source_options, items));

  items = base.point_count.items;
  items[0] = std::to_string(c.points.size());
  put(base.point_count, rewrite(base.point_count, items));

  // The base file's points give way to the run's. The station's name follows
  // as a text column, which the program does not read; a name that reads as
  // a number is left out, since the program would warn of a number too many.
  std::string rows;
  for (std::size_t n = 0; n < c.points.size(); ++n) {
    const control_point& p = c.points[n];
    rows += std::to_string(n + 1) + ',' + number_text(p.x) + ',' + number_text(p.y) + ',' +
            number_text(p.z);
    double d = 0;
    int i = 0;
    // The name is added only when parse_value fails on it as a double, so "P1" is written and
    // "101" is left out.
    if (textio::parse_value(p.name, false, d, i) != textio::value_error::none) rows += ',' + p.name;
    rows += '\n';
  }
  // One heading line follows the count line, so the points start two lines after it. With no base
  // points the range to skip is empty.
  std::size_t points_end = base.point_count.last_line + 2;  // after the column headings
  if (!base.points.empty()) points_end = base.points.back().last_line + 1;

  std::string out;
  for (std::size_t l = 0; l < base.lines.size(); ++l) {
    // The run's rows go where the first base point stood, and lines from there up to points_end
    // are skipped. Lines after the points follow unchanged.
    if (l == base.point_count.last_line + 2) out += rows;
    if (l >= base.point_count.last_line + 2 && l < points_end) continue;
    if (dropped[l]) continue;
    out += replaced[l] ? *replaced[l] : base.lines[l];
    out += '\n';
  }
  // When the file ends at or before that index, the loop never reaches it, so the rows are
  // appended here. An example is a file whose last line is the point heading.
  if (base.lines.size() <= base.point_count.last_line + 2) out += rows;
  return out;
}

}  // namespace varod::study
