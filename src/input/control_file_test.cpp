/*
 * Tests the input stage by running indat on a control file in a scratch directory with a typed
 * file name. It then compares the console, the parameter log fort.10 and F-func.csv with fixture
 * texts, or checks only their last lines against expected messages. run_stage is the shared path:
 * it writes the control text, runs indat with stand_in_source, then runs check_waves_finite with
 * the records indat returns, and sorts the ending into normal, stopped or input failure. Most
 * cases start from ref01_small's control file with some records replaced, by record number counted
 * from 1. Warning cases compare the whole error stream.
 */
#include "input/control_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/run.h"
#include "support/files.h"

namespace varod {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Helpers

using support::read_file;
using support::scratch_dir;
using support::write_file;

// Taken from the source tree rather than the working directory, so the path stays valid while a
// test works inside a scratch directory.
fs::path fixtures() { return support::source_tree() / "tests" / "input"; }

// Every line, the last included, ends in a newline, so joined texts compare equal to files that
// end in one; an empty list gives an empty string.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Stand-in of the stochastic source: reads its three records as the real one
// does, and makes no moment rates.
void stand_in_source(model& m, textio::units& io, array3<cplx>&, array3<double>&) {
  // Skips two records and reads fphs, niter and idum from the third, so unit 7 is left where
  // indat's next read expects it. FillsTheModelForTheLaterStages checks these three values. frate
  // and rate are never touched.
  io.skip_record(7);
  io.skip_record(7);
  io.read_list(7, {m.radiation.fphs, m.nboore.niter, m.nboore.idum});
}

// How run_stage's call to the stage ended: by returning, by textio::stop_run, or by
// textio::io_failure.
enum class ending { normal, stopped, io_failure };

struct stage_result {
  ending end = ending::normal;
  // console and error hold the captured streams, while log and ffunc hold the contents of fort.10
  // and F-func.csv; ffunc stays empty when the file was not written.
  std::string console, log, ffunc, error;
  bool ffunc_written = false;
  // The model lives on the heap and is owned by the result, so tests can inspect what indat filled
  // after run_stage has returned.
  std::unique_ptr<model> m = std::make_unique<model>();
};

// The input stage on a control file, in a scratch directory, with the given
// line typed at the prompt (the file is saved as control.csv).
stage_result run_stage(const std::string& control_text, const std::string& typed = "control.csv\n",
                       const std::string& saved_as = "control.csv") {
  // control.csv, fort.10 and F-func.csv are all named relative to the working directory, so each
  // call gets its own directory and cases do not see each other's files.
  scratch_dir dir;
  write_file(saved_as, control_text);
  // The prompt's answer is read from this stream. Only TheWholeTypedLineNamesTheFile and
  // MissingControlFileIsAnInputFailure type something other than the saved name.
  std::istringstream keyboard(typed);
  std::ostringstream console, error;
  // One-element arrays are enough because stand_in_source writes no moment rates; indat only
  // passes them on.
  array3<cplx> frate(1, 1, 1);
  array3<double> rate(1, 1, 1);
  stage_result r;
  {
    // io lives in this inner block, so it is destroyed before fort.10 and F-func.csv are read back
    // below.
    textio::units io(keyboard, console, error);
    try {
      // check_waves_finite names observation points through the record numbers indat returns,
      // which is how the waves_overflow case points at record 42.
      const control_records records = indat(*r.m, io, frate, rate, stand_in_source);
      check_waves_finite(*r.m, io, records);
      // close_all runs only on a normal return. After either exception, abandon_all is called
      // instead and the ending is recorded.
      io.close_all();
    } catch (const textio::stop_run&) {
      r.end = ending::stopped;
      io.abandon_all();
    } catch (const textio::io_failure&) {
      r.end = ending::io_failure;
      io.abandon_all();
    }
  }
  r.console = console.str();
  r.error = error.str();
  // The files are read whatever the ending, so stop cases can check the log's last lines.
  r.log = read_file("fort.10");
  // A missing F-func.csv is recorded apart from its text, so an absent file is not mistaken for an
  // empty one.
  r.ffunc_written = fs::exists("F-func.csv");
  if (r.ffunc_written) r.ffunc = read_file("F-func.csv");
  return r;
}

// The control file of the first reference run, with record n (1-based)
// replaced by each given text.
std::string edited_control(std::initializer_list<std::pair<int, std::string>> edits) {
  // Record n is line n of the file, and lines.at throws std::out_of_range for a record past the
  // end. A replacement holding a newline becomes two records once joined, as in the
  // row-after-the-last-point warning.
  auto lines = support::lines_of(read_file(fixtures() / "ref01_small" / "control.csv"));
  for (const auto& [n, text] : edits) lines.at(n - 1) = text;
  return join_lines(lines);
}

// The last lines of a text.
std::string tail(const std::string& text, std::size_t n) {
  const auto lines = support::lines_of(text);
  // With fewer than n lines the whole text is returned. The result always ends in a newline from
  // join_lines, matching the expected tails.
  const std::size_t from = lines.size() > n ? lines.size() - n : 0;
  return join_lines(std::vector<std::string>(lines.begin() + from, lines.end()));
}

// ---------------------------------------------------------------------------
// Whole texts against fixtures made apart from the program

struct fixture_case {
  const char* name;
  const char* control;   // below tests/input, or from the repository's top with "../../"
  const char* expected;  // folder below tests/input
};

// Makes gtest name a failing parameter by its case name instead of printing its bytes.
void PrintTo(const fixture_case& c, std::ostream* os) { *os << c.name; }

class WholeTexts : public testing::TestWithParam<fixture_case> {};

// Each text is compared whole, so any change in wording, spacing or number layout of indat's
// output fails here.
TEST_P(WholeTexts, ConsoleLogAndFFunctionFile) {
  const fixture_case& c = GetParam();
  const stage_result r = run_stage(read_file(fixtures() / c.control));
  ASSERT_EQ(r.end, ending::normal) << r.error << r.console;
  const fs::path e = fixtures() / c.expected;
  EXPECT_EQ(r.console, read_file(e / "console.txt"));
  EXPECT_EQ(r.log, read_file(e / "fort.10"));
  EXPECT_EQ(r.ffunc, read_file(e / "F-func.csv"));
}

// The syntax case expects ref01_small's outputs: its differently written control file must give
// exactly ref01's console, log and F-function file. The example case reaches examples/ through
// "../../".
INSTANTIATE_TEST_SUITE_P(
    InputStage, WholeTexts,
    testing::Values(fixture_case{"ref01", "ref01_small/control.csv", "ref01_small"},
                    fixture_case{"ref02", "ref02_single_far_s/control.csv", "ref02_single_far_s"},
                    fixture_case{"ref03", "ref03_sinc_blend/control.csv", "ref03_sinc_blend"},
                    fixture_case{"syntax", "syntax/control.csv", "ref01_small"},
                    fixture_case{"edge_cases", "edge_cases/control.csv", "edge_cases"},
                    fixture_case{"example", "../../examples/tavra2x-in.csv", "example"}),
    [](const testing::TestParamInfo<fixture_case>& i) { return std::string(i.param.name); });

// In ref01, dt = 0.02, nt = 512 and tmin = 0.04 give nom = 512*0.02/0.04 = 256, and nom*2 = nt as
// the grid rule requires. Angles are stored in radians.
TEST(InputStage, FillsTheModelForTheLaterStages) {
  const stage_result r = run_stage(read_file(fixtures() / "ref01_small" / "control.csv"));
  ASSERT_EQ(r.end, ending::normal) << r.error;
  const model& m = *r.m;
  EXPECT_EQ(m.freq.nom, 256);
  EXPECT_EQ(m.freq.io1, 1);
  EXPECT_EQ(m.iflt.nf, 4);
  EXPECT_EQ(m.nboore.idum, 17);  // the phase seed replaces the state of the delays
  EXPECT_EQ(m.nboore.niter, 2);
  EXPECT_EQ(m.radiation.fphs, 0.8);
  EXPECT_NEAR(m.flt.strike, 35 * std::acos(-1.0) / 180, 1e-15);
  EXPECT_NEAR(m.flt.rake(2), 60 * std::acos(-1.0) / 180, 1e-15);
  EXPECT_EQ(m.iflt.igreen, 0);
  EXPECT_EQ(m.iflt.iffun, 1);
  EXPECT_EQ(m.flt.tlc, 0.4);
  EXPECT_EQ(m.sign.isign, 1);
  EXPECT_EQ(m.obs.nob, 3);
  EXPECT_EQ(m.obs.zo(3), 150);
  EXPECT_EQ(m.flt.xs(5), 0);  // beyond nf nothing is set
}

// Trailing spaces and the carriage return are dropped from the typed line, but the spaces inside
// the name are kept. The run ends normally only if the file with that exact name was opened.
TEST(InputStage, TheWholeTypedLineNamesTheFile) {
  const std::string name = "a control file with a long name.csv";
  const stage_result r = run_stage(read_file(fixtures() / "ref02_single_far_s" / "control.csv"),
                                   name + "   \r\n", name);
  EXPECT_EQ(r.end, ending::normal) << r.error;
}

TEST(InputStage, MissingControlFileIsAnInputFailure) {
  // An empty control text is still saved as control.csv, but the typed name points elsewhere, and
  // the error stream must name the file that failed to open.
  const stage_result r = run_stage("", "no such file.csv\n");
  EXPECT_EQ(r.end, ending::io_failure);
  EXPECT_NE(r.error.find("no such file.csv"), std::string::npos) << r.error;
}

// A number beyond the range of a double never reaches the checks: the read
// fails, naming the record.
TEST(InputStage, NumberOutOfRangeIsAnInputFailure) {
  // 1e999 overflows a double while being read.
  const stage_result r = run_stage(edited_control({{21, "3,0.4,30.0,40.0,1.0,10.0,1e999"}}));
  EXPECT_EQ(r.end, ending::io_failure);
  EXPECT_NE(r.error.find("record 21"), std::string::npos) << r.error;
}

// ---------------------------------------------------------------------------
// Rejections and limit stops: the message ends the console and the log, and
// the run stops (the driver turns that into exit status 1).

struct stop_case {
  const char* name;
  std::vector<std::pair<int, std::string>> edits;  // records of ref01's control file
  std::string console_tail;
  std::string log_tail = {};  // empty: the same as console_tail
};

void PrintTo(const stop_case& c, std::ostream* os) { *os << c.name; }

class Stops : public testing::TestWithParam<stop_case> {};

// tail takes as many final lines of the console and the log as the expected texts have, so only
// the closing message is compared.
TEST_P(Stops, MessageEndsConsoleAndLog) {
  const stop_case& c = GetParam();
  auto lines = support::lines_of(read_file(fixtures() / "ref01_small" / "control.csv"));
  for (const auto& [n, text] : c.edits) lines.at(n - 1) = text;
  const stage_result r = run_stage(join_lines(lines));
  ASSERT_EQ(r.end, ending::stopped) << r.error << r.console;
  // An empty log_tail means the log must end exactly as the console does.
  const std::string& log_tail = c.log_tail.empty() ? c.console_tail : c.log_tail;
  const std::size_t n = support::lines_of(c.console_tail).size();
  EXPECT_EQ(tail(r.console, n), c.console_tail);
  EXPECT_EQ(tail(r.log, support::lines_of(log_tail).size()), log_tail);
}

const char* const kFrom = "from Indat:\n";

// Each message is a leading space, the "from Indat:" line, then the body lines, and it ends in a
// newline.
std::string msg(const std::string& body) { return std::string(" ") + kFrom + body + "\n"; }

// Worked numbers on ref01 (dt = 0.02, nt = 512, tmin = 0.04): grid_409 has nom = 4096*0.01/0.1 =
// 409.6, shown as 409, with frequency step 2*pi/40.96 = 0.1533981. nom_above_limit has
// 512*0.02/0.0001 = 102400. nom_beyond_int's 1e-300 gives a nom clamped to 2147483647. The grid's
// frequencies run from 1/(512*0.02) = 0.09765625 Hz to 256 times that, 25 Hz.
INSTANTIATE_TEST_SUITE_P(
    InputStage, Stops,
    testing::Values(
        stop_case{
            "dt_zero", {{3, "0.0,512"}}, msg(" Record 3: time step dt =  0. must be > 0 !!!!!!")},
        stop_case{"dt_negative",
                  {{3, "-0.01,512"}},
                  msg(" Record 3: time step dt = -0.01 must be > 0 !!!!!!")},
        stop_case{"nt_zero",
                  {{3, "0.02,0"}},
                  msg(" Record 3: number of times nt = 0 must be >= 1 !!!!!!")},
        stop_case{"tmin_zero",
                  {{5, "0"}},
                  msg(" Record 5: minimum period tmin =  0. must be > 0 !!!!!!")},
        // The rejection message of a grid that does not fit the transform.
        stop_case{"grid_409",
                  {{3, "0.01,4096"}, {5, "0.1"}},
                  msg(" Records 3 and 5: dt =  0.01, nt = 4096, tmin =  0.1\n"
                      "  give nom = 409; the moment rates need nt a power of two\n"
                      "  and nom*2 = nt, that is tmin = 2*dt !!!!!!"),
                  " Num. of Omega, and Delta Omega (rad/sec) =  409 0.1533981\n" +
                      msg(" Records 3 and 5: dt =  0.01, nt = 4096, tmin =  0.1\n"
                          "  give nom = 409; the moment rates need nt a power of two\n"
                          "  and nom*2 = nt, that is tmin = 2*dt !!!!!!")},
        stop_case{"grid_not_power_of_two",
                  {{3, "0.02,500"}},
                  msg(" Records 3 and 5: dt =  0.02, nt = 500, tmin =  0.04\n"
                      "  give nom = 250; the moment rates need nt a power of two\n"
                      "  and nom*2 = nt, that is tmin = 2*dt !!!!!!")},
        // The historical limit message, worded differently in the log.
        stop_case{"nom_above_limit",
                  {{5, "0.0001"}},
                  msg("  NOM*2 > MOM !!!!!!!!!!!!!\n"
                      " Records 3 and 5: nom = nt*dt/tmin = 102400, above 4105 !!!!!!"),
                  " Num. of Omega, and Delta Omega (rad/sec) =*****"
                  " 0.6135923\n" +
                      msg("  NOM*2 >M OM !!!!!!!!!!!!!\n"
                          " Records 3 and 5: nom = nt*dt/tmin = 102400, above 4105 !!!!!!")},
        stop_case{"nom_beyond_int",
                  {{5, "1e-300"}},
                  msg("  NOM*2 > MOM !!!!!!!!!!!!!\n"
                      " Records 3 and 5: nom = nt*dt/tmin = 2147483647, above 4105 !!!!!!"),
                  msg("  NOM*2 >M OM !!!!!!!!!!!!!\n"
                      " Records 3 and 5: nom = nt*dt/tmin = 2147483647, above 4105 !!!!!!")},
        stop_case{"nom_at_limit_then_grid",
                  {{3, "0.02,8211"}},
                  msg(" Records 3 and 5: dt =  0.02, nt = 8211, tmin =  0.04\n"
                      "  give nom = 4105; the moment rates need nt a power of two\n"
                      "  and nom*2 = nt, that is tmin = 2*dt !!!!!!")},
        stop_case{"dt_so_small_the_frequency_step_overflows",
                  {{3, "1e-320,512"}},
                  msg(" Record 3: time step dt =  9.99988867E-321\n"
                      "  makes the frequency step 2*pi/(nt*dt) infinite !!!!!!")},
        stop_case{"rho_zero",
                  {{8, "0.0,6000.0,150.0,0.6,3500.0,100.0,0.7"}},
                  msg(" Record 8: density rho =  0. must be > 0 !!!!!!")},
        stop_case{"vp_negative",
                  {{8, "2.7,-6000.0,150.0,0.6,3500.0,100.0,0.7"}},
                  msg(" Record 8: P velocity vp = -6000. must be > 0 !!!!!!")},
        stop_case{"vs_zero",
                  {{8, "2.7,6000.0,150.0,0.6,0,100.0,0.7"}},
                  msg(" Record 8: S velocity vs =  0. must be > 0 !!!!!!")},
        stop_case{"length_zero",
                  {{11, "0.0,2000.0,2,2"}},
                  msg(" Record 11: fault length =  0. must be > 0 !!!!!!")},
        stop_case{"width_negative",
                  {{11, "4000.0,-2000.0,2,2"}},
                  msg(" Record 11: fault width = -2000. must be > 0 !!!!!!")},
        stop_case{"nl_zero",
                  {{11, "4000.0,2000.0,0,2"}},
                  msg(" Record 11: sub-faults along L, nl = 0 must be >= 1 !!!!!!")},
        stop_case{"nw_negative",
                  {{11, "4000.0,2000.0,2,-1"}},
                  msg(" Record 11: sub-faults along W, nw = -1 must be >= 1 !!!!!!")},
        // 204 sub-faults: after the echo of the counts.
        stop_case{"nf_above_limit",
                  {{11, "4000.0,2000.0,204,1"}},
                  "   Numbers of sub-fault along L and W = 204 1\n" +
                      msg("  NF.GT.MFL !!!!!!\n"
                          " Record 11: nl = 204, nw = 1: nl*nw must be at most 203 !!!!!!"),
                  msg("  NF.GT.MFL !!!!!!\n"
                      " Record 11: nl = 204, nw = 1: nl*nw must be at most 203 !!!!!!")},
        stop_case{"nf_overflowing_int",
                  {{11, "4000.0,2000.0,100000,100000"}},
                  msg("  NF.GT.MFL !!!!!!\n"
                      " Record 11: nl = 100000, nw = 100000: nl*nw must be at most 203 !!!!!!")},
        stop_case{"vr_zero",
                  {{13, "0.2,35.0,50.0,0.0,0.05,211"}},
                  msg(" Record 13: rupture velocity vr =  0. must be > 0 !!!!!!")},
        stop_case{"degenerate_seed",
                  {{13, "0.2,35.0,50.0,2700.0,0.05,123459876"}},
                  msg(" Record 13: random seed = 123459876 makes every draw 0: choose another"
                      " !!!!!!")},
        stop_case{"negative_stress_drop",
                  {{20, "2,0.5,60.0,-5.0,1.0,8.0,4.0"}},
                  msg(" Record 20 (sub-fault 2): stress drop = -5. is negative !!!!!!")},
        stop_case{"fmax_zero",
                  {{22, "4,0.2,50.0,40.0,1.0,0.0,2.0"}},
                  msg(" Record 22 (sub-fault 4): fmax =  0. must be > 0 !!!!!!")},
        stop_case{"total_slip_zero",
                  {{19, "1,0.0,45.0,40.0,1.0,8.0,4.0"},
                   {20, "2,0.0,60.0,40.0,1.0,8.0,4.0"},
                   {21, "3,0.4,30.0,40.0,1.0,10.0,2.0"},
                   {22, "4,-0.4,50.0,40.0,1.0,10.0,2.0"}},
                  msg(" Records 19 to 22: total slip =  0. must be > 0 !!!!!!")},
        stop_case{"moment_overflows",
                  {{11, "1e300,1e300,2,2"}},
                  msg(" Records 8 to 22: seismic moment rho*vs^2*slip*L*W\n"
                      "  is not a positive finite number !!!!!!")},
        stop_case{"rupture_time_overflows",
                  {{13, "0.2,35.0,50.0,1e-320,0.05,211"}},
                  msg(" Record 19 (sub-fault 1): its centre or time delay is not finite !!!!!!")},
        stop_case{"corner_frequency_zero",
                  {{21, "3,0.4,30.0,0.0,0.0,10.0,2.0"}},
                  msg(" Record 21 (sub-fault 3): corner frequency fc =  0. must be > 0 !!!!!!")},
        // The high cut removes every frequency of the grid (0.09765625 to 25 Hz).
        stop_case{"fmax_cuts_the_whole_band",
                  {{21, "3,0.4,30.0,0.0,1.5,1e-300,2.0"}},
                  msg(" Record 21 (sub-fault 3): fc =  1.5, fmax =  1.E-300, pfmax =  2.\n"
                      "  leave no finite moment-rate spectrum between  0.09765625 and  25. Hz"
                      " !!!!!!")},
        // Strike 0 and dip 0 put sub-fault 1's centre at (1000, -500, 6000),
        // 6000 m below point 1.
        stop_case{
            "waves_overflow",
            {{8, "2.7,1e-300,150.0,0.6,3500.0,100.0,0.7"},
             {13, "0.2,0.0,0.0,2700.0,0.05,211"},
             {42, "1,1000.0,-500.0,0.0"}},
            msg(" Record 42 (observation point 1): the waves from sub-fault 1\n"
                "  are not finite at  0.09765625 Hz, distance  6000. m: check vp, vs, qp, fp,\n"
                "  qs, fs (record 8) and the coordinates !!!!!!")},
        stop_case{"tlc_overflows",
                  {{31, "1,1e308"}},
                  msg(" Record 31: TLc =  1.E+308 is too large: om*TLc overflows !!!!!!")},
        stop_case{"igreen_four",
                  {{34, "4"}},
                  msg(" Record 34: Green-function choice igreen = 4 must be 0 to 3 !!!!!!")},
        stop_case{"igreen_negative",
                  {{34, "-1"}},
                  msg(" Record 34: Green-function choice igreen = -1 must be 0 to 3 !!!!!!")},
        stop_case{"nob_negative",
                  {{40, "-1"}},
                  msg(" Record 40: number of observation points = -1 must be >= 0 !!!!!!")},
        // Values that every rule accepts but the log cannot show.
        stop_case{"frequency_step_too_wide_for_the_log",
                  {{3, "0.00001,512"}, {5, "0.00002"}},
                  msg(" Records 3 and 5: frequency step 2*pi/(nt*dt) =  1227.18463\n"
                      "  is too wide for its field F10.7 in the log !!!!!!")},
        stop_case{"nl_above_99",
                  {{11, "4000.0,2000.0,150,1"}},
                  msg(" Record 11: sub-faults along L, nl = 150 must be <= 99 !!!!!!")},
        stop_case{"point_too_far_for_the_log",
                  {{42, "1,1.0E20,2500.0,0.0"}},
                  msg(" Record 42 (observation point 1): X =  1.E+020\n"
                      "  is too wide for its field F12.4 in the log !!!!!!")},
        // 52 points: the log holds the count line and the historical line,
        // then, as the console, the record and the value.
        stop_case{"nob_above_limit",
                  {{40, "52"}},
                  "   F-function (No.1) is stored in F-func.csv\n" +
                      msg(" Record 40: number of observation points = 52 is above the limit 51"
                          " !!!!!!"),
                  " TOTAL NUMBER OF OBSERVATION POINTS =    52\n\n  NOB>NMOB !!!!!!!!!!!!!\n" +
                      msg(" Record 40: number of observation points = 52 is above the limit 51"
                          " !!!!!!")}),
    [](const testing::TestParamInfo<stop_case>& i) { return std::string(i.param.name); });

// What a spreadsheet may have meant: the records read by the rules, the run
// goes on, and a warning on the error stream names the record and values.
// The log is that of the control file written as it was read.
TEST(Warnings, SpreadsheetSlipsAreReadByTheRulesAndNamed) {
  // Each case pairs the edited records with the records as the rules read them. The second run
  // must write no warning and give the same log and console, so the first is logged as though the
  // file held what was read.
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> edits, as_read;
    std::string warning;
  } cases[] = {
      {"a decimal comma",
       {{8, "2,7,6000.0,150.0,0.6,3500.0,100.0,0.7"}},
       {{8, "2,7,6000.0,150.0,0.6,3500.0,100.0"}},
       "warning: control.csv, record 8: more numbers than the 7 values read; not read: 0.7\n"
       "  (a decimal comma, 2,7 for 2.7, or a thousands separator, 4,096, splits a number in "
       "two)\n"},
      {"a thousands separator",
       {{43, "2,-3,000.0,9000.0,0.0"}},
       {{43, "2,-3,000.0,9000.0"}},
       "warning: control.csv, record 43: more numbers than the 4 values read; not read: 0.0\n"
       "  (a decimal comma, 2,7 for 2.7, or a thousands separator, 4,096, splits a number in "
       "two)\n"},
      {"an empty cell",
       {{8, "2.7,6000.0,,0.6,3500.0,100.0,0.7"}},
       {{8, "2.7,6000.0,0,0.6,3500.0,100.0,0.7"}},
       "warning: control.csv, record 8: value 3 is empty and keeps 0.\n"},
      {"a trailing text column", {{43, "2,-3000.0,9000.0,0.0,station B"}}, {}, ""},
      {"a row after the last point",
       {{44, "3,1500.0,-7000.0,150.0\n4,100.0,200.0,0.0"}},
       {},
       "warning: control.csv, record 45: rows after the last of the 3 observation points are not "
       "read (the number of points is in record 40)\n"},
  };
  for (const auto& c : cases) {
    // Names the failing case in the assertion output.
    SCOPED_TRACE(c.what);
    auto edited = [](const std::vector<std::pair<int, std::string>>& edits) {
      auto lines = support::lines_of(read_file(fixtures() / "ref01_small" / "control.csv"));
      for (const auto& [n, text] : edits) lines.at(n - 1) = text;
      return join_lines(lines);
    };
    // The trailing text column reads as the unedited file, so its as_read list is empty and it
    // expects no warning.
    const stage_result r = run_stage(edited(c.edits));
    EXPECT_EQ(r.end, ending::normal) << r.error;
    EXPECT_EQ(r.error, c.warning);
    const stage_result read = run_stage(edited(c.as_read));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(r.log, read.log);
    EXPECT_EQ(r.console, read.console);
  }
}

// A point nearer to a slipping sub-fault's centre than a tenth of the
// sub-fault's smaller side (ref01: 2000 m x 1000 m sub-faults, so 100 m).
TEST(Warnings, APointNearASubFaultCentreIsNamedAndTheRunGoesOn) {
  // Record 13 with strike and dip set to 0 and its other values as in ref01, so every sub-fault
  // centre lies at Z = 6000 on an axis-aligned grid.
  const std::string geometry = "0.2,0.0,0.0,2700.0,0.05,211";
  // (3000, -500, 5990) is 10 m above sub-fault 2's centre at (3000, -500, 6000), inside the 100 m
  // bound.
  const stage_result r =
      run_stage(edited_control({{13, geometry}, {42, "1,3000.0,-500.0,5990.0"}}));
  EXPECT_EQ(r.end, ending::normal) << r.error;
  EXPECT_EQ(r.error,
            "warning: observation point 1 (record 42) is 10. m from the centre of sub-fault 2,\n"
            "  closer than a tenth of the sub-fault's smaller side (100. m): the point-source "
            "approximation does not hold there\n");
  // At Z = 5899 the distance is 101 m, just past the bound, so the error stream stays empty.
  EXPECT_EQ(run_stage(edited_control({{13, geometry}, {42, "1,3000.0,-500.0,5899.0"}})).error, "");
}

// A point at a sub-fault centre. Strike 0 and dip 0 put the centres of
// ref01's fault exactly at X = 1000 or 3000, Y = -500 or -1500, Z = 6000.
TEST(Stops, PointAtTheCentreOfASlippingSubFault) {
  const std::string geometry = "0.2,0.0,0.0,2700.0,0.05,211";
  const stage_result r =
      run_stage(edited_control({{13, geometry}, {42, "1,3000.0,-500.0,6000.0"}}));
  ASSERT_EQ(r.end, ending::stopped) << r.error;
  const std::string m =
      msg(" Record 42 (observation point 1): (X,Y,Z) =  3000. -500.  6000.\n"
          "  is the centre of sub-fault 2, where the Green function is singular"
          " !!!!!!");
  // Here msg spans three lines, so the last three lines of the console and of the log are
  // compared.
  EXPECT_EQ(tail(r.console, 3), m);
  EXPECT_EQ(tail(r.log, 3), m);
  // All point rows were read and logged before the check.
  EXPECT_NE(r.log.find("   OB NUM.=    3"), std::string::npos);

  // Without slip that sub-fault radiates nothing: accepted.
  const stage_result ok = run_stage(edited_control(
      {{13, geometry}, {20, "2,0.0,60.0,40.0,1.0,8.0,4.0"}, {42, "1,3000.0,-500.0,6000.0"}}));
  EXPECT_EQ(ok.end, ending::normal) << ok.console;
  // Straight above a centre is not at it.
  const stage_result above =
      run_stage(edited_control({{13, geometry}, {42, "1,3000.0,-500.0,0.0"}}));
  // Z = 0 is 6000 m from the centre, far beyond the 100 m bound, so neither the stop nor the
  // warning applies.
  EXPECT_EQ(above.end, ending::normal) << above.console;
}

// Goes through run rather than indat alone, to check the exit status and that nothing after the
// rejection writes output.
TEST(Stops, DriverEndsARejectedRunWithStatusOne) {
  scratch_dir dir;
  write_file("control.csv", edited_control({{3, "-0.01,512"}}));
  std::istringstream keyboard("control.csv\n");
  std::ostringstream console, error;
  auto m = std::make_unique<model>();
  // Both large objects are kept on the heap.
  auto a = std::make_unique<large_arrays>();
  textio::units io(keyboard, console, error);
  // dt = -0.01 is rejected at record 3, and run returns exit_stopped for that rejection.
  EXPECT_EQ(run(*m, *a, io), exit_stopped);
  EXPECT_NE(console.str().find("must be > 0 !!!!!!"), std::string::npos);
  // grfault.axyz is absent, so no later output was written after the input stage stopped.
  EXPECT_FALSE(fs::exists("grfault.axyz"));
}

}  // namespace
}  // namespace varod
