/*
 * Checks that split_csv_line recovers exactly what csv_field wrote, for plain text, a comma,
 * doubled quotes and the empty string. Also checks that read_manifest throws io_error both for a
 * file with a different heading and for a file that does not exist.
 */
#include "study/manifest.h"

#include <gtest/gtest.h>

#include "study/files.h"
#include "support/files.h"

namespace varod::study {
namespace {

TEST(Manifest, CsvFieldsRoundTrip) {
  for (const std::string& s : {std::string("plain"), std::string("a, b"),
                               std::string("say \"no\", twice"), std::string("")}) {
    const auto f = split_csv_line("x," + csv_field(s) + ",y");
    ASSERT_EQ(f.size(), 3u) << s;
    EXPECT_EQ(f[1], s);
  }
}

TEST(Manifest, RefusesAFileThatIsNotOne) {
  support::scratch_dir dir;
  write_file_atomically(dir.path() / "m.csv", "run,scenario\nx,y\n");
  EXPECT_THROW(read_manifest(dir.path() / "m.csv"), io_error);
  EXPECT_THROW(read_manifest(dir.path() / "none.csv"), io_error);
}

}  // namespace
}  // namespace varod::study
