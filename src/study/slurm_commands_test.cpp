#include "study/slurm_commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace varod::study {
namespace {

TEST(RunCommand, LinesArriveInOrderWithTheStatus) {
  std::vector<std::string> lines;
  const command_output r =
      run_command("/bin/sh", {"-c", "echo one; echo two >&2; printf three; exit 3"},
                  [&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(r.out, "one\nthree");
  EXPECT_EQ(r.err, "two\n");
  EXPECT_EQ(r.status, 3);
}

TEST(RunCommand, ALineTheCallerCannotTakeEndsTheCallsNotTheCommand) {
  // The first line throws (sbatch's job id that cannot be recorded, say):
  // no further line is handed over, the program still runs to its end and is
  // waited for, and the caller gets the exception.
  int calls = 0;
  EXPECT_THROW(run_command("/bin/sh", {"-c", "echo 1; echo 2; sleep 0.2; echo 3"},
                           [&](const std::string&) {
                             ++calls;
                             throw std::runtime_error("cannot record it");
                           }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
  int ws = 0;
  EXPECT_EQ(::waitpid(-1, &ws, WNOHANG), -1);  // no child left, not even a zombie
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace varod::study
