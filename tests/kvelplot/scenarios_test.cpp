// kvelplot in the situations a user meets: runs that failed or are still
// going, a full disk, planted links, values too large, little memory, and
// the options of strong-motion work. On the reference run ref01 (2 x 2
// sub-faults, 3 points, signs changed) and on runs of varod2009 itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libmseed.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kvelplot_runs.h"
#include "support/files.h"
#include "support/run_program.h"

// Built with AddressSanitizer or ThreadSanitizer (GCC and clang say it
// differently).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define sanitized_build 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define sanitized_build 1
#endif
#endif
#ifndef sanitized_build
#define sanitized_build 0
#endif

namespace {

namespace fs = std::filesystem;
using namespace varod::support;

fs::path reference(const std::string& name) { return source_dir() / "tests/reference" / name; }

// ref01's result file and log in `dir`, the log older.
void copy_ref01(const fs::path& dir) {
  fs::copy_file(reference("ref01_small/grfault.axyz"), dir / "grfault.axyz",
                fs::copy_options::overwrite_existing);
  fs::copy_file(reference("ref01_small/fort.10"), dir / "fort.10",
                fs::copy_options::overwrite_existing);
  log_older_than_result(dir);
}

void put_log(const fs::path& dir, const std::string& text) {
  put_file(dir, "fort.10", text);
  log_older_than_result(dir);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

using outcome = kvelplot_outcome;

outcome kvelplot(const std::string& args, const fs::path& dir, const std::string& prefix = "") {
  return run_kvelplot(KVELPLOT_BINARY, args, dir, prefix);
}

std::vector<std::vector<double>> columns(const fs::path& p) {
  std::istringstream in(read_file(p));
  std::string line;
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> row;
    double v;
    while (s >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The names of the folder, sorted.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(dir))
    m[e.path().filename().string()] = read_file(e.path());
  return m;
}

// The case: a complete run, then a run rejected in the same folder.
// The old result file stays, the log is the new run's. kvelplot must not take
// the new log's sign (or points) for the old result.
TEST(KvelplotScenarios, ALogOfALaterRejectedRunIsNotTaken) {
  const scratch_dir dir;
  const std::string control = read_file(reference("ref01_small/control.csv"));
  put_file(dir.path(), "control.csv", control);
  ASSERT_EQ(run_in(dir.path(), "control.csv\n", varod_binary()).status, 0);
  const outcome good = kvelplot("--points 1 --out first", dir.path());
  ASSERT_EQ(good.status, 0) << good.err;

  // The same model with a negative time step: rejected in the input stage,
  // after the log has started.
  put_file(dir.path(), "control.csv", replaced(control, "0.02,512", "-0.02,512"));
  EXPECT_EQ(run_in(dir.path(), "control.csv\n", varod_binary()).status, 1);
  const outcome o = kvelplot("--points 1 --out second", dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("is not the log of the run that wrote grfault.axyz"), std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "second"));
  // Told the convention, it writes the same motion as before (on the
  // frequency step of the result file, to six decimals, without the log's).
  ASSERT_EQ(kvelplot("--points 1 --sign changed --out second", dir.path()).status, 0);
  const auto first = csv_numbers(dir.path() / "first" / "point-01.csv");
  const auto second = csv_numbers(dir.path() / "second" / "point-01.csv");
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t m = 0; m < first.size(); ++m)
    for (int c = 1; c <= 3; ++c)
      EXPECT_NEAR(second[m][c], first[m][c], 1e-5 * std::fabs(first[m][c]) + 1e-12) << m;
}

// A run in progress holds the folder's lock: kvelplot says so and waits.
TEST(KvelplotScenarios, WaitsForARunInProgress) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  const int fd = ::open((dir.path() / ".varod2009.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::atomic<bool> done = false;
  outcome o;
  std::thread t([&] {
    o = kvelplot("--points 1", dir.path());
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_FALSE(done);
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot"));
  ::flock(fd, LOCK_UN);
  t.join();
  ::close(fd);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.err.find("a varod2009 run is in progress in ."), std::string::npos) << o.err;
}

// Links planted where kvelplot writes are replaced, never followed; a user's
// file in the folder stays, and the files of an earlier run that this one
// does not write are removed.
TEST(KvelplotScenarios, PlantedLinksAndFilesOfEarlierRuns) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  fs::create_directories(dir.path() / "kvelplot");
  put_file(dir.path(), "precious", "keep me\n");
  fs::create_symlink("../precious", dir.path() / "kvelplot" / "peaks.csv");
  fs::create_symlink("../precious", dir.path() / "kvelplot" / ".psa.csv.tmp");
  put_file(dir.path() / "kvelplot", "notes.txt", "mine\n");
  ASSERT_EQ(kvelplot("", dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.path() / "precious"), "keep me\n");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "kvelplot" / "peaks.csv"));
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot" / ".psa.csv.tmp"));
  EXPECT_TRUE(fs::exists(dir.path() / "kvelplot" / "point-03.mseed"));

  ASSERT_EQ(kvelplot("--points 2", dir.path()).status, 0);
  // (warnings.txt: the displacement of point 2 drifts.)
  std::vector<std::string> expected = {
      "fourier.csv",         "fourier.png",      "notes.txt",    "peaks.csv",
      "point-02-motion.png", "point-02.acc.bbp", "point-02.csv", "point-02.mseed",
      "point-02.vel.bbp",    "psa.csv",          "psa.png",      "warnings.txt"};
  EXPECT_EQ(listing(dir.path() / "kvelplot"), expected);
}

// A file-size limit stands for a full disk: whichever table or picture is
// cut short, the run ends with status 2 naming it, the files of the earlier
// run stay as they were and no temporary is left. The pictures are drawn in
// processes of their own and checked to their last chunk.
TEST(KvelplotScenarios, FileSizeLimitOfAFullDiskLeavesTheEarlierFiles) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  ASSERT_EQ(kvelplot("--points 1 --lowcut 0.2", dir.path()).status, 0);
  const auto before = contents(dir.path() / "kvelplot");
  // 40 kB: below the series table; 100 kB: above every table of one point
  // of ref01 but below its pictures.
  std::size_t largest_table = 0, smallest_picture = SIZE_MAX;
  for (const auto& [name, bytes] : before)
    (name.ends_with(".png") ? smallest_picture : largest_table) =
        name.ends_with(".png") ? std::min(smallest_picture, bytes.size())
                               : std::max(largest_table, bytes.size());
  ASSERT_LT(largest_table, 100000u);
  ASSERT_GT(smallest_picture, 100000u);
  for (const char* kb : {"40", "100"}) {
    const std::string blocks = std::to_string(2 * std::stoi(kb));
    const outcome o = kvelplot("--points 1", dir.path(), "trap '' XFSZ; ulimit -f " + blocks + ";");
    EXPECT_EQ(o.status, 2) << kb << ": " << o.err;
    const auto lines = error_lines(o.err);
    ASSERT_EQ(lines.size(), 1u) << o.err;
    EXPECT_NE(
        lines[0].find(std::string(kb) == "40" ? "point-01.csv: write failed"
                                              : ".png: the picture was not written completely"),
        std::string::npos)
        << lines[0];
    EXPECT_EQ(contents(dir.path() / "kvelplot"), before) << kb;
  }
}

// A termination at any moment, also while pictures are drawn, leaves the
// files of the earlier run as they were and no temporary.
TEST(KvelplotScenarios, InterruptsLeaveTheEarlierFilesAndNoTemporary) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  ASSERT_EQ(kvelplot("", dir.path()).status, 0);
  const auto before = contents(dir.path() / "kvelplot");
  int interrupted = 0;
  const char* signals[] = {"TERM", "HUP"};
  for (int i = 0; i < 12; ++i) {
    const std::string delay = std::to_string(0.03 + 0.07 * i);
    const std::string cmd =
        "cd " + quoted(dir.path().string()) + " && { " + quoted(KVELPLOT_BINARY) +
        " --lowcut 0.3 >.kvelplot-out 2>.kvelplot-err & pid=$!; sleep " + delay + "; kill -" +
        signals[i % 2] + " $pid; wait $pid; echo $? >.status; }";
    ASSERT_EQ(std::system(("bash -c " + quoted(cmd)).c_str()), 0);
    outcome o;
    o.err = read_file(dir.path() / ".kvelplot-err");
    const std::string status = read_file(dir.path() / ".status");
    for (const char* scratch : {".status", ".kvelplot-out", ".kvelplot-err"})
      fs::remove(dir.path() / scratch);
    // 0: it ended first; 1: interrupted; 129 or 143: the signal came before
    // the program had begun (its handlers not yet installed).
    const int code = std::stoi(status.empty() ? std::string("-1") : status);
    ASSERT_TRUE(code == 0 || code == 1 || code == 129 || code == 143)
        << delay << ": " << status << o.err;
    for (const auto& name : listing(dir.path() / "kvelplot")) EXPECT_NE(name[0], '.') << name;
    if (code != 0) {
      EXPECT_EQ(contents(dir.path() / "kvelplot"), before) << delay;
    }
    if (code == 1) {
      ++interrupted;
      EXPECT_NE(o.err.find("kvelplot: interrupted; no file of this run was written"),
                std::string::npos)
          << o.err;
    }
  }
  EXPECT_GE(interrupted, 3);
}

// A point 1e-60 m from a sub-fault centre gives spectra of 1e223: their
// squares and integrals cannot be computed. Refused, nothing written.
TEST(KvelplotScenarios, ValuesTooLargeAreRefused) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  std::string result = read_file(dir.path() / "grfault.axyz");
  result = replaced(result, " -0.41577E-02-0.69580E-02", " -0.41577+223-0.69580E-02");
  put_file(dir.path(), "grfault.axyz", result);
  put_log(dir.path(), read_file(reference("ref01_small/fort.10")));
  const outcome o = kvelplot("", dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("point 1, x at frequency index 1: the value 4.158e+222 is too large"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot"));
}

// Coordinates too wide for a fixed buffer, 1e20 and -1e20, come out whole;
// the far point's motion cannot fit the record, which a warning says.
TEST(KvelplotScenarios, FarCoordinatesAndTheRecordWindow) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  std::string log = read_file(dir.path() / "fort.10");
  log = replaced(log, "(X,Y,Z) =   6000.0000   2500.0000      0.0000",
                 "(X,Y,Z) =  1.0000E+20 -1.0000E+20      0.0000");
  put_log(dir.path(), log);
  const outcome o = kvelplot("", dir.path());
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string peaks = read_file(dir.path() / "kvelplot" / "peaks.csv");
  EXPECT_NE(peaks.find("\n1,100000000000000000000.0000,-100000000000000000000.0000,0.0000,"),
            std::string::npos)
      << peaks;
  EXPECT_NE(o.err.find("point 1: the last S wave arrives at"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("wraps around"), std::string::npos) << o.err;
  EXPECT_NE(read_file(dir.path() / "kvelplot" / "warnings.txt").find("wraps around"),
            std::string::npos);
}

// A log whose counts match but whose grid does not give the result file's
// frequency step is not this run's.
TEST(KvelplotScenarios, ALogOfAnotherGridIsNotUsed) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  put_log(dir.path(), replaced(read_file(dir.path() / "fort.10"), "  512  0.0200  0.0400",
                               "  512  0.0250  0.0400"));
  const outcome o = kvelplot("", dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("time step 0.025 s and 512 samples give a frequency step"),
            std::string::npos)
      << o.err;
}

// Whatever the memory, kvelplot ends with 0 or 2 and one line of its own
// (after what a library may have printed before it stopped): a run whose
// own arrays do not fit says how much it needs; one whose libraries run out
// (FFTW, the fonts of the pictures) says that.
TEST(KvelplotScenarios, LittleMemoryEndsWithAMessage) {
#if sanitized_build
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit allows";
#else
  const scratch_dir dir;
  // One point of 8192 frequencies.
  std::string text = "   0.038350         1      8192\n          1\n\n\n\n";
  for (int k = 1; k <= 8192; ++k) {
    char line[80];
    const double a = 1e-3 * std::sin(0.37 * k), b = 1e-3 * std::cos(0.11 * k);
    std::snprintf(line, sizeof line, " %12.5E%12.5E%12.5E%12.5E%12.5E%12.5E\n", a, b, b, a, a, a);
    text += line;
  }
  put_file(dir.path(), "grfault.axyz", text);
  int out_of_memory = 0;
  for (int kb = 12000; kb <= 80000; kb += 4000) {
    const outcome o = kvelplot("--sign changed --periods 0.1,1", dir.path(),
                               "ulimit -v " + std::to_string(kb) + ";");
    EXPECT_TRUE(o.status == 0 || o.status == 2) << kb << ": " << o.status << " " << o.err;
    if (o.status == 2) {
      const auto lines = error_lines(o.err);
      ASSERT_FALSE(lines.empty()) << kb;
      EXPECT_EQ(lines.back().rfind("kvelplot: ", 0), 0u) << lines.back();
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("kvelplot: ", 0) == 0; }),
                1)
          << o.err;
      if (lines.back().find(
              "kvelplot: out of memory: computing 1 point of 16384 samples takes about") == 0)
        ++out_of_memory;
    }
    if (fs::exists(dir.path() / "kvelplot")) {
      for (const auto& name : listing(dir.path() / "kvelplot")) EXPECT_NE(name[0], '.') << name;
    }
  }
  EXPECT_GE(out_of_memory, 1);
#endif
}

// The options of strong-motion work, end to end: filter and integration in
// every header, causal integration from rest, response spectra at two
// dampings and given periods, geographic components of the time-series
// files turned by the azimuth of X, MiniSEED read back by libmseed.
TEST(KvelplotScenarios, StrongMotionOptions) {
  const scratch_dir dir;
  copy_ref01(dir.path());
  const outcome o = kvelplot(
      "--points 1 --lowcut 0.15 --highcut 20 --order 2 --integrate causal --damping 2,5 "
      "--periods 0.03,0.1,1 --x-azimuth 90 --units cm --station ST --start-time "
      "2020-01-01T00:00:10",
      dir.path());
  ASSERT_EQ(o.status, 0) << o.err;
  const fs::path out = dir.path() / "kvelplot";
  for (const char* name : {"point-01.csv", "peaks.csv", "psa.csv", "fourier.csv",
                           "point-01.acc.bbp", "point-01.vel.bbp"}) {
    const std::string t = read_file(out / name);
    EXPECT_NE(t.find("zero-phase Butterworth, order 2, low cut 0.15 Hz, high cut 20 Hz"),
              std::string::npos)
        << name;
    EXPECT_NE(t.find("integrated in time from rest at the first P arrival"), std::string::npos)
        << name;
  }

  // Velocity and displacement rest until shortly before the first P wave.
  const auto peaks = csv_numbers(out / "peaks.csv");
  const double first_p = peaks[0][7];
  const auto series = csv_numbers(out / "point-01.csv");
  const double dt = series[1][0];
  for (const auto& r : series) {
    if (r[0] >= first_p - 5 * dt) break;
    for (int c = 4; c < 10; ++c) ASSERT_EQ(r[c], 0.0) << r[0];
  }

  // Two dampings times three periods; less damping, more response in the
  // band; 0.03 s is beyond the band of dt = 0.02 s.
  const auto psa = csv_numbers(out / "psa.csv");
  ASSERT_EQ(psa.size(), 6u);
  const std::string psa_text = read_file(out / "psa.csv");
  EXPECT_NE(psa_text.find("\n1,2,0.03,beyond,"), std::string::npos);
  EXPECT_NE(psa_text.find("\n1,5,1,in,"), std::string::npos);
  for (int i = 1; i < 3; ++i) EXPECT_GT(psa[i][4], psa[3 + i][4]);

  // Fourier: EAS of x and y at every frequency of the record.
  const auto fourier = csv_numbers(out / "fourier.csv");
  ASSERT_EQ(fourier.size(), 256u);
  for (const auto& r : fourier)
    EXPECT_NEAR(r[5], std::sqrt((r[2] * r[2] + r[3] * r[3]) / 2), 1e-6 * r[5] + 1e-300);

  // X at 90 deg is east, Y then south; up is -z. The tables are in cm here
  // as the three-column files always are.
  const auto acc = columns(out / "point-01.acc.bbp");
  ASSERT_EQ(acc.size(), series.size());
  for (std::size_t m = 0; m < acc.size(); m += 37) {
    const double scale = 1e-5 * std::fabs(acc[m][1]) + 1e-9;
    EXPECT_NEAR(acc[m][1], -series[m][2], scale + 1e-5 * std::fabs(series[m][2]));  // north
    EXPECT_NEAR(acc[m][2], series[m][1], 1e-5 * std::fabs(series[m][1]) + 1e-9);    // east
    EXPECT_NEAR(acc[m][3], -series[m][3], 1e-5 * std::fabs(series[m][3]) + 1e-9);   // up
  }

  MSTraceGroup* group = nullptr;
  const std::string mseed = (out / "point-01.mseed").string();
  ASSERT_EQ(ms_readtraces(&group, const_cast<char*>(mseed.c_str()), 0, -1.0, -1.0, 0, 1, 1, 0),
            MS_NOERROR);
  ASSERT_EQ(group->numtraces, 3);
  const MSTrace* up = group->traces;
  EXPECT_STREQ(up->network, "XX");
  EXPECT_STREQ(up->station, "ST01");
  EXPECT_STREQ(up->channel, "BNZ");  // 50 samples/s
  EXPECT_EQ(up->starttime, ms_timestr2hptime(const_cast<char*>("2020-01-01T00:00:10")));
  EXPECT_DOUBLE_EQ(up->samprate, 50.0);
  ASSERT_EQ(up->numsamples, static_cast<int64_t>(series.size()));
  const auto* z = static_cast<const double*>(up->datasamples);
  for (std::size_t m = 0; m < series.size(); m += 11)
    EXPECT_NEAR(z[m], -series[m][3], 1e-6 * std::fabs(series[m][3]) + 1e-12) << m;
  mst_freegroup(&group);
}

}  // namespace
