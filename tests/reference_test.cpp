// Complete runs compared with the runs of an independent implementation:
// every file a run writes, and the console.

#include <gtest/gtest.h>

#include "support/compare_numbers.h"
#include "support/run_program.h"

namespace varod::support {
namespace {

// Banner lines 5 to 7 (0-based 4 to 6) are free text.
const std::set<int> kFreeBannerLines = {4, 5, 6};

class Reference : public ::testing::TestWithParam<const char*> {};

TEST_P(Reference, EveryFileAgreesToThePrintedDigits) {
  const auto ref = source_dir() / "tests/reference" / GetParam();
  const auto r = run_varod(read_file(ref / "control.csv"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  {
    const auto d = compare_numbers(read_file(ref / "console.txt"), r.out, 1e-9, kFreeBannerLines);
    EXPECT_TRUE(d.same) << "console: " << d.where;
  }
  for (const char* name : run_files) {
    ASSERT_TRUE(r.has(name)) << name;
    const auto d = compare_numbers(read_file(ref / name), r.file(name));
    EXPECT_TRUE(d.same) << name << ": " << d.where;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Reference,
                         ::testing::Values("ref01_small", "ref02_single_far_s",
                                           "ref03_sinc_blend"));

}  // namespace
}  // namespace varod::support
