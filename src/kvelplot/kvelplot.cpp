// kvelplot: turns the result spectra of a varod2009 run (grfault.axyz) into
// ground motion: acceleration, velocity and displacement series, peaks,
// intensity measures, response and Fourier spectra, written as CSV tables,
// three-component text and MiniSEED files and PNG pictures.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kvelplot/miniseed.h"
#include "kvelplot/options.h"
#include "kvelplot/output_files.h"
#include "kvelplot/plots.h"
#include "kvelplot/tables.h"
#include "motion/arrivals.h"
#include "motion/fault_distances.h"
#include "motion/ground_motion.h"
#include "motion/run_files.h"
#include "motion/series.h"

namespace fs = std::filesystem;
using namespace varod::kvelplot;
using namespace varod::motion;

namespace {

// Exit statuses, as for varod2009: a command line or a file that cannot be
// used is rejected input; a file that cannot be read or written, or memory
// that cannot be had, is a failed operation.
constexpr int exit_normal = 0;
constexpr int exit_rejected = 1;
constexpr int exit_failure = 2;

// Input that cannot be used: status 1.
struct rejected : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// When, at a point, the displacement before the first P wave exceeds this
// fraction of PGD, the motion has drifted: a warning suggests a low cut or
// the causal integration.
constexpr double drift_fraction = 0.1;

// One number in a printf format, as long as it needs to be.
std::string format(const char* f, double v) {
  const int n = std::snprintf(nullptr, 0, f, v);
  std::string s(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
  std::snprintf(s.data(), s.size(), f, v);
  s.resize(static_cast<std::size_t>(std::max(n, 0)));
  return s;
}

std::string sign_name(sign_convention sc) {
  return sc == sign_convention::changed ? "changed" : "unchanged";
}

std::string point_label(const point_info& p) {
  std::string s = "point " + std::to_string(p.number);
  if (p.where) {
    std::ostringstream c;
    c.precision(6);
    c << " (" << p.where->x << ", " << p.where->y << ", " << p.where->z << ") m";
    s += c.str();
  }
  if (p.distances) s += ", Rrup " + format("%.3g", p.distances->rupture / 1000.0) + " km";
  return s;
}

// The sign convention: from --sign, or from a log that belongs to the result
// file. A --sign that contradicts such a log needs --force.
sign_convention choose_sign(const options& o, const run_files& run, std::string& source) {
  const std::string log_name = run.log_path.string();
  const std::string ask = "; give the convention with --sign changed or --sign unchanged";
  if (run.log_belongs() && run.log->sign) {
    const sign_convention logged = *run.log->sign;
    if (o.sign && *o.sign != logged && !o.force)
      throw rejected("--sign " + sign_name(*o.sign) + " contradicts " + log_name +
                     ", which says the signs are " + sign_name(logged) +
                     "; give --force to use --sign anyway");
    source = o.sign && *o.sign != logged ? "--sign (forced against the log)" : log_name;
    return o.sign ? *o.sign : logged;
  }
  if (o.sign) {
    source = "--sign";
    return *o.sign;
  }
  if (!run.log) throw rejected(log_name + ": no parameter log beside the result file" + ask);
  if (!run.log_belongs())
    throw rejected(log_name + " is not the log of the run that wrote " + o.result.string() + ": " +
                   run.log_mismatch + ask);
  throw rejected(
      log_name +
      ": the log has no line \"SIGNS OF IMAGINARY PARTS FOR RESULTS ARE (NOT) CHANGED\"" + ask);
}

// Warnings go to the error stream at once and into warnings.txt.
struct warnings {
  std::vector<std::string> lines;
  void add(const std::string& w) {
    std::cerr << "kvelplot: warning: " << w << "\n";
    lines.push_back(w);
  }
};

// What the run needs memory for, for the message when there is not enough.
std::string memory_need = "the result file needs more memory than the system gives";

int run(const options& o) {
  const std::int64_t start_time = parse_start_time(o.start_time);
  const fs::path dir = o.result.parent_path().empty() ? fs::path(".") : o.result.parent_path();
  const run_files files_of_run = read_run(o.result, [&] {
    std::cerr << "kvelplot: a varod2009 run is in progress in " << dir.string()
              << "; waiting for it to end\n";
  });
  const result_spectra& rs = files_of_run.result;
  warnings warn;

  std::string sign_source;
  const sign_convention sc = choose_sign(o, files_of_run, sign_source);
  if (files_of_run.log && !files_of_run.log_belongs())
    warn.add(files_of_run.log_path.string() + " is not used: " + files_of_run.log_mismatch +
             "; without it there are no coordinates, distances or arrivals");

  const long long nob = static_cast<long long>(rs.points.size());
  if (nob == 0) {
    std::cout << o.result.string() << " holds no observation points; nothing to do.\n";
    return exit_normal;
  }
  const std::vector<int> selected = select_points(o.points, nob, o.result.string());

  {
    // Per point kept: the nine series and four spectra; per point being
    // computed: three loads of ten samples per sample and their responses.
    const double n = 2.0 * rs.nom;
    const double kept = 8.0 * (9.0 * n + 4.0 * rs.nom) * static_cast<double>(selected.size());
    const double working = 8.0 * 6.0 * load_oversampling * n;
    memory_need = "computing " + std::to_string(selected.size()) +
                  (selected.size() == 1 ? " point of " : " points of ") +
                  std::to_string(2 * rs.nom) + " samples takes about " +
                  std::to_string(static_cast<long long>((kept + working) / 1e6) + 1) + " MB";
  }
  const bool cm = o.units == length_unit::cm;
  const double scale = cm ? 100.0 : 1.0;
  const double dom = files_of_run.dom;
  for (int p : selected) {
    const auto big = find_oversized_value(rs.points[static_cast<std::size_t>(p - 1)], dom, scale);
    if (big)
      throw rejected(o.result.string() + ": point " + std::to_string(p) + ", " +
                     std::string(1, "xyz"[big->component]) + " at frequency index " +
                     std::to_string(big->index) + ": the value " + format("%.3e", big->modulus) +
                     " is too large: its motion, integrals or squares would overflow");
  }

  // What the log of this run tells about the points: coordinates, distances,
  // arrivals.
  std::optional<fault_geometry> fault;
  std::optional<log_medium> medium;
  if (files_of_run.log_belongs()) {
    fault = fault_geometry_from_log(*files_of_run.log);
    medium = files_of_run.log->medium;
  }
  const double dt = series_time_step(dom, rs.nom);
  const double record = 2.0 * rs.nom * dt;
  std::vector<point_info> infos;
  for (int p : selected) {
    point_info info{p, std::nullopt, std::nullopt, std::nullopt};
    if (files_of_run.log_belongs())
      for (const log_point& lp : files_of_run.log->points)
        if (lp.number == p) info.where = lp;
    if (info.where && fault) {
      const position at = {info.where->x, info.where->y, info.where->z};
      info.distances = distances(*fault, at);
      if (medium && medium->vp > 0.0 && medium->vs > 0.0) {
        const auto& log = *files_of_run.log;
        info.arrivals = arrivals_at(*fault, medium->vp, medium->vs, log.iffun.value_or(1),
                                    log.tlc.value_or(0.0), at);
      }
    }
    infos.push_back(info);
  }
  if (o.integration == integration_mode::causal &&
      std::any_of(infos.begin(), infos.end(), [](const point_info& i) { return !i.arrivals; }))
    warn.add(
        "--integrate causal without the arrivals from the run's log: the integration "
        "starts from rest at the start of the record");

  // The motion of every point.
  motion_options mo;
  mo.sign = sc;
  mo.scale = scale;
  mo.filter = o.filter;
  mo.integration = o.integration;
  mo.dampings = o.dampings;
  mo.periods = o.periods.empty() ? default_periods() : o.periods;
  // The transforms first, before the memory goes to anything else (FFTW
  // stops the program when it runs out of it).
  prepare_point_motion(static_cast<std::size_t>(rs.nom));

  // One point after the other, in this one thread: the pictures are drawn
  // in processes forked from it, which must not inherit threads.
  std::vector<point_motion> motions;
  motions.reserve(selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i) {
    motion_options own = mo;
    // Causal integration from rest a little before the first P wave, which
    // the band limit smears over a few samples.
    own.rest_until = infos[i].arrivals ? std::max(0.0, infos[i].arrivals->first_p - 5.0 * dt) : 0.0;
    motions.push_back(
        compute_point_motion(rs.points[static_cast<std::size_t>(selected[i] - 1)], dom, own));
  }
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (!all_finite(motions[i]))
      throw rejected(o.result.string() + ": point " + std::to_string(selected[i]) +
                     ": the motion is too large to compute with (a value overflowed)");

  for (std::size_t i = 0; i < selected.size(); ++i) {
    const point_info& info = infos[i];
    if (!info.arrivals) continue;
    const std::string at = "point " + std::to_string(info.number) + ": ";
    if (info.arrivals->end_of_motion > record)
      warn.add(at + "the last S wave arrives at " + format("%.2f", info.arrivals->last_s) +
               " s and the motion lasts to about " + format("%.2f", info.arrivals->end_of_motion) +
               " s, beyond the record of " + format("%.2f", record) +
               " s: the motion wraps around the periodic record and appears too early; use a "
               "longer record (more samples nt)");
    const double tp = info.arrivals->first_p;
    const point_motion& pm = motions[i];
    for (int c = 0; c < 3; ++c) {
      const double pgd = pm.measures[c].pgd.value;
      double before = 0.0;
      for (std::size_t m = 0; m < pm.dis[c].size() && static_cast<double>(m) * dt < tp; ++m)
        before = std::max(before, std::fabs(pm.dis[c][m]));
      if (pgd > 0.0 && before > drift_fraction * pgd) {
        warn.add(at + "the " + std::string(1, "xyz"[c]) + " displacement reaches " +
                 format("%.0f", 100.0 * before / pgd) + " % of PGD before the first P wave (" +
                 format("%.2f", tp) + " s): it drifts; consider " +
                 (o.filter.lowcut > 0.0
                      ? "a --lowcut above " + format("%g", o.filter.lowcut) + " Hz"
                      : std::string("--lowcut (e.g. 0.1)")) +
                 " or --integrate causal");
        break;
      }
    }
  }

  if (!png_driver_available())
    throw output_error(
        "PLplot has no PNG driver (pngcairo); install it with: apt-get install "
        "plplot-driver-cairo");

  const fs::path out = o.out ? *o.out : dir / "kvelplot";
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec || !fs::is_directory(out))
    throw output_error(out.string() + ": cannot create the output folder" +
                       (ec ? ": " + ec.message() : std::string()));

  table_context ctx;
  ctx.result = o.result.string();
  ctx.sign = sign_name(sc) + " (from " + sign_source + ")";
  ctx.filter = filter_description(o.filter);
  ctx.integration = o.integration == integration_mode::causal
                        ? "integrated in time from rest at the first P arrival"
                        : "integrated over the periodic record (zero mean)";
  ctx.length = cm ? "cm" : "m";
  ctx.x_azimuth = o.x_azimuth;
  const plot_notes notes{
      "filter: " + ctx.filter + ";  velocity and displacement " + ctx.integration,
      "x, y horizontal, z depth, positive down;  signs " + ctx.sign};
  const double metres_per_unit = 1.0 / scale;

  output_set files(out);
  drawing_processes drawings(static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))));
  std::vector<std::string> pictures;
  // A picture drawn in its own process into its temporary.
  auto picture_file = [&](const std::string& name, const std::function<void(std::FILE*)>& draw) {
    const output_set::slot s = files.reserve(name);
    drawings.start(s.fd, (files.dir() / name).string(), draw);
    pictures.push_back(name);
  };
  std::vector<const point_motion*> pms;
  std::vector<plot_point> labels;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const point_info& info = infos[i];
    const point_motion& pm = motions[i];
    pms.push_back(&pm);
    const std::string stem = "point-" + two_digits(info.number);
    const std::string station = o.seed.station_prefix + two_digits(info.number);
    files.add(stem + ".csv", series_csv(ctx, info, pm));
    const double to_cm = 100.0 / scale;
    std::array<std::vector<double>, 3> acc_cm, vel_cm;
    for (int c = 0; c < 3; ++c) {
      acc_cm[c] = pm.acc[c];
      vel_cm[c] = pm.vel[c];
      for (double& v : acc_cm[c]) v *= to_cm;
      for (double& v : vel_cm[c]) v *= to_cm;
    }
    files.add(stem + ".acc.bbp",
              bbp_text(ctx, station, pm.dt, up_north_east(acc_cm, o.x_azimuth), false));
    files.add(stem + ".vel.bbp",
              bbp_text(ctx, station, pm.dt, up_north_east(vel_cm, o.x_azimuth), true));
    files.add(stem + ".mseed", miniseed_volume(o.seed, station, start_time, pm.dt,
                                               up_north_east(pm.acc, o.x_azimuth)));
    const std::string label = point_label(info);
    labels.push_back(
        {"P" + std::to_string(info.number) +
             (info.distances ? ", Rrup " + format("%.3g", info.distances->rupture / 1000.0) + " km"
                             : std::string()),
         info.distances ? std::optional(info.distances->rupture / 1000.0) : std::nullopt});
    picture_file(stem + "-motion.png", [&](std::FILE* f) {
      plot_motion(f, {label, std::nullopt}, notes, pm.dt, pm.acc, pm.vel, pm.dis, metres_per_unit,
                  info.arrivals);
    });
  }
  files.add("peaks.csv", peaks_csv(ctx, infos, pms));
  files.add("psa.csv", psa_csv(ctx, infos, pms, mo.periods));
  files.add("fourier.csv", fourier_csv(ctx, infos, pms, dom));

  std::vector<double> freq;
  for (int k = 1; k <= rs.nom; ++k) freq.push_back(k * dom / (2.0 * std::numbers::pi));
  std::vector<std::array<std::vector<double>, 4>> amp;
  std::vector<std::array<std::vector<double>, 5>> psas;
  for (const auto& m : motions) {
    amp.push_back(
        {m.fourier_smoothed[0], m.fourier_smoothed[1], m.fourier_smoothed[2], m.eas_smoothed});
    const point_response& r = m.response.front();
    psas.push_back({r.psa[0], r.psa[1], r.psa[2], r.rotd50, r.rotd100});
  }
  picture_file("fourier.png",
               [&](std::FILE* f) { plot_fourier(f, labels, notes, freq, amp, metres_per_unit); });
  picture_file("psa.png", [&](std::FILE* f) {
    plot_psa(f, labels, notes, mo.periods, dt, o.dampings.front(), psas, metres_per_unit);
  });
  drawings.finish();
  for (const std::string& name : pictures) files.check_png(name);
  if (!warn.lines.empty()) {
    std::string text = header(ctx, "warnings of this run");
    for (const std::string& w : warn.lines) text += w + "\n";
    files.add("warnings.txt", text);
  }
  files.commit();

  std::cout << "kvelplot: " << selected.size() << " point(s) of " << o.result.string() << " (signs "
            << sign_name(sc) << ", " << 2 * rs.nom << " samples of " << format("%g", dt)
            << " s, filter " << ctx.filter << ")\n"
            << "  series:   " << (out / "point-NN.csv").string() << ", .acc.bbp, .vel.bbp, .mseed\n"
            << "  measures: " << (out / "peaks.csv").string() << ", " << (out / "psa.csv").string()
            << ", " << (out / "fourier.csv").string() << "\n"
            << "  pictures: " << (out / "point-NN-motion.png").string() << ", "
            << (out / "fourier.png").string() << ", " << (out / "psa.png").string() << "\n";
  if (!warn.lines.empty()) std::cout << "  warnings: " << (out / "warnings.txt").string() << "\n";
  return exit_normal;
}

}  // namespace

// Under LeakSanitizer (the sanitizer build of the tests): fontconfig keeps
// its font cache and libltdl its loaded PLplot driver until the process
// ends, by design. Their allocations are not leaks of this program.
// The sanitizer's own hook names. NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  remove_temporaries_on_signals();
  options o;
  try {
    o = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const usage_error& e) {
    std::cerr << "kvelplot: " << e.what() << "\nTry 'kvelplot --help'.\n";
    return exit_rejected;
  }
  if (o.help) {
    std::cout << usage_text();
    return exit_normal;
  }
  try {
    return run(o);
  } catch (const usage_error& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_rejected;
  } catch (const rejected& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_rejected;
  } catch (const input_error& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_rejected;
  } catch (const std::bad_alloc&) {
    std::cerr << "kvelplot: out of memory: " << memory_need
              << " (try fewer points with --points); no file of this run was written\n";
    return exit_failure;
  } catch (const std::exception& e) {
    std::cerr << "kvelplot: " << e.what() << "\n";
    return exit_failure;
  }
}
