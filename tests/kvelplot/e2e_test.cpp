// kvelplot end to end on one run: KVELPLOT_RESULT names its grfault.axyz
// (with the run's fort.10 beside it), KVELPLOT_BIN the program. The checks
// take the geometry from the log itself: the motion must come after the
// waves can arrive, and the files and pictures must all be there.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder holding copies of the run's grfault.axyz and (optionally) fort.10.
fs::path scratch(const std::string& tag, bool with_log = true) {
  const fs::path dir =
      fs::temp_directory_path() / ("kvelplot-e2e-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path result = env("KVELPLOT_RESULT");
  fs::copy_file(result, dir / "grfault.axyz");
  if (with_log) fs::copy_file(result.parent_path() / "fort.10", dir / "fort.10");
  return dir;
}

struct outcome {
  int status = -1;
  std::string out, err;
};

outcome run(const std::string& args, const fs::path& dir) {
  const std::string cmd = "'" + env("KVELPLOT_BIN") + "' " + args + " >'" +
                          (dir / "stdout.txt").string() + "' 2>'" + (dir / "stderr.txt").string() +
                          "'";
  const int raw = std::system(cmd.c_str());
  outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(dir / "stdout.txt");
  o.err = slurp(dir / "stderr.txt");
  return o;
}

// A CSV file as rows of numbers (non-numeric cells as NaN), header dropped.
std::vector<std::vector<double>> csv(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) {
      char* end = nullptr;
      const double v = std::strtod(cell.c_str(), &end);
      row.push_back(end != cell.c_str() && *end == '\0' ? v : NAN);
    }
    rows.push_back(row);
  }
  return rows;
}

// What the test needs of the run, read from its parameter log.
struct geometry {
  double vp = 0, vs = 0;
  struct source {
    double x, y, z, delay;
  };
  std::vector<source> sources;
  double fc_min = HUGE_VAL;
  std::vector<std::array<double, 3>> points;
};

geometry read_geometry(const fs::path& log) {
  geometry g;
  std::ifstream in(log);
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
// sub-fault centres, each delayed by its rupture time.
void arrivals(const geometry& g, std::size_t p, double v, double& first, double& last) {
  first = HUGE_VAL;
  last = 0.0;
  for (const auto& s : g.sources) {
    const double r = std::hypot(s.x - g.points[p][0], s.y - g.points[p][1], s.z - g.points[p][2]);
    first = std::min(first, s.delay + r / v);
    last = std::max(last, s.delay + r / v);
  }
}

std::string two_digits(std::size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class KvelplotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (env("KVELPLOT_BIN").empty() || env("KVELPLOT_RESULT").empty())
      GTEST_SKIP() << "set KVELPLOT_BIN and KVELPLOT_RESULT (add_kvelplot_e2e does)";
  }
};

TEST_F(KvelplotRun, WritesEveryFileAndPictureBesideTheResult) {
  const fs::path dir = scratch("files");
  const auto g = read_geometry(dir / "fort.10");
  ASSERT_FALSE(g.points.empty());
  const outcome o = run("'" + (dir / "grfault.axyz").string() + "'", dir);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");

  const fs::path out = dir / "kvelplot";
  std::vector<std::string> names = {"peaks.csv", "psa.csv", "fourier.png", "psa.png"};
  for (std::size_t p = 1; p <= g.points.size(); ++p) {
    names.push_back("point-" + two_digits(p) + ".csv");
    names.push_back("point-" + two_digits(p) + "-motion.png");
  }
  for (const auto& n : names) {
    ASSERT_TRUE(fs::exists(out / n)) << n;
    if (n.ends_with(".png")) {
      EXPECT_EQ(slurp(out / n).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << n;
      EXPECT_GT(fs::file_size(out / n), 20000u) << n;  // a drawn page, not an empty one
    }
  }
  // Nothing else: no temporary left over.
  EXPECT_EQ(static_cast<std::size_t>(
                std::distance(fs::directory_iterator(out), fs::directory_iterator())),
            names.size());
  fs::remove_all(dir);
}

TEST_F(KvelplotRun, MotionComesAfterTheWavesArriveAndMeasuresAreSound) {
  const fs::path dir = scratch("physics");
  const auto g = read_geometry(dir / "fort.10");
  ASSERT_GT(g.vs, 0.0);
  ASSERT_FALSE(g.sources.empty());
  ASSERT_EQ(
      run("'" + (dir / "grfault.axyz").string() + "' --out '" + (dir / "o").string() + "'", dir)
          .status,
      0);

  const auto peaks = csv(dir / "o" / "peaks.csv");
  const auto psa = csv(dir / "o" / "psa.csv");
  ASSERT_EQ(peaks.size(), 3 * g.points.size());
  ASSERT_EQ(psa.size(), 61 * g.points.size());

  for (std::size_t p = 0; p < g.points.size(); ++p) {
    const auto series = csv(dir / "o" / ("point-" + two_digits(p + 1) + ".csv"));
    ASSERT_GT(series.size(), 10u);
    const double dt = series[1][0] - series[0][0];
    double p_first, p_last, s_first, s_last;
    arrivals(g, p, g.vp, p_first, p_last);
    arrivals(g, p, g.vs, s_first, s_last);
    // The source time functions last about 3/fc.
    const double end_of_motion = s_last + 3.0 / g.fc_min;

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

    // Peaks finite and positive; PSA at 0.01 s is PGA; PSA positive.
    for (int c = 0; c < 3; ++c) {
      const auto& row = peaks[3 * p + c];
      for (std::size_t i : {5u, 7u, 9u, 11u, 12u}) {
        EXPECT_TRUE(std::isfinite(row[i]) && row[i] > 0.0) << "peaks column " << i;
      }
      const double psa_short = psa[61 * p][2 + c];
      EXPECT_NEAR(psa_short, row[5], 0.03 * row[5]) << "component " << c;
    }
    for (std::size_t i = 0; i < 61; ++i)
      for (int c = 2; c < 6; ++c)
        EXPECT_TRUE(std::isfinite(psa[61 * p + i][c]) && psa[61 * p + i][c] > 0.0);
  }
  fs::remove_all(dir);
}

// The convention comes from the log: forcing the other one reverses time,
// a(t) becoming a(T - t).
TEST_F(KvelplotRun, SignConventionIsTakenFromTheLog) {
  const fs::path dir = scratch("sign");
  const std::string log = slurp(dir / "fort.10");
  const bool changed = log.find("RESULTS ARE CHANGED") != std::string::npos;
  const std::string other = changed ? "unchanged" : "changed";
  const std::string result = "'" + (dir / "grfault.axyz").string() + "'";
  ASSERT_EQ(run(result + " --points 1 --out '" + (dir / "a").string() + "'", dir).status, 0);
  ASSERT_EQ(
      run(result + " --points 1 --sign " + other + " --out '" + (dir / "b").string() + "'", dir)
          .status,
      0);
  const auto a = csv(dir / "a" / "point-01.csv");
  const auto b = csv(dir / "b" / "point-01.csv");
  ASSERT_EQ(a.size(), b.size());
  double peak = 0.0;
  for (const auto& r : a) peak = std::max(peak, std::fabs(r[1]));
  const std::size_t n = a.size();
  for (std::size_t m = 0; m < n; ++m)
    for (int c = 1; c <= 3; ++c) ASSERT_NEAR(b[m][c], a[(n - m) % n][c], 1e-5 * peak) << m;
  fs::remove_all(dir);
}

TEST_F(KvelplotRun, RefusesWhatItCannotUseAndWritesNothing) {
  // No log and no --sign.
  {
    const fs::path dir = scratch("nolog", false);
    const outcome o = run("'" + (dir / "grfault.axyz").string() + "'", dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("--sign"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "kvelplot"));
    EXPECT_EQ(
        run("'" + (dir / "grfault.axyz").string() + "' --sign changed --points 1", dir).status, 0);
    fs::remove_all(dir);
  }
  // The log of another run beside the result file.
  {
    const fs::path dir = scratch("otherlog");
    std::string log = slurp(dir / "fort.10");
    const std::string key = " TOTAL NUMBER OF OBSERVATION POINTS =";
    const auto at = log.find(key);
    ASSERT_NE(at, std::string::npos);
    log.replace(at + key.size(), 6, "    51");
    std::ofstream(dir / "fort.10", std::ios::binary | std::ios::trunc) << log;
    const outcome o = run("'" + (dir / "grfault.axyz").string() + "'", dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("another run (51 points"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "kvelplot"));
    fs::remove_all(dir);
  }
  // A truncated result file.
  {
    const fs::path dir = scratch("truncated");
    std::string text = slurp(dir / "grfault.axyz");
    text.erase(text.rfind('\n', text.size() - 2) + 1);
    std::ofstream(dir / "grfault.axyz", std::ios::binary | std::ios::trunc) << text;
    const outcome o = run("'" + (dir / "grfault.axyz").string() + "'", dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("truncated"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "kvelplot"));
    fs::remove_all(dir);
  }
  // A point the file does not have; an unknown option; --help.
  {
    const fs::path dir = scratch("usage");
    const outcome o = run("'" + (dir / "grfault.axyz").string() + "' --points 99", dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no point 99"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "kvelplot"));
    EXPECT_EQ(run("--colour", dir).status, 1);
    const outcome missing = run("'" + (dir / "absent.axyz").string() + "' --sign changed", dir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("absent.axyz: cannot open"), std::string::npos) << missing.err;
    const outcome h = run("--help", dir);
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("Usage: kvelplot"), std::string::npos);
    fs::remove_all(dir);
  }
}

}  // namespace
