/*
 * Checks the Slurm array helpers against worked cases: splitting rows into parts, writing --array
 * values, reading sbatch, scontrol and squeue output, and keeping jobs.csv. It also runs the
 * generated batch script under /bin/sh, with a small sh script as varod_study that prints each
 * argument in brackets and the thread count. That way the words the batch script passes can be
 * compared exactly.
 */
#include "study/slurm_array.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"
#include "support/run_program.h"

namespace varod::study {
namespace {

namespace fs = std::filesystem;

TEST(SlurmArray, RowsSplitIntoArraysTheClusterTakes) {
  // With max_task 2, rows 1 to 5 need three parts: rows 1 and 2 keep offset 0; row 3 lies 3 past
  // offset 0, so offset 2 begins and holds rows 3 and 4 as tasks 1 and 2; row 5 lies 3 past offset
  // 2 and starts offset 4. Rows 1500 and 1501 move even the first part off offset 0.
  const struct {
    std::vector<int> rows;
    int max_task;
    std::vector<array_part> parts;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6}, 1000, {{0, {1, 2, 3, 4, 5, 6}}}},
      {{3, 7}, 1000, {{0, {3, 7}}}},
      {{1, 2, 3, 4, 5}, 2, {{0, {1, 2}}, {2, {1, 2}}, {4, {1}}}},
      {{2, 900, 1001, 1002, 2500}, 1000, {{0, {2, 900}}, {1000, {1, 2}}, {2499, {1}}}},
      {{1500, 1501}, 1000, {{1499, {1, 2}}}},
  };
  for (const auto& c : cases) {
    const std::vector<array_part> parts = split_rows(c.rows, c.max_task);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
      EXPECT_EQ(parts[k].offset, c.parts[k].offset) << k;
      EXPECT_EQ(parts[k].tasks, c.parts[k].tasks) << k;
    }
  }
}

TEST(SlurmArray, TheArrayOfSlurm) {
  EXPECT_EQ(array_range({1, 2, 3, 4, 5, 6}, 2), "1-6%2");
  EXPECT_EQ(array_range({1, 2, 3, 7, 9, 10}, 0), "1-3,7,9-10");
  EXPECT_EQ(array_range({4}, 0), "4");
}

TEST(SlurmArray, WhatTheClientCommandsSay) {
  EXPECT_EQ(parsable_job_id("4711\n"), "4711");
  EXPECT_EQ(parsable_job_id("4711;cluster"), "4711");
  EXPECT_EQ(parsable_job_id("Submitted batch job 4711"), "");
  // Only the MaxArraySize line counts among the other settings: 5001 gives 5000, and an empty
  // config falls back to 1000.
  EXPECT_EQ(max_array_task("AuthType                = auth/munge\n"
                           "MaxArraySize            = 5001\nMaxJobCount = 10000\n"),
            5000);
  EXPECT_EQ(max_array_task(""), 1000);

  // One line per task; a line of tasks not yet split stands for each.
  const std::vector<queued_task> q =
      parse_squeue("12|1|RUNNING\n12|2|COMPLETING\n12|4-5%2|PENDING\n13|3|CANCELLED\nbad line\n");
  // Five lines give five tasks: "bad line" has one field and is skipped, while 4-5%2 gives two.
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0].job, "12");
  EXPECT_EQ(q[0].task, 1);
  EXPECT_EQ(q[0].state, task_state::running);
  EXPECT_EQ(q[1].state, task_state::running);
  EXPECT_EQ(q[2].task, 4);
  EXPECT_EQ(q[3].task, 5);
  EXPECT_EQ(q[3].state, task_state::queued);
  // CANCELLED is neither a waiting nor an allocated state, so it counts as ended.
  EXPECT_EQ(q[4].state, task_state::ended);
}

TEST(SlurmArray, SubmittedJobsAreKept) {
  support::scratch_dir dir;
  const fs::path file = dir.path() / "jobs.csv";
  // A missing file reads as no jobs.
  EXPECT_TRUE(read_jobs(file).empty());
  add_job(file, {"12", 0, "1-6%2", 6, "2026-12-12 10:00:00"});
  add_job(file, {"20", 2, "1,3", 2, "2026-12-12 11:00:00"});
  // The second array holds a comma and is quoted in its CSV line; reading it back removes the
  // quotes.
  EXPECT_EQ(support::read_file(file),
            "job,offset,array,runs,submitted\n12,0,1-6%2,6,2026-12-12 10:00:00\n"
            "20,2,\"1,3\",2,2026-12-12 11:00:00\n");
  const std::vector<submitted_job> jobs = read_jobs(file);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].array, "1,3");
  // Job 20 has offset 2, so its task 3 runs row 5; job 12 has offset 0, and the unknown job 99
  // gives 0.
  EXPECT_EQ(task_row(jobs, "20", 3), 5);
  EXPECT_EQ(task_row(jobs, "12", 3), 3);
  EXPECT_EQ(task_row(jobs, "99", 3), 0);
  // An offset that is not a whole number makes the line unreadable.
  support::write_file(file, "job,offset,array,runs,submitted\n12,zero,1,1,x\n");
  EXPECT_THROW(read_jobs(file), std::runtime_error);
}

// The batch script, run by sh as Slurm runs it: the task's row is its number
// plus the offset, and every path reaches the program as one word.
TEST(SlurmArray, TheBatchScriptStartsTheRunOfItsTask) {
  support::scratch_dir dir;
  // The quote and the space in this folder name make the script's quoting matter: each path must
  // still reach the program as one word.
  const fs::path odd = dir.path() / "it's a study";
  fs::create_directories(odd);
  const fs::path words = dir.path() / "words";
  support::write_file(words,
                      "#!/bin/sh\nfor w; do printf '[%s]\\n' \"$w\"; done\n"
                      "printf 'threads %s\\n' \"$OMP_NUM_THREADS\"\n");
  // The script starts this file with exec, so it must be executable.
  fs::permissions(words, fs::perms::owner_all);
  array_settings s;
  s.varod_study = words;
  s.study_file = odd / "s.toml";
  s.folder = odd / "s";
  s.varod2009 = "/opt/varod/bin/varod2009";
  s.job_name = "varod-study-s";
  s.partition = "short";
  s.time = "1:00:00";
  s.cpus_per_run = 4;
  s.array = "1-6%2";
  s.submissions = {"sbatch --parsable array.sbatch"};
  const std::string script = array_script(s);
  for (const char* line : {"#SBATCH --job-name=varod-study-s\n", "#SBATCH --array=1-6%2\n",
                           "#SBATCH --cpus-per-task=4\n", "#SBATCH --partition=short\n",
                           "#SBATCH --time=1:00:00\n", "#   sbatch --parsable array.sbatch\n"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line;
  }
  EXPECT_NE(script.find("#SBATCH --output=\"" + (odd / "s" / "slurm" / "log").string() +
                        "/%A_%a.txt\"\n"),
            std::string::npos)
      << script;
  support::write_file(dir.path() / "array.sbatch", script);
  // Task 3, submitted with offset argument 4, must run row 7.
  const support::program_run r =
      support::run_in(dir.path(), "", "/bin/sh", "SLURM_ARRAY_TASK_ID=3", {"array.sbatch", "4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[run-one]\n[" + (odd / "s.toml").string() + "]\n[--row]\n[7]\n[--folder]\n[" +
                       (odd / "s").string() +
                       "]\n[--varod2009]\n[/opt/varod/bin/varod2009]\nthreads 4\n");
  const support::program_run no_offset =
      support::run_in(dir.path(), "", "/bin/sh", "SLURM_ARRAY_TASK_ID=3", {"array.sbatch"});
  // Without an argument the offset is 0, so the row equals the task number.
  EXPECT_NE(no_offset.out.find("[--row]\n[3]\n"), std::string::npos) << no_offset.out;
}

}  // namespace
}  // namespace varod::study
