// kvelplot: turns the result spectra of a varod2009 run (grfault.axyz) into
// ground motion: acceleration, velocity and displacement series, peaks,
// Arias intensity, significant duration and response spectra, written as CSV
// files and PNG pictures.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "kvelplot/atomic_file.h"
#include "kvelplot/options.h"
#include "kvelplot/plots.h"
#include "kvelplot/tables.h"
#include "motion/ground_motion.h"
#include "motion/parameter_log.h"
#include "motion/response_spectrum.h"
#include "motion/result_spectra.h"
#include "motion/series.h"

namespace fs = std::filesystem;
using namespace varod::kvelplot;
using namespace varod::motion;

namespace {

// Exit statuses, as for varod2009: a command line or a file that cannot be
// used is rejected input; a file that cannot be read or written is a failed
// input or output operation.
constexpr int exit_rejected = 1;
constexpr int exit_io_failure = 2;

std::string point_label(const point_id& id) {
  std::string s = "Point " + std::to_string(id.number);
  if (id.where) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " (%.6g, %.6g, %.6g) m", id.where->x, id.where->y, id.where->z);
    s += buf;
  }
  return s;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The sign convention from --sign or from the log; the log counts only when
// it belongs to this result file (same number of frequencies and points).
sign_convention choose_sign(const options& o, const std::optional<parameter_log>& log,
                            const fs::path& log_path, const result_spectra& rs) {
  if (o.sign) return *o.sign;
  const std::string ask = "; give the convention with --sign changed or --sign unchanged";
  if (!log)
    throw input_error(log_path.string() + ": no parameter log beside the result file" + ask);
  if (log->conflicting_signs)
    throw input_error(log_path.string() +
                      ": the log says both that the signs were changed and that they were not" +
                      ask);
  if (!log->sign)
    throw input_error(
        log_path.string() +
        ": the log has no line \"SIGNS OF IMAGINARY PARTS FOR RESULTS ARE (NOT) CHANGED\"" + ask);
  const int nob = static_cast<int>(rs.points.size());
  if (log->nom && *log->nom != rs.nom)
    throw input_error(log_path.string() + ": the log is of another run (" +
                      std::to_string(*log->nom) + " frequencies, the result file has " +
                      std::to_string(rs.nom) + ")" + ask);
  if (log->nob && *log->nob != nob)
    throw input_error(log_path.string() + ": the log is of another run (" +
                      std::to_string(*log->nob) + " points, the result file has " +
                      std::to_string(nob) + ")" + ask);
  return *log->sign;
}

int run(const options& o) {
  const result_spectra rs = read_result_spectra(o.result);
  const fs::path dir = o.result.parent_path().empty() ? fs::path(".") : o.result.parent_path();
  const fs::path log_path = dir / "fort.10";
  const auto log = read_parameter_log(log_path);
  const sign_convention sc = choose_sign(o, log, log_path, rs);

  const int nob = static_cast<int>(rs.points.size());
  if (nob == 0) {
    std::cout << o.result.string() << " holds no observation points; nothing to do.\n";
    return 0;
  }
  std::vector<int> selected = o.points;
  if (selected.empty())
    for (int p = 1; p <= nob; ++p) selected.push_back(p);
  if (selected.back() > nob)
    throw usage_error("--points: there is no point " + std::to_string(selected.back()) + "; " +
                      o.result.string() + " has " + std::to_string(nob));

  // Coordinates only from a log of this run.
  const bool log_matches = log && log->nob && *log->nob == nob && log->nom && *log->nom == rs.nom;
  const double dom = log_matches ? frequency_step(rs.dom, *log) : rs.dom;
  std::vector<point_id> ids;
  for (int p : selected) {
    point_id id{p, std::nullopt};
    if (log_matches)
      for (const log_point& lp : log->points)
        if (lp.number == p) id.where = lp;
    ids.push_back(id);
  }

  if (!png_driver_available())
    throw output_error(
        "PLplot has no PNG driver (pngcairo); install it with: apt-get install "
        "plplot-driver-cairo");

  const bool cm = o.units == length_unit::cm;
  const std::string L = cm ? "cm" : "m";
  const double scale = cm ? 100.0 : 1.0;
  const std::vector<double> periods = psa_periods();

  std::vector<point_motion> motions;
  for (int p : selected)
    motions.push_back(
        compute_point_motion(rs.points[static_cast<std::size_t>(p - 1)], dom, sc, scale, periods));
  std::vector<const point_motion*> pms;
  for (const auto& m : motions) pms.push_back(&m);

  const fs::path out = o.out ? *o.out : dir / "kvelplot";
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec || !fs::is_directory(out))
    throw output_error(out.string() + ": cannot create the output folder");

  const plot_units units{L};
  auto plot_into = [](const fs::path& png, auto&& draw) {
    const fs::path tmp = temporary_path(png);
    draw(tmp);
    std::error_code e;
    if (fs::file_size(tmp, e) == 0 || e) {
      fs::remove(tmp, e);
      throw output_error(png.string() + ": PLplot wrote no picture");
    }
    commit_file(tmp, png);
  };

  std::vector<plot_point> labels;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const point_motion& pm = motions[i];
    const std::string stem = "point-" + two_digits(ids[i].number);
    write_file_atomically(out / (stem + ".csv"), series_csv(pm, L));
    labels.push_back({point_label(ids[i])});
    plot_into(out / (stem + "-motion.png"), [&](const fs::path& f) {
      plot_motion(f, labels.back(), pm.dt, pm.acc, pm.vel, pm.dis, units);
    });
  }
  write_file_atomically(out / "peaks.csv", peaks_csv(ids, pms, L));
  write_file_atomically(out / "psa.csv", psa_csv(ids, pms, periods, L));

  std::vector<double> freq;
  for (int k = 1; k <= rs.nom; ++k) freq.push_back(k * dom / (2.0 * std::numbers::pi));
  std::vector<std::array<std::vector<double>, 3>> amp;
  std::vector<std::array<std::vector<double>, 4>> psas;
  for (const auto& m : motions) {
    amp.push_back(m.fourier);
    psas.push_back(m.psa);
  }
  plot_into(out / "fourier.png",
            [&](const fs::path& f) { plot_fourier(f, labels, freq, amp, units); });
  plot_into(out / "psa.png", [&](const fs::path& f) { plot_psa(f, labels, periods, psas, units); });

  std::cout << "kvelplot: " << ids.size() << " point(s) of " << o.result.string() << " ("
            << (sc == sign_convention::changed ? "signs changed" : "signs not changed") << ", "
            << 2 * rs.nom << " samples of " << motions.front().dt << " s)\n"
            << "  series:   " << (out / "point-NN.csv").string() << "\n"
            << "  measures: " << (out / "peaks.csv").string() << ", " << (out / "psa.csv").string()
            << "\n"
            << "  pictures: " << (out / "point-NN-motion.png").string() << ", "
            << (out / "fourier.png").string() << ", " << (out / "psa.png").string() << "\n";
  return 0;
}

}  // namespace

// Under LeakSanitizer (the sanitizer build of the tests): fontconfig keeps
// its font cache and libltdl its loaded PLplot driver until the process
// ends, by design. Their allocations are not leaks of this program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  options o;
  try {
    o = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const usage_error& e) {
    std::cerr << "kvelplot: " << e.what() << "\nTry 'kvelplot --help'.\n";
    return exit_rejected;
  }
  if (o.help) {
    std::cout << usage_text();
    return 0;
  }
  try {
    return run(o);
  } catch (const usage_error& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_rejected;
  } catch (const input_error& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_rejected;
  } catch (const std::exception& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_io_failure;
  }
}
