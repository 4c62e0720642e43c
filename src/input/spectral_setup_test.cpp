#include "input/spectral_setup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "model/constants.h"

namespace varod {
namespace {

constexpr double kRounding = 1e-12;

TEST(Grid, NomIsTheTruncatedQuotient) {
  // 4096 * 0.01 / 0.1 is 409.59999999999997 in doubles.
  const freq_record g = frequency_grid(4096, 0.01, 0.1);
  EXPECT_EQ(g.io1, 1);
  EXPECT_EQ(g.nom, 409);
  EXPECT_NEAR(g.dom, 0.1533981, 5e-8);
  EXPECT_FALSE(grid_fits_transform(4096, g.nom));

  const freq_record h = frequency_grid(4096, 0.01, 0.02);
  EXPECT_EQ(h.nom, 2048);
  EXPECT_NEAR(h.dom, 2 * pi / 40.96, kRounding);
  EXPECT_TRUE(grid_fits_transform(4096, h.nom));
}

TEST(Grid, ConversionToIntegerSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(truncate_saturating(nan), INT_MAX);
  EXPECT_EQ(truncate_saturating(inf), INT_MAX);
  EXPECT_EQ(truncate_saturating(1e300), INT_MAX);
  EXPECT_EQ(truncate_saturating(2147483648.0), INT_MAX);
  EXPECT_EQ(truncate_saturating(2147483647.9), INT_MAX);
  EXPECT_EQ(truncate_saturating(2147483646.9), 2147483646);
  EXPECT_EQ(truncate_saturating(-3.7), -3);
  EXPECT_EQ(truncate_saturating(-inf), INT_MIN);
  // A grid whose quotient overflows comes out far above every limit.
  EXPECT_EQ(frequency_grid(1 << 30, 1e300, 1e-300).nom, INT_MAX);
}

TEST(Grid, FitsTheTransformOnlyForPowersOfTwoAtTwiceNom) {
  struct c {
    int nt, nom;
    bool fits;
  };
  for (const c& x : {c{512, 256, true}, c{2, 1, true}, c{8192, 4096, true}, c{4096, 409, false},
                     c{1000, 500, false}, c{512, 255, false}, c{1, 0, false}, c{0, 0, false},
                     c{-4, -2, false}, c{512, INT_MAX, false}}) {
    EXPECT_EQ(grid_fits_transform(x.nt, x.nom), x.fits) << x.nt << " " << x.nom;
  }
}

TEST(FFunction, ModulusAtOneHertzForFourSubFaults) {
  // nf = 4, tlc = 0.5 s, 1 Hz: om*tlc = pi.
  const double om = 2 * pi;
  EXPECT_NEAR(f_function_modulus(1, 2, om, 0.5), 1.1296, 5e-5);
  // |1 + 1/(1 - i pi)| in closed form: 1/(1 - i pi) = (1 + i pi)/(1 + pi^2).
  const double re = 1 + 1 / (1 + pi * pi), im = pi / (1 + pi * pi);
  EXPECT_NEAR(f_function_modulus(1, 2, om, 0.5), std::sqrt(re * re + im * im), kRounding);
  // sin(pi)/pi is 0 up to rounding.
  EXPECT_NEAR(f_function_modulus(0, 2, om, 0.5), 1, 1e-15);
  // Every iffun other than 0 is the single-pole form.
  EXPECT_EQ(f_function_modulus(2, 2, om, 0.5), f_function_modulus(1, 2, om, 0.5));
  EXPECT_EQ(f_function_modulus(-1, 2, om, 0.5), f_function_modulus(1, 2, om, 0.5));
}

TEST(FFunction, LimitsOfTheTwoForms) {
  for (double om : {0.6, 6.0, 60.0}) {
    // One sub-fault: F = 1 whatever the form.
    EXPECT_EQ(f_function_modulus(0, 1, om, 0.4), 1);
    EXPECT_EQ(f_function_modulus(1, 1, om, 0.4), 1);
    // tlc = 0 with the sinc form: sin(x)/x takes its limit 1, F = snf.
    EXPECT_NEAR(f_function_modulus(0, std::sqrt(6.0), om, 0), std::sqrt(6.0), kRounding);
  }
}

TEST(ObservationPoint, AtASubFaultCentreOnlyWhenTheDistanceIsZero) {
  EXPECT_TRUE(at_subfault_centre(500, -433, 4750, 500, -433, 4750));
  EXPECT_FALSE(at_subfault_centre(500, -433, 0, 500, -433, 4750));  // straight above
  EXPECT_FALSE(at_subfault_centre(500.001, -433, 4750, 500, -433, 4750));
  // A difference whose square underflows is a distance of 0 to the Green function.
  EXPECT_TRUE(at_subfault_centre(1e-170, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace varod
