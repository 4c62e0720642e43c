#pragma once

// Slurm's client commands (sbatch, squeue, scontrol) as varod-study uses
// them: found on PATH, run as processes of their own, their output read.
// Nothing here needs job accounting (sacct): a cluster without it works.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "study/slurm_array.h"

namespace varod::study {

// The program of that name on PATH, if any.
std::optional<std::filesystem::path> find_on_path(const std::string& name);

struct command_output {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out, err;
};

// Runs `program` with `args`, standard input from /dev/null, and returns
// what it printed. `on_line` (when given) receives each line of its standard
// output as soon as it is printed (without the line end). Throws io_error
// when the program cannot be started. When on_line throws, it is called no
// more; the program's output is drained and the program waited for, and
// then the exception is thrown again.
command_output run_command(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::function<void(const std::string&)>& on_line = {});

// The array tasks of the jobs named `name` in the queue, from squeue; none
// when squeue is not installed or does not answer.
std::optional<std::vector<queued_task>> read_queue(const std::string& name);

// The highest array task number of the cluster (scontrol show config); 1000
// when scontrol does not say.
int cluster_max_array_task();

}  // namespace varod::study
