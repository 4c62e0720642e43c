/*
 * Checks log_mismatch against the reference run in ref01_small, using one altered copy of its log
 * for each reason the log can be rejected. It also checks read_run in scratch folders: that it
 * waits while another holder has the run lock exclusively, and that it rejects a log written after
 * the result file. The expected messages are matched by substring only.
 */
#include "motion/run_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"

namespace varod::motion {
namespace {

namespace fs = std::filesystem;

// A missing `from` is reported as a test failure, so a case whose text no longer occurs in the
// reference log cannot pass unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

parameter_log log_of(const std::string& text) {
  std::istringstream in(text);
  return read_parameter_log(in);
}

// The log of the run that wrote the result file belongs to it; every way a
// log can be of another or of an unfinished run is named.
TEST(RunFiles, LogMismatches) {
  const auto result = read_result_spectra(varod::support::source_tree() / "tests/reference" /
                                          "ref01_small/grfault.axyz");
  const std::string text = varod::support::read_file(varod::support::source_tree() /
                                                     "tests/reference" / "ref01_small/fort.10");
  EXPECT_TRUE(log_of(text).ends_with_synthesis);
  EXPECT_EQ(log_mismatch(log_of(text), false, result), "");

  // Dropping the final Radiation Coefficients block gives the log of a run that stopped early.
  const std::string cut = text.substr(0, text.find("\n Radiation Coefficients"));
  struct c {
    std::string log;
    bool newer;
    std::string says;
  };
  // The second case keeps the block but appends a line after it, so the log no longer ends with
  // it. The time-step case halves dt: 2 pi/(512*0.01) = 1.227185 rad/s, against the result's
  // 0.613592.
  const c cases[] = {
      {cut, false, "does not end as the log of a complete run"},
      {text + "\n FROM OTDAT:NOB>NC 52 51\n", false, "does not end as the log of a complete run"},
      {text, true, "newer than the result file"},
      {replaced(text, "ARE CHANGED",
                "ARE NOT CHANGED\n\n SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"),
       false, "says both"},
      {replaced(text, "OBSERVATION POINTS =     3", "OBSERVATION POINTS =     4"), false,
       "another run (4 points, the result file has 3)"},
      {replaced(text, "(rad/sec) =  256", "(rad/sec) =  255"), false,
       "another run (255 frequencies, the result file has 256)"},
      {replaced(text, "  512  0.0200  0.0400", "  512  0.0100  0.0400"), false,
       "time step 0.01 s and 512 samples give a frequency step of 1.227185"},
      {replaced(text, "256 0.6135923", "256 0.6235923"), false, "frequency step 0.6235923"},
  };
  for (const c& cs : cases) {
    const std::string why = log_mismatch(log_of(cs.log), cs.newer, result);
    EXPECT_NE(why.find(cs.says), std::string::npos) << why;
  }
}

// A run in progress holds the lock file exclusively: the reader says so once
// and waits for it; without a run (or a lock file) it reads at once.
TEST(RunFiles, ReadingWaitsForARunInProgress) {
  const support::scratch_dir dir;
  fs::copy_file(varod::support::source_tree() / "tests/reference" / "ref01_small/fort.10",
                dir.path() / "fort.10");
  fs::copy_file(varod::support::source_tree() / "tests/reference" / "ref01_small/grfault.axyz",
                dir.path() / "grfault.axyz");
  int waits = 0;
  // A fresh scratch folder has no lock file, so nothing is locked and `waiting` is never called.
  const run_files plain = read_run(dir.path() / "grfault.axyz", [&] { ++waits; });
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(plain.log_belongs()) << plain.log_mismatch;
  // With the log accepted, dom comes from its grid, 2 pi/(512*0.02), not from the result file's
  // six decimals.
  EXPECT_EQ(plain.dom, 2.0 * 3.14159265358979323846 / (512 * 0.02));

  // The test takes the part of a running program: it creates the lock file and holds it
  // exclusively.
  const int fd = ::open((dir.path() / run_lock_name).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::atomic<bool> done = false;
  std::thread reader([&] {
    read_run(dir.path() / "grfault.axyz", [&] { ++waits; });
    done = true;
  });
  // After 200 ms the reader is expected to be still blocked in the run lock's constructor.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  ::flock(fd, LOCK_UN);
  // Joined only after the exclusive lock is released, which lets the reader's blocking wait
  // finish.
  reader.join();
  EXPECT_TRUE(done);
  // The count carries over from the first read, which added nothing, so exactly one call came from
  // the blocked read.
  EXPECT_EQ(waits, 1);
  ::close(fd);
}

// The log of a later, rejected run: the same counts, written after the
// result file.
TEST(RunFiles, ALogNewerThanTheResultIsNotTheResultsLog) {
  const support::scratch_dir dir;
  fs::copy_file(varod::support::source_tree() / "tests/reference" / "ref01_small/grfault.axyz",
                dir.path() / "grfault.axyz");
  fs::copy_file(varod::support::source_tree() / "tests/reference" / "ref01_small/fort.10",
                dir.path() / "fort.10");
  // Making the log one second newer than the result file is the only change to the reference copy.
  fs::last_write_time(dir.path() / "fort.10",
                      fs::last_write_time(dir.path() / "grfault.axyz") + std::chrono::seconds(1));
  // An empty `waiting` is allowed: the lock calls it only when it is set.
  const run_files run = read_run(dir.path() / "grfault.axyz", nullptr);
  ASSERT_TRUE(run.log);
  EXPECT_FALSE(run.log_belongs());
  EXPECT_NE(run.log_mismatch.find("newer"), std::string::npos);
  // With the log rejected, dom falls back to the result file's rounded 0.613592.
  EXPECT_EQ(run.dom, 0.613592);
}

}  // namespace
}  // namespace varod::motion
