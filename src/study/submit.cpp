/*
 * Submits a study's unfinished runs to Slurm. It refuses while an earlier job of the study still
 * has tasks in the queue, then rewrites the plan and manifest and takes every run not done. It
 * splits their 1-based rows into array parts and writes the batch script and task map under the
 * slurm folder. sbatch is then called once per part, each later part depending on the job before
 * it. Each job id is added to the jobs file as soon as sbatch prints it. With wait, the manifest
 * is read again after the last sbatch returns, and the runs that did not end done are listed on
 * err.
 */
#include "study/submit.h"

#include <ostream>

#include "study/files.h"
#include "study/manifest.h"
#include "study/slurm_array.h"
#include "study/slurm_commands.h"
#include "study/varod_process.h"

namespace varod::study {

namespace {

// What a command printed on its error stream, its lines joined.
std::string said(const command_output& r) {
  // Example: an err of "no\r\n\n partition \n" gives "no\n   partition"; an empty err gives the
  // exit-status text below.
  std::string text;
  std::size_t start = 0;
  while (start < r.err.size()) {
    std::size_t end = r.err.find('\n', start);
    if (end == std::string::npos) end = r.err.size();
    std::string line = r.err.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) text += (text.empty() ? "" : "\n  ") + line;
    // end + 1 steps past the newline; after a last line with no newline, start passes the size and
    // the loop ends.
    start = end + 1;
  }
  if (text.empty()) text = "(nothing said; exit status " + std::to_string(r.status) + ")";
  return text;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The study's jobs still in the queue, as "Slurm job 12 (2 running, 1
// queued)", and their ids.
std::string jobs_in_queue(const study_plan& plan, const std::vector<submitted_job>& jobs,
                          std::string& ids) {
  if (jobs.empty()) return "";
  // An unreadable queue yields "", so a missing or failing squeue never blocks a submission.
  const std::optional<std::vector<queued_task>> queue = read_queue(job_name(plan));
  if (!queue) return "";
  std::string text;
  for (const submitted_job& j : jobs) {
    int running = 0, queued = 0;
    for (const queued_task& t : *queue) {
      if (t.job != j.job) continue;
      running += t.state == task_state::running ? 1 : 0;
      queued += t.state == task_state::queued ? 1 : 0;
    }
    // A job with no task left in the queue is skipped, and its id is kept out of the scancel list.
    if (running + queued == 0) continue;
    if (!text.empty()) text += ", ";
    ids += (ids.empty() ? "" : " ") + j.job;
    text += "Slurm job " + j.job + " (" + std::to_string(running) + " running, " +
            std::to_string(queued) + " queued)";
  }
  return text;
}

}  // namespace

std::filesystem::path find_sbatch() {
  const std::optional<std::filesystem::path> sbatch = find_on_path("sbatch");
  if (!sbatch) {
    throw submit_error(
        "sbatch is not installed here (not found on PATH): a study is submitted with Slurm's "
        "client commands, on a machine of the cluster (Debian: slurm-client); `varod-study run` "
        "runs it on this machine");
  }
  return *sbatch;
}

int submit_study(const study_plan& plan, const std::filesystem::path& sbatch,
                 const submit_options& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path folder =
      std::filesystem::absolute(plan.design.folder).lexically_normal();
  // The absolute, normalised folder is checked before anything is written.
  if (folder.string().find_first_of("\"\n\r") != std::string::npos) {
    throw submit_error(
        folder.string() +
        ": a study folder for Slurm must not have a quote or a line end in its name");
  }
  // A job of the study still in the queue refuses the submission before the
  // plan is written again: its tasks read the run folders and the manifest.
  const std::filesystem::path slurm = slurm_folder(plan);
  const std::vector<submitted_job> earlier = read_jobs(slurm / kJobsFile);
  std::string ids;
  if (const std::string active = jobs_in_queue(plan, earlier, ids); !active.empty()) {
    throw submit_error(active + " of this study is still in the queue: wait for its end " +
                       "(`varod-study status` shows how it goes) or cancel it (scancel " + ids +
                       ")");
  }
  write_plan(plan);
  const std::vector<run_status> before = refresh_manifest(plan);

  std::vector<int> rows;
  for (std::size_t k = 0; k < before.size(); ++k) {
    // Rows are 1-based manifest rows: with states done, failed, pending, the rows are {2, 3}.
    if (before[k].state != run_state::done) rows.push_back(static_cast<int>(k) + 1);
  }
  if (rows.empty()) {
    out << "all " << plan.runs.size() << " runs complete in " << plan.design.folder.string()
        << "; nothing to submit\n";
    return 0;
  }
  const std::string version = program_version(options.varod2009);
  if (!version.empty())
    write_file_atomically(plan.design.folder / "varod2009-version.txt", version + "\n");

  // The batch script, the tasks' map, and a folder for the tasks' output.
  make_folder(slurm / kTaskLogs);
  write_file_atomically(slurm / kTaskManifest, read_text_file(manifest_path(plan)));
  // Each part holds task numbers plus an offset, with row = task + offset, so no task number
  // exceeds the cluster's array limit.
  const std::vector<array_part> parts = split_rows(rows, cluster_max_array_task());
  const std::filesystem::path script = (folder / "slurm" / kArrayScript).lexically_normal();
  std::vector<std::vector<std::string>> commands;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    std::vector<std::string> args = {"--parsable"};
    // With one part, the array range goes into the script's settings (below) rather than onto the
    // command line.
    if (parts.size() > 1)
      args.push_back("--array=" + array_range(parts[p].tasks, options.max_parallel));
    // Each part starts when the one before has ended (filled in below).
    if (p > 0) args.emplace_back("--dependency=afterany:JOB");
    if (options.wait && p + 1 == parts.size()) args.emplace_back("--wait");
    args.push_back(script.string());
    // A zero offset is left out; the script is given the offset only when rows are shifted.
    if (parts[p].offset != 0) args.push_back(std::to_string(parts[p].offset));
    commands.push_back(args);
  }
  array_settings settings;
  settings.varod_study = options.varod_study;
  settings.study_file = std::filesystem::absolute(plan.design.file).lexically_normal();
  settings.folder = folder;
  settings.varod2009 = options.varod2009;
  settings.job_name = job_name(plan);
  settings.partition = options.partition;
  settings.time = options.time;
  settings.cpus_per_run = options.cpus_per_run;
  if (parts.size() == 1) settings.array = array_range(parts[0].tasks, options.max_parallel);
  for (std::size_t p = 0; p < commands.size(); ++p) {
    std::string line = "sbatch";
    // The recorded commands name the script by its bare name, so they read the same from within
    // the slurm folder.
    for (const std::string& a : commands[p]) line += " " + (a == script ? kArrayScript : a);
    if (p > 0) line += "   (JOB: the job before)";
    settings.submissions.push_back(line);
  }
  write_file_atomically(script, array_script(settings));

  std::vector<std::string> submitted;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    std::vector<std::string> args = commands[p];
    for (std::string& a : args) {
      if (a == "--dependency=afterany:JOB") a = "--dependency=afterany:" + submitted.back();
    }
    std::string job;
    const bool waits = options.wait && p + 1 == parts.size();
    // The callback sees each output line; only the first line yielding an id is used. The id is
    // recorded at once, so the jobs file lists it even while --wait blocks.
    const command_output r = run_command(sbatch, args, [&](const std::string& line) {
      if (!job.empty()) return;
      job = parsable_job_id(line);
      if (job.empty()) return;
      const std::string array = array_range(parts[p].tasks, options.max_parallel);
      add_job(slurm / kJobsFile, submitted_job{job, parts[p].offset, array,
                                               static_cast<int>(parts[p].tasks.size()), utc_now()});
      out << "submitted Slurm job " << job << ": " << plural(parts[p].tasks.size(), "run", "runs")
          << " (array " << array << "), "
          << plural(static_cast<std::size_t>(options.cpus_per_run), "core", "cores") << " each\n";
      if (waits) out << "waiting for it to end\n";
      out << std::flush;
    });
    // No id means sbatch refused; the message lists the parts already submitted so that they can
    // be cancelled.
    if (job.empty()) {
      std::string message = "the cluster refused the job: " + said(r);
      if (!submitted.empty()) {
        message += "\n(already submitted: Slurm job";
        for (const std::string& j : submitted) message += " " + j;
        message += "; scancel cancels them)";
      }
      throw submit_error(message);
    }
    submitted.push_back(job);
  }
  // Without wait, success means only that every part was accepted.
  if (!options.wait) {
    out << "tasks' output in " << (slurm / kTaskLogs).string() << "/; `varod-study status "
        << plan.design.file.string() << "` shows how the runs go\n";
    return 0;
  }

  // The job has ended: every run it had ended done, failed, or without a
  // recorded end (killed by Slurm: a time limit, a lost node, scancel).
  const std::vector<run_status> after = refresh_manifest(plan);
  std::vector<std::string> lines;
  std::size_t done = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    for (int task : parts[p].tasks) {
      // Example: task 5 of a part with offset 1000 is row 1005, index 1004.
      const std::size_t k = static_cast<std::size_t>(task + parts[p].offset) - 1;
      const run_status& s = after[k];
      if (s.state == run_state::done) {
        ++done;
        continue;
      }
      // JOB_TASK, the same name under which the task's log file is looked up below.
      const std::string name = submitted[p] + "_" + std::to_string(task);
      std::string line = "  " + plan.runs[k].id + " (Slurm task " + name + "): ";
      if (s.state == run_state::failed) {
        line += "status " + std::to_string(s.exit_status) + ": " + s.message;
      } else {
        line += "ended without a status (killed? its output: " +
                (slurm / kTaskLogs / (name + ".txt")).string() + ")";
      }
      lines.push_back(line);
    }
  }
  if (lines.empty()) {
    out << "all " << plan.runs.size() << " runs complete in " << plan.design.folder.string()
        << "\n";
    return 0;
  }
  // done counts only the rows submitted now, not runs that were complete before.
  out << done << " of " << rows.size() << " submitted runs done\n";
  err << plural(lines.size(), "run", "runs") << " did not end done:\n";
  constexpr std::size_t kListed = 20;
  // At most 20 runs are listed: with 25, 20 lines are followed by "and 5 more".
  for (std::size_t n = 0; n < lines.size() && n < kListed; ++n) err << lines[n] << "\n";
  if (lines.size() > kListed) err << "  and " << lines.size() - kListed << " more\n";
  err << "(manifest: " << manifest_path(plan).string()
      << "; `varod-study submit` again submits the runs that are not complete)\n";
  // Any submitted run that is not done gives status 1, even when every sbatch succeeded.
  return 1;
}

}  // namespace varod::study
