// varod-study: many runs of varod2009 (realisations x scenarios x station
// batches) from one study file, on this machine, and their statistics beside
// an empirical ground-motion model.

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "study/collect.h"
#include "study/files.h"
#include "study/manifest.h"
#include "study/plan.h"
#include "study/run_queue.h"
#include "study/slurm_array.h"
#include "study/study_status.h"
#include "study/submit.h"
#include "study/varod_process.h"

namespace {

using namespace varod::study;

// Printed by --version and passed to collect_study.
constexpr const char* kVersion = "varod-study 1.0";

constexpr const char* kUsage =
    "usage: varod-study plan STUDY.toml [--folder DIR]\n"
    "       varod-study run STUDY.toml [--jobs N] [--threads T] [--varod2009 PATH] [--folder DIR]\n"
    "       varod-study run-one STUDY.toml RUN_ID|--row N [--threads T] [--varod2009 PATH]\n"
    "                           [--folder DIR]\n"
    "       varod-study submit STUDY.toml [--partition P] [--time T] [--max-parallel M]\n"
    "                          [--cpus-per-run C] [--wait] [--varod2009 PATH] [--folder DIR]\n"
    "       varod-study status STUDY.toml [--folder DIR]\n"
    "       varod-study collect STUDY.toml [--allow-missing] [--folder DIR]\n"
    "       varod-study --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "A study is many runs of varod2009: every realisation of the random source\n"
    "(its own seeds of the rupture delays and of the phases), for every scenario,\n"
    "at every station, in runs of at most 51 points. The study file (TOML) names\n"
    "the base control file, the station file, the number of realisations and the\n"
    "study seed; see examples/study/study.toml.\n"
    "\n"
    "  plan     writes the study folder: a folder per run with its control file,\n"
    "           and manifest.csv (run, scenario, realisation, seeds, batch, status)\n"
    "  run      plans, then runs every run that is not complete, N at a time\n"
    "           (default: one per core, each on T = cores/N OpenMP threads).\n"
    "           Ctrl-C stops the runs cleanly; `run` again goes on where it stopped.\n"
    "           A failed run is named in the manifest; the others go on.\n"
    "  run-one  runs one run of the plan by its id, or the run on row N of the\n"
    "           tasks' map of the last submission (the task of a job array)\n"
    "  submit   the runs that are not complete as a Slurm job array, one run per\n"
    "           task, on C cores each (default 1), at most M at a time; with\n"
    "           --wait, waits for the job and names the runs that failed. The\n"
    "           batch script, the job ids and the tasks' output are in\n"
    "           FOLDER/slurm/. The study folder, varod-study and varod2009 must\n"
    "           be where the cluster's nodes see them.\n"
    "  status   runs done, pending, running and failed, from the run folders and\n"
    "           from Slurm's queue\n"
    "  collect  peaks and response spectra of every run, their statistics per\n"
    "           scenario, station and measure, the BSSA14 model beside them:\n"
    "           FOLDER/summary/ (README.md says what each file holds). Refuses\n"
    "           when runs are missing unless --allow-missing is given.\n"
    "\n"
    "  --folder DIR      the study folder (default: from the study file)\n"
    "  --jobs N          runs at a time\n"
    "  --threads T       OpenMP threads of each run\n"
    "  --varod2009 PATH  the program to run (default: $VAROD2009, the varod2009\n"
    "                    beside varod-study, or the one on PATH)\n"
    "  --partition P, --time T  the job's Slurm partition and time limit per task\n"
    "                    (Slurm's forms: 30, 2:00:00, 1-00:00:00); default: the\n"
    "                    cluster's\n"
    "\n"
    "Exit status: 0 when everything asked for is done, 1 for a rejected command\n"
    "line or study, failed or missing runs, or an interrupt, 2 when a file\n"
    "cannot be read or written.\n";

// Thrown for a command line that parse or a command rejects; main prints the message and then the
// usage, and exits with 1.
struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What parse takes from the arguments: the command word, its operands in order, and each option;
// an optional that is unset means the option was not given.
struct command_line {
  std::string command;
  std::vector<std::string> operands;
  std::optional<std::string> folder;
  std::optional<int> jobs, threads, row, max_parallel, cpus_per_run;
  // Empty when --varod2009 is not given; find_varod2009 receives it as it is.
  std::string varod2009;
  std::optional<std::string> partition, time;
  bool allow_missing = false;
  bool wait = false;
};

// A value written into the batch script as it is: no blank, quote or shell
// character that would change the script.
std::string slurm_word(const std::string& option, const std::string& value) {
  // Refuses an empty value and any value with a blank, quote, backslash or shell character:
  // "2:00:00" passes, "2 00" does not.
  if (value.empty() || value.find_first_of(" \t\r\n\"'\\$`#;&|<>()") != std::string::npos)
    throw usage_error(option + " needs a single word of Slurm's, not \"" + value + "\"");
  return value;
}

// Accepts a number that stol reads to the end of the string, from 1 to most: "8" gives 8, while
// "0", "8x" and, with the default most, "4097" throw usage_error, as does a number too large for
// long.
int positive_integer(const std::string& option, const std::string& value, long most = 4096) {
  try {
    std::size_t used = 0;
    const long v = std::stol(value, &used);
    if (used == value.size() && v >= 1 && v <= most) return static_cast<int>(v);
  } catch (const std::exception&) {
  }
  throw usage_error(option + " needs a whole number from 1 to " + std::to_string(most) +
                    ", not \"" + value + "\"");
}

// Each argument is taken as an option, as the command (the first non-option) or as an operand;
// after that the command, the operand count and the options allowed with the command are checked,
// in that order.
command_line parse(const std::vector<std::string>& args) {
  command_line c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::optional<std::string> value;
    // "--jobs=4" is split at its first '=' into the option "--jobs" and the value "4"; with
    // "--jobs 4" the value comes from the next argument instead.
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      value = a.substr(a.find('=') + 1);
      a = a.substr(0, a.find('='));
    }
    // Uses the value after '=' when there is one, otherwise consumes the next argument so the loop
    // skips it; past the last argument the option has no value.
    auto take = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= args.size()) throw usage_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--folder") {
      c.folder = take();
    } else if (a == "--jobs") {
      c.jobs = positive_integer(a, take());
    } else if (a == "--threads") {
      c.threads = positive_integer(a, take());
    } else if (a == "--varod2009") {
      c.varod2009 = take();
    } else if (a == "--row") {
      c.row = positive_integer(a, take(), 1000000);
    } else if (a == "--max-parallel") {
      c.max_parallel = positive_integer(a, take());
    } else if (a == "--cpus-per-run") {
      c.cpus_per_run = positive_integer(a, take());
    } else if (a == "--partition") {
      c.partition = slurm_word(a, take());
    } else if (a == "--time") {
      c.time = slurm_word(a, take());
    } else if (a == "--wait" && !value) {
      c.wait = true;
    } else if (a == "--allow-missing" && !value) {
      c.allow_missing = true;
    } else if ((a == "--help" || a == "--version") && !value) {
      c.command = a;
      return c;
    } else if (a.size() > 1 && a[0] == '-') {
      // args[i] is reported instead of a, so "--bad=1" is named as it was written.
      throw usage_error("unknown option " + args[i]);
    } else if (c.command.empty()) {
      c.command = a;
    } else {
      c.operands.push_back(a);
    }
  }
  if (c.command != "plan" && c.command != "run" && c.command != "run-one" &&
      c.command != "submit" && c.command != "status" && c.command != "collect") {
    throw usage_error(c.command.empty() ? "no command given" : "unknown command " + c.command);
  }
  // run-one needs the study file and a run id unless --row names the run; every other command
  // needs only the study file.
  const std::size_t want = c.command == "run-one" && !c.row ? 2 : 1;
  if (c.operands.size() != want) {
    throw usage_error(c.command + (c.command != "run-one" ? " needs the study file"
                                   : c.row ? " takes the study file and --row, no run id"
                                           : " needs the study file and a run id"));
  }
  // Each option below is allowed only with the commands that read it; any other pairing is a
  // usage_error.
  auto refuse = [&](bool given, const char* option) {
    if (given) throw usage_error(std::string(option) + " does not go with " + c.command);
  };
  refuse(c.jobs && c.command != "run", "--jobs");
  refuse(c.threads && c.command != "run" && c.command != "run-one", "--threads");
  refuse(
      !c.varod2009.empty() && c.command != "run" && c.command != "run-one" && c.command != "submit",
      "--varod2009");
  refuse(c.allow_missing && c.command != "collect", "--allow-missing");
  refuse(c.row && c.command != "run-one", "--row");
  const bool submit = c.command == "submit";
  refuse(c.max_parallel && !submit, "--max-parallel");
  refuse(c.cpus_per_run && !submit, "--cpus-per-run");
  refuse(c.partition && !submit, "--partition");
  refuse(c.time && !submit, "--time");
  refuse(c.wait && !submit, "--wait");
  return c;
}

// One varod-study at a time works on a study folder (the array tasks of a
// cluster, which only run single runs, excepted).
class study_lock {
 public:
  // Creates the folder first so that the lock file can be made in it, even before any plan has
  // been written.
  explicit study_lock(const std::filesystem::path& folder) {
    make_folder(folder);
    const std::filesystem::path file = folder / ".varod-study.lock";
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of the programs this process
    // starts; a flock lock belongs to the open file, so it ends when the destructor closes it or
    // the process ends.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw io_error(file.string() + ": cannot be opened: " + std::strerror(errno));
    // LOCK_NB makes a second varod-study fail at once instead of waiting.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      // The descriptor is closed here because the destructor does not run when the constructor
      // throws.
      throw std::runtime_error("another varod-study is working on " + folder.string() +
                               "; wait for it to end");
    }
  }
  ~study_lock() { ::close(fd_); }
  // Not copyable, so the descriptor is closed exactly once.
  study_lock(const study_lock&) = delete;
  study_lock& operator=(const study_lock&) = delete;

 private:
  int fd_ = -1;
};

// The --folder option as a path, or nothing, so that load_plan keeps the folder that the study
// file names.
std::optional<std::filesystem::path> folder_option(const command_line& c) {
  if (!c.folder) return std::nullopt;
  return std::filesystem::path(*c.folder);
}

int plan_command(const command_line& c) {
  // The plan is loaded before the lock is taken because the folder to lock comes from the plan or
  // from --folder.
  const study_plan plan = load_plan(c.operands[0], folder_option(c));
  const study_lock lock(plan.design.folder);
  write_plan(plan);
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  const std::size_t batches =
      split_batches(plan.stations.size(), plan.design.points_per_run).size();
  // Prints, for example, "planned 12 runs (2 scenarios x 3 realisations x 2 batches of 80
  // stations) in DIR"; count uses the singular only for 1.
  std::cout << "planned " << count(plan.runs.size(), "run", "runs") << " ("
            << count(plan.design.scenarios.size(), "scenario", "scenarios") << " x "
            << count(static_cast<std::size_t>(plan.design.realisations), "realisation",
                     "realisations")
            << " x " << count(batches, "batch", "batches") << " of "
            << count(plan.stations.size(), "station", "stations") << ") in "
            << plan.design.folder.string() << "\n";
  return 0;
}

int run_command(const command_line& c) {
  const study_plan plan = load_plan(c.operands[0], folder_option(c));
  run_options options;
  // varod2009 is found before the lock is taken and the plan written, so a missing program stops
  // the command early.
  options.program = find_varod2009(c.varod2009);
  options.diagnostics = plan.design.diagnostics;
  const study_lock lock(plan.design.folder);
  // write_plan brings the run folders up to the plan before their statuses are read.
  write_plan(plan);

  std::vector<run_status> status = refresh_manifest(plan);
  std::vector<std::size_t> pending;
  // Every run that is not done is run again, failed ones included.
  for (std::size_t k = 0; k < status.size(); ++k) {
    if (status[k].state != run_state::done) pending.push_back(k);
  }
  const std::string version = program_version(options.program);
  // Written only when program_version returned a version.
  if (!version.empty())
    write_file_atomically(plan.design.folder / "varod2009-version.txt", version + "\n");

  // By default one run per core; the cores left over when there are fewer
  // runs than cores go to the runs' OpenMP threads.
  const int cores = available_cores();
  const int jobs = c.jobs ? *c.jobs : cores;
  // at_once is the number of runs that really run together: min(jobs, pending), but at least 1, so
  // the division below never divides by zero. With 8 cores and 3 pending runs, at_once is 3 and
  // each run gets 8 / 3 = 2 threads.
  const int at_once =
      static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(jobs, pending.size())));
  options.threads = c.threads ? *c.threads : std::max(1, cores / at_once);

  std::cout << plan.runs.size() - pending.size() << " of " << plan.runs.size()
            << " runs complete; running " << pending.size() << ", " << at_once << " at a time on "
            << options.threads << " thread" << (options.threads == 1 ? "" : "s") << " each\n"
            << std::flush;
  // isatty(1) == 1 tells run_queue whether standard output is a terminal.
  const queue_report report =
      run_queue(plan, pending, options, jobs, std::cout, ::isatty(1) == 1,
                [&](std::size_t k, const run_status& s) {
                  // After each run ends, the callback updates that run's entry and rewrites the
                  // whole manifest, so the manifest stays current if the process stops.
                  status[k] = s;
                  write_file_atomically(manifest_path(plan), manifest_csv(plan, status));
                });
  // Reads every folder again, so the final counts and the manifest match the files and not only
  // what the callback recorded.
  status = refresh_manifest(plan);

  std::size_t done = 0;
  for (const run_status& s : status) done += s.state == run_state::done ? 1 : 0;
  std::vector<std::size_t> failed = report.failed;  // in the order of the plan
  std::sort(failed.begin(), failed.end());
  if (!failed.empty()) {
    std::cerr << failed.size() << " run" << (failed.size() == 1 ? "" : "s") << " failed:\n";
    // At most 20 runs are named, followed by a count of the rest.
    constexpr std::size_t kListed = 20;
    for (std::size_t n = 0; n < failed.size() && n < kListed; ++n) {
      const std::size_t k = failed[n];
      // status[k] comes from the refresh above, so the exit status and message are the ones the
      // run folder holds.
      std::cerr << "  " << plan.runs[k].id << ": status " << status[k].exit_status << ": "
                << status[k].message << "\n";
    }
    if (failed.size() > kListed) std::cerr << "  and " << failed.size() - kListed << " more\n";
    std::cerr << "(manifest: " << manifest_path(plan).string() << ")\n";
  }
  if (report.interrupted) {
    std::cerr << "interrupted: " << done << " of " << plan.runs.size()
              << " runs complete; `varod-study run` again goes on from there\n";
  }
  // A failure or an interrupt gives exit 1, but only after both reports above are printed.
  if (report.interrupted || !report.failed.empty()) return 1;
  std::cout << "all " << plan.runs.size() << " runs complete in " << plan.design.folder.string()
            << "\n";
  return 0;
}

// The run that an array task runs: the one on its row of the tasks' map,
// the manifest as it was when the study was submitted.
std::string run_of_row(const study_plan& plan, int row) {
  // The map is the task manifest in the Slurm folder, written at submission, so row numbers stay
  // fixed while manifest.csv changes.
  const std::filesystem::path map = slurm_folder(plan) / kTaskManifest;
  const std::vector<manifest_row> rows = read_manifest(map);
  // row is at least 1 because positive_integer checked it, and rows count from 1: with 10 rows,
  // --row 10 picks rows[9] and --row 11 is refused.
  if (static_cast<std::size_t>(row) > rows.size()) {
    throw usage_error("--row " + std::to_string(row) + ": " + map.string() + " has " +
                      std::to_string(rows.size()) + " runs");
  }
  return rows[static_cast<std::size_t>(row) - 1].run;
}

int run_one_command(const command_line& c) {
  const study_plan plan = load_plan(c.operands[0], folder_option(c));
  // No study_lock is taken here, because array tasks run side by side on the same folder.
  const std::string id = c.row ? run_of_row(plan, *c.row) : c.operands[1];
  const planned_run* run = find_run(plan, id);
  if (run == nullptr) throw usage_error("no run " + id + " in the plan of " + c.operands[0]);
  const std::filesystem::path dir = run_folder(plan, *run);
  // The run folder's control file must equal what the plan produces now; a changed study, or a
  // plan that was never written, is refused instead of run.
  if (read_text_file(dir / kControlFile) != run_control_file(plan, *run)) {
    throw std::runtime_error(dir.string() +
                             ": its control file is not the plan's: run `varod-study plan` first");
  }
  run_options options;
  options.program = find_varod2009(c.varod2009);
  options.diagnostics = plan.design.diagnostics;
  // On a cluster the task's share of cores comes as OMP_NUM_THREADS.
  options.threads = available_cores();
  if (const char* omp = std::getenv("OMP_NUM_THREADS")) {
    try {
      options.threads = positive_integer("OMP_NUM_THREADS", omp);
    } catch (const usage_error&) {
    }
  }
  if (c.threads) options.threads = *c.threads;
  // run_once returns nothing when the run was stopped before it ended.
  const std::optional<run_status> end = run_once(options, dir);
  if (!end) {
    std::cerr << "stopped " << run->id << ": not recorded, the run stays pending\n";
    return 1;
  }
  const run_status& s = *end;
  if (s.state == run_state::done) {
    std::cout << "done   " << run->id << "\n";
    return 0;
  }
  std::cerr << "failed " << run->id << ": status " << s.exit_status << ": " << s.message << "\n";
  // An exit status of 2 from varod2009 is passed on as 2, the status this program uses for a file
  // it cannot read or write; any other failure gives 1.
  return s.exit_status == 2 ? 2 : 1;
}

std::filesystem::path this_program() {
  std::error_code ec;
  // On Linux, /proc/self/exe links to this program's own file; the path is passed to submit so
  // that array tasks run the same varod-study.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw io_error("cannot tell where varod-study is: " + ec.message());
  return self;
}

int submit_command(const command_line& c) {
  // sbatch is looked for first, so a machine without Slurm is refused before anything else is
  // done.
  const std::filesystem::path sbatch = find_sbatch();
  const study_plan plan = load_plan(c.operands[0], folder_option(c));
  submit_options options;
  options.varod2009 = find_varod2009(c.varod2009);
  options.varod_study = this_program();
  options.partition = c.partition.value_or("");
  options.time = c.time.value_or("");
  options.max_parallel = c.max_parallel.value_or(0);
  // One core per run when --cpus-per-run is not given.
  options.cpus_per_run = c.cpus_per_run.value_or(1);
  options.wait = c.wait;
  // The lock is taken only after the plan is loaded and both programs have been found.
  const study_lock lock(plan.design.folder);
  return submit_study(plan, sbatch, options, std::cout, std::cerr);
}

// Takes no study_lock, so it can report on a study while another varod-study is working on it.
int status_command(const command_line& c) {
  const study_plan plan = load_plan(c.operands[0], folder_option(c));
  report_status(plan, std::cout);
  return 0;
}

int collect_command(const command_line& c) {
  const study_plan plan = load_plan(c.operands[0], folder_option(c));
  const study_lock lock(plan.design.folder);
  const collect_report report = collect_study(plan, c.allow_missing, std::cout, std::cerr,
                                              measure_run, fault_of_run, kVersion);
  // Exits with 1 when collect_study wrote no summary.
  return report.written ? 0 : 1;
}

}  // namespace

// Under LeakSanitizer (the sanitizer build of the tests): fontconfig keeps
// its font cache and libltdl its loaded PLplot driver until the process
// ends, by design. Their allocations are not leaks of this program.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  // One pattern per line: leaks reported from the fontconfig and libltdl shared libraries.
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  try {
    // argv[0], the program's own name, is left out.
    const command_line c = parse(std::vector<std::string>(argv + 1, argv + argc));
    // These two are checked first because parse returns them before any command check.
    if (c.command == "--help") {
      std::cout << kUsage << kHelp;
      return 0;
    }
    if (c.command == "--version") {
      std::cout << kVersion << "\n";
      return 0;
    }
    if (c.command == "plan") return plan_command(c);
    if (c.command == "run") return run_command(c);
    if (c.command == "run-one") return run_one_command(c);
    if (c.command == "submit") return submit_command(c);
    if (c.command == "status") return status_command(c);
    // parse accepts no other command, so the only command left here is collect.
    return collect_command(c);
  } catch (const submit_error& e) {
    std::cerr << "varod-study: " << e.what() << "\n";
    return 1;
  } catch (const usage_error& e) {
    std::cerr << "varod-study: " << e.what() << "\n" << kUsage;
    return 1;
  } catch (const io_error& e) {
    std::cerr << "varod-study: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "varod-study: " << e.what() << "\n";
    return 1;
  }
}
