#include "green/finite_waves.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/constants.h"

namespace varod {
namespace {

// One sub-fault with slip at depth 5 km and one point at the surface.
std::unique_ptr<model> one_source_one_point() {
  auto m = std::make_unique<model>();
  m->strc = {2.7, 6000, 150, 0.6, 3500, 100, 0.7};
  m->freq = {2 * pi / (512 * 0.02), 1, 256};
  m->iflt.nf = 1;
  m->iflt.igreen = 0;
  m->flt.disl(1) = 0.5;
  m->flt.zs(1) = 5000;
  m->obs.nob = 1;
  m->obs.xo(1) = 3000;
  m->radiation = {1.0, 4.0, 0.0};
  return m;
}

TEST(FirstInfiniteWave, NoneForAnOrdinaryMediumAndTheFirstPairOtherwise) {
  EXPECT_EQ(first_infinite_wave(*one_source_one_point()).n, 0);

  const struct {
    const char* what;
    void (*change)(model&);
  } cases[] = {
      {"vp of 1e-300 m/s", [](model& m) { m.strc.vp = 1e-300; }},
      {"vp of 1e300 m/s", [](model& m) { m.strc.vp = 1e300; }},
      {"qp of 1e-300", [](model& m) { m.strc.qp = 1e-300; }},
      {"a point 1e200 m away", [](model& m) { m.obs.xo(1) = 1e200; }},
  };
  for (const auto& c : cases) {
    auto m = one_source_one_point();
    c.change(*m);
    const infinite_wave w = first_infinite_wave(*m);
    EXPECT_EQ(w.n, 1) << c.what;
    EXPECT_EQ(w.k, 1) << c.what;
    EXPECT_GT(w.f, 0) << c.what;
  }

  // A sub-fault without slip radiates nothing and is not probed.
  auto m = one_source_one_point();
  m->strc.vp = 1e-300;
  m->flt.disl(1) = 0;
  EXPECT_EQ(first_infinite_wave(*m).n, 0);
}

TEST(FirstInfiniteWave, GivesTheDistanceAndTheSecondPoint) {
  auto m = one_source_one_point();
  m->obs.nob = 2;
  m->obs.xo(2) = 4e200;
  m->obs.zo(2) = 3e200;
  const infinite_wave w = first_infinite_wave(*m);
  EXPECT_EQ(w.n, 2);
  EXPECT_DOUBLE_EQ(w.r, 5e200);  // the 5000 m depth of the source is lost in 5e200
}

}  // namespace
}  // namespace varod
