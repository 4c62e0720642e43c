#include "kvelplot/options.h"

#include <algorithm>
#include <charconv>

namespace varod::kvelplot {

namespace {

int point_number(std::string_view s, const std::string& list) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < 1)
    throw usage_error("--points: '" + list + "' is not a list of point numbers (e.g. 1,3,5-7)");
  return v;
}

}  // namespace

std::vector<int> parse_point_list(const std::string& list) {
  std::vector<int> out;
  std::string_view rest = list;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto dash = item.find('-');
    if (dash == std::string_view::npos) {
      out.push_back(point_number(item, list));
    } else {
      const int a = point_number(item.substr(0, dash), list);
      const int b = point_number(item.substr(dash + 1), list);
      if (b < a)
        throw usage_error("--points: the range '" + std::string(item) + "' runs backwards");
      for (int i = a; i <= b; ++i) out.push_back(i);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

options parse_options(const std::vector<std::string>& args) {
  options o;
  bool have_result = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> value;
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    auto take = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= args.size()) throw usage_error(arg + " needs a value");
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--out") {
      const std::string v = take();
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
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw usage_error("unknown option '" + args[i] + "'");
    } else {
      if (have_result)
        throw usage_error("more than one result file given ('" + o.result.string() + "' and '" +
                          arg + "')");
      o.result = arg;
      have_result = true;
    }
  }
  return o;
}

std::string usage_text() {
  return R"(Usage: kvelplot [options] [RESULT_FILE]

Turns the result spectra of a varod2009 run (RESULT_FILE, default grfault.axyz
in the current folder) into ground motion: acceleration, velocity and
displacement series of every observation point, their peaks, Arias intensity,
significant duration and 5 %-damped response spectra, as CSV files and PNG
pictures.

Options:
  --sign changed|unchanged
                 how the run wrote the imaginary parts of the spectra. By
                 default read from the parameter log fort.10 beside the result
                 file (its line "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE
                 CHANGED" or "... ARE NOT CHANGED"); required when that log
                 is missing or has no such line.
  --out DIR      folder for the output (default: kvelplot/ beside the result
                 file); created when missing, files in it are replaced.
  --units m|cm   length unit of the written series, peaks and spectra:
                 m (m/s^2, m/s, m; the default) or cm (cm/s^2, cm/s, cm).
  --points LIST  observation points to process, e.g. 1,3,5-7 (default: all).
  -h, --help     show this text.

Output, in DIR:
  point-NN.csv         time and x, y, z of acceleration, velocity, displacement
  point-NN-motion.png  the same as pictures
  peaks.csv            per point and component: PGA, PGV, PGD and their times,
                       Arias intensity, 5-95 % significant duration
  psa.csv              5 %-damped PSA of x, y, z and RotD50 at 61 periods
                       from 0.01 s to 10 s
  fourier.png          Fourier amplitude of acceleration of all points
  psa.png              PSA curves of all points

Exit status: 0 on success, 1 when the command line or the input cannot be
used, 2 when a file cannot be read or written.
)";
}

}  // namespace varod::kvelplot
