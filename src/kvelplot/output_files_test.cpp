/*
 * Tests output_set and own_output_name. Files added to an output_set stay unseen until commit,
 * which replaces them and removes stale files whose names match kvelplot's own patterns, but
 * leaves other files. A set dropped without commit leaves the earlier files in place, leaves no
 * temporary and does not write through a link planted at a fixed temporary name. check_png accepts
 * a reserved picture only when it holds both the PNG signature and the IEND trailer.
 */
#include "kvelplot/output_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/files.h"

namespace varod::kvelplot {
namespace {

namespace fs = std::filesystem;

// Counts every entry in dir, hidden ones included, so a test can show that no stray temporary was
// left.
std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(OutputFiles, CommitReplacesTheFilesAndRemovesOnlyStaleOwnFiles) {
  const support::scratch_dir dir;
  std::ofstream(dir.path() / "peaks.csv") << "old, longer contents\n";
  std::ofstream(dir.path() / "point-07.csv") << "a point of an earlier run\n";
  // A hidden name in the temporary pattern, as a run killed before its commit would leave behind.
  std::ofstream(dir.path() / ".psa.csv.a1B2c3") << "a temporary of a killed run\n";
  std::ofstream(dir.path() / "notes.txt") << "the user's\n";
  {
    output_set files(dir.path());
    files.add("peaks.csv", "new\n");
    files.add("point-01.csv", "one\n");
    EXPECT_EQ(varod::support::read_file(dir.path() / "peaks.csv"),
              "old, longer contents\n");  // not yet
    files.commit();
  }
  EXPECT_EQ(varod::support::read_file(dir.path() / "peaks.csv"), "new\n");
  EXPECT_EQ(varod::support::read_file(dir.path() / "point-01.csv"), "one\n");
  EXPECT_FALSE(fs::exists(dir.path() / "point-07.csv"));
  EXPECT_FALSE(fs::exists(dir.path() / ".psa.csv.a1B2c3"));
  EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));
  // Three entries remain: peaks.csv, point-01.csv and notes.txt.
  EXPECT_EQ(entries(dir.path()), 3u);
  EXPECT_EQ(fs::status(dir.path() / "peaks.csv").permissions() & fs::perms::others_read,
            fs::perms::others_read);
}

// A run that fails before its commit leaves the earlier files and no
// temporary; a link planted where a fixed temporary name would be is not
// followed.
TEST(OutputFiles, FailureLeavesTheEarlierFilesAndPlantedLinksAlone) {
  const support::scratch_dir dir;
  std::ofstream(dir.path() / "peaks.csv") << "earlier\n";
  std::ofstream(dir.path() / "target") << "precious\n";
  // The link points at target; add must not write through it, as the check of target below shows.
  fs::create_symlink(dir.path() / "target", dir.path() / ".peaks.csv.tmp");
  {
    output_set files(dir.path());
    files.add("peaks.csv", "new\n");
    files.add("psa.csv", "new\n");
  }
  EXPECT_EQ(varod::support::read_file(dir.path() / "peaks.csv"), "earlier\n");
  EXPECT_EQ(varod::support::read_file(dir.path() / "target"), "precious\n");
  // Three entries remain: peaks.csv, target and the planted link; neither peaks.csv nor psa.csv
  // left a temporary.
  EXPECT_EQ(entries(dir.path()), 3u);
  // Adding into a missing directory throws output_error at add, before any commit.
  EXPECT_THROW(output_set(dir.path() / "missing").add("peaks.csv", "x"), output_error);
}

TEST(OutputFiles, OnlyCompletePicturesPass) {
  const support::scratch_dir dir;
  output_set files(dir.path());
  const std::string png_start = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x');
  const std::string png_end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  auto fill = [&](const std::string& name, const std::string& bytes) {
    // reserve gives a slot whose fd takes the raw bytes, the way a drawing process writes.
    const output_set::slot s = files.reserve(name);
    ASSERT_EQ(::write(s.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  fill("psa.png", png_start + png_end);
  fill("fourier.png", png_start);  // cut short
  EXPECT_NO_THROW(files.check_png("psa.png"));
  EXPECT_THROW(files.check_png("fourier.png"), output_error);
  // A name that was never reserved fails as well.
  EXPECT_THROW(files.check_png("point-01-motion.png"), output_error);
}

TEST(OutputFiles, OwnNames) {
  for (const char* own :
       {"point-01.csv", "point-51-motion.png", "point-100.mseed", "point-02.acc.bbp",
        "point-02.vel.bbp", "peaks.csv", "psa.csv", "fourier.csv", "fourier.png", "psa.png",
        "warnings.txt", ".peaks.csv.XyZ123", ".point-03.csv.tmp"})
    EXPECT_TRUE(own_output_name(own)) << own;
  // Near misses: a one-digit point number, a backup suffix, a hidden name with no suffix, a suffix
  // that is too long, and a point picture without -motion.
  for (const char* other : {"point-1.csv", "peaks.csv~", "notes.txt", ".peaks.csv", "grfault.axyz",
                            "fort.10", ".peaks.csv.toolong1", "point-01.png"})
    EXPECT_FALSE(own_output_name(other)) << other;
}

}  // namespace
}  // namespace varod::kvelplot
