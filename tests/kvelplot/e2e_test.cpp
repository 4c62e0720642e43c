// kvelplot end to end on one run: KVELPLOT_RESULT names its grfault.axyz
// (with the run's fort.10 beside it), KVELPLOT_BIN the program. The checks
// take the geometry from the log itself: the motion must come after the
// waves can arrive, and the files and pictures must all be there.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvelplot_runs.h"
#include "support/files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using varod::support::csv_numbers;
using varod::support::error_lines;
using varod::support::log_older_than_result;
using varod::support::put_file;
using varod::support::read_file;
using varod::support::scratch_dir;
using outcome = varod::support::kvelplot_outcome;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// kvelplot with `args` in `dir`.
outcome run(const std::string& args, const fs::path& dir) {
  return varod::support::run_kvelplot(env("KVELPLOT_BIN"), args, dir);
}

// The run's files in `dir`: the log first and older, as a run leaves them.
void copy_run(const fs::path& dir, bool with_log = true) {
  const fs::path result = env("KVELPLOT_RESULT");
  fs::copy_file(result, dir / "grfault.axyz", fs::copy_options::overwrite_existing);
  if (with_log) {
    fs::copy_file(result.parent_path() / "fort.10", dir / "fort.10",
                  fs::copy_options::overwrite_existing);
    log_older_than_result(dir);
  }
}

// What the test needs of the run, read from its parameter log.
struct geometry {
  double vp = 0, vs = 0, dt = 0;
  struct source {
    double x, y, z, delay, slip;
  };
  std::vector<source> sources;
  double fc_min = HUGE_VAL;
  std::vector<std::array<double, 3>> points;
};

geometry read_geometry(const fs::path& log) {
  geometry g;
  std::istringstream in(read_file(log));
  std::string line;
  bool medium_next = false;
  geometry::source s{};
  while (std::getline(in, line)) {
    auto after = [&](const std::string& key) -> std::string {
      const auto at = line.find(key);
      return at == std::string::npos ? std::string() : line.substr(at + key.size());
    };
    if (medium_next) {
      double rho, qp, fp;
      std::stringstream(line) >> rho >> g.vp >> qp >> fp >> g.vs;
      medium_next = false;
    }
    if (line.find("Density,Vp(real)") != std::string::npos) medium_next = true;
    if (auto r = after("Min. Period (s)="); !r.empty()) {
      int nt;
      std::stringstream(r) >> nt >> g.dt;
    }
    if (auto r = after("Dislocation (m)="); !r.empty()) std::stringstream(r) >> s.slip;
    if (auto r = after("Source X, Y, and Z Location (m) ="); !r.empty())
      std::stringstream(r) >> s.x >> s.y >> s.z;
    if (auto r = after("Total Time Delay, r/Vr & delta Tr (s) ="); !r.empty()) {
      std::stringstream(r) >> s.delay;
      g.sources.push_back(s);
    }
    if (auto r = after("fc & fmax (Hz) ="); !r.empty()) {
      double sd, fc;
      std::stringstream(r) >> sd >> fc;
      g.fc_min = std::min(g.fc_min, fc);
    }
    if (auto r = after("(X,Y,Z) ="); !r.empty()) {
      std::array<double, 3> p{};
      std::stringstream(r) >> p[0] >> p[1] >> p[2];
      g.points.push_back(p);
    }
  }
  return g;
}

// Earliest and latest arrival (s) at point p of waves of speed v from the
// sub-fault centres that slip, each delayed by its rupture time.
void arrivals(const geometry& g, std::size_t p, double v, double& first, double& last) {
  first = HUGE_VAL;
  last = 0.0;
  for (const auto& s : g.sources) {
    if (s.slip == 0.0) continue;
    const double r = std::hypot(s.x - g.points[p][0], s.y - g.points[p][1], s.z - g.points[p][2]);
    first = std::min(first, s.delay + r / v);
    last = std::max(last, s.delay + r / v);
  }
}

std::string two_digits(std::size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::vector<std::string> files_of_run(std::size_t points) {
  std::vector<std::string> names = {"peaks.csv", "psa.csv", "fourier.csv", "fourier.png",
                                    "psa.png"};
  for (std::size_t p = 1; p <= points; ++p)
    for (const char* suffix : {".csv", "-motion.png", ".acc.bbp", ".vel.bbp", ".mseed"})
      names.push_back("point-" + two_digits(p) + suffix);
  return names;
}

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class KvelplotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (env("KVELPLOT_BIN").empty() || env("KVELPLOT_RESULT").empty())
      GTEST_SKIP() << "set KVELPLOT_BIN and KVELPLOT_RESULT (add_kvelplot_e2e does)";
  }
};

TEST_F(KvelplotRun, WritesEveryFileAndPictureBesideTheResult) {
  const scratch_dir dir;
  copy_run(dir.path());
  const auto g = read_geometry(dir.path() / "fort.10");
  ASSERT_FALSE(g.points.empty());
  const outcome o = run("grfault.axyz", dir.path());
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(error_lines(o.err).empty()) << o.err;

  const fs::path out = dir.path() / "kvelplot";
  auto names = files_of_run(g.points.size());
  if (!o.err.empty()) names.push_back("warnings.txt");
  for (const auto& n : names) {
    ASSERT_TRUE(fs::exists(out / n)) << n;
    const std::string bytes = read_file(out / n);
    if (n.ends_with(".png")) {
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << n;
      EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << n;
      EXPECT_GT(bytes.size(), 20000u) << n;  // a drawn page, not an empty one
    }
    if (n.ends_with(".mseed")) {
      EXPECT_EQ(bytes.size() % 4096, 0u) << n;
    }
    // Every table states the axes and the processing.
    if (n.ends_with(".csv") || n.ends_with(".txt")) {
      EXPECT_NE(bytes.find("z vertical = depth, positive down"), std::string::npos) << n;
      EXPECT_NE(bytes.find("# filter: none"), std::string::npos) << n;
    }
  }
  // Nothing else: no temporary left over.
  EXPECT_EQ(entries(out), names.size());
}

TEST_F(KvelplotRun, MotionComesAfterTheWavesArriveAndMeasuresAreSound) {
  const scratch_dir dir;
  copy_run(dir.path());
  const auto g = read_geometry(dir.path() / "fort.10");
  ASSERT_GT(g.vs, 0.0);
  ASSERT_FALSE(g.sources.empty());
  ASSERT_EQ(run("grfault.axyz --out o", dir.path()).status, 0);

  const auto peaks = csv_numbers(dir.path() / "o" / "peaks.csv");
  const auto psa = csv_numbers(dir.path() / "o" / "psa.csv");
  const std::size_t periods = 61;
  ASSERT_EQ(peaks.size(), 3 * g.points.size());
  ASSERT_EQ(psa.size(), periods * g.points.size());

  for (std::size_t p = 0; p < g.points.size(); ++p) {
    const auto series = csv_numbers(dir.path() / "o" / ("point-" + two_digits(p + 1) + ".csv"));
    ASSERT_GT(series.size(), 10u);
    const double dt = series[1][0] - series[0][0];
    double p_first, p_last, s_first, s_last;
    arrivals(g, p, g.vp, p_first, p_last);
    arrivals(g, p, g.vs, s_first, s_last);
    // The source time functions last about 3/fc.
    const double end_of_motion = s_last + 3.0 / g.fc_min;

    // The arrivals in the table, as this test computes them from the log.
    EXPECT_NEAR(peaks[3 * p][7], p_first, 2e-4);
    EXPECT_NEAR(peaks[3 * p][8], s_last, 2e-4);
    // Rrup: no farther than the nearest sub-fault centre.
    double nearest = HUGE_VAL;
    for (const auto& s : g.sources)
      nearest = std::min(
          nearest, std::hypot(s.x - g.points[p][0], s.y - g.points[p][1], s.z - g.points[p][2]));
    EXPECT_LE(peaks[3 * p][5], nearest / 1000 + 1e-4);
    EXPECT_LE(peaks[3 * p][6], peaks[3 * p][5] + 1e-4);  // Rjb <= Rrup

    // Largest horizontal acceleration, and where it is.
    double pga = 0.0, t_pga = 0.0;
    for (const auto& r : series)
      for (int c : {1, 2})
        if (std::fabs(r[c]) > pga) {
          pga = std::fabs(r[c]);
          t_pga = r[0];
        }
    SCOPED_TRACE("point " + std::to_string(p + 1) + ": P from " + std::to_string(p_first) +
                 " s, S from " + std::to_string(s_first) + " to " + std::to_string(s_last) +
                 " s, PGA at " + std::to_string(t_pga));
    EXPECT_GE(t_pga, s_first - 0.1);
    EXPECT_LE(t_pga, end_of_motion);

    // Quiet before the first P wave, quiet again after the motion.
    double before = 0.0, after = 0.0;
    for (const auto& r : series)
      for (int c : {1, 2, 3}) {
        if (r[0] < p_first - 0.3) before = std::max(before, std::fabs(r[c]));
        if (r[0] > end_of_motion + 1.0) after = std::max(after, std::fabs(r[c]));
      }
    EXPECT_LT(before, 0.02 * pga);
    EXPECT_LT(after, 0.02 * pga);

    // Velocity is the integral of acceleration over the strong motion.
    const std::size_t m0 = static_cast<std::size_t>(std::max(0.0, (p_first - 0.5) / dt));
    const std::size_t m1 =
        std::min(series.size() - 1, static_cast<std::size_t>((end_of_motion + 0.5) / dt));
    for (int c = 0; c < 3; ++c) {
      double integral = 0.0, pgv = 0.0;
      for (std::size_t m = m0; m < m1; ++m)
        integral += 0.5 * (series[m][1 + c] + series[m + 1][1 + c]) * dt;
      for (const auto& r : series) pgv = std::max(pgv, std::fabs(r[4 + c]));
      EXPECT_NEAR(series[m1][4 + c] - series[m0][4 + c], integral, 0.05 * pgv) << "component " << c;
    }

    // Peaks finite and positive. The stiffest oscillator follows the
    // band-limited ground motion, which reaches at least the largest sample
    // and peaks between samples up to 10 % higher at dt = 0.02 s (an
    // interpolation of the series at 20 times its rate shows it).
    // RotD50 <= RotD100; g and SD agree with PSA.
    for (int c = 0; c < 3; ++c) {
      const auto& row = peaks[3 * p + c];
      for (std::size_t i : {10u, 12u, 14u, 16u, 17u, 18u, 21u})
        EXPECT_TRUE(std::isfinite(row[i]) && row[i] > 0.0) << "peaks column " << i;
      const double psa_short = psa[periods * p][4 + c];
      EXPECT_GE(psa_short, row[10] * (1 - 1e-6)) << "component " << c;
      EXPECT_LE(psa_short, 1.15 * row[10]) << "component " << c;
    }
    for (std::size_t i = 0; i < periods; ++i) {
      const auto& row = psa[periods * p + i];
      for (int c = 4; c < 24; ++c) EXPECT_TRUE(std::isfinite(row[c]) && row[c] > 0.0);
      EXPECT_LE(row[7], row[8] * (1 + 1e-12));
      EXPECT_NEAR(row[9], row[4] / 9.80665, 1e-6 * row[9]);
      const double w = 2 * M_PI / row[2];
      EXPECT_NEAR(row[19], row[4] / (w * w), 1e-5 * row[19]);
    }
  }
}

// The convention comes from the log: forcing the other one reverses time,
// a(t) becoming a(T - t). Without --force the contradiction is refused.
TEST_F(KvelplotRun, SignConventionIsTakenFromTheLog) {
  const scratch_dir dir;
  copy_run(dir.path());
  const bool changed =
      read_file(dir.path() / "fort.10").find("RESULTS ARE CHANGED") != std::string::npos;
  const std::string other = changed ? "unchanged" : "changed";
  ASSERT_EQ(run("--points 1 --out a", dir.path()).status, 0);
  const outcome refused = run("--points 1 --sign " + other + " --out b", dir.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("contradicts"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
  ASSERT_EQ(run("--points 1 --force --sign " + other + " --out b", dir.path()).status, 0);
  const auto a = csv_numbers(dir.path() / "a" / "point-01.csv");
  const auto b = csv_numbers(dir.path() / "b" / "point-01.csv");
  ASSERT_EQ(a.size(), b.size());
  double peak = 0.0;
  for (const auto& r : a) peak = std::max(peak, std::fabs(r[1]));
  const std::size_t n = a.size();
  for (std::size_t m = 0; m < n; ++m)
    for (int c = 1; c <= 3; ++c) ASSERT_NEAR(b[m][c], a[(n - m) % n][c], 1e-5 * peak) << m;
}

TEST_F(KvelplotRun, RefusesWhatItCannotUseAndWritesNothing) {
  const scratch_dir dir;
  // No log and no --sign.
  copy_run(dir.path(), false);
  outcome o = run("", dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("--sign"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot"));
  EXPECT_EQ(run("--sign changed --points 1 --out nolog", dir.path()).status, 0);

  // The log of another run beside the result file.
  copy_run(dir.path());
  std::string log = read_file(dir.path() / "fort.10");
  const std::string key = " TOTAL NUMBER OF OBSERVATION POINTS =";
  const auto at = log.find(key);
  ASSERT_NE(at, std::string::npos);
  log.replace(at + key.size(), 6, "    51");
  put_file(dir.path(), "fort.10", log);
  log_older_than_result(dir.path());
  o = run("", dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("another run (51 points"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot"));

  // A truncated result file.
  copy_run(dir.path());
  std::string text = read_file(dir.path() / "grfault.axyz");
  text.erase(text.rfind('\n', text.size() - 2) + 1);
  put_file(dir.path(), "grfault.axyz", text);
  o = run("", dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("truncated"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot"));

  // Points the file does not have (also beyond any int); an unknown option;
  // a missing file; --help.
  copy_run(dir.path());
  for (const char* points : {"99", "1-2147483647", "1-9223372036854775807"}) {
    o = run(std::string("--points ") + points, dir.path());
    EXPECT_EQ(o.status, 1) << points;
    EXPECT_EQ(error_lines(o.err).size(), 1u) << o.err;
    EXPECT_NE(
        o.err.find("has " + std::to_string(read_geometry(dir.path() / "fort.10").points.size())),
        std::string::npos)
        << o.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "kvelplot"));
  EXPECT_EQ(run("--colour", dir.path()).status, 1);
  o = run("absent.axyz --sign changed", dir.path());
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("absent.axyz: cannot open"), std::string::npos) << o.err;
  o = run("--help", dir.path());
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("Usage: kvelplot"), std::string::npos);
}

// A log that does not show the end of a run, or that is newer than the
// result file, is another run's: its sign and points are not used.
TEST_F(KvelplotRun, LogsOfUnfinishedOrLaterRunsAreNotUsed) {
  const scratch_dir dir;
  copy_run(dir.path());
  const std::string log = read_file(dir.path() / "fort.10");
  struct c {
    std::string text;
    bool newer;
    std::string says;
  };
  const c cases[] = {{log.substr(0, log.find("\n Radiation Coefficients") + 1), false,
                      "does not end as the log of a complete run"},
                     {log, true, "newer than the result file"}};
  for (const c& cs : cases) {
    put_file(dir.path(), "fort.10", cs.text);
    fs::last_write_time(dir.path() / "fort.10", fs::last_write_time(dir.path() / "grfault.axyz") +
                                                    std::chrono::seconds(cs.newer ? 2 : -2));
    outcome o = run("", dir.path());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(cs.says), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--sign"), std::string::npos) << o.err;
    // With --sign: no coordinates, distances or arrivals, and a warning.
    o = run("--sign changed --points 1 --out o", dir.path());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("is not used"), std::string::npos) << o.err;
    EXPECT_NE(read_file(dir.path() / "o" / "warnings.txt").find(cs.says), std::string::npos);
    const auto peaks = csv_numbers(dir.path() / "o" / "peaks.csv");
    EXPECT_TRUE(std::isnan(peaks[0][1]) && std::isnan(peaks[0][5]) && std::isnan(peaks[0][7]));
  }
}

}  // namespace
