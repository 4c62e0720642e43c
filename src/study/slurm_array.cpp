/*
 * Turns a study's pending manifest rows into Slurm job arrays and maps them back. split_rows cuts
 * the rows into parts whose task numbers fit the cluster's limit, array_range writes each part's
 * --array value, and array_script writes the sh batch script, which adds its argument, the part's
 * offset, to the task number to find the row. The jobs.csv list, appended by add_job and read by
 * read_jobs, keeps each job's offset. task_row then uses it to map a task from parse_squeue's
 * reading of the queue back to its row.
 */
#include "study/slurm_array.h"

#include <algorithm>
#include <sstream>

#include "study/files.h"
#include "study/manifest.h"

namespace varod::study {

namespace {

// A word for sh: in single quotes, each quote in it closed, escaped and
// opened again.
std::string shell_word(const std::string& s) {
  std::string q = "'";
  // Example: the folder it's a study becomes 'it'\''s a study', which sh reads back as the one
  // word it's a study, quote and spaces included.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Accepts only plain decimal digits, at most nine of them, so std::stoi cannot overflow an int; an
// empty string, a sign or a space is refused and leaves value untouched.
bool whole_number(const std::string& s, int& value) {
  if (s.empty() || s.size() > 9 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value = std::stoi(s);
  return true;
}

// Slurm's job states: waiting for resources or held, allocated (running,
// starting, suspended or ending), or over.
task_state state_of(const std::string& state) {
  for (const char* s :
       {"PENDING", "REQUEUED", "REQUEUE_FED", "REQUEUE_HOLD", "RESV_DEL_HOLD", "SPECIAL_EXIT"}) {
    if (state == s) return task_state::queued;
  }
  for (const char* s : {"RUNNING", "CONFIGURING", "COMPLETING", "SIGNALING", "STAGE_OUT",
                        "SUSPENDED", "STOPPED", "RESIZING"}) {
    if (state == s) return task_state::running;
  }
  // Any state not listed, such as COMPLETED, CANCELLED or FAILED, or one not known here, counts as
  // over.
  return task_state::ended;
}

// The heading line of jobs.csv; read_jobs refuses a file whose first line differs from it, and
// add_job writes it into a new file.
constexpr const char* kJobsHeading = "job,offset,array,runs,submitted";

}  // namespace

std::vector<array_part> split_rows(const std::vector<int>& rows, int max_task) {
  std::vector<array_part> parts;
  // A part starts with the first row and again whenever a row lies more than max_task past the
  // current offset. Example with max_task 1000: rows 2, 900, 1001, 2500 give offset 0 with tasks 2
  // and 900, then offset 1000 with task 1 for row 1001, then offset 2499 with task 1 for row 2500,
  // since 2500 - 1000 exceeds 1000.
  for (int row : rows) {
    // Task numbers are the rows themselves where the cluster takes them.
    if (parts.empty() || row - parts.back().offset > max_task) {
      // A first row that fits keeps offset 0; otherwise offset row - 1 makes that row task 1.
      parts.push_back(array_part{row <= max_task ? 0 : row - 1, {}});
    }
    parts.back().tasks.push_back(row - parts.back().offset);
  }
  return parts;
}

std::string array_range(const std::vector<int>& tasks, int max_parallel) {
  std::string out;
  // j moves to the last of a run of consecutive numbers that starts at i; a run of one is written
  // as the number alone, and a longer run as first-last. Example: 1,2,3,7,9,10 gives 1-3,7,9-10.
  // Empty tasks give an empty string, or "%M" alone.
  for (std::size_t i = 0; i < tasks.size();) {
    std::size_t j = i;
    while (j + 1 < tasks.size() && tasks[j + 1] == tasks[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(tasks[i]);
    if (j > i) out += "-" + std::to_string(tasks[j]);
    i = j + 1;
  }
  if (max_parallel > 0) out += "%" + std::to_string(max_parallel);
  return out;
}

std::string array_script(const array_settings& s) {
  const std::filesystem::path logs = s.folder / "slurm" / kTaskLogs;
  std::ostringstream o;
  // The #SBATCH lines are comments to sh and are read by sbatch. The exec line computes the row in
  // the shell from SLURM_ARRAY_TASK_ID plus the first argument, 0 when absent, so task 3 submitted
  // with argument 4 runs row 7. exec replaces the shell, so the task ends with the program's
  // status.
  o << "#!/bin/sh\n"
    << "# The runs of the study " << s.study_file.string() << "\n"
    << "# that were not complete when it was submitted, one per array task: task i\n"
    << "# of the array submitted with offset o (the script's argument, 0 when none)\n"
    << "# runs the run on row i + o of slurm/" << kTaskManifest
    << ", as `varod-study run` runs it,\n"
    << "# on OMP_NUM_THREADS threads. Written by `varod-study submit`, which submitted\n"
    << "# it as\n";
  for (const std::string& line : s.submissions) o << "#   " << line << "\n";
  o << "#SBATCH --job-name=" << s.job_name << "\n";
  if (!s.array.empty()) o << "#SBATCH --array=" << s.array << "\n";
  o << "#SBATCH --ntasks=1\n"
    << "#SBATCH --cpus-per-task=" << s.cpus_per_run << "\n";
  if (!s.partition.empty()) o << "#SBATCH --partition=" << s.partition << "\n";
  if (!s.time.empty()) o << "#SBATCH --time=" << s.time << "\n";
  // This path is written in double quotes rather than through shell_word because sbatch reads it,
  // not sh. Slurm fills in %A with the array's job id and %a with the task number, giving one log
  // file per task.
  o << "#SBATCH --output=\"" << (logs / "%A_%a.txt").string() << "\"\n"
    << "\n"
    << "export OMP_NUM_THREADS=" << s.cpus_per_run << "\n"
    << "exec " << shell_word(s.varod_study.string()) << " run-one "
    << shell_word(s.study_file.string()) << " \\\n"
    << "  --row \"$((SLURM_ARRAY_TASK_ID + ${1:-0}))\" --folder " << shell_word(s.folder.string())
    << " \\\n"
    << "  --varod2009 " << shell_word(s.varod2009.string()) << "\n";
  return o.str();
}

std::filesystem::path slurm_folder(const study_plan& plan) { return plan.design.folder / "slurm"; }

std::string job_name(const study_plan& plan) {
  // lexically_normal keeps a trailing '/', as in "/data/run/", and the filename of such a path is
  // empty. The slashes are therefore stripped first so the last folder name is taken, while a lone
  // "/" is left. Example: folder "my study/" gives varod-study-my_study.
  std::string name = std::filesystem::absolute(plan.design.folder).lexically_normal().string();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = std::filesystem::path(name).filename().string();
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) c = '_';
  }
  return "varod-study-" + name;
}

std::vector<submitted_job> read_jobs(const std::filesystem::path& file) {
  std::vector<submitted_job> jobs;
  std::error_code ec;
  // A missing file means no jobs yet. The error code keeps exists from throwing, so a failed check
  // also reads as missing.
  if (!std::filesystem::exists(file, ec)) return jobs;
  std::istringstream in(read_text_file(file));
  std::string line;
  if (!std::getline(in, line) || trim(line) != kJobsHeading)
    throw io_error(file.string() + ": not a list of submitted jobs");
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    if (trim(line).empty()) continue;
    // A line needs exactly five fields, a nonempty job id, and offset and runs as whole numbers;
    // array and submitted are taken as they stand.
    const std::vector<std::string> f = split_csv_line(line);
    submitted_job j;
    if (f.size() != 5 || f[0].empty() || !whole_number(f[1], j.offset) ||
        !whole_number(f[3], j.runs)) {
      throw io_error(file.string() + ":" + std::to_string(number) + ": not a submitted job");
    }
    j.job = f[0];
    j.array = f[2];
    j.submitted = f[4];
    jobs.push_back(j);
  }
  return jobs;
}

void add_job(const std::filesystem::path& file, const submitted_job& job) {
  std::error_code ec;
  // The whole file is read and written back with the new line added, and a new file gets the
  // heading first. An array value holding a comma, such as 1,3, is written quoted, as "1,3".
  std::string text =
      std::filesystem::exists(file, ec) ? read_text_file(file) : std::string(kJobsHeading) + "\n";
  text += csv_field(job.job) + "," + std::to_string(job.offset) + "," + csv_field(job.array) + "," +
          std::to_string(job.runs) + "," + csv_field(job.submitted) + "\n";
  write_file_atomically(file, text);
}

std::string parsable_job_id(const std::string& line) {
  // Takes what precedes the first ';', or the whole line when there is none. So "4711;cluster"
  // gives 4711, while "Submitted batch job 4711" fails the digit check and gives "".
  const std::string id = trim(line.substr(0, line.find(';')));
  int value = 0;
  return whole_number(id, value) ? id : "";
}

int max_array_task(const std::string& config) {
  std::istringstream in(config);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    // Lines without '=' or with another key are skipped; key and value are trimmed, so the spaces
    // in "MaxArraySize = 5001" do not matter.
    if (eq == std::string::npos || trim(line.substr(0, eq)) != "MaxArraySize") continue;
    int size = 0;
    // Task numbers start at 0, so the highest task is one less than the size: 5001 gives 5000. A
    // value that is not a whole number or is below 2 is passed over and the search goes on; with
    // no usable line the result is 1000.
    if (whole_number(trim(line.substr(eq + 1)), size) && size >= 2) return size - 1;
  }
  return 1000;
}

std::vector<queued_task> parse_squeue(const std::string& text) {
  std::vector<queued_task> tasks;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(trim(line));
    std::string x;
    while (std::getline(fields, x, '|')) f.push_back(trim(x));
    // Lines without exactly three '|'-separated fields, or with an empty job id, are skipped, such
    // as a header or a line in another format.
    if (f.size() != 3 || f[0].empty()) continue;
    const task_state state = state_of(f[2]);
    // A line of tasks not yet split ("5-9%2") stands for each of them.
    std::istringstream ranges(f[1].substr(0, f[1].find('%')));
    // The "%2" limit is cut off before this point. Each comma-separated piece is then one task or
    // an inclusive range, so "4-5%2" gives tasks 4 and 5, both with the line's state; a piece that
    // is not numbers is skipped.
    while (std::getline(ranges, x, ',')) {
      const std::size_t dash = x.find('-');
      int first = 0, last = 0;
      if (!whole_number(x.substr(0, dash), first)) continue;
      last = first;
      if (dash != std::string::npos && !whole_number(x.substr(dash + 1), last)) continue;
      for (int t = first; t <= last; ++t) tasks.push_back(queued_task{f[0], t, state});
    }
  }
  return tasks;
}

int task_row(const std::vector<submitted_job>& jobs, const std::string& job, int task) {
  for (const submitted_job& j : jobs) {
    // The first job in the list with that id decides. An unknown job gives 0, which no manifest
    // row has, since rows start at 1.
    if (j.job == job) return task + j.offset;
  }
  return 0;
}

}  // namespace varod::study
