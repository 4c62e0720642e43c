/*
 * Tests the result-file reader on an inline sample with touching negative fields and odd
 * exponents, on a reference run file and a CRLF copy, on a table of malformed inputs whose
 * messages are matched as substrings, on a missing path, and on a first frequency index above 1.
 */
#include "motion/result_spectra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/files.h"

namespace varod::motion {
namespace {

using cd = std::complex<double>;

// Header, count, three empty records, then one point of three frequencies:
// negative fields touch, one value has a three-digit exponent without its
// letter, one a D exponent.
const char* const kGood =
    "   0.613592         1         3\n"
    "          1\n"
    "\n"
    "\n"
    "\n"
    " -0.41577E-02-0.69580E-02 0.91238E-02 0.82709E-02 0.27891E-02 0.24951E-02\n"
    "  0.10000E+01 0.00000E+00-0.12345-100 0.50000E-01 0.10000D+02-0.10000E+00\n"
    " -0.10000E-01-0.20000E-01-0.30000E-01-0.40000E-01-0.50000E-01-0.60000E-01\n";

// Every parse uses the name "grfault.axyz", so each error message starts with that prefix. The
// malformed-input test relies on it.
result_spectra read(const std::string& text) {
  std::istringstream in(text);
  return read_result_spectra(in, "grfault.axyz");
}

TEST(ResultSpectra, ReadsTheFixedColumns) {
  const auto r = read(kGood);
  // The header value is compared within a few ulps, while the spectrum values below must equal
  // their literals exactly.
  EXPECT_DOUBLE_EQ(r.dom, 0.613592);
  EXPECT_EQ(r.io1, 1);
  EXPECT_EQ(r.nom, 3);
  ASSERT_EQ(r.points.size(), 1u);
  const auto& p = r.points[0];
  ASSERT_EQ(p.x.size(), 3u);
  EXPECT_EQ(p.x[0], cd(-0.41577e-2, -0.69580e-2));
  EXPECT_EQ(p.y[0], cd(0.91238e-2, 0.82709e-2));
  EXPECT_EQ(p.z[0], cd(0.27891e-2, 0.24951e-2));
  // The field "-0.12345-100" has a three-digit exponent and no letter, and it reads as
  // -0.12345e-100.
  EXPECT_EQ(p.y[1], cd(-0.12345e-100, 0.05));
  // The D exponent in "0.10000D+02" reads as 10.
  EXPECT_EQ(p.z[1], cd(10.0, -0.1));
  // The third record packs all six negative fields with no blank between them.
  EXPECT_EQ(p.z[2], cd(-0.05, -0.06));
}

TEST(ResultSpectra, ReadsAWholeRunAndToleratesLineEndsAndTrailingBlankLines) {
  // This reference run is expected to hold 3 points of 256 frequencies each.
  const auto r = read_result_spectra(varod::support::source_tree() / "tests/reference" /
                                     "ref01_small/grfault.axyz");
  EXPECT_EQ(r.nom, 256);
  ASSERT_EQ(r.points.size(), 3u);
  EXPECT_EQ(r.points[0].x[0], cd(-0.41577e-2, -0.69580e-2));
  EXPECT_EQ(r.points[2].x.size(), 256u);

  std::string crlf;
  // Builds a CRLF copy of kGood by putting '\r' before each '\n'.
  for (char c : std::string(kGood)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // The trailing "\r\n\n" adds two blank records after the last block, and they must be accepted.
  EXPECT_EQ(read(crlf + "\r\n\n").points[0].z[2], cd(-0.05, -0.06));
}

// Every fault names the record (or says where the file ended) and why.
TEST(ResultSpectra, RejectsMalformedFilesNamingTheRecord) {
  // The header, the count and three blank records make five records, so the first data record is
  // record 6.
  const std::string head = "   0.613592         1         3\n          1\n\n\n\n";
  const std::string rec =
      " -0.41577E-02-0.69580E-02 0.91238E-02 0.82709E-02 0.27891E-02 0.24951E-02\n";
  struct c {
    std::string text, message;
  };
  // Each message is looked for after "grfault.axyz: ", so it must match the start of the detail
  // exactly as read_result_spectra words it.
  const c cases[] = {
      {"", "the file is empty"},
      {"   ******** 1 3\n", "record 1: expected the header"},
      {"   0.613592         1\n", "record 1: expected the header"},
      {"   0.000000         1         3\n",
       "record 1: the frequency step dom must be a positive number"},
      {"   0.613592         0         3\n", "record 1: the frequency indices"},
      {"   0.613592         4         3\n", "record 1: the frequency indices"},
      {"   0.613592         1         3\n", "the file ends after record 1"},
      {"   0.613592         1         3\n       two\n",
       "record 2: expected the number of observation points"},
      {"   0.613592         1         3\n         -1\n",
       "record 2: the number of observation points"},
      {"   0.613592         1         3\n          1\n\n 0.1\n",
       "record 4: expected an empty record"},
      {head + rec + rec,
       "the file ends after record 7; the header announces 8 records (1 points x 3 frequencies): "
       "the file is truncated"},
      {head + rec + " -0.41577E-02-0.69580E-02 0.91238E-02 0.82709E-02 0.27891E-02\n" + rec,
       "record 7: expected six numbers of 12 columns each from column 2 (point 1, frequency index "
       "2); Im z in columns 62-73 is ''"},
      {head + rec + " -0.41577E-02************ 0.91238E-02 0.82709E-02 0.27891E-02 0.24951E-02\n" +
           rec,
       "record 7: expected six numbers of 12 columns each from column 2 (point 1, frequency index "
       "2); Im x in columns 14-25 is '************'"},
      {head + rec + " -0.41577E-02         NaN 0.91238E-02 0.82709E-02 0.27891E-02 0.24951E-02\n" +
           rec,
       "record 7: expected six numbers"},
      {head + rec + rec +
           " -0.41577E-02-0.69580E-02 0.91238E-02 0.82709E-02 0.27891E-02 0.24951E-02 7\n",
       "record 8: unexpected text after column 73 (point 1, frequency index 3)"},
      {head + rec + rec + rec + "\n" + rec,
       "record 10: more records than the header announces (1 points x 3 frequencies)"},
  };
  for (const c& cs : cases) {
    try {
      read(cs.text);
      // Reached only if the text parsed without throwing. An exception other than input_error
      // leaves the loop and fails the test.
      ADD_FAILURE() << "accepted: " << cs.text;
    } catch (const input_error& e) {
      EXPECT_NE(std::string(e.what()).find("grfault.axyz: " + cs.message), std::string::npos)
          << e.what() << "\nexpected: " << cs.message;
    }
  }
}

TEST(ResultSpectra, MissingFileIsAReadFailure) {
  // An open failure is a read_error, which is distinct from the input_error used for layout
  // faults.
  EXPECT_THROW(read_result_spectra(std::filesystem::path("no/such/grfault.axyz")), read_error);
}

TEST(ResultSpectra, FirstIndexAboveOneLeavesTheLowerBinsZero) {
  // With io1 = 2 the two records fill the bins k = 2 and 3.
  const auto r = read(
      "   0.100000         2         3\n          1\n\n\n\n"
      "  0.10000E+01 0.00000E+00 0.20000E+01 0.00000E+00 0.30000E+01 0.00000E+00\n"
      "  0.40000E+01 0.00000E+00 0.50000E+01 0.00000E+00 0.60000E+01 0.00000E+00\n");
  ASSERT_EQ(r.points[0].x.size(), 3u);
  // The bin below io1 holds the zero inserted before reading.
  EXPECT_EQ(r.points[0].x[0], cd(0.0, 0.0));
  EXPECT_EQ(r.points[0].x[1], cd(1.0, 0.0));
  EXPECT_EQ(r.points[0].z[2], cd(6.0, 0.0));
}

}  // namespace
}  // namespace varod::motion
