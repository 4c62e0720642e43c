/*
 * Tests otdat through the text layer. Each test builds a model with grid, fills the three spectrum
 * arrays, runs otdat in a scratch directory of its own through run, and reads back grfault.axyz or
 * fort.10. Together they pin the exact column layout, the point-major record order, the in-place
 * conjugation for isign 1, and the rewriting of an older, longer file. They also cover the two
 * stops (too many points, a non-finite value), which leave the earlier file untouched, and a
 * reference file that must come back byte for byte when its numbers are written again.
 */
#include "output/result_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/constants.h"
#include "support/files.h"

namespace varod {
namespace {

using support::lines_of;
using support::read_file;
using support::write_file;

// Each test runs in an empty working directory of its own.
class otdat_file : public testing::Test {
 protected:
  varod::support::scratch_dir dir_;

  // Runs otdat; returns true when it stopped on its limit check.
  bool run(model& m, array2<cplx>& gx, array2<cplx>& gy, array2<cplx>& gz) {
    // The keyboard stays empty; console and error are string streams, so a test can see any
    // console text that otdat writes.
    std::istringstream keyboard;
    std::ostringstream console, error;
    textio::units io(keyboard, console, error);
    try {
      otdat(m, io, gx, gy, gz);
    } catch (const textio::stop_run&) {
      // On textio::stop_run the open units are abandoned, not closed; on a normal return they are
      // closed, so the file is complete before the test reads it.
      io.abandon_all();
      return true;
    }
    io.close_all();
    // A successful otdat writes only the result file: any console text fails the test.
    EXPECT_EQ(console.str(), "");  // nothing but the file
    return false;
  }
};

// dom = 2π/(512·0.02) = 0.6135923… rad/s, which head1 prints as 0.613592; with io1 = 1, frequency
// index k stands for k·0.09765625 Hz.
model grid(int nom, int nob, int isign = 0) {
  model m;
  m.freq.dom = 2 * pi / (512 * 0.02);
  m.freq.io1 = 1;
  m.freq.nom = nom;
  m.obs.nob = nob;
  m.sign.isign = isign;
  return m;
}

TEST_F(otdat_file, layout_character_for_character) {
  model m = grid(4, 1);
  // The arrays hold 6 frequencies and 2 points, more than nom = 4 and nob = 1, so the test can
  // place values that must stay out of the file.
  array2<cplx> gx(6, 2), gy(6, 2), gz(6, 2);
  auto set = [&](int k, cplx x, cplx y, cplx z) {
    gx(k, 1) = x;
    gy(k, 1) = y;
    gz(k, 1) = z;
  };
  set(1, {123.456, -0.00123456}, {0, 0}, {-1, -2});
  set(2, {-1.5, -2.5}, {-3.5, -4.5}, {-5.5, -6.5});  // all negative: fields touch
  set(3, {1e-5, 2e5}, {0.5, 0.125}, {3e-20, 7e20});
  set(4, {0.999996, -0.0000999996}, {7, 8}, {9, 10});  // rounding carries into the exponent
  set(5, {1, 1}, {1, 1}, {1, 1});                      // beyond nom: not written
  gx(1, 2) = 1;                                        // beyond nob: not written
  ASSERT_FALSE(run(m, gx, gy, gz));
  // The header is dom in F10.6, then io1 and nom in I10, then nob on its own record followed by
  // the three empty records that the slashes of head2 produce.
  EXPECT_EQ(read_file("grfault.axyz"),
            "   0.613592         1         4\n"
            "          1\n"
            "\n"
            "\n"
            "\n"
            "  0.12346E+03-0.12346E-02 0.00000E+00 0.00000E+00-0.10000E+01-0.20000E+01\n"
            " -0.15000E+01-0.25000E+01-0.35000E+01-0.45000E+01-0.55000E+01-0.65000E+01\n"
            "  0.10000E-04 0.20000E+06 0.50000E+00 0.12500E+00 0.30000E-19 0.70000E+21\n"
            "  0.10000E+01-0.10000E-03 0.70000E+01 0.80000E+01 0.90000E+01 0.10000E+02\n");
}

TEST_F(otdat_file, points_follow_one_another_without_headers) {
  const int nom = 7, nob = 3;
  model m = grid(nom, nob);
  array2<cplx> gx(nom, nob), gy(nom, nob), gz(nom, nob);
  for (int iob = 1; iob <= nob; ++iob)
    for (int k = 1; k <= nom; ++k) gx(k, iob) = cplx(iob, k);
  ASSERT_FALSE(run(m, gx, gy, gz));
  const auto lines = lines_of(read_file("grfault.axyz"));
  // Five header records (head1's record, head2's record and its three empty ones), then one record
  // per point and frequency: 5 + 3·7 = 26.
  ASSERT_EQ(lines.size(), size_t(5 + nob * nom));
  EXPECT_EQ(lines[1], "          3");
  for (size_t i = 5; i < lines.size(); ++i) {
    // Each record is 1X and then six E12.5 fields: 1 + 6·12 = 73 characters.
    EXPECT_EQ(lines[i].size(), 73u) << i;
    // Frequencies count fastest within a point: with nom = 7, record index 12 gives 12 − 5 = 7, so
    // point 2 at k = 1.
    const int iob = int(i - 5) / nom + 1, k = int(i - 5) % nom + 1;
    // Columns 1..12 hold the real part of gx and columns 13..24 its imaginary part, which the loop
    // set to iob and k.
    EXPECT_EQ(std::atof(lines[i].substr(1, 12).c_str()), iob) << i;
    EXPECT_EQ(std::atof(lines[i].substr(13, 12).c_str()), k) << i;
  }
}

TEST_F(otdat_file, sign_convention) {
  // Imaginary parts +2, -3, +0, -0: isign 1 negates exactly them, in place,
  // and a zero stays an unsigned zero; any other isign leaves all as they are.
  const cplx values[3] = {{1.25, 2}, {-4.5, -3}, {6, 0.0}};
  const std::string unchanged =
      "  0.12500E+01 0.20000E+01-0.45000E+01-0.30000E+01 0.60000E+01 0.00000E+00\n";
  const std::string changed =
      "  0.12500E+01-0.20000E+01-0.45000E+01 0.30000E+01 0.60000E+01 0.00000E+00\n";
  for (int isign : {0, 1, 2}) {
    // Both signs of zero go through every isign, and the expected line ends in 0.00000E+00 for
    // either sign.
    for (double zero : {0.0, -0.0}) {
      SCOPED_TRACE(testing::Message() << "isign " << isign << " zero " << zero);
      model m = grid(1, 1, isign);
      array2<cplx> gx(2, 2), gy(2, 2), gz(2, 2);
      gx(1, 1) = values[0];
      gy(1, 1) = values[1];
      gz(1, 1) = cplx(6, zero);
      // The entries at k = 2 and at point 2 lie outside nom = 1 and nob = 1, so they must be
      // neither written nor conjugated.
      for (auto* g : {&gx, &gy, &gz}) {
        (*g)(2, 1) = cplx(1, 1);  // outside the written range
        (*g)(1, 2) = cplx(1, 1);
      }
      ASSERT_FALSE(run(m, gx, gy, gz));
      const auto lines = lines_of(read_file("grfault.axyz"));
      ASSERT_EQ(lines.size(), 6u);
      EXPECT_EQ(lines[5] + "\n", isign == 1 ? changed : unchanged);
      if (isign == 1) {
        // The conjugation happens in the caller's arrays, not only in the written text.
        EXPECT_EQ(gx(1, 1), std::conj(values[0]));
        EXPECT_EQ(gy(1, 1), std::conj(values[1]));
        // The imaginary part of gz was ±0; the conjugate gives +0 for both, because −0 == 0
        // compares true.
        EXPECT_FALSE(std::signbit(gz(1, 1).imag()));
      }
      for (auto* g : {&gx, &gy, &gz}) {
        EXPECT_EQ((*g)(2, 1), cplx(1, 1));
        EXPECT_EQ((*g)(1, 2), cplx(1, 1));
      }
    }
  }
}

TEST_F(otdat_file, replaces_a_longer_file) {
  // A 5001-byte file stands where the six-record result goes; after the write, none of its bytes
  // may be left past the new records.
  write_file("grfault.axyz", std::string(5000, 'x') + "\n");
  model m = grid(1, 1);
  array2<cplx> gx(1, 1), gy(1, 1), gz(1, 1);
  ASSERT_FALSE(run(m, gx, gy, gz));
  EXPECT_EQ(lines_of(read_file("grfault.axyz")).size(), 6u);
  EXPECT_EQ(read_file("grfault.axyz").find('x'), std::string::npos);
}

TEST_F(otdat_file, too_many_points_stop_before_the_file) {
  write_file("grfault.axyz", "earlier run\n");
  // The test expects the capacity to be 51: 52 points stop otdat, which logs "NOB>NC 52 51" on
  // fort.10 and leaves the earlier grfault.axyz as it was.
  model m = grid(1, 52);
  array2<cplx> gx(1, 52), gy(1, 52), gz(1, 52);
  EXPECT_TRUE(run(m, gx, gy, gz));
  EXPECT_EQ(read_file("fort.10"), " FROM OTDAT:NOB>NC 52 51\n");
  EXPECT_EQ(read_file("grfault.axyz"), "earlier run\n");

  m.obs.nob = 51;  // the capacity itself passes
  array2<cplx> hx(1, 51), hy(1, 51), hz(1, 51);
  EXPECT_FALSE(run(m, hx, hy, hz));
  // Five header records, plus one record per point at the single frequency.
  EXPECT_EQ(lines_of(read_file("grfault.axyz")).size(), 5u + 51u);
}

// A sum that overflowed must not become a file of asterisks that looks
// complete: the run stops with its message and the earlier file stays.
TEST_F(otdat_file, a_spectrum_that_is_not_finite_stops_before_the_file) {
  // NaN, +inf and −inf are each placed in the imaginary part alone: one non-finite part is enough
  // to stop.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    write_file("grfault.axyz", "earlier run\n");
    // fort.10 is emptied on each round, so only this round's message is compared.
    write_file("fort.10", "");
    model m = grid(4, 2);
    array2<cplx> gx(4, 2), gy(4, 2), gz(4, 2);
    gy(3, 2) = cplx(1.0, bad);  // point 2 at the third frequency, 3*0.0976... Hz
    EXPECT_TRUE(run(m, gx, gy, gz));
    EXPECT_EQ(read_file("grfault.axyz"), "earlier run\n");
    // The frequency is k·dom/(2π) = 3/10.24 = 0.29296875 Hz; the same two records also go to the
    // console, which run does not check after a stop.
    EXPECT_EQ(read_file("fort.10"),
              " from Otdat: the spectrum of observation point 2 at  0.29296875 Hz\n"
              "  is not a finite number: no result file is written !!!!!!\n");
  }
}

TEST_F(otdat_file, rewrites_the_independent_run_ref02_identically) {
  // The spectra read back from the reference file, written again.
  const std::string ref =
      read_file(support::source_tree() / "tests/reference/ref02_single_far_s/grfault.axyz");
  const auto lines = lines_of(ref);
  const int nom = 256, nob = 2;
  // The reference holds nob = 2 points of nom = 256 frequencies: 5 + 512 records.
  ASSERT_EQ(lines.size(), size_t(5 + nob * nom));
  model m = grid(nom, nob);
  array2<cplx> gx(nom, nob), gy(nom, nob), gz(nom, nob);
  for (int iob = 1; iob <= nob; ++iob)
    for (int k = 1; k <= nom; ++k) {
      // Element 4 + (iob−1)·nom + k: the header takes elements 0..4, so point 1 at k = 1 is
      // element 5.
      const std::string& rec = lines[4 + (iob - 1) * nom + k];
      // Field c starts at column 1 + 12c, after the leading blank; strtod reads the E12.5 text
      // back, and writing it again must reproduce the same digits.
      auto field = [&](int c) { return std::strtod(rec.substr(1 + 12 * c, 12).c_str(), nullptr); };
      gx(k, iob) = {field(0), field(1)};
      gy(k, iob) = {field(2), field(3)};
      gz(k, iob) = {field(4), field(5)};
    }
  ASSERT_FALSE(run(m, gx, gy, gz));
  EXPECT_EQ(read_file("grfault.axyz"), ref);
}

}  // namespace
}  // namespace varod
