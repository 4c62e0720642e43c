#pragma once

// varod-study status: how far a study is, on this machine or on a cluster.
//
// Each run is done, failed, running or pending. Done and failed come from the
// run's folder (run_status.h). Running comes from Slurm's queue (squeue) for
// the tasks of the study's jobs, and otherwise from the "started" file of a
// run whose end is not recorded: a run of `varod-study run` on this machine
// is running while its process lives; one on another machine, or a Slurm
// task when squeue cannot be asked, is taken as running on the word of that
// file. A task waiting in the queue is pending (queued), even when an earlier
// attempt of its run failed; a started run that is neither running nor
// recorded was killed before its end (interrupted) and is pending too. No job
// accounting is needed.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "study/plan.h"
#include "study/run_status.h"
#include "study/slurm_array.h"

namespace varod::study {

enum class study_state { done, pending, running, failed };

struct run_view {
  study_state state = study_state::pending;
  bool queued = false;       // pending: its task waits in the queue
  bool interrupted = false;  // pending: started, then killed before its end
  std::string where;         // running, queued or interrupted: which task or process, since when
  run_status folder;         // what its folder says
};

// What the queue says of a run: the state of its task (ended when it has
// none in the queue) and the task, "JOB_TASK".
struct queue_word {
  bool available = false;  // squeue answered
  task_state state = task_state::ended;
  std::string task;
};

// The state of one run. `alive(pid)` tells whether a process of this
// machine (`this_host`) lives.
run_view classify_run(const run_status& folder, const std::optional<run_start>& start,
                      const queue_word& queue, const std::string& this_host,
                      const std::function<bool(long)>& alive);

// The state of every run of the plan, asking squeue about the study's jobs
// when it is installed. Writes the report on `out`: the counts on the first
// line, "N runs: D done, P pending, R running, F failed", then the running,
// interrupted and failed runs and the study's jobs in the queue.
std::vector<run_view> report_status(const study_plan& plan, std::ostream& out);

const char* state_name(study_state s);

}  // namespace varod::study
