#pragma once

// Files and folders of the tests: reading and writing whole files, and
// scratch folders under the system's temporary directory that disappear when
// the test that made them passes (a failed test keeps them for inspection
// and names them on the error stream).

#include <filesystem>
#include <string>
#include <vector>

namespace varod::support {

// A whole file; "" when it does not exist.
std::string read_file(const std::filesystem::path& path);

// Writes text to path (dir/name), replacing it.
void write_file(const std::filesystem::path& path, const std::string& text);
void put_file(const std::filesystem::path& dir, const std::string& name, const std::string& text);

// The lines of a text, without their line ends (a carriage return before a
// line feed is dropped too).
std::vector<std::string> lines_of(const std::string& text);

// The source tree of the project (tests/, examples/): the environment
// variable VAROD_SOURCE_DIR, which ctest gives every test, or the tree the
// tests were built from.
std::filesystem::path source_tree();

// A fresh empty folder, removed at the end of the current test if it passed.
std::filesystem::path fresh_directory();

// A fresh folder that is the working directory for the life of this object
// (the programs write their files into the working directory). Removed at
// the end of the current test if it passed.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace varod::support
