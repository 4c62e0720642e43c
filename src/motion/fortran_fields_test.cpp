/*
 * Checks parse_fortran_real on E, F and D fields, on three-digit exponents that have lost their
 * letter and on a leading plus. It also checks rejection of blank, asterisk, "inf",
 * dangling-exponent and two-number fields, and trim on blanks, tabs and a carriage return.
 */
#include "motion/fortran_fields.h"

#include <gtest/gtest.h>

namespace varod::motion {
namespace {

TEST(FortranFields, RealNumbersInTheirFields) {
  struct c {
    const char* field;
    bool ok;
    double value;
  };
  // " 0.12345+100" has no exponent letter, so an E is inserted before its last sign.
  for (const c& cs : {c{" 0.12345E+02", true, 12.345}, c{"-0.12345E-02", true, -0.0012345},
                      c{" 0.12345+100", true, 0.12345e100}, c{"-0.12345-100", true, -0.12345e-100},
                      c{"   -1.5", true, -1.5}, c{" 0.5D-01", true, 0.05}, c{"+2.0", true, 2.0},
                      c{"", false, 0.0}, c{"   ", false, 0.0}, c{"**********", false, 0.0},
                      c{"inf", false, 0.0}, c{"1.0E", false, 0.0}, c{"1.0 2.0", false, 0.0}}) {
    double v = 0.0;
    EXPECT_EQ(parse_fortran_real(cs.field, v), cs.ok) << cs.field;
    // The value is compared only for accepted fields.
    if (cs.ok) {
      EXPECT_DOUBLE_EQ(v, cs.value) << cs.field;
    }
  }
}

TEST(FortranFields, TrimsBlanksTabsAndACarriageReturn) {
  EXPECT_EQ(trim(" \t 1.5 \r"), "1.5");
  EXPECT_EQ(trim("   "), "");
}

}  // namespace
}  // namespace varod::motion
