// The comparison used against the independent implementation's runs must
// itself catch differences and allow only the two agreed exceptions.

#include "support/compare_numbers.h"

#include <gtest/gtest.h>

namespace varod::support {
namespace {

struct compare_case {
  const char* expected;
  const char* actual;
  bool same;
};

TEST(CompareNumbers, AllowsOnlyLastDigitAndNoise) {
  const compare_case cases[] = {
      {" 0.12346E+03-0.12346E-02\n", " 0.12346E+03-0.12346E-02\n", true},
      {" 0.12346E+03-0.12346E-02\n", " 0.12347E+03-0.12346E-02\n", true},   // last digit
      {" 0.12346E+03-0.12346E-02\n", " 0.12348E+03-0.12346E-02\n", false},  // two units
      {" 0.99999E+00\n", " 0.10000E+01\n", true},                           // carry at a boundary
      {" 0.10000-100 0.1E+01\n", " 0.10001-100 0.1E+01\n", true},
      {"  1.0,\n 0.1E-13,\n", "  1.0,\n 0.3E-14,\n", true},  // noise far below its column
      {"  1.0,\n 0.1E-03,\n", "  1.0,\n 0.3E-03,\n", false},
      {"   OB NUM.=    1,\n", "   OB NUM.=    2,\n", false},  // integers agree exactly
      {" Freq (%) =\n", " Freq(%) =\n", false},               // text exactly
      {"a\nb\n", "a\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_numbers(c.expected, c.actual).same, c.same) << c.expected << c.actual;
  }
}

TEST(CompareNumbers, SkipsFreeLines) {
  EXPECT_TRUE(compare_numbers("x\nfree 1\ny\n", "x\nother\ny\n", 1e-9, {1}).same);
}

}  // namespace
}  // namespace varod::support
