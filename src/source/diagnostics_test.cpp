// boore through the text layer: its option record, its log block, console
// lines and the six diagnostic files, on small hand-made cases and against
// the reference runs in tests/reference.

#include "source/diagnostics.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "model/constants.h"
#include "random/random.h"
#include "source/moment_rate.h"
#include "support/compare_numbers.h"
#include "support/files.h"
#include "textio/units.h"

namespace varod {
namespace {

namespace fs = std::filesystem;
using lines = std::vector<std::string>;

// boore writes into the working directory: each test runs in a scratch one.
using support::scratch_dir;

// Counts a missing file as a test failure before splitting the text into lines.
lines read_lines(const fs::path& path) {
  EXPECT_TRUE(fs::exists(path)) << path;
  return support::lines_of(support::read_file(path));
}

// Splits on every comma with no quoting, so n commas give n + 1 fields; a line that ends in a
// comma gives an empty last field, which the tests use to check the trailing comma.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(line.substr(start, comma - start));
  out.push_back(line.substr(start));
  return out;
}

// True only when strtod read a number and nothing but blanks follows it; strtod skips leading
// blanks itself, so " 0.5 " passes and "0.5x" fails.
bool number(const std::string& field, double& value) {
  const char* begin = field.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

// A file the stage wrote against the same file of the independent run: text
// exactly, numbers to their printed digits.
void expect_same_file(const fs::path& actual_path, const fs::path& expected_path) {
  // The expected text goes first; d.where tells where the two texts first part.
  const support::text_difference d =
      support::compare_numbers(support::read_file(expected_path), support::read_file(actual_path));
  EXPECT_TRUE(d.same) << expected_path.filename().string() << ": " << d.where;
}

// ---------------------------------------------------------------------------
// Running boore.

struct stage {
  std::istringstream keyboard;
  std::ostringstream console, error;
  textio::units io{keyboard, console, error};
  model m;
  std::unique_ptr<array3<cplx>> frate;
  std::unique_ptr<array3<double>> rate;

  void run() {
    // The arrays are made for mom frequency indices, nf sub-faults and two sets, only after the
    // model is filled in, so their size follows this run's m.iflt.nf.
    frate = std::make_unique<array3<cplx>>(mom, m.iflt.nf, 2);
    rate = std::make_unique<array3<double>>(mom, m.iflt.nf, 2);
    boore(m, io, *frate, *rate);
  }
};

// The records of a control file up to and including the sub-fault rows, read
// as the input stage reads them, with the grid and the corner frequencies
// derived from them; unit 7 is left before boore's records.
void read_reference_model(textio::units& io, model& m, const fs::path& control) {
  // The reads must match the control file record by record: skips of 2, 1, 2, 2 and 7 plus four
  // read records leave the file at record 18, before the nf sub-fault rows.
  io.open(7, control.string(), textio::open_status::old);
  auto skip = [&io](int n) {
    for (int r = 0; r < n; ++r) io.skip_record(7);
  };
  skip(2);
  io.read_list(7, {m.time.dt, m.ntime.nt});
  skip(1);
  io.read_list(7, {m.time.tmin});
  skip(2);
  io.read_list(7, {m.strc.rho, m.strc.vp, m.strc.qp, m.strc.fp, m.strc.vs, m.strc.qs, m.strc.fs});
  skip(2);
  double slength = 0, dwidth = 0;
  io.read_list(7, {slength, dwidth, m.iflt.nl, m.iflt.nw});
  skip(7);
  // nf is the product nl·nw, stored in the model and kept locally for the loop bounds.
  const int nf = m.iflt.nf = m.iflt.nl * m.iflt.nw;
  // sdrop is indexed from 1, so it has nf + 1 elements.
  std::vector<double> sdrop(nf + 1);
  double fdsum = 0;
  for (int k = 1; k <= nf; ++k) {
    int i = 0;
    io.read_list(
        7, {i, m.flt.disl(k), m.flt.rake(k), sdrop[k], m.flt.fc(k), m.flt.fmax(k), m.flt.pfmax(k)});
    fdsum += m.flt.disl(k);
  }
  const double duration = m.ntime.nt * m.time.dt;
  // nt samples of dt give duration = nt·dt and dom = 2π/duration; nom truncates duration/tmin,
  // which the reference test requires to equal nt/2.
  m.freq.dom = 2 * pi / duration;
  m.freq.io1 = 1;
  m.freq.nom = static_cast<int>(duration / m.time.tmin);
  // Corner frequency from the stress drop (bar) and the moment per
  // sub-fault over sqrt(nf) (dyne-cm), vs in km/s.
  const double sm0 = m.strc.rho * m.strc.vs * m.strc.vs * (fdsum / nf) * slength * dwidth * 1e10;
  // ssm0 = sm0 / nf^1.5; a zero stress drop leaves the fc that was read from the file.
  const double ssm0 = sm0 / nf / std::sqrt(static_cast<double>(nf));
  for (int k = 1; k <= nf; ++k)
    if (sdrop[k] != 0) m.flt.fc(k) = 4.9e6 * std::cbrt(sdrop[k] / ssm0) * m.strc.vs / 1000;
}

// The lines of a reference text from the first that equals `first` to the
// first after it that begins with `last`.
lines block(const lines& text, const std::string& first, const std::string& last) {
  // Lines before `first` are skipped, and `in` stays true once set; the break comes after a line
  // starting with `last` has been kept. With no match for first the result is empty; with no match
  // for last it runs to the end.
  lines out;
  bool in = false;
  for (const std::string& s : text) {
    in = in || s == first;
    if (in) out.push_back(s);
    if (in && s.starts_with(last)) break;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Small cases made by hand.

int advanced(int seed, long draws) {
  // The state after `draws` calls of ran0 from seed, which is where the seed in the model should
  // stand after boore has used that many draws.
  for (long d = 0; d < draws; ++d) ran0(seed);
  return seed;
}

// nt samples of dt s with 2*nom = nt; sub-fault k has fc = 1 + 0.5*(nf - k)
// Hz, so the last one has 1 Hz.
void small_model(model& m, int nf, int nt = 64, double dt = 0.05) {
  // With nt = 64 and dt = 0.05: duration 3.2 s, frequency step 1/3.2 = 0.3125 Hz, nom = 32 and 33
  // frequency rows; with nf = 3, fc is 2, 1.5 and 1 Hz.
  m.ntime.nt = nt;
  m.time.dt = dt;
  m.freq.dom = 2 * pi / (nt * dt);
  m.freq.io1 = 1;
  m.freq.nom = nt / 2;
  m.iflt.nf = nf;
  for (int k = 1; k <= nf; ++k) {
    m.flt.fc(k) = 1 + 0.5 * (nf - k);
    m.flt.fmax(k) = 6;
    m.flt.pfmax(k) = 2;
  }
}

// boore's three records as a control file on unit 7.
void control_fragment(textio::units& io, const std::string& options) {
  // The temporary ofstream is closed at the end of the statement, so the text is on disk before
  // unit 7 opens it with status old; the options form the third record.
  std::ofstream("control.csv") << "Stochastic source (Boore)\nfphs(Hz),niter,seed(1-999)\n"
                               << options << "\n";
  io.open(7, "control.csv", textio::open_status::old);
}

// The target sa*om^2 of a sub-fault at frequency index k.
double target(const model& m, int j, int k) {
  // om = (k−1)·dom, and the target is om² / (1 + (f/fc)²) / sqrt(1 + (f/fmax)^(2·pfmax)); at k = 1
  // it is 0.
  const double om = (k - 1) * m.freq.dom, f = om / (2 * pi);
  return om * om / (1 + (f / m.flt.fc(j)) * (f / m.flt.fc(j))) /
         std::sqrt(1 + std::pow(f / m.flt.fmax(j), 2 * m.flt.pfmax(j)));
}

void expect_number(const std::string& field, double value, double rel, const char* what) {
  double v;
  ASSERT_TRUE(number(field, v)) << what << ": '" << field << "'";
  // The 1e-300 keeps the tolerance positive, so an expected 0 must be met by a value that is
  // practically exactly 0.
  EXPECT_NEAR(v, value, rel * std::fabs(value) + 1e-300) << what;
}

const char* const acc_names[] = {"Moment-Rate-Acc-1.csv", "Moment-Rate-Acc-2.csv"};
const char* const amp_names[] = {"Moment-Rate-AccAmp-1.csv", "Moment-Rate-AccAmp-2.csv"};

TEST(BooreFiles, ThreeSubFaults) {
  scratch_dir dir;
  stage s;
  small_model(s.m, 3);
  control_fragment(s.io, "2.5, 2, 17");
  s.run();
  s.io.close_all();
  const model& m = s.m;
  EXPECT_EQ(m.radiation.fphs, 2.5);
  EXPECT_EQ(m.nboore.niter, 2);
  // Three sub-faults, two sets and nom + 1 = 33 draws each: the seed left in the model must be 17
  // advanced by 198 draws.
  EXPECT_EQ(m.nboore.idum, advanced(17, 3 * 2 * 33));

  // The log block starts with an empty record, and fphs prints list-directed as 2.5.
  EXPECT_EQ(
      read_lines("fort.10"),
      (lines{"", " From subroutine Boore:", "   Upper Limit Freq. for Random Phases (Hz)   2.5",
             "   Number of Iterrations = 2", "   Initial Random Number (1-999) = 17"}));
  lines console{"   One Example of Phase Spectra is stored in phase.csv",
                "   Now calculating moment-rates for all the sub-faults!"};
  // Each sub-fault adds its progress line and, with the diagnostic files on, the envelope
  // announcement.
  for (int j = 1; j <= 3; ++j) {
    console.push_back("  Fault No. = " + std::to_string(j));
    console.push_back(" Boore Envelope Function is stored in boore-env.csv");
  }
  for (const char* l :
       {"", "   Two sets of the double derivatives of the normalized",
        "   moment rates are stored in", "   Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv",
        "   Two-sets of Fourier amp. of moment-rates are stored",
        "   in Moment_Rate-Amp-1.csv and Moment_Rate-Amp-2.csv"})
    console.push_back(l);
  EXPECT_EQ(support::lines_of(s.console.str()), console);

  // The envelopes of the last sub-fault (fc = 1 Hz) at samples 2..nt.
  const lines env = read_lines("boore-env.csv");
  // Header plus samples 2..64: 63 rows.
  ASSERT_EQ(env.size(), 1u + 63);
  EXPECT_EQ(env[0], " time,boore,envelope");
  EXPECT_EQ(env[1].size(), 3 * 13u);
  // env[20] is sample 21, time 20·0.05 = 1.0 s; each field is 12 characters plus a comma, 39 in
  // all.
  EXPECT_EQ(env[20], "      1.0000,  0.4812E+00,  0.6708E+00,");
  EXPECT_EQ(env[40], "      2.0000,  0.5001E-01,  0.1685E+00,");
  EXPECT_EQ(env[60], "      3.0000,  0.3624E-02,  0.0000E+00,");

  // Phases of sub-fault 1, set 1: the first nom+1 draws.
  const lines phase = read_lines("Source(No.1)-phase.csv");
  ASSERT_EQ(phase.size(), 1u + 33);
  EXPECT_EQ(phase[0], " freq.(Hz),phase,envelope(+),envelope(-)");
  EXPECT_EQ(phase[1], "  0.,  0.,  0.,  0.");
  int probe = 17;
  // Row k must hold the k-th draw from seed 17: set 1 of sub-fault 1 takes the first draws.
  for (int k = 1; k <= 33; ++k) {
    const double u = ran0(probe);
    const auto f = fields(phase[k]);
    ASSERT_EQ(f.size(), 4u) << k;
    const double hz = (k - 1) * 0.3125;
    // Below fphs = 2.5 Hz the phase is damped by sin⁴(π/2·f/fphs); from 2.5 Hz on, the factor is
    // 1.
    const double damping = hz < 2.5 ? std::pow(std::sin(pi / 2 * hz / 2.5), 4) : 1.0;
    expect_number(f[0], hz, 1e-9, "frequency");
    expect_number(f[1], 2 * pi * (u - 0.5) * damping, 1e-8, "phase");
  }
  // The envelope is π times that factor: at k = 5, f = 1.25 Hz and sin⁴(π/4) = 0.25, giving
  // 0.785398163; at k = 10, f = 2.8125 Hz ≥ 2.5, giving π.
  EXPECT_TRUE(phase[5].starts_with("  1.25,")) << phase[5];
  EXPECT_TRUE(phase[5].ends_with(",  0.785398163, -0.785398163")) << phase[5];
  EXPECT_TRUE(phase[10].ends_with(",  3.14159265, -3.14159265")) << phase[10];

  for (int set = 1; set <= 2; ++set) {
    const lines acc = read_lines(acc_names[set - 1]);
    // Header plus 64 time rows; acc[21] is time 20·0.05 = 1.0 s.
    ASSERT_EQ(acc.size(), 1u + 64);
    EXPECT_EQ(acc[0], "time(sec),Sub-Fault No.  1,Sub-Fault No.  2,Sub-Fault No.  3,Sub-Fault No.");
    EXPECT_TRUE(acc[1].starts_with("  0.0000,")) << acc[1];
    EXPECT_TRUE(acc[21].starts_with("  1.0000,")) << acc[21];
    for (int i = 1; i <= 64; ++i) {
      const auto f = fields(acc[i]);
      // The time, three E17.5 rates, and the empty field after the final comma.
      ASSERT_EQ(f.size(), 5u) << i;
      EXPECT_EQ(f[4], "") << "rows end with a comma";
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(f[j].size(), 17u);
        expect_number(f[j], (*s.rate)(i, j, set), 5e-5, "rate");
      }
    }

    const lines amp = read_lines(amp_names[set - 1]);
    ASSERT_EQ(amp.size(), 1u + 33);
    EXPECT_EQ(amp[0],
              "freq.(Hz),Theory for the last sub-fault,Sub-Fault No.  1,Sub-Fault No.  2,"
              "Sub-Fault No.  3,Sub-Fault No.");
    // Row 1 is 0 Hz, where om = 0 makes the target 0.
    EXPECT_TRUE(amp[1].starts_with("  0.0000,  0.0000000E+00,")) << amp[1];
    for (int k = 1; k <= 33; ++k) {
      const auto f = fields(amp[k]);
      // The frequency, the target, three moduli, and the empty field after the trailing comma.
      ASSERT_EQ(f.size(), 6u) << k;
      EXPECT_EQ(f[0].size(), 8u);
      expect_number(f[0], (k - 1) * 0.3125, 1e-4, "frequency");
      EXPECT_EQ(f[1].size(), 15u);
      expect_number(f[1], target(m, 3, k), 5e-7, "theory for the last sub-fault");
      for (int j = 1; j <= 3; ++j)
        expect_number(f[j + 1], std::abs((*s.frate)(k, j, set)), 5e-7, "modulus of frate");
      EXPECT_EQ(f[5], "");
    }
  }
}

TEST(BooreFiles, OneSubFaultNoIterationsNoDampingLongSteps) {
  // dt = 20 s: times from 1000 s on do not fit F8.4.
  scratch_dir dir;
  stage s;
  // nt = 64 at dt = 20 s: F8.4 holds up to 980.0000 in row 50, and row 51, at time 1000 s, turns
  // into eight asterisks.
  small_model(s.m, 1, 64, 20.0);
  s.m.flt.fc(1) = 0.001;
  // fphs 0, niter 0, seed 5: no phase damping and no window iterations.
  control_fragment(s.io, "0.0, 0, 5");
  s.run();
  s.io.close_all();

  const lines env = read_lines("boore-env.csv");
  ASSERT_EQ(env.size(), 64u);
  for (std::size_t i = 1; i < env.size(); ++i)
    EXPECT_TRUE(env[i].ends_with(",  0.0000E+00,")) << "niter = 0: no window; " << env[i];

  const lines phase = read_lines("Source(No.1)-phase.csv");
  ASSERT_EQ(phase.size(), 34u);
  EXPECT_NE(fields(phase[1])[1], "  0.") << "fphs = 0: even zero frequency has a random phase";
  for (std::size_t k = 1; k < phase.size(); ++k)
    EXPECT_TRUE(phase[k].ends_with(",  3.14159265, -3.14159265")) << phase[k];

  for (int set = 1; set <= 2; ++set) {
    const lines acc = read_lines(acc_names[set - 1]);
    ASSERT_EQ(acc.size(), 65u);
    EXPECT_EQ(acc[0], "time(sec),Sub-Fault No.  1,Sub-Fault No.");
    EXPECT_TRUE(acc[50].starts_with("980.0000,")) << acc[50];
    EXPECT_TRUE(acc[51].starts_with("********,")) << acc[51];
    const lines amp = read_lines(amp_names[set - 1]);
    ASSERT_EQ(amp.size(), 34u);
    EXPECT_EQ(amp[0], "freq.(Hz),Theory for the last sub-fault,Sub-Fault No.  1,Sub-Fault No.");
  }
}

TEST(BooreRejects, DegenerateSeedAfterItIsLogged) {
  scratch_dir dir;
  stage s;
  small_model(s.m, 2);
  // The seed equals the mask, so its masked value is 0, ran0's degenerate state.
  control_fragment(s.io, "1.0, 2, 123459876");
  EXPECT_THROW(s.run(), textio::stop_run);
  s.io.abandon_all();
  // Record 3 of the control file holds the options. The log gets the option block before the
  // message, the console gets only the message, and no phase file is created.
  const lines message{" from Boore: the initial random number of record 3",
                      "  leaves the generator where every draw is 0 (idum = 123459876) !!!!!!"};
  lines log{"", " From subroutine Boore:", "   Upper Limit Freq. for Random Phases (Hz)   1.",
            "   Number of Iterrations = 2", "   Initial Random Number (1-999) = 123459876"};
  log.insert(log.end(), message.begin(), message.end());
  EXPECT_EQ(read_lines("fort.10"), log);
  EXPECT_EQ(support::lines_of(s.console.str()), message);
  EXPECT_FALSE(fs::exists("Source(No.1)-phase.csv"));
}

TEST(BooreRejects, SubFaultWhoseWindowHoldsNoSample) {
  // fc = 400 Hz: the taper ends at 0.0075 s, before the first step of 0.01 s.
  scratch_dir dir;
  stage s;
  small_model(s.m, 2, 64, 0.01);
  // Sub-fault 2 gets fc = 400 Hz, while sub-fault 1 keeps 1.5 Hz and passes.
  s.m.flt.fc(2) = 400;
  control_fragment(s.io, "1.0, 2, 17");
  EXPECT_THROW(s.run(), textio::stop_run);
  s.io.abandon_all();
  const lines message{" from Boore: the window of sub-fault 2 holds no sample",
                      "  (fc =  400. Hz, dt =  0.01 s) !!!!!!"};
  const lines log = read_lines("fort.10");
  // Five option-block records, then the two message records.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(lines(log.begin() + 5, log.end()), message);
  const lines console = support::lines_of(s.console.str());
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(lines(console.end() - 2, console.end()), message);
  // The line just before the message is an envelope announcement, so the progress lines were
  // written before the rejection.
  EXPECT_EQ(console[console.size() - 3], " Boore Envelope Function is stored in boore-env.csv");
  // abandon_all drops the phase file that was still open, so the file does not exist afterwards.
  EXPECT_FALSE(fs::exists("Source(No.1)-phase.csv")) << "the open phase file is discarded";
  EXPECT_FALSE(fs::exists("Moment-Rate-Acc-1.csv"));
}

class reference_run : public testing::TestWithParam<const char*> {};

TEST_P(reference_run, FilesConsoleAndLogMatch) {
  const fs::path ref = support::source_tree() / "tests" / "reference" / GetParam();
  scratch_dir dir;
  stage s;
  read_reference_model(s.io, s.m, ref / "control.csv");
  // The hand-made cases keep 2·nom = nt, and the reference grids must do the same.
  ASSERT_EQ(2 * s.m.freq.nom, s.m.ntime.nt);
  s.run();
  // 18 records before the sub-fault rows, then nf rows, then boore's three records: unit 7 must
  // stand right after them.
  EXPECT_EQ(s.io.record_number(7), 18 + s.m.iflt.nf + 3);
  s.io.close_all();

  for (const char* name :
       {"Source(No.1)-phase.csv", "boore-env.csv", "Moment-Rate-Acc-1.csv", "Moment-Rate-Acc-2.csv",
        "Moment-Rate-AccAmp-1.csv", "Moment-Rate-AccAmp-2.csv"}) {
    expect_same_file(name, ref / name);
  }

  const lines console = support::lines_of(s.console.str());
  // The console must equal the reference console from the phase announcement through the last
  // amplitude line.
  EXPECT_EQ(console, block(read_lines(ref / "console.txt"),
                           "   One Example of Phase Spectra is stored in phase.csv",
                           "   in Moment_Rate-Amp-1.csv and Moment_Rate-Amp-2.csv"));
  // The reference block starts at "From subroutine Boore:", so the empty record that
  // write_boore_log writes first is put in front of it.
  lines log = block(read_lines(ref / "fort.10"),
                    " From subroutine Boore:", "   Initial Random Number (1-999) =");
  log.insert(log.begin(), "");
  EXPECT_EQ(read_lines("fort.10"), log);
}

INSTANTIATE_TEST_SUITE_P(Boore, reference_run,
                         testing::Values("ref01_small", "ref02_single_far_s", "ref03_sinc_blend"));

}  // namespace
}  // namespace varod
