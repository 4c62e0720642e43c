// The run driver seen from outside: banner, prompt, closing lines, exit status.

#include <gtest/gtest.h>

#include <map>

#include "support/run_program.h"

namespace varod::support {
namespace {

// The first four banner lines, checked character for character.
const char* const kBanner =
    "\n"
    " \"varod2009\" simulates broad-band ground motions\n"
    "    using the Boore source model and the Green function\n"
    "    of the direct S-wave\n";

// Lines 5 to 7 of the banner: free text, each one record shorter than 80 characters.
void expect_banner(const std::string& out) {
  // Stops the test before positions are computed from a banner that is not there.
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
  // The closing hint names kvelplot, so its absence shows the run did not reach its normal end.
  EXPECT_EQ(r.out.find("kvelplot"), std::string::npos) << "no closing line after a failure";
  EXPECT_EQ(r.err,
            "open: No such file or directory\n"
            "apparent state: unit 7 named no-such-file.csv\n"
            "lately reading sequential formatted external IO\n");
  // Status 2 goes with the fatal report; the error stream holds exactly the three report lines.
  EXPECT_EQ(r.status, 2);
}

TEST(Driver, EndOfInputAtThePromptIsAFatalReadFailure) {
  const auto dir = fresh_directory();
  // An empty keyboard makes the prompt's read meet the end of input.
  const auto r = run_in(dir, "", varod_binary());
  expect_banner(r.out);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "fmt: end of file");
  EXPECT_NE(r.err.find("apparent state: unit 5 (unnamed)\n"), std::string::npos);
  EXPECT_EQ(r.status, 2);
}

TEST(Driver, CompleteRunEndsWithBlankLineAndClosingHint) {
  const std::string control =
      read_file(source_dir() / "tests/reference/ref02_single_far_s/control.csv");
  const auto r = run_varod(control);
  expect_banner(r.out);
  const std::string closing = "\n Use FFT program \"kvelplot\" to plot waveforms\n";
  ASSERT_GE(r.out.size(), closing.size());
  // The console must end with a blank line followed by the hint.
  EXPECT_EQ(r.out.substr(r.out.size() - closing.size()), closing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// ---------------------------------------------------------------------------
// The command line

// A complete run typed at the prompt, for the runs started otherwise to
// match: its console and files, kept in memory (its folder goes with the test
// that made it).
struct kept_run {
  // -1 until a run's real status replaces it.
  int status = -1;
  std::string out;
  std::map<std::string, std::string> files;
  std::string file(const std::string& name) const { return files.at(name); }
};

const kept_run& typed_run() {
  // A function-local static: the typed reference run is made once per test process and shared by
  // the command-line tests.
  static const kept_run k = [] {
    const program_run r =
        run_varod(read_file(source_dir() / "tests/reference/ref01_small/control.csv"));
    kept_run k{r.status, r.out, {}};
    // Copies the content of each file in run_files, so later comparisons do not depend on that
    // run's folder.
    for (const char* name : run_files) k.files[name] = r.file(name);
    return k;
  }();
  return k;
}

// ref01's control file in a fresh folder, and the program run there with args;
// nothing on standard input, so a run that asked for the name would fail.
program_run run_with(const std::vector<std::string>& args) {
  const auto dir = fresh_directory();
  // The program finds the file under the name control.csv given in args, since it starts in dir.
  put_file(dir, "control.csv", read_file(source_dir() / "tests/reference/ref01_small/control.csv"));
  // Nothing is typed: a run that prompted for the name would meet the end of input.
  return run_in(dir, "", varod_binary(), "", args);
}

// The console without the lines that contain any of the given texts.
std::string without_lines(const std::string& text, const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& line : lines_of(text)) {
    bool drop = false;
    // drop stays true once any of the texts is found in the line.
    for (const std::string& t : texts) drop = drop || line.find(t) != std::string::npos;
    if (!drop) out += line + "\n";
  }
  return out;
}

TEST(CommandLine, ControlFileGivenOrTypedGivesTheSameConsoleAndFiles) {
  const kept_run& typed = typed_run();
  ASSERT_EQ(typed.status, 0);
  const program_run given = run_with({"control.csv"});
  EXPECT_EQ(given.status, 0) << given.err;
  // The console must match the typed run, prompt included.
  EXPECT_EQ(given.out, typed.out);
  for (const char* name : run_files) EXPECT_EQ(given.file(name), typed.file(name)) << name;
}

TEST(CommandLine, OutputDirIsMadeAndHoldsEveryFile) {
  const program_run r = run_with({"--output-dir", "runs/one", "control.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, typed_run().out);
  // runs/one did not exist before the run; the program must make both levels.
  const auto out = r.dir / "runs/one";
  for (const char* name : run_files) {
    EXPECT_EQ(read_file(out / name), typed_run().file(name)) << name;
    // No run file may also appear in the folder the program was started in.
    EXPECT_FALSE(r.has(name)) << name << " also in the folder the program was started in";
  }
}

TEST(CommandLine, QuietLeavesOutTheProgressLinesAndNothingElse) {
  const program_run r = run_with({"--quiet", "control.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, without_lines(typed_run().out, {"Freq (%) ="}));
  // Confirms the typed run has progress lines, so the comparison above removed something.
  EXPECT_NE(typed_run().out.find("Freq (%) ="), std::string::npos);
  for (const char* name : run_files) EXPECT_EQ(r.file(name), typed_run().file(name)) << name;
}

TEST(CommandLine, ResultsOnlyWritesTheResultAndTheLogAsAFullRunDoes) {
  const program_run r = run_with({"--results-only", "control.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.file("grfault.axyz"), typed_run().file("grfault.axyz"));
  EXPECT_EQ(r.file("fort.10"), typed_run().file("fort.10"));
  for (const char* name : run_files) {
    // Every other run file must be absent.
    if (std::string(name) != "grfault.axyz" && std::string(name) != "fort.10") {
      EXPECT_FALSE(r.has(name)) << name;
    }
  }
  // Gone are the console lines that announce the diagnostic files, and the
  // blank line before the block of the moment-rate files.
  const std::string announce =
      "\n\n   Two sets of the double derivatives of the normalized\n"
      "   moment rates are stored in\n"
      "   Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv\n"
      "   Two-sets of Fourier amp. of moment-rates are stored\n"
      "   in Moment_Rate-Amp-1.csv and Moment_Rate-Amp-2.csv\n";
  std::string full = typed_run().out;
  const std::size_t at = full.find(announce);
  ASSERT_NE(at, std::string::npos);
  // The block begins with the end of the preceding line and then a blank line. Replacing it by one
  // "\n" keeps that line's end and drops the blank line and the four announce lines.
  full.replace(at, announce.size(), "\n");
  // The three single-line announcements are removed line by line.
  EXPECT_EQ(r.out, without_lines(full, {"One Example of Phase Spectra is stored in phase.csv",
                                        "Boore Envelope Function is stored in boore-env.csv",
                                        "F-function (No.1) is stored in F-func.csv"}));
}

TEST(CommandLine, RejectedCommandLinesStopWithTheUsageAndWriteNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--fast", "control.csv"}, {"--output-dir"}, {"a.csv", "b.csv"}}) {
    const program_run r = run_with(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("usage: varod2009 [--output-dir DIR]"), std::string::npos) << r.err;
    // An empty console and no log show the rejection happens before any output.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.has("fort.10"));
  }
  const program_run help = run_with({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 tests that the output starts with the text.
  EXPECT_EQ(help.out.rfind("usage: varod2009", 0), 0u) << help.out;
  const program_run version = run_with({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("varod2009 ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace varod::support
