#include "study/control_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/files.h"

namespace varod::study {
namespace {

// A control file that uses the reading rules a spreadsheet or an editor
// leaves behind: blank separators, a record over two lines, a comment column,
// nulls, a repeat count, a slash, a carriage return, a line after the points.
constexpr const char* kOdd =
    "odd but valid\n"                     // 1
    "dt, nt\n"                            // 2
    "0.01 512\n"                          // 3
    "tmin\n"                              // 4
    "0.02\n"                              // 5
    "medium\n"                            // 6
    "rho ...\n"                           // 7
    "2.7,6000,150,0.6,3460,100,0.7\n"     // 8
    "fault\n"                             // 9
    "L, W, nl, nw\n"                      // 10
    "3000 1000\n"                         // 11: the record goes on
    "3,1\n"                               // 12
    "rupture\n"                           // 13
    "0.5,0,30,2800,0.1,123,the seed\r\n"  // 14
    "hypocentre\n"                        // 15
    "1000,,5000\n"                        // 16
    "origin\n"                            // 17
    "0,0,5000/ ignored\n"                 // 18
    "sub-faults\n"                        // 19
    "1,0.4,80,30,1,8,4\n"                 // 20
    "2,0.4,80,2*30,8,\n"                  // 21: pfmax on line 22 is a null
    ",\n"                                 // 22
    "3,0.4,80,,1.5,8,4\n"                 // 23
    "boore\n"                             // 24
    "fphs, niter, seed\n"                 // 25
    "1.0 2 517\n"                         // 26
    "radiation\n"                         // 27
    "ftr1, ftr2\n"                        // 28
    "1,3\n"                               // 29
    "F-function\n"                        // 30
    "form, TLc\n"                         // 31
    "1,0.3\n"                             // 32
    "Green\n"                             // 33
    "choice\n"                            // 34
    "0\n"                                 // 35
    "sign\n"                              // 36
    "1 or 0\n"                            // 37
    "1\n"                                 // 38
    "points\n"                            // 39
    "count\n"                             // 40
    "1\n"                                 // 41
    "No., X, Y, Z\n"                      // 42
    "1,100,200,0\n"                       // 43
    "a line after the points\n";          // 44

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Three points against the fixture's one. The third point's name "101" reads as a number, so it
// must not be written.
control_changes seeds_only() {
  control_changes c;
  c.delay_seed = 777;
  c.phase_seed = 42;
  c.points = {{"P1", 10, 20, 0}, {"P2", 30.5, -40, 1.25}, {"101", 1, 2, 3}};
  return c;
}

TEST(ControlTemplate, ReadsTheValuesAsTheProgramDoes) {
  const control_template t = scan_control_file(kOdd, "odd.csv");
  const base_values& v = t.values;
  EXPECT_EQ(v.rho, 2.7);
  EXPECT_EQ(v.vs, 3460);
  EXPECT_EQ(v.slength, 3000);
  EXPECT_EQ(v.nl, 3);
  EXPECT_EQ(v.nw, 1);
  EXPECT_EQ(t.fault_size.first_line, 10u);
  EXPECT_EQ(t.fault_size.last_line, 11u);
  EXPECT_EQ(v.strike, 0);
  EXPECT_EQ(v.dip, 30);
  EXPECT_EQ(v.vr, 2800);
  // The null y of "1000,,5000" reads as 0.
  EXPECT_EQ(v.hypocentre, (std::array<double, 3>{1000, 0, 5000}));
  EXPECT_EQ(v.origin, (std::array<double, 3>{0, 0, 5000}));
  // Row 2's "2*30" fills both stress drop and fc with 30; row 3's null stress drop reads as 0.
  EXPECT_EQ(v.sdrop, (std::vector<double>{30, 30, 0}));
  EXPECT_EQ(v.disl, (std::vector<double>{0.4, 0.4, 0.4}));
  EXPECT_EQ(v.fphs, 1.0);
  EXPECT_EQ(v.niter, 2);
  EXPECT_EQ(v.nob, 1);
  EXPECT_EQ(t.points.size(), 1u);
}

TEST(ControlTemplate, ARunChangesOnlyTheSeedsAndThePoints) {
  const control_template t = scan_control_file(kOdd, "odd.csv");
  const std::vector<std::string> base = lines_of(kOdd);
  const std::vector<std::string> run = lines_of(make_control_file(t, seeds_only()));
  // One base point gives way to three, so the run is two lines longer.
  ASSERT_EQ(run.size(), base.size() + 2);
  // Every line up to the point heading must match, except 13, 25 and 40: the rupture,
  // stochastic-source and count reads.
  for (std::size_t l = 0; l < 42; ++l) {
    if (l == 13 || l == 25 || l == 40) continue;  // the changed reads
    EXPECT_EQ(run[l], base[l]) << "line " << l + 1;
  }
  EXPECT_EQ(run[13], "0.5,0,30,2800,0.1,777,the seed");
  // The blank-separated record comes back comma-separated, with the new seed.
  EXPECT_EQ(run[25], "1.0,2,42");
  EXPECT_EQ(run[40], "3");
  EXPECT_EQ(run[42], "1,10,20,0,P1");
  EXPECT_EQ(run[43], "2,30.5,-40,1.25,P2");
  EXPECT_EQ(run[44], "3,1,2,3");  // a name that reads as a number is left out
  // The line after the points survives, moved down by the two extra points.
  EXPECT_EQ(run[45], "a line after the points");
}

TEST(ControlTemplate, AScenarioRewritesItsReadsAndKeepsTheRest) {
  const control_template t = scan_control_file(kOdd, "odd.csv");
  control_changes c = seeds_only();
  c.hypocentre = std::array<double, 3>{1, 2.5, 3e3};
  c.stress_drop_factor = 2;
  c.rupture_velocity = 3000;
  c.fphs = 0.5;
  c.niter = 5;
  const std::string text = make_control_file(t, c);
  const std::vector<std::string> run = lines_of(text);
  // Items that are not overridden keep their written text, and the trailing comment column follows
  // the new velocity.
  EXPECT_EQ(run[13], "0.5,0,30,3000,0.1,777,the seed");
  EXPECT_EQ(run[15], "1,2.5,3000");
  // The origin read is not touched, slash and all.
  EXPECT_EQ(run[17], "0,0,5000/ ignored");
  EXPECT_EQ(run[19], "1,0.4,80,60,1,8,4");
  // The repeat count written out, the trailing null kept by a slash, and
  // the record's second line gone.
  EXPECT_EQ(run[20], "2,0.4,80,60,30,8,/");
  EXPECT_EQ(run[21], "3,0.4,80,,1.5,8,4");  // a null stress drop stays null (fc as given)
  EXPECT_EQ(run[22], "boore");
  EXPECT_EQ(run[24], "0.5,5,42");

  // Read again, the file has the new values and the old ones elsewhere.
  const base_values v = scan_control_file(text, "run.csv").values;
  EXPECT_EQ(v.vr, 3000);
  EXPECT_EQ(v.hypocentre, (std::array<double, 3>{1, 2.5, 3000}));
  // Factor 2 doubles the written 30s, while the null stays 0.
  EXPECT_EQ(v.sdrop, (std::vector<double>{60, 60, 0}));
  EXPECT_EQ(v.fphs, 0.5);
  EXPECT_EQ(v.niter, 5);
  EXPECT_EQ(v.nob, 3);
  EXPECT_EQ(v.slength, 3000);
  EXPECT_EQ(v.nl, 3);
}

TEST(ControlTemplate, TheExampleKeepsEveryRecordButTheChangedOnes) {
  // The example is read from the source tree. Its 24 sub-faults and 6 points fix the sizes that
  // the assertions below rely on.
  std::ifstream in(support::source_tree() / "examples" / "tavra2x-in.csv");
  std::stringstream text;
  text << in.rdbuf();
  const control_template t = scan_control_file(text.str(), "tavra2x-in.csv");
  EXPECT_EQ(t.subfaults.size(), 24u);
  EXPECT_EQ(t.points.size(), 6u);
  control_changes c = seeds_only();
  c.points.resize(1);
  const std::vector<std::string> base = lines_of(text.str());
  const std::vector<std::string> run = lines_of(make_control_file(t, c));
  // Six base points become one, so the run is five lines shorter, and the single point lands at
  // index 61.
  ASSERT_EQ(run.size(), base.size() - 5);
  std::set<std::size_t> changed;
  for (std::size_t l = 0; l < run.size(); ++l) {
    if (run[l] != base[l]) changed.insert(l + 1);
  }
  // The rupture record, the stochastic-source record, the number of points
  // and the one point.
  EXPECT_EQ(changed, (std::set<std::size_t>{13, 45, 60, 62}));
  EXPECT_EQ(run[61], "1,10,20,0,P1");
}

TEST(ControlTemplate, NumbersReadBackExactly) {
  // Values with no short decimal form, or with extreme exponents, must come back identical through
  // a plain stream read.
  for (double v : {0.1, 1.0 / 3.0, -2.5e-300, 6.02214076e23, 1e21, 12345.678}) {
    double back = 0;
    std::istringstream(number_text(v)) >> back;
    EXPECT_EQ(back, v) << number_text(v);
  }
  EXPECT_EQ(number_text(3000), "3000");
}

TEST(ControlTemplate, ErrorsNameTheFileAndLine) {
  // first_lines cuts the fixture short; with replaces one line, counted 1-based.
  auto first_lines = [](std::size_t n) {
    std::string out;
    const std::vector<std::string> l = lines_of(kOdd);
    for (std::size_t k = 0; k < n; ++k) out += l[k] + "\n";
    return out;
  };
  auto with = [](std::size_t line, const std::string& text) {
    std::vector<std::string> l = lines_of(kOdd);
    l[line - 1] = text;
    std::string out;
    for (const auto& s : l) out += s + "\n";
    return out;
  };
  const struct {
    std::string text, message;
  } cases[] = {
      {with(8, "2.7,6000,abc,0.6,3460,100,0.7"),
       "odd.csv: line 8: the medium (rho, vp, qp, fp, vs, qs, fs): \"abc\" is not a number"},
      {with(3, "0.01 512.5"),
       "odd.csv: line 3: the time step and number of times (dt, nt): \"512.5\" is not an integer"},
      {with(12, "0,1"),
       "odd.csv: line 12: nl = 0, nw = 1: the number of sub-faults nl*nw must be 1 to 203"},
      {with(12, "204,1"),
       "odd.csv: line 12: nl = 204, nw = 1: the number of sub-faults nl*nw must be 1 to 203"},
      {with(41, "-1"), "odd.csv: line 41: the number of observation points is negative"},
      {with(41, "2"),
       "odd.csv: line 44: an observation point (No., x, y, z): \"a\" is not an integer"},
      {first_lines(41), "odd.csv: the file ends before the end of the observation points"},
      {first_lines(21),
       "odd.csv: the file ends before the end of a sub-fault row (No., slip, rake, stress drop, "
       "fc, fmax, pfmax)"},
      {with(14, "0.5,0,30,2800,0.1,0*3"),
       "odd.csv: line 14: the rupture record (delay, strike, dip, vr, dtime, seed): bad repeat "
       "count \"0*\""},
      {"title\n", "odd.csv: the file ends before the end of the time step record"},
  };
  // Every case must throw control_error; a file that is accepted is a failure.
  for (const auto& c : cases) {
    try {
      scan_control_file(c.text, "odd.csv");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const control_error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace varod::study
