// The run driver seen from outside: banner, prompt, closing lines, exit status.

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace varod::support {
namespace {

const char* const kBanner =
    "\n"
    " \"varod2009\" simulates broad-band ground motions\n"
    "    using the Boore source model and the Green function\n"
    "    of the direct S-wave\n";

// Lines 5 to 7 of the banner: free text, each one record shorter than 80 characters.
void expect_banner(const std::string& out) {
  ASSERT_EQ(out.substr(0, std::string(kBanner).size()), kBanner);
  std::size_t pos = std::string(kBanner).size();
  for (int line = 5; line <= 7; ++line) {
    const std::size_t end = out.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    const std::string text = out.substr(pos, end - pos);
    EXPECT_EQ(text.substr(0, 1), " ") << "line " << line;
    EXPECT_LT(text.size(), 80u) << "line " << line;
    EXPECT_GT(text.size(), 4u) << "line " << line;
    pos = end + 1;
  }
  EXPECT_EQ(out.substr(pos, 37), "\n Enter File name for tavra2x-in.csv\n");
}

TEST(Driver, MissingControlFileEndsWithTheFatalReportAndStatus2) {
  const auto dir = fresh_directory();
  const auto r = run_in(dir, "no-such-file.csv\n", varod_binary());
  expect_banner(r.out);
  EXPECT_EQ(r.out.find("kvelplot"), std::string::npos) << "no closing line after a failure";
  EXPECT_EQ(r.err,
            "open: No such file or directory\n"
            "apparent state: unit 7 named no-such-file.csv\n"
            "lately reading sequential formatted external IO\n");
  EXPECT_EQ(r.status, 2);
}

TEST(Driver, EndOfInputAtThePromptIsAFatalReadFailure) {
  const auto dir = fresh_directory();
  const auto r = run_in(dir, "", varod_binary());
  expect_banner(r.out);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "fmt: end of file");
  EXPECT_NE(r.err.find("apparent state: unit 5 (unnamed)\n"), std::string::npos);
  EXPECT_EQ(r.status, 2);
}

TEST(Driver, CompleteRunEndsWithBlankLineAndClosingHint) {
  const std::string control = read_file(source_dir() / "tests/reference/ref02_single_far_s/control.csv");
  const auto r = run_varod(control);
  expect_banner(r.out);
  const std::string closing = "\n Use FFT program \"kvelplot\" to plot waveforms\n";
  ASSERT_GE(r.out.size(), closing.size());
  EXPECT_EQ(r.out.substr(r.out.size() - closing.size()), closing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace varod::support
