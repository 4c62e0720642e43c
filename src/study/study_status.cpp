/*
 * Reports the state of each run of a study plan. report_status reads each run folder's status and
 * its start record. It asks the Slurm queue only when jobs were submitted or a run started under
 * Slurm, and it gives each run the queue's strongest word on it. classify_run then combines
 * folder, start record and queue word in a fixed precedence. The result is printed as counts,
 * capped lists and a line per submitted job.
 */
#include "study/study_status.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <ostream>

#include "study/manifest.h"
#include "study/slurm_commands.h"

namespace varod::study {

namespace {

std::string host_name() {
  char host[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even when the name is
  // cut short; on failure the name is empty.
  if (::gethostname(host, sizeof host - 1) != 0) return "";
  return host;
}

// A process of this machine that lives: one that exists and has not ended
// (a zombie, not yet reaped by its parent, has).
bool process_alive(long pid) {
  // kill with signal 0 only tests whether the process exists; EPERM means it exists under another
  // user, so it still counts.
  if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The state letter follows ") " after the process name, which may itself hold ')', so the last
  // one is used: for "123 (a) b) Z 1" the letter is 'Z'. An unreadable file leaves the text empty,
  // and the process counts as alive.
  const std::size_t name_end = text.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= text.size() || text[name_end + 2] != 'Z';
}

// A task's state as the queue has it: running before queued before ended.
int rank(task_state s) {
  // When several tasks point at one run, a running task's word replaces a queued one's, never the
  // reverse.
  switch (s) {
    case task_state::running:
      return 2;
    case task_state::queued:
      return 1;
    default:
      return 0;
  }
}

constexpr std::size_t kListed = 20;

}  // namespace

run_view classify_run(const run_status& folder, const std::optional<run_start>& start,
                      const queue_word& queue, const std::string& this_host,
                      const std::function<bool(long)>& alive) {
  run_view v;
  v.folder = folder;
  // The precedence is: a folder that says done wins over everything; then a running or queued
  // task; then a folder that says failed; then the start record.
  if (folder.state == run_state::done) {
    v.state = study_state::done;
    return v;
  }
  // The host and time from the start record are shown only when the record names the very task
  // that the queue reports.
  const bool own_task = start && !start->slurm_task.empty() && start->slurm_task == queue.task;
  if (queue.state == task_state::running) {
    v.state = study_state::running;
    v.where = "Slurm task " + queue.task;
    if (own_task) v.where += " on " + start->host + " since " + start->time + " UTC";
    return v;
  }
  if (queue.state == task_state::queued) {
    v.queued = true;
    v.where = "queued as Slurm task " + queue.task;
    return v;
  }
  if (folder.state == run_state::failed) {
    v.state = study_state::failed;
    return v;
  }
  // With no start record and no word from the queue, the run has not begun, and the view keeps its
  // initial state.
  if (!start) return v;
  const std::string who = start->slurm_task.empty() ? "process " + std::to_string(start->pid)
                                                    : "Slurm task " + start->slurm_task;
  // Whether the process that started the run still goes: known for a process
  // of this machine, and for a Slurm task when the queue answered.
  bool going = true;
  // A plain process on another host cannot be checked, so it counts as going. A Slurm task that
  // the queue answered for, yet which neither runs nor waits, has ended. With no answer from the
  // queue, the task counts as going.
  if (start->slurm_task.empty()) {
    if (start->host == this_host) going = alive(start->pid);
  } else if (queue.available) {
    going = false;
  }
  if (going) {
    v.state = study_state::running;
    v.where = who + " on " + start->host + " since " + start->time + " UTC";
  } else {
    // The state is left as constructed, and the listing below shows these runs under "interrupted
    // (pending)".
    v.interrupted = true;
    v.where = "started by " + who + " on " + start->host + " at " + start->time +
              " UTC, ended without a status";
  }
  return v;
}

const char* state_name(study_state s) {
  switch (s) {
    case study_state::done:
      return "done";
    case study_state::running:
      return "running";
    case study_state::failed:
      return "failed";
    default:
      return "pending";
  }
}

std::vector<run_view> report_status(const study_plan& plan, std::ostream& out) {
  const std::filesystem::path slurm = slurm_folder(plan);
  const std::vector<submitted_job> jobs = read_jobs(slurm / kJobsFile);

  std::vector<run_status> folders;
  std::vector<std::optional<run_start>> starts;
  bool slurm_started = false;
  for (const planned_run& r : plan.runs) {
    const std::filesystem::path dir = run_folder(plan, r);
    folders.push_back(read_run_status(dir));
    starts.push_back(read_start(dir));
    slurm_started = slurm_started || (starts.back() && !starts.back()->slurm_task.empty());
  }

  // The queue's word on each run: its task in a submitted job (through the
  // tasks' map of the last submission), or the task its "started" names.
  std::vector<queue_word> words(plan.runs.size());
  std::optional<std::vector<queued_task>> queue;
  // With no submitted job and no Slurm start record, the queue is not asked, and available is
  // never set on any word.
  if (!jobs.empty() || slurm_started) queue = read_queue(job_name(plan));
  std::map<std::string, std::size_t> index_of;
  for (std::size_t k = 0; k < plan.runs.size(); ++k) index_of[plan.runs[k].id] = k;
  std::map<std::string, std::pair<int, int>> job_counts;  // job -> running, queued
  if (queue) {
    std::vector<manifest_row> map;
    std::error_code ec;
    // Without the task manifest the map stays empty, so every row is out of range and tasks match
    // runs only through the start records.
    if (std::filesystem::exists(slurm / kTaskManifest, ec))
      map = read_manifest(slurm / kTaskManifest);
    std::map<std::string, task_state> by_task;
    for (const queued_task& t : *queue) {
      const std::string name = t.job + "_" + std::to_string(t.task);
      by_task[name] = t.state;
      auto& counts = job_counts[t.job];
      if (t.state == task_state::running) ++counts.first;
      if (t.state == task_state::queued) ++counts.second;
      // task_row gives this task's one-based row in the manifest; rows below 1 or past the end of
      // the map are skipped.
      const int row = task_row(jobs, t.job, t.task);
      if (row < 1 || static_cast<std::size_t>(row) > map.size()) continue;
      const auto k = index_of.find(map[static_cast<std::size_t>(row) - 1].run);
      if (k == index_of.end() || rank(t.state) <= rank(words[k->second].state)) continue;
      words[k->second].state = t.state;
      words[k->second].task = name;
    }
    for (std::size_t k = 0; k < plan.runs.size(); ++k) {
      // Once the queue has answered, every word is marked available, even for runs no task names,
      // so classify_run treats a Slurm start with no live task as ended.
      words[k].available = true;
      if (!starts[k] || starts[k]->slurm_task.empty()) continue;
      const auto t = by_task.find(starts[k]->slurm_task);
      if (t != by_task.end() && rank(t->second) > rank(words[k].state)) {
        words[k].state = t->second;
        words[k].task = t->first;
      }
    }
  }

  const std::string host = host_name();
  std::vector<run_view> views;
  // There is one counter per study_state, indexed by its underlying value.
  std::size_t count[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < plan.runs.size(); ++k) {
    views.push_back(classify_run(folders[k], starts[k], words[k], host, process_alive));
    ++count[static_cast<int>(views.back().state)];
  }
  out << plan.runs.size() << " run" << (plan.runs.size() == 1 ? "" : "s") << ": "
      << count[static_cast<int>(study_state::done)] << " done, "
      << count[static_cast<int>(study_state::pending)] << " pending, "
      << count[static_cast<int>(study_state::running)] << " running, "
      << count[static_cast<int>(study_state::failed)] << " failed\n";

  // The runs of one kind, at most kListed of them.
  auto list = [&](const char* heading, const std::function<bool(const run_view&)>& which,
                  const std::function<std::string(const run_view&)>& text) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < views.size(); ++k) {
      if (!which(views[k])) continue;
      if (n == 0) out << heading << "\n";
      if (n < kListed) out << "  " << plan.runs[k].id << "  " << text(views[k]) << "\n";
      ++n;
    }
    // With 23 failed runs, 20 are listed, followed by the line "and 3 more".
    if (n > kListed) out << "  and " << n - kListed << " more\n";
  };
  list(
      "running:", [](const run_view& v) { return v.state == study_state::running; },
      [](const run_view& v) { return v.where; });
  list(
      "interrupted (pending):", [](const run_view& v) { return v.interrupted; },
      [](const run_view& v) { return v.where; });
  list(
      "failed:", [](const run_view& v) { return v.state == study_state::failed; },
      [](const run_view& v) {
        return "status " + std::to_string(v.folder.exit_status) + ": " + v.folder.message;
      });

  if (!jobs.empty()) {
    if (!queue) {
      out << "squeue does not answer here: running runs are those whose folders say so\n";
    } else {
      for (const submitted_job& j : jobs) {
        const auto c = job_counts.find(j.job);
        // A job with no tasks left in the queue gets no line here; only the last job is reported
        // as gone, below.
        if (c == job_counts.end()) continue;
        out << "Slurm job " << j.job << " (" << j.runs << " run" << (j.runs == 1 ? "" : "s")
            << ", submitted " << j.submitted << " UTC): " << c->second.first << " running, "
            << c->second.second << " queued\n";
      }
      const submitted_job& last = jobs.back();
      if (job_counts.find(last.job) == job_counts.end()) {
        out << "Slurm job " << last.job << " (" << last.runs << " run"
            << (last.runs == 1 ? "" : "s") << ", submitted " << last.submitted
            << " UTC) is no longer in the queue\n";
      }
    }
  }
  return views;
}

}  // namespace varod::study
