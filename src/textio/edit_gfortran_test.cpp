// Cross-check of the Fw.d, Ew.d and Iw fields against gfortran's, in its
// round-compatible mode (RC: nearest, exact ties away from zero). A small
// Fortran program is built at test time and fed the same doubles, passed as
// their bit patterns so that no decimal reading stands between the two.

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "textio/edit.h"

namespace varod::textio {
namespace {

namespace fs = std::filesystem;

// One real field of the cross-check: kind is 'E' or 'F', with width w and d decimals. Each entry
// of reals becomes one Fortran descriptor and one edit_e or edit_f call, in the same order.
struct descriptor {
  char kind;
  int w, d;
};

// Every width the program writes, and narrow ones that drop the 0 or overflow.
const descriptor reals[] = {
    {'E', 12, 5}, {'E', 12, 4}, {'E', 15, 7}, {'E', 17, 5}, {'E', 9, 3},
    {'E', 10, 1}, {'F', 8, 4},  {'F', 9, 3},  {'F', 12, 4}, {'F', 10, 6},
    {'F', 5, 1},  {'F', 6, 4},  {'F', 9, 2},  {'F', 7, 3},  {'F', 5, 0},
};
// Field j of each ints.out line is compared with edit_i at integer_widths[j], so this list must
// match the I3, I5, I10, I11 written into the Fortran program's integer format.
const int integer_widths[] = {3, 5, 10, 11};

// Builds "(RC,E12.5,"|",E12.4,"|",...)". The RC descriptor selects gfortran's round-compatible
// mode, and each real descriptor is followed by a quoted bar that split later cuts on.
std::string fortran_format() {
  std::string f = "(RC";
  for (const auto& r : reals) {
    f += ",";
    f += r.kind;
    f += std::to_string(r.w) + "." + std::to_string(r.d) + ",\"|\"";
  }
  // The four characters are the comma, quote, bar and quote after the last descriptor. Dropping
  // them gives exactly std::size(reals) fields per line.
  f.resize(f.size() - 4);  // the last separator
  return f + ")";
}

std::string program() {
  std::string items;
  // Gives "v, v, ..., v", one v per descriptor, so every value goes through every real field on
  // one output line.
  for (std::size_t k = 0; k < std::size(reals); ++k) items += k ? ", v" : "v";
  return "program crosscheck\n"
         "  implicit none\n"
         "  integer(kind=8) :: bits\n"
         "  double precision :: v\n"
         "  integer :: n, ios\n"
         "  open(10, file='reals.txt', status='old')\n"
         "  open(11, file='reals.out', status='replace')\n"
         "  do\n"
         "    read(10, *, iostat=ios) bits\n"
         "    if (ios /= 0) exit\n"
         "    v = transfer(bits, v)\n"
         "    write(11, '" +
         fortran_format() + "') " + items +
         "\n"
         "  end do\n"
         "  close(11)\n"
         "  open(12, file='ints.txt', status='old')\n"
         "  open(13, file='ints.out', status='replace')\n"
         "  do\n"
         "    read(12, *, iostat=ios) n\n"
         "    if (ios /= 0) exit\n"
         "    write(13, '(I3,\"|\",I5,\"|\",I10,\"|\",I11)') n, n, n, n\n"
         "  end do\n"
         "  close(13)\n"
         "end program crosscheck\n";
}

// The fixed seeds make every run compare the same values. g() yields any bit pattern, negatives
// included, and isfinite drops the NaNs and infinities.
std::vector<double> values() {
  std::vector<double> v;
  std::mt19937_64 g(1992);
  for (int i = 0; i < 3000; ++i) {  // any finite double, subnormals included
    const double x = std::bit_cast<double>(g());
    if (std::isfinite(x)) v.push_back(x);
  }
  std::uniform_real_distribution<double> mag(-8, 8), unit(-1, 1);
  for (int i = 0; i < 6000; ++i) v.push_back(unit(g) * std::pow(10.0, mag(g)));
  // ldexp(odd, -k) is odd/2^k, an exact tie at k-1 decimals. For example, k = 3 and m = 0 give 1/8
  // = 0.125, halfway at 2 decimals.
  for (int k = 1; k <= 12; ++k) {  // exact ties at k-1 decimals
    for (int m = 0; m < 60; ++m) v.push_back(std::ldexp(2.0 * (m * 53 % 1999) + 1, -k));
  }
  // Multiples of ten plus 5 are ties at significant digits. For example, m = 0 gives 15, a tie
  // when written as E with one digit.
  for (int m = 0; m < 300; ++m) {  // exact ties at significant digits
    const double t = static_cast<double>((m * 7919 % 99999 + 1) * 10 + 5);
    v.push_back(t);
    v.push_back(t * 100);
  }
  for (double t : {6.25, 0.125, 2.5, 0.5, 0.0025, 999.99995, 999.99996, 9.99999e-100, 1.0e-101,
                   1.0e99, 999995.0, 0.0, 1.7976931348623157e308, 5e-324}) {
    v.push_back(t);
  }
  // s * 10^k sits where fixed rounding carries into a new digit, such as 0.995 to two decimals
  // becoming 1.00.
  for (int k = -10; k <= 10; ++k) {  // near rounding boundaries of the fixed fields
    const double p = std::pow(10.0, k);
    for (double s : {0.5, 0.95, 0.995, 0.99995, 9.5, 99.5}) v.push_back(s * p);
  }
  // base fixes the originals, so the appended values are not visited again. Each original gets its
  // negative, and every fourth one gets its two neighbours.
  const std::size_t base = v.size();
  for (std::size_t i = 0; i < base; ++i) {
    v.push_back(-v[i]);
    if (i % 4 == 0) {
      v.push_back(std::nextafter(v[i], 0.0));
      v.push_back(std::nextafter(v[i], HUGE_VAL));
    }
  }
  return v;
}

// A missing file gives no lines, which the size assertions below then report.
std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> l;
  for (std::string s; std::getline(in, s);) l.push_back(s);
  return l;
}

// n bars give n+1 fields, and an empty string gives one empty field.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (std::size_t bar; (bar = s.find('|', start)) != std::string::npos; start = bar + 1) {
    f.push_back(s.substr(start, bar - start));
  }
  f.push_back(s.substr(start));
  return f;
}

// gfortran keeps the minus sign of a negative value that rounds to zero
// (and of -0); these fields are written without it here, so they are not
// compared.
bool signed_zero(const std::string& field) {
  // A minus sign with no nonzero digit, such as "-0.0000".
  return field.find('-') != std::string::npos &&
         field.find_first_of("123456789") == std::string::npos;
}

// The test is skipped without gfortran. The temporary directory is unique through mkdtemp, and
// cleanup removes it even when an ASSERT returns early.
TEST(edit_gfortran, fields_match_round_compatible_gfortran) {
  if (std::system("gfortran --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "gfortran is not installed";
  }
  std::string tmpl = (fs::temp_directory_path() / "varod_gfortran_XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  struct remove_at_end {
    fs::path p;
    ~remove_at_end() { fs::remove_all(p); }
  } cleanup{dir};

  const auto v = values();
  std::vector<int> ints = {0,      1,       -1,      9,           -9,       99,    -99,
                           100,    -100,    999,     1000,        -999,     99999, -9999,
                           100000, INT_MAX, INT_MIN, INT_MIN + 1, 123456789};
  std::mt19937 g(2009);
  for (int i = 0; i < 2000; ++i) ints.push_back(static_cast<int>(g()) >> (i % 31));
  {
    // The streams live in this block, so they close and flush before the compiler and the program
    // read the files.
    std::ofstream(dir / "crosscheck.f90") << program();
    std::ofstream r(dir / "reals.txt");
    // The bits are written as a decimal int64, so the program reads them into integer(kind=8) and
    // transfer rebuilds the identical double.
    for (double x : v) r << std::bit_cast<std::int64_t>(x) << '\n';
    std::ofstream n(dir / "ints.txt");
    for (int x : ints) n << x << '\n';
  }
  // -ffree-line-length-none admits the write statement, which carries the whole long format on one
  // line.
  const std::string run =
      "cd '" + dir.string() +
      "' && gfortran -O0 -ffree-line-length-none -o crosscheck crosscheck.f90 && ./crosscheck";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;

  const auto real_lines = lines_of(dir / "reals.out");
  // There is one output line per value. The return values of edit_e and edit_f are ignored because
  // the asterisks themselves are compared as text.
  ASSERT_EQ(real_lines.size(), v.size());
  long compared = 0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const auto theirs = split(real_lines[k]);
    ASSERT_EQ(theirs.size(), std::size(reals));
    for (std::size_t j = 0; j < std::size(reals); ++j) {
      if (signed_zero(theirs[j])) continue;
      const auto& r = reals[j];
      std::string ours;
      if (r.kind == 'E') {
        edit_e(ours, v[k], r.w, r.d);
      } else {
        edit_f(ours, v[k], r.w, r.d);
      }
      ++compared;
      ASSERT_EQ(ours, theirs[j]) << r.kind << r.w << '.' << r.d << " of "
                                 << std::bit_cast<std::int64_t>(v[k]) << " (" << v[k] << ")";
    }
  }
  // Guards against every field having been skipped as a signed zero.
  EXPECT_GT(compared, 0);

  const auto int_lines = lines_of(dir / "ints.out");
  ASSERT_EQ(int_lines.size(), ints.size());
  for (std::size_t k = 0; k < ints.size(); ++k) {
    const auto theirs = split(int_lines[k]);
    ASSERT_EQ(theirs.size(), std::size(integer_widths));
    for (std::size_t j = 0; j < std::size(integer_widths); ++j) {
      std::string ours;
      edit_i(ours, ints[k], integer_widths[j]);
      ASSERT_EQ(ours, theirs[j]) << "I" << integer_widths[j] << " of " << ints[k];
    }
  }
}

}  // namespace
}  // namespace varod::textio
