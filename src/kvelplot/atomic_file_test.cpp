/*
 * Tests that atomic writes replace the target and leave no temporary behind, on success and on
 * failure, each test in a fresh scratch folder for this process.
 */
#include "kvelplot/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace varod::kvelplot {
namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  const fs::path dir =
      fs::temp_directory_path() / ("kvelplot-atomic-" + std::to_string(::getpid()));
  // Clears a folder left by an earlier run with the same process id, so the directory counts start
  // from an empty folder.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNoTemporary) {
  const fs::path dir = scratch();
  const fs::path f = dir / "peaks.csv";
  write_file_atomically(f, "old, longer contents\n");
  write_file_atomically(f, "new\n");
  EXPECT_EQ(slurp(f), "new\n");
  // Exactly one entry: the shorter new contents replaced the old file, and the temporary was
  // renamed away.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicFile, FailureLeavesNothingBehind) {
  const fs::path dir = scratch();
  EXPECT_THROW(write_file_atomically(dir / "missing" / "peaks.csv", "x\n"), output_error);
  // A temporary that was never written cannot be committed.
  EXPECT_THROW(commit_file(temporary_path(dir / "a.png"), dir / "a.png"), output_error);
  EXPECT_FALSE(fs::exists(dir / "a.png"));
  // The failed write's folder did not exist and the uncommitted temporary was never created, so
  // nothing may appear.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace varod::kvelplot
