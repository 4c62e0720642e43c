// The fast synthesis against the step-by-step one (varod2009-reference, the
// same program with the response evaluated formula by formula), and the
// fast synthesis on one and several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace varod::support {
namespace {

// Values that only rounding noise separates: below this fraction of the
// largest magnitude of the same component at the same point (a component
// that vanishes by symmetry, for instance) the digits may differ.
constexpr double kNoise = 1e-9;

struct run_case {
  int igreen;
  int iffun;
  bool q;  // attenuation on
};

std::string name_of(const run_case& c) {
  return "igreen" + std::to_string(c.igreen) + "_iffun" + std::to_string(c.iffun) +
         (c.q ? "_q" : "_noq");
}

// A 6 km x 4 km fault of strike 0 and dip 60 deg in 3 x 2 sub-faults of
// 2 km (one without slip), its deepest edge 10 km deep at y = 10 km. With
// strike 0 the sub-fault centres lie at x = 1, 3, 5 km and y = 10 km minus
// 500 m or 1500 m times 2 cos(60 deg), which rounds to 9500 m and 8500 m
// exactly: points 1 and 2 stand straight above sub-faults 1 and 5. Blend
// band 1 to 3 Hz over frequencies up to 50 Hz.
std::string control(const run_case& c, int nl = 3, int nw = 2, int nt = 512) {
  std::ostringstream s;
  s << "synthesis paths\nTime step dt (s) and nt\n0.01," << nt << "\ntmin\n0.02\n";
  s << "Medium\nrho,vp,qp,fp,vs,qs,fs\n2.7,6000.0," << (c.q ? "150.0" : "0.0") << ",0.6,3460.0,"
    << (c.q ? "100.0" : "0.0") << ",0.7\n";
  s << "Fault plane\nL,W,NL,NW\n"
    << 2000 * nl << ".0," << 2000 * nw << ".0," << nl << "," << nw << "\n";
  s << "Rupture\n0.5,0.0,60.0,2800.0,0.1,123\nHypocentre\n3000.0,9000.0,9000.0\n";
  s << "Fault origin\n0.0,10000.0,10000.0\nSub-faults\n";
  for (int k = 1; k <= nl * nw; ++k) {
    const double slip = k == 4 ? 0.0 : 0.5 + 0.1 * k;
    s << k << "," << slip << "," << 60 + 7 * k << ",30.0,1.0,8.0,4.0\n";
  }
  s << "Boore\nfphs,niter,seed\n1.0,2,517\nRadiation\nftr1,ftr2\n1.0,3.0\n";
  s << "F-function\niffun,tlc\n" << c.iffun << ",0.3\nGreen\nigreen\n" << c.igreen << "\n";
  s << "Sign\nisign\n1\nPoints\nnob\n4\nNo.,X,Y,Z\n";
  s << "1,1000.0,9500.0,0.0\n2,3000.0,8500.0,0.0\n3,9000.0,2000.0,0.0\n4,-4000.0,15000.0,500.0\n";
  return s.str();
}

program_run run_binary(const std::string& binary, const std::string& control_text,
                       const std::string& env = "") {
  const auto dir = fresh_directory();
  put_file(dir, "control.csv", control_text);
  return run_in(dir, "control.csv\n", binary, env);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The numbers of a record of grfault.axyz: 1X, then six fields of 12 columns.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> f;
  for (std::size_t at = 1; at + 12 <= line.size(); at += 12) f.push_back(line.substr(at, 12));
  return f;
}

// True when a and b (Ew.d texts of the same width) differ by one unit in
// their last digit: the same value printed on either side of a rounding
// boundary.
bool last_digit_apart(const std::string& a, const std::string& b) {
  const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
  const std::size_t e = a.find_first_of("E+-", a.find('.'));
  if (e == std::string::npos || a.substr(e) != b.substr(e)) return false;  // exponents
  const int digits = static_cast<int>(e - a.find('.') - 1);
  const double unit = std::pow(10.0, std::atoi(a.c_str() + e + (a[e] == 'E' ? 1 : 0)) - digits);
  return std::fabs(std::fabs(x - y) - unit) < 0.01 * unit;
}

// Compares two result files under the two rules: equal text, or a last
// digit one apart, or both values below kNoise of the largest magnitude of
// their component (x, y or z, real and imaginary parts) at their point.
// Returns "" or the first difference.
std::string compare_results(const std::string& expected, const std::string& actual) {
  const auto e = lines_of(expected), a = lines_of(actual);
  if (e.size() != a.size()) return "line counts differ";
  if (e.size() < 5) return "no header";
  for (int i = 0; i < 5; ++i)
    if (e[i] != a[i]) return "header line " + std::to_string(i + 1) + " differs";
  const int nom = std::atoi(e[0].c_str() + 21);  // (1X,F10.6,2I10): the second integer
  if (nom <= 0 || (e.size() - 5) % nom != 0) return "bad layout";
  int last_digit = 0;
  for (std::size_t start = 5; start < e.size(); start += static_cast<std::size_t>(nom)) {
    double largest[3] = {0, 0, 0};
    for (int k = 0; k < nom; ++k) {
      const auto f = fields_of(e[start + k]);
      for (std::size_t j = 0; j < f.size(); ++j)
        largest[j / 2] = std::max(largest[j / 2], std::fabs(std::strtod(f[j].c_str(), nullptr)));
    }
    for (int k = 0; k < nom; ++k) {
      const std::size_t line = start + static_cast<std::size_t>(k);
      const auto fe = fields_of(e[line]), fa = fields_of(a[line]);
      if (fe.size() != 6 || fa.size() != 6) return "line " + std::to_string(line + 1) + ": fields";
      for (std::size_t j = 0; j < 6; ++j) {
        if (fe[j] == fa[j]) continue;
        const double x = std::strtod(fe[j].c_str(), nullptr);
        const double y = std::strtod(fa[j].c_str(), nullptr);
        const double floor = kNoise * largest[j / 2];
        if (std::fabs(x) < floor && std::fabs(y) < floor) continue;
        if (last_digit_apart(fe[j], fa[j])) {
          ++last_digit;
          continue;
        }
        return "line " + std::to_string(line + 1) + ", field " + std::to_string(j + 1) + ": " +
               fe[j] + " vs " + fa[j];
      }
    }
  }
  // A last digit at a rounding boundary is rare: one value in thousands
  // would mean differences far beyond rounding.
  if (last_digit * 1000 > static_cast<int>(e.size() - 5) * 6)
    return std::to_string(last_digit) + " last digits apart";
  return "";
}

class SynthesisPaths : public ::testing::TestWithParam<run_case> {};

TEST_P(SynthesisPaths, FastAgreesWithTheStepByStepPathToThePrintedDigits) {
  const std::string text = control(GetParam());
  const auto fast = run_binary(varod_binary(), text);
  const auto ref = run_binary(VAROD2009_REFERENCE_BINARY, text);
  ASSERT_EQ(fast.status, 0) << fast.err;
  ASSERT_EQ(ref.status, 0) << ref.err;
  EXPECT_EQ(fast.out, ref.out);
  for (const char* name : run_files) {
    ASSERT_TRUE(fast.has(name) && ref.has(name)) << name;
    if (std::string(name) == "grfault.axyz") {
      EXPECT_EQ(compare_results(ref.file(name), fast.file(name)), "");
    } else {
      // The source stage and the logs do not depend on the synthesis.
      EXPECT_EQ(fast.file(name), ref.file(name)) << name;
    }
  }
}

std::vector<run_case> every_choice() {
  std::vector<run_case> cases;
  for (int igreen = 0; igreen <= 3; ++igreen)
    for (int iffun : {0, 1})
      for (bool q : {true, false}) cases.push_back({igreen, iffun, q});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Choices, SynthesisPaths, ::testing::ValuesIn(every_choice()),
                         [](const auto& info) { return name_of(info.param); });

TEST(SynthesisThreads, EveryFileIsTheSameBytesForAnyNumberOfThreads) {
  // 15 sub-faults and 1024 samples: both the source stage and the synthesis
  // share out work among the threads.
  const std::string text = control({0, 1, true}, 5, 3, 1024);
  const auto one = run_binary(varod_binary(), text, "OMP_NUM_THREADS=1");
  ASSERT_EQ(one.status, 0) << one.err;
  for (const char* threads : {"2", "3"}) {
    const auto many = run_binary(varod_binary(), text, std::string("OMP_NUM_THREADS=") + threads);
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.out, one.out) << threads << " threads: console";
    for (const char* name : run_files) {
      EXPECT_TRUE(many.file(name) == one.file(name)) << threads << " threads: " << name;
    }
  }
}

// The batch of the synthesis has one body per instruction set; forced to
// each (VAROD_SIMD), a run writes the same bytes. Where the processor lacks
// a set, the variable falls back to the best it has, and the test compares
// that with itself.
TEST(SynthesisInstructionSets, EveryFileIsTheSameBytesOnEverySet) {
  const std::string text = control({0, 1, true}, 5, 3, 1024);
  const auto plain = run_binary(varod_binary(), text, "VAROD_SIMD=sse2");
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* set : {"avx2", "avx512"}) {
    const auto wide = run_binary(varod_binary(), text, std::string("VAROD_SIMD=") + set);
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(wide.out, plain.out) << set << ": console";
    for (const char* name : run_files) {
      EXPECT_TRUE(wide.file(name) == plain.file(name)) << set << ": " << name;
    }
  }
}

TEST(SynthesisThreads, AStopInTheSourceStageEndsEveryThread) {
  // Sub-fault 9 of 15 has a corner frequency so high that its window holds
  // no sample: the run stops there, with the lines of sub-faults 1 to 9 only.
  std::string text = control({0, 1, true}, 5, 3, 1024);
  const std::string row = "\n9,";
  const auto at = text.find(row);
  ASSERT_NE(at, std::string::npos);
  const auto end = text.find('\n', at + 1);
  text.replace(at + 1, end - at - 1, "9,1.0,80,0.0,1000.0,8.0,4.0");
  const auto r = run_binary(varod_binary(), text, "OMP_NUM_THREADS=2");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find(" Fault No. = 9\n Boore Envelope Function is stored in boore-env.csv\n"
                       " from Boore: the window of sub-fault 9 holds no sample\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Fault No. = 10"), std::string::npos);
  EXPECT_FALSE(r.has("grfault.axyz"));
}

}  // namespace
}  // namespace varod::support
