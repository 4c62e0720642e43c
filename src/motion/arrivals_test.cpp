#include "motion/arrivals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varod::motion {
namespace {

constexpr double kRounding = 1e-12;

// Two sub-faults 7071 m and 8000 m from the point; one that does not slip,
// nearer still, radiates nothing.
TEST(Arrivals, FirstPAndLastSWithTheSourceDuration) {
  fault_geometry f;
  f.subfaults = {{{0.0, 0.0, 5000.0}, 1.0, 0.0, 0.5, 1.0},
                 {{3000.0, 4000.0, 8000.0}, 1.0, 0.0, 2.0, 2.5},
                 {{3000.0, 4000.0, 10.0}, 0.0, 0.0, 1.0, 0.0}};
  const double r1 = std::sqrt(3000.0 * 3000 + 4000.0 * 4000 + 5000.0 * 5000), r2 = 8000.0;
  const arrivals a = arrivals_at(f, 6000.0, 3500.0, 0, 0.4, {3000.0, 4000.0, 0.0});
  EXPECT_NEAR(a.first_p, std::min(1.0 + r1 / 6000, 2.5 + r2 / 6000), kRounding);
  EXPECT_NEAR(a.first_s, std::min(1.0 + r1 / 3500, 2.5 + r2 / 3500), kRounding);
  EXPECT_NEAR(a.last_s, std::max(1.0 + r1 / 3500, 2.5 + r2 / 3500), kRounding);
  // 3/fc of each source plus the sinc F-function's 2 tlc.
  EXPECT_NEAR(a.end_of_motion, std::max(1.0 + r1 / 3500 + 6.0, 2.5 + r2 / 3500 + 1.5) + 0.8,
              kRounding);
  EXPECT_NEAR(source_duration(1.0, 1, 0.5), 3.0 + 1.5, kRounding);
}

}  // namespace
}  // namespace varod::motion
