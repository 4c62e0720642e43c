/*
 * Checks classify_run against a table in which each case pairs a run's folder status, its optional
 * "started" record, the queue's answer and whether a local process lives with the expected state,
 * queued and interrupted flags and "where" text. This machine is always "here", so the local and
 * elsewhere starts differ only in their host. The cases show the order of precedence: a recorded
 * end beats the queue, a queued or running task beats an earlier failure, and a start whose queue
 * task or local process is gone counts as interrupted.
 */
#include "study/study_status.h"

#include <gtest/gtest.h>

namespace varod::study {
namespace {

// Every way a run's folder, its "started" file and the queue can meet.
TEST(StudyStatus, ARunIsDoneFailedRunningOrPending) {
  const run_status done{run_state::done, 0, ""};
  const run_status failed{run_state::failed, 1, "Record 13: ..."};
  const run_status none{};
  const run_start local{"here", 41, "", "2026-12-12 10:00:00"};
  const run_start elsewhere{"there", 41, "", "2026-12-12 10:00:00"};
  // The fields read, in order, as host, process id, Slurm task and start time, as the expected
  // "where" texts below show: "Slurm task 12_3 on node7".
  const run_start task{"node7", 99, "12_3", "2026-12-12 10:00:00"};
  // available is false here, the case where squeue gave no answer; a started task is then taken as
  // running.
  const queue_word no_queue{};
  // squeue answered but holds no task for this run, so a started task must have left the queue.
  const queue_word quiet{true, task_state::ended, ""};
  const queue_word running{true, task_state::running, "12_3"};
  const queue_word queued{true, task_state::queued, "12_3"};
  // Only pid 41 lives, the pid of both local and elsewhere; the "another machine" case passes dead
  // and is still running, because a foreign host's process is never checked.
  auto alive = [](long pid) { return pid == 41; };
  auto dead = [](long) { return false; };

  const struct {
    const char* why;
    run_status folder;
    std::optional<run_start> start;
    queue_word queue;
    bool process_lives;
    study_state state;
    bool queued, interrupted;
    std::string where;
  } cases[] = {
      {"never started", none, {}, quiet, false, study_state::pending, false, false, ""},
      {"done, whatever else", done, task, running, true, study_state::done, false, false, ""},
      {"failed", failed, {}, quiet, false, study_state::failed, false, false, ""},
      {"its task runs", none, task, running, false, study_state::running, false, false,
       "Slurm task 12_3 on node7 since 2026-12-12 10:00:00 UTC"},
      {"its task runs, not yet started",
       none,
       {},
       running,
       false,
       study_state::running,
       false,
       false,
       "Slurm task 12_3"},
      {"its task waits",
       none,
       {},
       queued,
       false,
       study_state::pending,
       true,
       false,
       "queued as Slurm task 12_3"},
      {"failed before, its task waits",
       failed,
       {},
       queued,
       false,
       study_state::pending,
       true,
       false,
       "queued as Slurm task 12_3"},
      {"failed before, its task runs", failed, task, running, false, study_state::running, false,
       false, "Slurm task 12_3 on node7 since 2026-12-12 10:00:00 UTC"},
      {"a task the queue no longer has", none, task, quiet, false, study_state::pending, false,
       true,
       "started by Slurm task 12_3 on node7 at 2026-12-12 10:00:00 UTC, ended without a status"},
      {"a task, no queue to ask", none, task, no_queue, false, study_state::running, false, false,
       "Slurm task 12_3 on node7 since 2026-12-12 10:00:00 UTC"},
      {"a process here that lives", none, local, quiet, true, study_state::running, false, false,
       "process 41 on here since 2026-12-12 10:00:00 UTC"},
      {"a process here that died", none, local, quiet, false, study_state::pending, false, true,
       "started by process 41 on here at 2026-12-12 10:00:00 UTC, ended without a status"},
      {"a process on another machine", none, elsewhere, no_queue, false, study_state::running,
       false, false, "process 41 on there since 2026-12-12 10:00:00 UTC"},
  };
  for (const auto& c : cases) {
    // Each case chooses the live or dead probe; the why text tags any failing expectation.
    const run_view v = classify_run(c.folder, c.start, c.queue, "here",
                                    c.process_lives ? std::function<bool(long)>(alive) : dead);
    EXPECT_EQ(v.state, c.state) << c.why;
    EXPECT_EQ(v.queued, c.queued) << c.why;
    EXPECT_EQ(v.interrupted, c.interrupted) << c.why;
    EXPECT_EQ(v.where, c.where) << c.why;
  }
}

}  // namespace
}  // namespace varod::study
