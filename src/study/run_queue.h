#pragma once

// Runs the pending runs of a study on this machine, a few processes at a
// time, until all have ended or the user interrupts.
//
// Ctrl-C (SIGINT), SIGTERM or SIGHUP stop the queue: no further run starts,
// the running ones get SIGINT and end as varod2009 ends on an interrupt
// (nothing half-written), and their end is not recorded, so they are pending
// for the next `run`. A run that completed before that stays complete.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "study/plan.h"
#include "study/varod_process.h"

namespace varod::study {

struct queue_report {
  std::size_t finished = 0;         // runs whose end was recorded
  std::vector<std::size_t> failed;  // indices into plan.runs
  bool interrupted = false;
};

// Runs plan.runs[k] for every k of `pending`, `jobs` at a time. `progress`
// receives the progress text: on a terminal (`terminal`) one line rewritten in
// place (runs done of total, elapsed, estimated remaining), otherwise one line
// per finished run. `finished` is called after the end of each run has been
// recorded. Throws io_error when a run cannot be started (the running ones are
// stopped first).
queue_report run_queue(const study_plan& plan, const std::vector<std::size_t>& pending,
                       const run_options& options, int jobs, std::ostream& progress, bool terminal,
                       const std::function<void(std::size_t, const run_status&)>& finished);

// "1:02:03" or "2:03" for a duration in seconds.
std::string clock_text(double seconds);

}  // namespace varod::study
