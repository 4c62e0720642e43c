// varod-study on a real Slurm cluster: the one-node cluster that
// slurm_cluster.sh starts for each of these tests (SLURM_CONF names it).
// Small studies submitted as job arrays, their runs compared byte for byte
// with the same studies run on this machine.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "study/small_study.h"
#include "support/files.h"
#include "support/run_program.h"

namespace varod {
namespace {

namespace fs = std::filesystem;
using study_test::held_varod2009;
using study_test::run_dir;
using study_test::study;
using study_test::write_study;
using support::lines_of;
using support::read_file;

class SlurmCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("SLURM_CONF") == nullptr)
      GTEST_SKIP() << "no test cluster: run through tests/study/slurm_cluster.sh";
  }
};

// Every file of every run folder of study `a` and of study `b` (names and
// bytes) must be the same.
void expect_same_runs(const fs::path& a, const fs::path& b) {
  std::size_t runs = 0;
  for (const auto& run : fs::directory_iterator(a / "s" / "runs")) {
    ++runs;
    const fs::path other = b / "s" / "runs" / run.path().filename();
    std::map<std::string, std::string> here, there;
    for (const auto& f : fs::directory_iterator(run.path()))
      here[f.path().filename().string()] = read_file(f.path());
    for (const auto& f : fs::directory_iterator(other))
      there[f.path().filename().string()] = read_file(f.path());
    EXPECT_EQ(here.size(), there.size()) << run.path().filename();
    for (const auto& [name, bytes] : here) {
      ASSERT_TRUE(there.count(name)) << run.path().filename() << "/" << name;
      EXPECT_TRUE(bytes == there[name]) << run.path().filename() << "/" << name << " differs";
    }
  }
  EXPECT_GT(runs, 0u);
}

// The number after `key` in `text` ("" when not there), e.g. the job id
// after "submitted Slurm job ".
std::string word_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size();
  return text.substr(start, text.find_first_not_of("0123456789", start) - start);
}

// Asks `varod-study status` until `done` holds for its output, for at most
// two minutes (a loaded machine schedules slowly); returns the last output.
std::string status_until(const fs::path& dir, const std::function<bool(const std::string&)>& done) {
  std::string out;
  for (int k = 0; k < 1200; ++k) {
    out = study(dir, {"status", "s.toml"}).out;
    if (done(out)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return out;
}

std::string host_name() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

TEST_F(SlurmCluster, SubmitWaitAndCollect) {
  // The same study of six runs on this machine and as a job array, two
  // tasks at a time.
  const fs::path here = support::fresh_directory();
  const fs::path there = support::fresh_directory();
  write_study(here, 2);
  write_study(there, 2);
  auto r = study(here, {"run", "s.toml", "--jobs", "2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  r = study(there, {"submit", "s.toml", "--max-parallel", "2", "--wait"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string job = word_after(r.out, "submitted Slurm job ");
  ASSERT_FALSE(job.empty()) << r.out;
  EXPECT_NE(r.out.find("submitted Slurm job " + job + ": 6 runs (array 1-6%2), 1 core each\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("all 6 runs complete in s\n"), std::string::npos) << r.out;
  const std::string script = read_file(there / "s" / "slurm" / "array.sbatch");
  for (const char* line :
       {"#SBATCH --array=1-6%2\n", "#SBATCH --cpus-per-task=1\n", "export OMP_NUM_THREADS=1\n"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line << script;
  }
  const auto jobs = lines_of(read_file(there / "s" / "slurm" / "jobs.csv"));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].rfind(job + ",0,1-6%2,6,", 0), 0u) << jobs[1];
  for (int task = 1; task <= 6; ++task) {
    EXPECT_TRUE(
        fs::exists(there / "s" / "slurm" / "log" / (job + "_" + std::to_string(task) + ".txt")));
  }

  // Every file of every run, and the collected statistics, are the same.
  expect_same_runs(here, there);
  ASSERT_EQ(study(here, {"collect", "s.toml"}).status, 0);
  r = study(there, {"collect", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* f : {"stations.csv", "psa.csv", "values.csv", "README.md"}) {
    EXPECT_TRUE(read_file(here / "s" / "summary" / f) == read_file(there / "s" / "summary" / f))
        << f;
  }

  r = study(there, {"status", "s.toml"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("6 runs: 6 done, 0 pending, 0 running, 0 failed\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Slurm job " + job + " (6 runs, submitted "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" UTC) is no longer in the queue\n"), std::string::npos) << r.out;

  // Nothing left to submit.
  r = study(there, {"submit", "s.toml", "--wait"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "all 6 runs complete in s; nothing to submit\n");
  EXPECT_EQ(lines_of(read_file(there / "s" / "slurm" / "jobs.csv")).size(), 2u);
}

TEST_F(SlurmCluster, AFailedRunIsReportedAndResubmittedAlone) {
  const fs::path dir = support::fresh_directory();
  // Four scenarios of one run each; "slow" has a rupture velocity (the
  // smallest double) that makes the rupture times infinite: varod2009
  // rejects its control file.
  const std::string scenarios =
      "[[scenario]]\nname = \"a\"\n"
      "[[scenario]]\nname = \"b\"\nstress_drop_factor = 2.0\n"
      "[[scenario]]\nname = \"slow\"\nrupture_velocity = %\n"
      "[[scenario]]\nname = \"d\"\nstress_drop_factor = 0.5\n";
  auto with_velocity = [&](const std::string& v) {
    std::string s = scenarios;
    return s.replace(s.find('%'), 1, v);
  };
  write_study(dir, 1, with_velocity("5e-324"), 51);
  const fs::path varod = held_varod2009(dir);
  support::write_file(dir / "go", "");
  const std::string env = "VAROD2009='" + varod.string() + "'";

  auto r = study(dir, {"submit", "s.toml", "--cpus-per-run", "2", "--wait"}, env);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string job = word_after(r.out, "submitted Slurm job ");
  ASSERT_FALSE(job.empty()) << r.out << r.err;
  EXPECT_NE(r.out.find(": 4 runs (array 1-4), 2 cores each\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 of 4 submitted runs done\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.rfind("1 run did not end done:\n  slow-r1-b1 (Slurm task " + job +
                            "_3): status 1: Record 19 (sub-fault 1): its centre or time delay is "
                            "not finite !!!!!!\n",
                        0),
            0u)
      << r.err;
  // Each run had the task's two cores as its OpenMP threads.
  EXPECT_EQ(read_file(dir / "threads.txt"), "2\n2\n2\n2\n");

  r = study(dir, {"status", "s.toml"});
  EXPECT_EQ(r.out.rfind("4 runs: 3 done, 0 pending, 0 running, 1 failed\nfailed:\n"
                        "  slow-r1-b1  status 1: Record 19 (sub-fault 1): ",
                        0),
            0u)
      << r.out;
  EXPECT_NE(read_file(dir / "s" / "manifest.csv").find("slow-r1-b1,slow,1,"), std::string::npos);

  // The cluster refuses a job for a partition it does not have: Slurm's
  // own words, status 1, no job recorded.
  r = study(dir, {"submit", "s.toml", "--partition", "nowhere"}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("varod-study: the cluster refused the job: sbatch: error: ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("Invalid partition name specified"), std::string::npos) << r.err;
  EXPECT_EQ(lines_of(read_file(dir / "s" / "slurm" / "jobs.csv")).size(), 2u);

  // Submitted again, only the failed run goes: it fails again.
  std::map<std::string, fs::file_time_type> ended;
  for (const char* id : {"a-r1-b1", "b-r1-b1", "d-r1-b1"})
    ended[id] = fs::last_write_time(run_dir(dir, id) / "exit-status");
  r = study(dir, {"submit", "s.toml", "--wait"}, env);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string again = word_after(r.out, "submitted Slurm job ");
  EXPECT_NE(r.out.find("submitted Slurm job " + again + ": 1 run (array 3), 1 core each\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(read_file(dir / "s" / "slurm" / "array.sbatch").find("#SBATCH --array=3\n"),
            std::string::npos);
  EXPECT_EQ(r.err.rfind("1 run did not end done:\n  slow-r1-b1 (Slurm task " + again + "_3)", 0),
            0u)
      << r.err;
  for (const auto& [id, t] : ended)
    EXPECT_EQ(fs::last_write_time(run_dir(dir, id) / "exit-status"), t) << id;
  EXPECT_EQ(read_file(dir / "threads.txt"), "2\n2\n2\n2\n1\n");

  // Mended, the study is submitted once more: that run alone, now done.
  write_study(dir, 1, with_velocity("2700.0"), 51);
  r = study(dir, {"submit", "s.toml", "--wait"}, env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 1 run (array 3), 1 core each\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("all 4 runs complete in s\n"), std::string::npos) << r.out;
  for (const auto& [id, t] : ended)
    EXPECT_EQ(fs::last_write_time(run_dir(dir, id) / "exit-status"), t) << id;
  r = study(dir, {"status", "s.toml"});
  EXPECT_EQ(r.out.rfind("4 runs: 4 done, 0 pending, 0 running, 0 failed\n", 0), 0u) << r.out;
  EXPECT_EQ(study(dir, {"collect", "s.toml"}).status, 0);
}

TEST_F(SlurmCluster, StatusWhileTheJobRuns) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 2, "", 3);  // two realisations of two batches: four runs
  const std::string env = "VAROD2009='" + held_varod2009(dir).string() + "'";
  auto r = study(dir, {"submit", "s.toml", "--max-parallel", "2"}, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string job = word_after(r.out, "submitted Slurm job ");
  EXPECT_NE(r.out.find("`varod-study status s.toml` shows how the runs go\n"), std::string::npos)
      << r.out;

  // Two tasks run (held before varod2009 starts), two wait for them.
  const std::string on = " on " + host_name() + " since ";
  std::string out = status_until(dir, [&](const std::string& s) {
    return s.rfind("4 runs: 0 done, 2 pending, 2 running, 0 failed\nrunning:\n", 0) == 0 &&
           s.find(on) != s.rfind(on);
  });
  EXPECT_EQ(out.rfind("4 runs: 0 done, 2 pending, 2 running, 0 failed\nrunning:\n  base-r1-b1  "
                      "Slurm task " +
                          job + "_1" + on,
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("\n  base-r1-b2  Slurm task " + job + "_2" + on), std::string::npos) << out;
  EXPECT_NE(out.find("\nSlurm job " + job + " (4 runs, submitted "), std::string::npos) << out;
  EXPECT_NE(out.find(" UTC): 2 running, 2 queued\n"), std::string::npos) << out;

  // While it is in the queue the study is not submitted again.
  r = study(dir, {"submit", "s.toml"}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "varod-study: Slurm job " + job +
                       " (2 running, 2 queued) of this study is still in the queue: wait for its "
                       "end (`varod-study status` shows how it goes) or cancel it (scancel " +
                       job + ")\n");

  // Cancelled, the two running tasks end without a recorded status: their
  // runs are pending, and named as interrupted.
  const auto cancelled = support::run_in(dir, "", "scancel", "", {job});
  ASSERT_EQ(cancelled.status, 0) << cancelled.err;
  out = status_until(dir, [](const std::string& s) {
    return s.rfind("4 runs: 0 done, 4 pending, 0 running, 0 failed\n", 0) == 0;
  });
  EXPECT_EQ(out.rfind("4 runs: 0 done, 4 pending, 0 running, 0 failed\ninterrupted (pending):\n"
                      "  base-r1-b1  started by Slurm task " +
                          job + "_1 on " + host_name() + " at ",
                      0),
            0u)
      << out;
  EXPECT_NE(
      out.find(" UTC, ended without a status\n  base-r1-b2  started by Slurm task " + job + "_2"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("\nSlurm job " + job + " (4 runs, submitted "), std::string::npos) << out;

  // Submitted again and let go, the study completes.
  support::write_file(dir / "go", "");
  r = study(dir, {"submit", "s.toml", "--max-parallel", "2", "--wait"}, env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 4 runs (array 1-4%2), 1 core each\n"), std::string::npos) << r.out;
  r = study(dir, {"status", "s.toml"});
  EXPECT_EQ(r.out.rfind("4 runs: 4 done, 0 pending, 0 running, 0 failed\n", 0), 0u) << r.out;
}

// On a cluster that numbers array tasks from 0 to 2 only (slurm_cluster.sh
// --max-array-size 3), five runs go as three arrays, one after the other.
TEST_F(SlurmCluster, MoreRunsThanAnArrayHolds) {
  const fs::path here = support::fresh_directory();
  const fs::path there = support::fresh_directory();
  write_study(here, 1, "", 1);
  write_study(there, 1, "", 1);
  ASSERT_EQ(study(here, {"run", "s.toml"}).status, 0);
  auto r = study(there, {"submit", "s.toml", "--max-parallel", "1", "--wait"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 2 runs (array 1-2%1), 1 core each\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": 1 run (array 1%1), 1 core each\n"), std::string::npos) << r.out;
  const auto jobs = lines_of(read_file(there / "s" / "slurm" / "jobs.csv"));
  ASSERT_EQ(jobs.size(), 4u);
  for (std::size_t k = 1; k < jobs.size(); ++k) {
    const std::string offset[] = {"", ",0,1-2%1,2,", ",2,1-2%1,2,", ",4,1%1,1,"};
    EXPECT_NE(jobs[k].find(offset[k]), std::string::npos) << jobs[k];
  }
  const std::string script = read_file(there / "s" / "slurm" / "array.sbatch");
  EXPECT_EQ(script.find("#SBATCH --array"), std::string::npos) << script;
  EXPECT_NE(script.find("--dependency=afterany:JOB --wait array.sbatch 4"), std::string::npos)
      << script;
  expect_same_runs(here, there);
}

}  // namespace
}  // namespace varod
