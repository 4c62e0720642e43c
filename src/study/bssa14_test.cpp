#include "study/bssa14.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/files.h"

namespace varod::study {
namespace {

// The table and the checks give six to nine digits.
constexpr double kSixDigits = 5e-6;

double relative(double a, double b) { return std::fabs(a / b - 1.0); }

// One case worked through the equations with the PGA row of the table
// (e2 0.2459, e4 1.431, e5 0.05053, Mh 5.5, c1 -1.134, c2 0.1917,
// c3 -0.008088, Mref 4.5, Rref 1, h 4.5, c -0.6, Vc 1500, Vref 760, f1 0,
// f3 0.1, f4 -0.15, f5 -0.00701): M 4, normal faulting, Rjb 20 km, Vs30 400 m/s.
TEST(Bssa14, OneCaseWorkedThroughTheEquations) {
  const double fe =
      0.2459 + 1.431 * (4.0 - 5.5) + 0.05053 * (4.0 - 5.5) * (4.0 - 5.5);  // -1.7869075
  const double r = std::sqrt(20.0 * 20.0 + 4.5 * 4.5);                     // 20.5 km
  const double fp = (-1.134 + 0.1917 * (4.0 - 4.5)) * std::log(r / 1.0) - 0.008088 * (r - 1.0);
  const double pga_rock = std::exp(fe + fp);  // 0.00348498 g
  const double f_lin = -0.6 * std::log(400.0 / 760.0);
  const double f2 =
      -0.15 * (std::exp(-0.00701 * (400.0 - 360.0)) - std::exp(-0.00701 * (760.0 - 360.0)));
  const double f_nl = 0.0 + f2 * std::log((pga_rock + 0.1) / 0.1);
  const double by_hand = std::exp(fe + fp + f_lin + f_nl);
  EXPECT_NEAR(by_hand, 0.00510389405, 1e-11);

  const auto v = bssa14(kPga, {4.0, 20.0, 400.0, faulting::normal});
  ASSERT_TRUE(v);
  EXPECT_LT(relative(v->median, by_hand), 1e-12);
  // tau 0.398 and phi 0.695 below M 4.5; Rjb 20 below R1 110 km and Vs30
  // 400 above V2 300 m/s leave phi as it is.
  EXPECT_NEAR(v->tau, 0.398, 1e-12);
  EXPECT_NEAR(v->phi, 0.695, 1e-12);
  EXPECT_NEAR(v->sigma_ln, std::sqrt(0.398 * 0.398 + 0.695 * 0.695), 1e-12);
}

TEST(Bssa14, SigmaBetweenItsMagnitudeDistanceAndSiteCorners) {
  // PGA at M 5 (half-way from 4.5 to 5.5), Rjb 150 km (between R1 110 and
  // R2 270), Vs30 250 m/s (between V1 225 and V2 300):
  //   tau = 0.398 + (0.348 - 0.398)/2 = 0.373
  //   phi = 0.595 + 0.1 ln(150/110)/ln(270/110) - 0.07 ln(300/250)/ln(300/225) = 0.5851774168
  const auto v = bssa14(kPga, {5.0, 150.0, 250.0, faulting::normal});
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->tau, 0.373, 1e-12);
  EXPECT_NEAR(v->phi, 0.585177416754905, 1e-12);
  EXPECT_NEAR(v->sigma_ln, 0.6939464021665821, 1e-12);
  // Beyond the corners: M 6, Rjb 300 km, Vs30 200 m/s.
  const auto w = bssa14(kPga, {6.0, 300.0, 200.0, faulting::normal});
  EXPECT_NEAR(w->tau, 0.348, 1e-12);
  EXPECT_NEAR(w->phi, 0.495 + 0.1 - 0.07, 1e-12);
}

// Medians and sigmas from the equations for normal faulting (rake -90),
// M 3 and 4, Rjb 0, 20 and 100 km, Vs30 250 and 760 m/s: PGV (cm/s), PGA and
// PSA(1 s) (g).
struct gmm_case {
  double m, rjb, vs30, measure, median, sigma;
};
constexpr gmm_case kCases[] = {
    {3, 0, 250, -1, 0.183163503, 0.716103963},      {3, 0, 250, 0, 0.0107556372, 0.762713703},
    {3, 0, 250, 1.0, 0.00043328644, 0.73481622},    {3, 0, 760, -1, 0.0729706556, 0.758641549},
    {3, 0, 760, 0, 0.0056155445, 0.800892627},      {3, 0, 760, 1.0, 0.000136769591, 0.744186133},
    {3, 20, 250, -1, 0.0238680893, 0.716103963},    {3, 20, 250, 0, 0.00111169374, 0.762713703},
    {3, 20, 250, 1.0, 7.60695139e-05, 0.73481622},  {3, 20, 760, -1, 0.00939337561, 0.758641549},
    {3, 20, 760, 0, 0.000571532907, 0.800892627},   {3, 20, 760, 1.0, 2.37051885e-05, 0.744186133},
    {3, 100, 250, -1, 0.00180089225, 0.716103963},  {3, 100, 250, 0, 6.13926559e-05, 0.762713703},
    {3, 100, 250, 1.0, 8.33663897e-06, 0.73481622}, {3, 100, 760, -1, 0.000707795949, 0.758641549},
    {3, 100, 760, 0, 3.15090567e-05, 0.800892627},  {3, 100, 760, 1.0, 2.5942371e-06, 0.744186133},
    {4, 0, 250, -1, 1.50699539, 0.716103963},       {4, 0, 250, 0, 0.0464326128, 0.762713703},
    {4, 0, 250, 1.0, 0.00618844293, 0.73481622},    {4, 0, 760, -1, 0.626919992, 0.758641549},
    {4, 0, 760, 0, 0.0256040411, 0.800892627},      {4, 0, 760, 1.0, 0.00204439935, 0.744186133},
    {4, 20, 250, -1, 0.24937832, 0.716103963},      {4, 20, 250, 0, 0.00671791549, 0.762713703},
    {4, 20, 250, 1.0, 0.00128779652, 0.73481622},   {4, 20, 760, -1, 0.0988459022, 0.758641549},
    {4, 20, 760, 0, 0.00348497975, 0.800892627},    {4, 20, 760, 1.0, 0.000404331202, 0.744186133},
    {4, 100, 250, -1, 0.0239524451, 0.716103963},   {4, 100, 250, 0, 0.000506971502, 0.762713703},
    {4, 100, 250, 1.0, 0.000166942308, 0.73481622}, {4, 100, 760, -1, 0.00941928557, 0.758641549},
    {4, 100, 760, 0, 0.000260384672, 0.800892627},  {4, 100, 760, 1.0, 5.19811353e-05, 0.744186133},
};

TEST(Bssa14, SmallEarthquakesOnSoftAndHardSites) {
  for (const gmm_case& c : kCases) {
    const auto v = bssa14(c.measure, {c.m, c.rjb, c.vs30, faulting::normal});
    ASSERT_TRUE(v);
    EXPECT_LT(relative(v->median, c.median), 1e-8)
        << "M " << c.m << ", Rjb " << c.rjb << ", Vs30 " << c.vs30 << ", measure " << c.measure;
    EXPECT_NEAR(v->sigma_ln, c.sigma, 1e-9);
  }
}

// The medians of the model's own verification tables (tests/study).
TEST(Bssa14, PublishedCheckValues) {
  std::ifstream in(support::source_tree() / "tests" / "study" / "bssa14-check-values.csv");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("mag", 0) == 0) continue;
    std::istringstream f(line);
    double m = 0, rake = 0, rjb = 0, vs30 = 0, period = 0, median = 0;
    char comma = 0;
    f >> m >> comma >> rake >> comma >> rjb >> comma >> vs30 >> comma >> period >> comma >> median;
    ASSERT_TRUE(f) << line;
    const auto v = bssa14(period, {m, rjb, vs30, faulting_of_rake(rake)});
    ASSERT_TRUE(v);
    EXPECT_LT(relative(v->median, median), kSixDigits) << line;
    ++checked;
  }
  EXPECT_GE(checked, 8);
}

TEST(Bssa14, PeriodsBetweenTheTablesAreInterpolatedInLogPeriod) {
  const gmm_site site{4.0, 20.0, 760.0, faulting::normal};
  const double a = bssa14(0.2, site)->median;
  const double b = bssa14(0.22, site)->median;
  const double w = std::log(0.21 / 0.2) / std::log(0.22 / 0.2);
  EXPECT_LT(relative(bssa14(0.21, site)->median, std::exp(std::log(a) + w * std::log(b / a))),
            1e-12);
  EXPECT_FALSE(bssa14(0.005, site));
  EXPECT_FALSE(bssa14(12.0, site));
  EXPECT_TRUE(bssa14(0.01, site));
  EXPECT_TRUE(bssa14(10.0, site));
  EXPECT_EQ(bssa14_periods().size(), 105u);
}

TEST(Bssa14, StyleOfFaultingFromTheRake) {
  const struct {
    double rake;
    faulting f;
  } cases[] = {
      {-90, faulting::normal},      {-31, faulting::normal},     {-30, faulting::strike_slip},
      {0, faulting::strike_slip},   {30, faulting::strike_slip}, {31, faulting::reverse},
      {90, faulting::reverse},      {149, faulting::reverse},    {150, faulting::strike_slip},
      {180, faulting::strike_slip}, {-149, faulting::normal},    {-150, faulting::strike_slip},
      {270, faulting::normal},      {-270, faulting::reverse}};
  for (const auto& c : cases) EXPECT_EQ(faulting_of_rake(c.rake), c.f) << c.rake;
}

}  // namespace
}  // namespace varod::study
