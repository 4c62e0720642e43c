// Fuzz target: arbitrary bytes as the control file of a whole run.
//
// First the input stage alone (the stochastic source replaced by a reader of
// its record), then, when the input is accepted and the run is small enough
// to take a moment, the whole run through the driver. Every run must end in
// one of three ways:
//   0  normal end: the closing line, a complete grfault.axyz;
//   1  stop: a message whose last line ends in exclamation marks, at the end
//      of the parameter log, and no result file;
//   2  the fatal report on the error stream, and no result file.
// No output may hold NaN or infinity, no temporary file may be left behind,
// and the moment rates and spectra must be finite numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "fuzz/fuzz_check.h"
#include "input/control_file.h"
#include "textio/units.h"

namespace {

namespace fs = std::filesystem;
using varod::array3;
using varod::cplx;

// Work allowed for the synthesis of one input: sub-faults x sets x
// transforms x samples for the moment rates, frequencies x points x
// sub-faults for the spectra.
constexpr double most_source_work = 2e5;
constexpr double most_synthesis_work = 2e4;

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fuzz_check(static_cast<bool>(f), "cannot write the control file");
}

// The scratch directory, made once; the process works inside it and removes
// it at exit.
char g_work[] = "/tmp/varod-fuzz-run-XXXXXX";

void remove_work_dir() {
  std::error_code ec;
  fs::current_path("/", ec);
  fs::remove_all(g_work, ec);
}

const fs::path& work_dir() {
  static const fs::path dir = [] {
    fuzz_check(::mkdtemp(g_work) != nullptr, "cannot make a scratch directory");
    fs::current_path(g_work);
    std::atexit(remove_work_dir);
    return fs::path(g_work);
  }();
  return dir;
}

void empty_dir(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

// Stand-in of the stochastic source: reads its record, makes nothing.
void record_only_source(varod::model& m, varod::textio::units& io, array3<cplx>&, array3<double>&) {
  io.skip_record(7);
  io.skip_record(7);
  io.read_list(7, {m.radiation.fphs, m.nboore.niter, m.nboore.idum});
}

struct outcome {
  int status = -1;
  std::string console, error;
};

std::string last_line(const std::string& text) {
  std::string_view t = text;
  if (!t.empty() && t.back() == '\n') t.remove_suffix(1);
  const std::size_t nl = t.rfind('\n');
  return std::string(nl == std::string_view::npos ? t : t.substr(nl + 1));
}

// What every run must leave, whatever its end.
void check_files(const fs::path& dir, const outcome& r) {
  // The report's last line quotes a record of the control file, whatever it
  // holds ("record N: ..." or, at the end of the file, "last record N: ...").
  const std::string report =
      r.error.substr(0, std::min(r.error.find("\nrecord "), r.error.find("\nlast record ")));
  for (const std::string* s : {&r.console, &report}) {
    fuzz_check(s->find("NaN") == std::string::npos, "NaN on the console or the error stream");
    fuzz_check(s->find("Infinity") == std::string::npos, "infinity on the console");
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    fuzz_check(name.empty() || name[0] != '.', "a temporary file was left behind");
    if (name == "control.csv") continue;
    const std::string text = read_file(e.path());
    fuzz_check(text.find("NaN") == std::string::npos, "NaN in an output file");
    fuzz_check(text.find("Infinity") == std::string::npos, "infinity in an output file");
    // Ew.d always fits a finite number: asterisks there mean NaN or infinity.
    if (name == "grfault.axyz") {
      fuzz_check(text.find('*') == std::string::npos, "a non-finite number in grfault.axyz");
    }
    if (name == "F-func.csv") {
      std::istringstream lines(text);
      for (std::string l; std::getline(lines, l);) {
        const std::size_t comma = l.find(',');
        if (comma == std::string::npos) continue;
        fuzz_check(l.find('*', comma) == std::string::npos, "a non-finite F-function value");
      }
    }
  }

  // Besides the report of a failure, the error stream carries warnings only.
  std::string beyond_warnings;
  {
    std::istringstream lines(r.error);
    for (std::string l; std::getline(lines, l);) {
      if (l.rfind("warning: ", 0) == 0 || l.rfind("  (a decimal comma", 0) == 0) continue;
      beyond_warnings += l + "\n";
    }
  }
  const bool has_result = fs::exists(dir / "grfault.axyz");
  switch (r.status) {
    case varod::exit_normal:
      fuzz_check(beyond_warnings.empty(), "a normal end wrote to the error stream");
      break;
    case varod::exit_stopped: {
      fuzz_check(beyond_warnings.empty(), "a stop wrote to the error stream");
      const std::string log = read_file(dir / "fort.10");
      const std::string l = last_line(log);
      fuzz_check(!l.empty() && l.back() == '!', "a stop without its message at the end of the log");
      fuzz_check(!has_result, "a stopped run left grfault.axyz");
      break;
    }
    case varod::exit_io_failure:
      fuzz_check(r.error.find(": ") != std::string::npos, "a failure without its reason");
      fuzz_check(r.error.find("\napparent state: unit ") != std::string::npos,
                 "a failure report without the unit");
      fuzz_check(!has_result, "a failed run left grfault.axyz");
      break;
    default:
      fuzz_check(false, "an exit status other than 0, 1 and 2");
  }
}

// The input stage alone, as the driver runs it.
outcome input_stage(varod::model& m, varod::large_arrays& a) {
  std::istringstream keyboard("control.csv\n");
  std::ostringstream console, error;
  outcome r;
  {
    varod::textio::units io(keyboard, console, error);
    try {
      const varod::control_records records =
          varod::indat(m, io, a.frate, a.rate, record_only_source);
      varod::check_waves_finite(m, io, records);
      io.close_all();
      r.status = varod::exit_normal;
    } catch (const varod::textio::stop_run&) {
      io.abandon_all();
      r.status = varod::exit_stopped;
    } catch (const varod::textio::io_failure&) {
      io.abandon_all();
      r.status = varod::exit_io_failure;
    }
  }
  r.console = console.str();
  r.error = error.str();
  return r;
}

outcome whole_run(varod::model& m, varod::large_arrays& a) {
  std::istringstream keyboard("control.csv\n");
  std::ostringstream console, error;
  outcome r;
  {
    varod::textio::units io(keyboard, console, error);
    r.status = varod::run(m, a, io);
  }
  r.console = console.str();
  r.error = error.str();
  return r;
}

void check_numbers(const varod::model& m, const varod::large_arrays& a) {
  const int nf = m.iflt.nf, nt = m.ntime.nt, nom = m.freq.nom, nob = m.obs.nob;
  for (int set = 1; set <= 2; ++set)
    for (int j = 1; j <= nf; ++j) {
      for (int i = 1; i <= nt; ++i) {
        fuzz_check(std::isfinite(a.rate(i, j, set)), "a moment rate is not finite");
      }
      for (int k = 1; k <= nom + 1; ++k) {
        const cplx c = a.frate(k, j, set);
        fuzz_check(std::isfinite(c.real()) && std::isfinite(c.imag()),
                   "a moment-rate spectrum is not finite");
      }
    }
  for (int n = 1; n <= nob; ++n)
    for (int k = 1; k <= nom; ++k)
      for (const varod::array2<cplx>* g : {&a.gx, &a.gy, &a.gz}) {
        const cplx c = (*g)(k, n);
        fuzz_check(std::isfinite(c.real()) && std::isfinite(c.imag()), "a spectrum is not finite");
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto arrays = std::make_unique<varod::large_arrays>();
  const fs::path& dir = work_dir();

  empty_dir(dir);
  write_file(dir / "control.csv", data, size);
  auto m = std::make_unique<varod::model>();
  const outcome in = input_stage(*m, *arrays);
  check_files(dir, in);
  fuzz_check(in.status != varod::exit_normal ||
                 in.console.find("F-function (No.1) is stored in F-func.csv") != std::string::npos,
             "an accepted input stage did not write the F-function");
  if (in.status != varod::exit_normal) return 0;

  const double nf = m->iflt.nf, nt = m->ntime.nt, nom = m->freq.nom, nob = m->obs.nob;
  const double niter = std::max(m->nboore.niter, 0);
  if (nf * 2 * (niter + 3) * nt > most_source_work || nom * nob * nf > most_synthesis_work) {
    return 0;
  }

  empty_dir(dir);
  write_file(dir / "control.csv", data, size);
  m = std::make_unique<varod::model>();
  const outcome all = whole_run(*m, *arrays);
  check_files(dir, all);
  fuzz_check(all.status != varod::exit_io_failure, "an accepted input failed in a later stage");
  if (all.status == varod::exit_normal) {
    fuzz_check(fs::exists(dir / "grfault.axyz"), "a normal end without grfault.axyz");
    fuzz_check(last_line(all.console) == " Use FFT program \"kvelplot\" to plot waveforms",
               "a normal end without its closing line");
    check_numbers(*m, *arrays);
  }
  return 0;
}
