#include "study/run_status.h"

#include <gtest/gtest.h>

#include <fstream>

#include "study/files.h"
#include "support/files.h"

namespace varod::study {
namespace {

TEST(RunStatus, OneRuleTellsDoneFailedAndPending) {
  support::scratch_dir dir;
  const auto& d = dir.path();
  EXPECT_EQ(read_run_status(d).state, run_state::pending);  // never started

  std::ofstream(d / "grfault.axyz") << "x";
  std::ofstream(d / "fort.10") << "x";
  EXPECT_EQ(read_run_status(d).state, run_state::pending);  // files of a run that did not end

  record_exit(d, 0, "");
  run_status s = read_run_status(d);
  EXPECT_EQ(s.state, run_state::done);
  EXPECT_EQ(s.exit_status, 0);

  std::filesystem::remove(d / "fort.10");
  EXPECT_EQ(read_run_status(d).state, run_state::pending);  // a result file went missing

  record_exit(d, 1, "Record 13: rupture velocity vr =  0. must be > 0 !!!!!!\nmore");
  s = read_run_status(d);
  EXPECT_EQ(s.state, run_state::failed);
  EXPECT_EQ(s.exit_status, 1);
  EXPECT_EQ(s.message, "Record 13: rupture velocity vr =  0. must be > 0 !!!!!!");

  clear_exit(d);
  EXPECT_EQ(read_run_status(d).state, run_state::pending);
  std::ofstream(d / kExitStatusFile) << "zero\n";
  EXPECT_EQ(read_run_status(d).state, run_state::pending);  // not a status: as if none
}

TEST(RunStatus, TheMessageOfARun) {
  support::scratch_dir dir;
  const auto& d = dir.path();
  EXPECT_EQ(run_message(d), "");
  // A failed input or output operation: the report on the error stream,
  // after the warnings.
  std::ofstream(d / kConsoleFile) << " banner\n";
  std::ofstream(d / kErrorFile) << "\nwarning: unit 7 (control.csv), record 8: more numbers\n"
                                   "  (a decimal comma, 2,7 for 2.7, splits a number in two)\n"
                                   "list in: end of file\napparent state: unit 7\n";
  EXPECT_EQ(run_message(d), "list in: end of file");
  // A rejected input, on the console.
  std::ofstream(d / kConsoleFile)
      << " banner\n from Indat:\n Record 13: seed = 123459876 makes every "
         "draw 0 !!!!!!\n";
  EXPECT_EQ(run_message(d), "Record 13: seed = 123459876 makes every draw 0 !!!!!!");
}

}  // namespace
}  // namespace varod::study
