/*
 * Reads and writes whole files, splits text into lines, finds the source tree and makes scratch
 * folders with mkdtemp under the temporary directory. Each folder joins a shared list. A gtest
 * listener, installed when the first folder is made, runs at the end of each test: it removes the
 * listed folders if the test passed, prints their paths otherwise, then empties the list.
 * scratch_dir also makes its folder the working directory until it is destroyed.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace varod::support {

namespace fs = std::filesystem;

namespace {

// The folders made during the current test.
std::vector<fs::path>& made() {
  static std::vector<fs::path> folders;
  return folders;
}

class remove_when_passed : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    for (const fs::path& d : made()) {
      if (test.result()->Passed()) {
        std::error_code ec;
        fs::remove_all(d, ec);
      } else {
        std::cerr << "scratch folder of " << test.test_suite_name() << "." << test.name()
                  << " kept: " << d.string() << "\n";
      }
    }
    made().clear();
  }
};

fs::path make_folder() {
  static const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new remove_when_passed);
    return true;
  }();
  (void)listening;
  std::string pattern = (fs::temp_directory_path() / "varod-test-XXXXXX").string();
  // mkdtemp rewrites the X's in place, which needs the writable buffer. On failure nothing is
  // recorded.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  made().push_back(pattern);
  return pattern;
}

}  // namespace

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file reads the same as an empty one.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void put_file(const fs::path& dir, const std::string& name, const std::string& text) {
  write_file(dir / name, text);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

fs::path source_tree() {
  const char* root = std::getenv("VAROD_SOURCE_DIR");
  return root != nullptr ? fs::path(root) : fs::path(VAROD_SOURCE_TREE);
}

fs::path fresh_directory() { return make_folder(); }

// old_ is declared first, so the old working directory is saved before the folder is made. If
// making it throws, the working directory is left unchanged.
scratch_dir::scratch_dir() : old_(fs::current_path()), dir_(make_folder()) {
  fs::current_path(dir_);
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Only the working directory is restored here; the listener removes the folder.
  fs::current_path(old_, ec);
}

}  // namespace varod::support
