#include "green/quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varod {
namespace {

strc_record medium(double qp, double fp, double qs, double fs) {
  strc_record s;
  s.qp = qp;
  s.fp = fp;
  s.qs = qs;
  s.fs = fs;
  return s;
}

TEST(qpqs, power_law_with_its_floor) {
  struct row {
    double qp, fp, freq, expected;
  };
  const row rows[] = {
      {100, 0.0, 0.3, 100},  // no frequency dependence
      {100, 0.0, 25, 100},
      {100, 0.5, 0.25, 100},                  // below 1 Hz the floor holds
      {100, 0.5, 1.0, 100},                   // at 1 Hz the power law meets it
      {100, 0.5, 10, 100 * std::sqrt(10.0)},  // above: Q0 f^n
      {100, -0.5, 0.25, 200},                 // negative exponent: floor above 1 Hz
      {100, -0.5, 4, 100},
      {0, 0.7, 5, 0},  // 0 is not below 0
  };
  for (const row& r : rows) {
    // P and S take the same law from their own members, independently.
    double qpe = -1, qse = -1;
    qpqs(medium(r.qp, r.fp, 3 * r.qp, r.fp), r.freq, qpe, qse);
    EXPECT_DOUBLE_EQ(qpe, r.expected) << r.qp << " " << r.fp << " " << r.freq;
    EXPECT_DOUBLE_EQ(qse, 3 * r.expected) << r.qp << " " << r.fp << " " << r.freq;
    qpqs(medium(7, 0, r.qp, r.fp), r.freq, qpe, qse);
    EXPECT_EQ(qpe, 7);
    EXPECT_DOUBLE_EQ(qse, r.expected);
  }
}

TEST(qpqs, nan_from_the_power_passes_through) {
  // A negative frequency to a fractional power is NaN; the strict floor
  // comparison is false for it, so it is not replaced.
  double qpe = 0, qse = 0;
  qpqs(medium(100, 0.5, 50, 0), -2.0, qpe, qse);
  EXPECT_TRUE(std::isnan(qpe));
  EXPECT_EQ(qse, 50);
}

}  // namespace
}  // namespace varod
