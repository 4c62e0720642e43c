/*
 * Turns kvelplot's command line into an options value, checking each option as it is read and
 * throwing usage_error with a message that names the option. parse_options walks the arguments
 * once, taking a value either as --opt=value or as the next argument. It hands the parsing to
 * helpers: parse_point_list for --points, parse_number_list for damping and period lists, number
 * for single values and seed_code for MiniSEED codes. Point ranges are checked against the result
 * file only later, by select_points, once the number of points is known. usage_text holds the help
 * text.
 */
#include "kvelplot/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace varod::kvelplot {

namespace {

// Parses one number of a --points item; an overflowing number gets its own message, and anything
// else that is not a whole number of at least 1 gets the general message naming the whole list.
long long point_number(std::string_view s, const std::string& list) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Tested first so that an overlong number such as 99999999999999999999 is reported as too large,
  // not as bad syntax.
  if (ec == std::errc::result_out_of_range)
    throw usage_error("--points: '" + std::string(s) + "' is beyond any point number");
  // An empty item (as in "1,,3", or the part before the dash in "-5") or trailing characters such
  // as "3a" land here; 0 and negatives fail v < 1.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < 1)
    throw usage_error("--points: '" + list + "' is not a list of point numbers (e.g. 1,3,5-7)");
  return v;
}

// A whole value as a finite number; throws usage_error naming the option.
double number(const std::string& text, const std::string& option) {
  double v = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts no leading '+', so one is skipped; a leading '-' is left to from_chars.
  if (first != last && *first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, v);
  // Rejects empty text, trailing characters and non-finite results; "inf" parses but fails
  // isfinite.
  if (text.empty() || ec != std::errc() || p != last || !std::isfinite(v))
    throw usage_error(option + ": '" + text + "' is not a number");
  return v;
}

std::string read_text_file(const std::string& name, const std::string& option) {
  std::ifstream in(name, std::ios::binary);
  // Reached only when the --periods text did not look like a number list, so the message covers
  // both readings.
  if (!in)
    throw usage_error(option + ": '" + name + "' is neither a list of numbers nor a file to read");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A code of the MiniSEED header: letters and digits only, within the lengths.
std::string seed_code(const std::string& v, std::size_t shortest, std::size_t longest,
                      const std::string& option) {
  // Only capital letters and digits; lower case is rejected, not converted.
  const bool plain = std::all_of(v.begin(), v.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  // An empty value passes only where shortest is 0, as for --location.
  if (!plain || v.size() < shortest || v.size() > longest)
    throw usage_error(option + ": '" + v + "' must be " + std::to_string(shortest) + " to " +
                      std::to_string(longest) + " capital letters or digits");
  return v;
}

}  // namespace

// Splits on commas, then each item at its first dash: "1,3,5-7" gives {1,1}, {3,3}, {5,7}. A
// second dash stays in the upper part and fails in point_number.
std::vector<point_range> parse_point_list(const std::string& list) {
  std::vector<point_range> out;
  std::string_view rest = list;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto dash = item.find('-');
    if (dash == std::string_view::npos) {
      const long long a = point_number(item, list);
      out.push_back({a, a});
    } else {
      const long long a = point_number(item.substr(0, dash), list);
      const long long b = point_number(item.substr(dash + 1), list);
      // Equal ends are allowed: "4-4" is the single point 4.
      if (b < a)
        throw usage_error("--points: the range '" + std::string(item) + "' runs backwards");
      out.push_back({a, b});
    }
    // A trailing comma leaves an empty last item, which point_number rejects.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

// Without ranges every point from 1 to count is chosen; otherwise the ranges are expanded, sorted
// and deduplicated, so "5-7,3,6" gives 3, 5, 6, 7.
std::vector<int> select_points(const std::vector<point_range>& ranges, long long count,
                               const std::string& file) {
  std::vector<int> out;
  if (ranges.empty()) {
    for (long long p = 1; p <= count; ++p) out.push_back(static_cast<int>(p));
    return out;
  }
  // All ranges are checked before any is expanded, so a range beyond the file throws before a huge
  // range is listed.
  for (const point_range& r : ranges) {
    if (r.last > count)
      throw usage_error("--points: there is no point " + std::to_string(r.last) + "; " + file +
                        " has " + std::to_string(count));
  }
  for (const point_range& r : ranges)
    for (long long p = r.first; p <= r.last; ++p) out.push_back(static_cast<int>(p));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Reads numbers line by line: '#' starts a comment, and commas, tabs, semicolons and carriage
// returns count as spaces, so "0.1, 0.2;1 # s" gives 0.1, 0.2, 1. Every number must be above zero,
// and at least one is needed.
std::vector<double> parse_number_list(const std::string& text, const std::string& what) {
  std::vector<double> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find('#'));
    for (char& c : line)
      if (c == ',' || c == '\t' || c == '\r' || c == ';') c = ' ';
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      const double v = number(word, what);
      // Zero and negatives are refused here; the message quotes the word as written.
      if (!(v > 0.0)) throw usage_error(what + ": " + word.append(" must be positive"));
      out.push_back(v);
    }
  }
  if (out.empty()) throw usage_error(what + ": no numbers given");
  return out;
}

options parse_options(const std::vector<std::string>& args) {
  options o;
  bool have_result = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> value;
    // Only long options split at '=', so "--lowcut=0.1" gives the value "0.1"; a short "-h=x"
    // stays whole and is reported as unknown.
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    // Uses the '=' value if there was one, else consumes the next argument, advancing i so the
    // loop skips it.
    auto take = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= args.size()) throw usage_error(arg + " needs a value");
      return args[++i];
    };
    // Flags refuse an '=' value, so "--force=yes" is an error rather than ignored.
    auto no_value = [&] {
      if (value) throw usage_error(arg + " takes no value");
    };
    if (arg == "-h" || arg == "--help") {
      no_value();
      o.help = true;
    } else if (arg == "--out") {
      const std::string v = take();
      // An empty folder name, as from "--out=", is refused.
      if (v.empty()) throw usage_error("--out needs a folder name");
      o.out = v;
    } else if (arg == "--sign") {
      const std::string v = take();
      if (v == "changed")
        o.sign = sign_convention::changed;
      else if (v == "unchanged")
        o.sign = sign_convention::unchanged;
      else
        throw usage_error("--sign must be 'changed' or 'unchanged', not '" + v + "'");
    } else if (arg == "--force") {
      no_value();
      o.force = true;
    } else if (arg == "--units") {
      const std::string v = take();
      if (v == "m")
        o.units = length_unit::m;
      else if (v == "cm")
        o.units = length_unit::cm;
      else
        throw usage_error("--units must be 'm' or 'cm', not '" + v + "'");
    } else if (arg == "--points") {
      o.points = parse_point_list(take());
    } else if (arg == "--lowcut" || arg == "--highcut") {
      const double f = number(take(), arg);
      // Zero and negatives are refused; the two cutoffs are compared only after all arguments, so
      // their order on the line does not matter.
      if (!(f > 0.0)) throw usage_error(arg + " must be a frequency above 0 Hz");
      (arg == "--lowcut" ? o.filter.lowcut : o.filter.highcut) = f;
    } else if (arg == "--order") {
      const std::string v = take();
      const double n = number(v, arg);
      // Whole values are accepted in any form number reads, e.g. "4", "4.0" or "4e0".
      if (n != std::floor(n) || n < 1 || n > 20)
        throw usage_error("--order must be a whole number from 1 to 20, not '" + v + "'");
      o.filter.order = static_cast<int>(n);
    } else if (arg == "--integrate") {
      const std::string v = take();
      if (v == "periodic")
        o.integration = motion::integration_mode::periodic;
      else if (v == "causal")
        o.integration = motion::integration_mode::causal;
      else
        throw usage_error("--integrate must be 'periodic' or 'causal', not '" + v + "'");
    } else if (arg == "--damping") {
      // A later --damping replaces an earlier list rather than adding to it; percent becomes a
      // ratio, so 5 becomes 0.05.
      o.dampings.clear();
      for (double percent : parse_number_list(take(), arg)) {
        // parse_number_list has already made them positive; this keeps them below critical
        // damping.
        if (!(percent < 100.0))
          throw usage_error("--damping: " + std::to_string(percent) +
                            " % is not below 100 % (critical damping)");
        o.dampings.push_back(percent / 100.0);
      }
    } else if (arg == "--periods") {
      const std::string v = take();
      // Text made only of digits, '.', ',', 'e', 'E', '+', '-' and spaces is read as a list;
      // anything else, such as a path, is read as a file name. A file whose name uses only those
      // characters is therefore taken as a list.
      const bool list = v.find_first_not_of("0123456789.,eE+- ") == std::string::npos;
      o.periods = parse_number_list(list ? v : read_text_file(v, arg), arg);
      // Sorted and deduplicated, so "1,0.1,1" gives 0.1, 1.
      std::sort(o.periods.begin(), o.periods.end());
      o.periods.erase(std::unique(o.periods.begin(), o.periods.end()), o.periods.end());
    } else if (arg == "--x-azimuth") {
      o.x_azimuth = number(take(), arg);
    } else if (arg == "--network") {
      o.seed.network = seed_code(take(), 1, 2, arg);
    } else if (arg == "--station") {
      o.seed.station_prefix = seed_code(take(), 1, 3, arg);
    } else if (arg == "--location") {
      o.seed.location = seed_code(take(), 0, 2, arg);
    } else if (arg == "--channel") {
      o.seed.channel = seed_code(take(), 2, 2, arg);
    } else if (arg == "--start-time") {
      o.start_time = take();
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Quotes args[i], the argument as written, including any "=value".
      throw usage_error("unknown option '" + args[i] + "'");
    } else {
      // A second positional argument is refused rather than replacing the first.
      if (have_result)
        throw usage_error("more than one result file given ('" + o.result.string() + "' and '" +
                          arg + "')");
      o.result = arg;
      have_result = true;
    }
  }
  // Checked only when both cutoffs are above zero; equal cutoffs are refused too.
  if (o.filter.lowcut > 0.0 && o.filter.highcut > 0.0 && o.filter.lowcut >= o.filter.highcut)
    throw usage_error("--lowcut must lie below --highcut");
  return o;
}

std::string usage_text() {
  return R"(Usage: kvelplot [options] [RESULT_FILE]

Turns the result spectra of a varod2009 run (RESULT_FILE, default grfault.axyz
in the current folder) into ground motion: acceleration, velocity and
displacement of every observation point, their peaks and intensity measures,
response spectra and Fourier spectra, as CSV tables, time-series files for
other tools and PNG pictures.

Axes: x and y are the model's horizontal axes, z is its vertical axis, DEPTH,
POSITIVE DOWN; a positive z motion is downwards. The tables keep x, y, z; the
time-series files (.bbp, .mseed) turn them into north, east and up.

Sign convention:
  --sign changed|unchanged
                 how the run wrote the imaginary parts of the spectra. By
                 default read from the parameter log fort.10 beside the result
                 file (its line "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE
                 CHANGED" or "... ARE NOT CHANGED"). Required when that log is
                 missing, has no such line, or is not the log of the run that
                 wrote the result file (the log of a later run that failed, or
                 of a run still going).
  --force        use --sign even when it contradicts the log.

Processing:
  --lowcut F     remove what lies below F Hz: a zero-phase Butterworth low-cut
                 filter (gain 1/sqrt(1+(F/f)^2N)) applied to the spectrum.
                 Use it when the displacement drifts (the stochastic source
                 puts energy at the record's lowest frequencies): a corner
                 below the band of interest, e.g. 0.05 to 0.2 Hz.
  --highcut F    remove what lies above F Hz the same way
                 (gain 1/sqrt(1+(f/F)^2N)).
  --order N      order N of both filters (default 4).
  --integrate periodic|causal
                 periodic (default): velocity and displacement by integrating
                 the spectrum; the record is one period of a periodic motion,
                 both have zero mean over it, and a permanent displacement
                 (near the fault) becomes a ramp across the record.
                 causal: integration in time from rest at the first P arrival
                 (from the log); the motion before it is taken as zero and a
                 permanent displacement stays as an offset.
  --damping LIST damping ratios of the response spectra in percent
                 (default 5); psa.png shows the first.
  --periods LIST|FILE
                 periods (s) of the response spectra, as a list (0.1,0.2,1)
                 or a file of numbers; default: 0.01 ... 10 s, 61 periods
                 including the 21 periods of empirical models.
  --units m|cm   length unit of the tables: m (m/s^2, m/s, m; the default) or
                 cm. The .bbp files are in cm always.
  --points LIST  observation points to process, e.g. 1,3,5-7 (default: all).

Time-series files:
  --x-azimuth DEG  azimuth of the model's X axis, degrees clockwise from
                 north (default 0). The Y axis points 90 degrees clockwise
                 from X (X, Y and Z down are right-handed): with 0, X is north
                 and Y east.
  --network CODE, --station PREFIX, --location CODE, --channel BI
                 MiniSEED codes: network (default XX, for synthetic data),
                 station PREFIX followed by the point number (default P:
                 P01, P02, ...), location (default 00), band and instrument
                 codes of the channels (default: the band code of the
                 sampling rate, H for 80 to 250 samples/s, B for 10 to 80,
                 and N for an accelerometer: HNZ, HNN, HNE at 100 samples/s).
  --start-time T UTC time of the record's time 0, as YYYY-MM-DDTHH:MM:SS[.s]
                 (default 1970-01-01T00:00:00).

  --out DIR      folder for the output (default: kvelplot/ beside the result
                 file); created when missing. The files of an earlier kvelplot
                 run there that this run does not write are removed.
  -h, --help     show this text.

Output, in DIR (NN is the point number; L the length unit):
  point-NN.csv         time and x, y, z of acceleration, velocity, displacement
  point-NN.acc.bbp     acceleration (cm/s^2) and velocity (cm/s): time,
  point-NN.vel.bbp     north-south, east-west, up-down (up positive)
  point-NN.mseed       MiniSEED: acceleration (L/s^2, 64-bit floats) of the
                       three channels Z (up), N, E
  point-NN-motion.png  the three quantities of x, y, z against time, with the
                       first P and S arrivals
  peaks.csv            per point and component: distances, arrivals, PGA, PGV,
                       PGD and their times, Arias intensity, CAV, 5-95 % and
                       5-75 % significant durations
  psa.csv              per point, damping and period: PSA, PSV and SD of x, y,
                       z, RotD50 and RotD100, PSA also in g; periods shorter
                       than 2 dt are marked as beyond the band
  fourier.csv          Fourier amplitude of acceleration of x, y, z, the
                       effective amplitude spectrum EAS = sqrt((X^2+Y^2)/2)
                       and EAS smoothed (Konno-Ohmachi, b = 40)
  fourier.png, psa.png pictures of all points
  warnings.txt         the warnings of the run, when there are any

Every table names the sign convention, the filter, the integration and the
axes in its header.

Response spectra are those of the band-limited motion the spectrum defines
(not of straight lines between samples): the oscillators run on the record
interpolated to ten times its sampling rate.

Exit status: 0 on success, 1 when the command line or the input cannot be
used (also values too large to compute with), 2 when a file cannot be read or
written or memory runs out.
)";
}

}  // namespace varod::kvelplot
