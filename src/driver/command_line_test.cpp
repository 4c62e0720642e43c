/*
 * Tests parse_command_line on whole argument lists. One test checks that an empty line sets
 * nothing, that options and the control file can come in any order, and the --name=value and "--"
 * forms. The other test checks the exact message for each rejected line.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace varod {
namespace {

// The vector converts to the span that parse_command_line takes, so each test can write its
// arguments as a braced list.
run_options parse(std::vector<std::string> args) { return parse_command_line(args); }

TEST(CommandLine, OptionsAndTheControlFile) {
  const run_options none = parse({});
  EXPECT_FALSE(none.control_file);
  EXPECT_FALSE(none.output_dir);
  EXPECT_FALSE(none.quiet || none.results_only || none.help || none.version);

  const run_options all = parse({"--quiet", "--output-dir", "runs/a", "--results-only", "c.csv"});
  EXPECT_EQ(all.control_file, "c.csv");
  EXPECT_EQ(all.output_dir, "runs/a");
  EXPECT_TRUE(all.quiet);
  EXPECT_TRUE(all.results_only);

  EXPECT_EQ(parse({"--output-dir=out", "c.csv"}).output_dir, "out");
  // After "--" a name that starts with a dash is a file.
  EXPECT_EQ(parse({"--", "--odd.csv"}).control_file, "--odd.csv");
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, RejectedLinesSayWhy) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--fast"}, "unknown option '--fast'"},
      {{"--output-dir"}, "--output-dir needs a folder"},
      {{"--output-dir="}, "--output-dir needs a folder"},
      {{"a.csv", "b.csv"}, "more than one control file: 'a.csv' and 'b.csv'"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.args);
      // This line is reached only when parse did not throw, and the case's message then identifies
      // which line was wrongly accepted.
      ADD_FAILURE() << c.message;
    } catch (const command_line_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace varod
