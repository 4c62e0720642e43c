// varod-study end to end: small studies of the small fault of
// tests/study/small-control.csv, planned, run and collected with the real
// programs, their runs checked against varod2009 run by hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "study/small_study.h"
#include "support/files.h"
#include "support/run_program.h"

namespace varod {
namespace {

namespace fs = std::filesystem;
using study_test::by_hand;
using study_test::manifest_status;
using study_test::run_dir;
using study_test::study;
using study_test::write_study;
using support::lines_of;
using support::read_file;

// The records of point n (1-based) in a result file: after the header
// (dom, io1, nom), the count and three empty records, nom - io1 + 1 records
// per point.
std::string point_block(const std::string& result, int n) {
  const std::vector<std::string> lines = lines_of(result);
  std::istringstream head(lines.at(0));
  double dom = 0;
  int io1 = 0, nom = 0;
  head >> dom >> io1 >> nom;
  const std::size_t size = static_cast<std::size_t>(nom) - static_cast<std::size_t>(io1) + 1;
  std::string out;
  // lines.at throws when the file ends before the point does, so a short result fails the test
  // instead of reading past it.
  for (std::size_t k = 0; k < size; ++k)
    out += lines.at(5 + static_cast<std::size_t>(n - 1) * size + k) + "\n";
  return out;
}

TEST(StudyEndToEnd, PlanRunAndCollect) {
  const fs::path dir = support::fresh_directory();
  // Five stations at two per run make batches b1 to b3. With two realisations that gives the six
  // runs checked below.
  write_study(dir, 2);
  auto r = study(dir, {"plan", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("planned 6 runs"), std::string::npos) << r.out;
  // The manifest has one header line plus one row per planned run.
  EXPECT_EQ(lines_of(read_file(dir / "s" / "manifest.csv")).size(), 7u);
  EXPECT_EQ(manifest_status(dir, "base-r1-b1"), "pending");

  r = study(dir, {"run", "s.toml", "--jobs", "2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("all 6 runs complete"), std::string::npos) << r.out;
  for (const char* id :
       {"base-r1-b1", "base-r1-b2", "base-r1-b3", "base-r2-b1", "base-r2-b2", "base-r2-b3"}) {
    EXPECT_EQ(manifest_status(dir, id), "done") << id;
    // Only the results; the same bytes as varod2009 run by hand.
    const fs::path run = run_dir(dir, id);
    // No diagnostics were asked for, so a run keeps only its result files;
    // TheDiagnosticFilesWhenAsked covers the other case.
    EXPECT_FALSE(fs::exists(run / "boore-env.csv"));
    const support::program_run hand = by_hand(run);
    ASSERT_EQ(hand.status, 0);
    EXPECT_EQ(read_file(run / "grfault.axyz"), hand.file("grfault.axyz")) << id;
    EXPECT_EQ(read_file(run / "fort.10"), hand.file("fort.10")) << id;
  }

  r = study(dir, {"collect", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const fs::path summary = dir / "s" / "summary";
  for (const char* f : {"stations.csv", "psa.csv", "values.csv", "README.md", "distance.png",
                        "psa-S1.png", "psa-S5.png"}) {
    EXPECT_TRUE(fs::is_regular_file(summary / f)) << f;
  }
  const auto rows = lines_of(read_file(summary / "stations.csv"));
  // There are two rows per station, PGA then PGV, so rows 1, 3, 5, 7 and 9 are the PGA rows of S1
  // to S5. S1's blank vs30 shows up as 760, while S2 keeps its 400.
  ASSERT_EQ(rows.size(), 1u + 5 * 2);
  EXPECT_EQ(rows[1].rfind("base,S1,6000,2500,0,760,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[3].rfind("base,S2,-3000,9000,0,400,", 0), 0u) << rows[3];
  EXPECT_NE(rows[1].find(",PGA,g,2,"), std::string::npos) << rows[1];
  // psa.csv has a header plus 21 rows for each of the five stations.
  EXPECT_EQ(lines_of(read_file(summary / "psa.csv")).size(), 1u + 5 * 21);
  // S5 stands where S1 stands: the same numbers.
  EXPECT_EQ(rows[1].substr(rows[1].find(",PGA,")), rows[9].substr(rows[9].find(",PGA,")));
  const std::string readme = read_file(summary / "README.md");
  // The README records the varod2009 version the runs used.
  EXPECT_NE(readme.find("varod2009 1."), std::string::npos);
  EXPECT_NE(readme.find("Runs: 6, of which 6 collected."), std::string::npos);
}

TEST(StudyEndToEnd, TheSameStationInTwoBatchesHasTheSameSpectra) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 2);
  const auto r = study(dir, {"run", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* realisation : {"r1", "r2"}) {
    // Batch 1 holds S1 and S2; batch 3 holds only S5.
    const std::string b1 =
        read_file(run_dir(dir, std::string("base-") + realisation + "-b1") / "grfault.axyz");
    const std::string b3 =
        read_file(run_dir(dir, std::string("base-") + realisation + "-b3") / "grfault.axyz");
    // S1 is point 1 of batch 1, S5 point 1 of batch 3.
    EXPECT_EQ(point_block(b1, 1), point_block(b3, 1)) << realisation;
    // Two different stations must differ, so point_block cannot pass by returning the same block
    // for any n.
    EXPECT_NE(point_block(b1, 1), point_block(b1, 2));
  }
  // Another realisation is another source.
  EXPECT_NE(point_block(read_file(run_dir(dir, "base-r1-b1") / "grfault.axyz"), 1),
            point_block(read_file(run_dir(dir, "base-r2-b1") / "grfault.axyz"), 1));
}

TEST(StudyEndToEnd, ACompleteRunIsNotRunAgain) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 1);
  ASSERT_EQ(study(dir, {"run", "s.toml"}).status, 0);
  const fs::path b2 = run_dir(dir, "base-r1-b2");
  const auto before = fs::last_write_time(b2 / "exit-status");
  // Without exit-status, b1 counts as unfinished.
  fs::remove(run_dir(dir, "base-r1-b1") /
             "exit-status");  // as if killed before the end was recorded

  const auto r = study(dir, {"run", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 of 3 runs complete; running 1,"), std::string::npos) << r.out;
  // b2's exit-status keeps its time, which shows a complete run is skipped rather than rerun.
  EXPECT_EQ(fs::last_write_time(b2 / "exit-status"), before);
  EXPECT_EQ(manifest_status(dir, "base-r1-b1"), "done");
}

TEST(StudyEndToEnd, AFailedRunIsNamedAndTheOthersGoOn) {
  const fs::path dir = support::fresh_directory();
  // A rupture velocity so small (the smallest double) that the rupture
  // times are not finite: the program rejects the control file.
  write_study(dir, 1,
              "[[scenario]]\nname = \"ok\"\n"
              "[[scenario]]\nname = \"bad\"\nrupture_velocity = 5e-324\n");
  const auto r = study(dir, {"run", "s.toml"});
  // One failed run is enough to make the whole command end with status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("3 runs failed:\n  bad-r1-b1: status 1: "), std::string::npos) << r.err;
  for (const char* id : {"ok-r1-b1", "ok-r1-b2", "ok-r1-b3"})
    EXPECT_EQ(manifest_status(dir, id), "done");
  const std::string manifest = read_file(dir / "s" / "manifest.csv");
  EXPECT_NE(manifest.find("bad-r1-b2,bad,1,"), std::string::npos);
  EXPECT_NE(manifest.find(",failed,1,"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("not finite"), std::string::npos) << manifest;

  auto st = study(dir, {"status", "s.toml"});
  EXPECT_EQ(st.status, 0);
  EXPECT_EQ(st.out.rfind("6 runs: 3 done, 0 pending, 0 running, 3 failed\nfailed:\n"
                         "  bad-r1-b1  status 1: Record 19 (sub-fault 1): its centre or time "
                         "delay is not finite !!!!!!\n  bad-r1-b2  status 1: ",
                         0),
            0u)
      << st.out;

  // collect refuses, naming them, unless told to leave them out.
  auto c = study(dir, {"collect", "s.toml"});
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("3 of 6 runs are not complete:\n  bad-r1-b1: failed (status 1: "),
            std::string::npos)
      << c.err;
  // A refused collect writes no summary folder at all.
  EXPECT_FALSE(fs::exists(dir / "s" / "summary"));
  c = study(dir, {"collect", "s.toml", "--allow-missing"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_NE(read_file(dir / "s" / "summary" / "README.md")
                .find("missing (not complete, left out of every statistic): bad-r1-b1"),
            std::string::npos);
  const auto rows = lines_of(read_file(dir / "s" / "summary" / "stations.csv"));
  // S5 is only in batch 3, and bad-r1-b3 failed, so the bad scenario's last row has a count of 0
  // and empty statistics.
  EXPECT_NE(rows.back().find(",PGV,cm/s,0,,,,,"), std::string::npos)
      << rows.back();  // bad,S5: no realisation
}

TEST(StudyEndToEnd, TheDiagnosticFilesWhenAsked) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 1, "diagnostics = true\n");
  const auto r = study(dir, {"run", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"boore-env.csv", "F-func.csv", "Moment-Rate-Acc-1.csv", "grfault.axyz"}) {
    // diagnostics = true keeps the intermediate files next to the result.
    EXPECT_TRUE(fs::exists(run_dir(dir, "base-r1-b2") / f)) << f;
  }
}

// The task of a job array: one run by its id, the same files as `run` makes.
TEST(StudyEndToEnd, RunOneByItsId) {
  const fs::path a = support::fresh_directory();
  const fs::path b = support::fresh_directory();
  write_study(a, 2);
  write_study(b, 2);
  ASSERT_EQ(study(a, {"run", "s.toml"}).status, 0);
  // Study b is only planned, so run-one has to produce the run by itself and match the run made by
  // `run` in a.
  ASSERT_EQ(study(b, {"plan", "s.toml"}).status, 0);
  auto r = study(b, {"run-one", "s.toml", "base-r2-b3", "--threads", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "done   base-r2-b3\n");
  EXPECT_EQ(read_file(run_dir(a, "base-r2-b3") / "grfault.axyz"),
            read_file(run_dir(b, "base-r2-b3") / "grfault.axyz"));
  EXPECT_EQ(read_file(run_dir(a, "base-r2-b3") / "fort.10"),
            read_file(run_dir(b, "base-r2-b3") / "fort.10"));
  // A second run-one of a complete run still exits 0.
  EXPECT_EQ(study(b, {"run-one", "s.toml", "base-r2-b3"}).status, 0);  // complete: not run again
  // Two realisations plan only r1 and r2, so r3 is not in the plan.
  r = study(b, {"run-one", "s.toml", "base-r3-b1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no run base-r3-b1 in the plan"), std::string::npos) << r.err;
}

TEST(StudyEndToEnd, CtrlCStopsAndTheNextRunGoesOn) {
  const fs::path dir = support::fresh_directory();
  // With ten realisations the ids are zero-padded, as in base-r01-b1.
  write_study(dir, 10);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Outside study() the child sets VAROD2009 itself, and sends its output to /dev/null so it
    // does not mix with the test's own output.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("VAROD2009", support::varod_binary().c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(VAROD_STUDY_BINARY, "varod-study", "run", "s.toml", "--jobs", "1",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Interrupt as soon as a run has ended.
  const fs::path first = run_dir(dir, "base-r01-b1") / "exit-status";
  // Waits up to 60 s (6000 × 10 ms) for the first run to record its end.
  for (int k = 0; k < 6000 && !fs::exists(first); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, SIGINT);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  ASSERT_TRUE(WIFEXITED(ws));
  const std::string manifest = read_file(dir / "s" / "manifest.csv");
  // Runs stopped by the interrupt must stay pending and must not be marked failed.
  EXPECT_EQ(manifest.find(",failed,"), std::string::npos) << manifest;  // stopped runs are pending
  // Exit status 1 means some runs were left unfinished. With any other status the manifest is not
  // checked for pending rows.
  if (WEXITSTATUS(ws) == 1) {
    EXPECT_NE(manifest.find(",pending,"), std::string::npos) << manifest;
  }

  // A plain rerun picks up the pending runs. The three spot checks cover the first, a middle and
  // the last realisation.
  const auto r = study(dir, {"run", "s.toml"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir / "s" / "manifest.csv").find(",pending,"), std::string::npos);
  for (const char* id : {"base-r01-b1", "base-r05-b2", "base-r10-b3"}) {
    const support::program_run hand = by_hand(run_dir(dir, id));
    EXPECT_EQ(read_file(run_dir(dir, id) / "grfault.axyz"), hand.file("grfault.axyz")) << id;
  }
}

// A run on this machine is running while its process lives; stopped, it is
// pending and named as interrupted. No run leaves its "started" file behind.
TEST(StudyEndToEnd, StatusOfTheRunsOnThisMachine) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 1);
  const fs::path held = study_test::held_varod2009(dir);
  // Polls up to 30 s (600 × 50 ms) until the output starts with `head`. It returns the last output
  // even on timeout, so the failed check shows it.
  auto status_until = [&](const std::string& head) {
    std::string out;
    for (int k = 0; k < 600 && out.rfind(head, 0) != 0; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      out = study(dir, {"status", "s.toml"}).out;
    }
    return out;
  };

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(VAROD_STUDY_BINARY, "varod-study", "run", "s.toml", "--jobs", "1", "--varod2009",
            held.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string out = status_until("3 runs: 0 done, 2 pending, 1 running, 0 failed\n");
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(out.rfind("3 runs: 0 done, 2 pending, 1 running, 0 failed\nrunning:\n"
                      "  base-r1-b1  process ",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find(std::string(" on ") + host + " since "), std::string::npos) << out;

  ::kill(pid, SIGINT);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  out = study(dir, {"status", "s.toml"}).out;
  EXPECT_EQ(out.rfind("3 runs: 0 done, 3 pending, 0 running, 0 failed\ninterrupted (pending):\n"
                      "  base-r1-b1  started by process ",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find(" UTC, ended without a status\n"), std::string::npos) << out;

  // With go present, the wrapper lets every run through.
  support::write_file(dir / "go", "");
  ASSERT_EQ(study(dir, {"run", "s.toml", "--varod2009", held.string()}).status, 0);
  out = study(dir, {"status", "s.toml"}).out;
  EXPECT_EQ(out, "3 runs: 3 done, 0 pending, 0 running, 0 failed\n");
  for (const char* id : {"base-r1-b1", "base-r1-b2", "base-r1-b3"})
    EXPECT_FALSE(fs::exists(run_dir(dir, id) / "started")) << id;
}

// The task of a job array stopped by a signal (Slurm's scancel or time
// limit), whether it or its run gets it first: the run's end is not
// recorded, it stays pending. A run that ends badly with no stop for the
// task is recorded as failed.
TEST(StudyEndToEnd, RunOneStoppedLeavesItsRunPending) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 1);
  ASSERT_EQ(study(dir, {"plan", "s.toml"}).status, 0);
  const fs::path held = study_test::held_varod2009(dir);
  const fs::path run = run_dir(dir, "base-r1-b1");
  // Starts run-one and returns its process once its run has started, and the
  // process of the run.
  auto start = [&]() -> std::pair<pid_t, pid_t> {
    // The old started file is removed first, so the wait below reads the file written by this
    // start.
    fs::remove(run / "started");  // left by the run stopped before
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      const int err = ::open("run-one.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      ::execl(VAROD_STUDY_BINARY, "varod-study", "run-one", "s.toml", "base-r1-b1", "--varod2009",
              held.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::string started;
    // Waits for the started file to reach its time= line, then reads the pid after "pid=". The
    // result is -1 when pid= is absent, which ASSERT_GT catches.
    for (int k = 0; k < 600 && started.find("\ntime=") == std::string::npos; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      started = read_file(run / "started");
    }
    const std::size_t at = started.find("pid=");
    return {pid, at == std::string::npos ? -1 : std::atoi(started.c_str() + at + 4)};
  };
  auto end_of = [](pid_t pid) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    // Gives the exit code, or 128 plus the signal number when the process was killed, following
    // the shell's convention.
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  };

  // The task is stopped: it stops its run.
  auto [task, varod] = start();
  ASSERT_GT(varod, 0);
  ::kill(task, SIGTERM);
  EXPECT_EQ(end_of(task), 1);
  EXPECT_EQ(read_file(dir / "run-one.err"),
            "stopped base-r1-b1: not recorded, the run stays pending\n");
  // A stopped task records no exit-status, which leaves the run pending.
  EXPECT_FALSE(fs::exists(run / "exit-status"));

  // The run is stopped first, then the task.
  std::tie(task, varod) = start();
  ASSERT_GT(varod, 0);
  ::kill(varod, SIGTERM);
  // The 100 ms pause lets run-one see its run end before run-one itself is stopped. It still must
  // record nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(task, SIGTERM);
  EXPECT_EQ(end_of(task), 1);
  EXPECT_FALSE(fs::exists(run / "exit-status"));
  EXPECT_EQ(study(dir, {"status", "s.toml"}).out.rfind("3 runs: 0 done, 3 pending,", 0), 0u);

  // Only the run is stopped: a failed run.
  std::tie(task, varod) = start();
  ASSERT_GT(varod, 0);
  ::kill(varod, SIGTERM);
  EXPECT_EQ(end_of(task), 1);
  // Only the run was stopped, so its end is recorded. 143 is 128 plus SIGTERM's 15, the same
  // convention end_of uses.
  EXPECT_EQ(read_file(run / "exit-status"), "143\n\n");
  EXPECT_FALSE(fs::exists(run / "started"));
}

// Where Slurm is not installed, submit says so and writes nothing.
TEST(StudyEndToEnd, SubmitWithoutSlurm) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 1);
  // PATH=/nonexistent hides sbatch; the s folder must not be created at all.
  const auto r = study(dir, {"submit", "s.toml", "--wait"}, "PATH=/nonexistent");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("varod-study: sbatch is not installed here (not found on PATH): ", 0), 0u)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "s"));
}

TEST(StudyEndToEnd, RejectedCommandLinesAndStudies) {
  const fs::path dir = support::fresh_directory();
  write_study(dir, 1);
  // Each case gives the arguments, the expected exit status and the start of stderr. Messages that
  // go on, such as usage text or file details, are matched by prefix only.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{}, 1, "varod-study: no command given\nusage:"},
      {{"plan"}, 1, "varod-study: plan needs the study file"},
      {{"walk", "s.toml"}, 1, "varod-study: unknown command walk"},
      {{"run", "s.toml", "--jobs", "0"},
       1,
       "varod-study: --jobs needs a whole number from 1 to 4096, not \"0\""},
      {{"plan", "s.toml", "--jobs", "2"}, 1, "varod-study: --jobs does not go with plan"},
      {{"run", "s.toml", "--fast"}, 1, "varod-study: unknown option --fast"},
      {{"status", "s.toml", "--wait"}, 1, "varod-study: --wait does not go with status"},
      {{"run", "s.toml", "--max-parallel", "2"},
       1,
       "varod-study: --max-parallel does not go with run"},
      {{"submit", "s.toml", "--partition", "a b"},
       1,
       "varod-study: --partition needs a single word of Slurm's, not \"a b\""},
      {{"submit", "s.toml", "--cpus-per-run", "0"},
       1,
       "varod-study: --cpus-per-run needs a whole number from 1 to 4096"},
      {{"run-one", "s.toml", "base-r1-b1", "--row", "1"},
       1,
       "varod-study: run-one takes the study file and --row, no run id"},
      {{"plan", "none.toml"}, 1, "varod-study: none.toml:"},
      {{"run", "s.toml", "--varod2009", "/no/such/program"},
       2,
       "varod-study: /no/such/program: not an executable"},
  };
  for (const auto& c : cases) {
    const auto r = study(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
  }
  support::write_file(dir / "bad.toml",
                      "control = \"base.csv\"\nstations = \"stations.csv\"\nrealisations = 1\n"
                      "seed = 1\n[collect]\nperiods = [1, 0.5]\n");
  auto r = study(dir, {"plan", "bad.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "varod-study: bad.toml:6: key 'collect.periods': must be ascending\n");
  support::write_file(dir / "nobase.toml",
                      "control = \"nothing.csv\"\nstations = \"stations.csv\"\n"
                      "realisations = 1\nseed = 1\n");
  r = study(dir, {"plan", "nobase.toml"});
  // An unreadable control file gives status 2, unlike a malformed study, which gives status 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nothing.csv: cannot be read"), std::string::npos) << r.err;
  r = study(dir, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("varod-study ", 0), 0u);
}

}  // namespace
}  // namespace varod
