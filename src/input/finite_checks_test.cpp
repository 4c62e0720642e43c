#include "input/finite_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/constants.h"

namespace varod {
namespace {

TEST(SourceSpectrumSum, PositiveOnAnOrdinaryGridAndZeroOrInfiniteWhenItCannotBeScaled) {
  // 256 frequencies up to 25 Hz, step 2 pi/(512*0.02) rad/s.
  const freq_record grid{2 * pi / (512 * 0.02), 1, 256};
  const double ordinary = source_spectrum_sum(grid, 1.0, 8.0, 4.0);
  EXPECT_GT(ordinary, 0);
  EXPECT_TRUE(std::isfinite(ordinary));
  // fmax far below the first frequency: (f/fmax)^8 overflows and the high
  // cut removes the whole band.
  EXPECT_EQ(source_spectrum_sum(grid, 1.0, 1e-300, 4.0), 0);
  // A corner far below the first frequency underflows the omega-squared factor.
  EXPECT_EQ(source_spectrum_sum(grid, 1e-300, 8.0, 4.0), 0);
  // A step so large that om^2 overflows.
  const freq_record huge{1e160, 1, 4};
  EXPECT_FALSE(std::isfinite(source_spectrum_sum(huge, 1e170, 1e170, 1.0)));
}

}  // namespace
}  // namespace varod
