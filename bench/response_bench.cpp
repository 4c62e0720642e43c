// One evaluation of the Green-function response, step by step (the
// reference path) and in the vectorised batch of the fast path, on the
// geometry of the largest model: one point and its 203 sub-faults, Q on,
// complete Green function, one frequency in each radiation band.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "complex_div/complex_div.h"
#include "green/response.h"
#include "green/response_batch.h"
#include "model/constants.h"

namespace varod {
namespace {
constexpr double kDeg = 3.14159265358979323846 / 180;
constexpr int kSubfaults = 203;

strc_record medium() { return {2.7, 6000, 150, 0.6, 3460, 100, 0.7}; }

// Sub-fault centres of a 58 km x 21 km fault dipping 60 deg, 29 x 7.
std::vector<point3> subfaults() {
  std::vector<point3> s;
  const double strike = 20 * kDeg, dip = 60 * kDeg;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 29; ++j) {
      const double along = (j + 0.5) * 2000, up = (i + 0.5) * 3000;
      s.push_back({5000 + along * std::cos(strike) - up * std::cos(dip) * std::sin(strike),
                   8000 + along * std::sin(strike) + up * std::cos(dip) * std::cos(strike),
                   20000 - up * std::sin(dip)});
    }
  return s;
}

const point3 kPoint{30000, 20000, 0};

// Frequencies below, inside and above the blend band 1..3 Hz.
double frequency(int band) { return band == 0 ? 0.5 : band == 1 ? 2.0 : 20.0; }

void BM_response_reference(benchmark::State& state) {
  const std::vector<point3> src = subfaults();
  const double om = 2 * pi * frequency(static_cast<int>(state.range(0)));
  const strc_record strc = medium();
  for (auto _ : state) {
    for (int k = 0; k < kSubfaults; ++k) {
      const green_response r =
          response(strc, 20 * kDeg, 60 * kDeg, 85 * kDeg, src[k], kPoint, 0, 1.0, 3.0, om);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSubfaults);
}
BENCHMARK(BM_response_reference)->DenseRange(0, 2);

void BM_response_batch(benchmark::State& state) {
  const std::vector<point3> src = subfaults();
  const int igreen = static_cast<int>(state.range(1));
  const medium_terms m =
      medium_at(medium(), 2 * pi * frequency(static_cast<int>(state.range(0))), 1.0, 3.0);
  std::vector<double> geo(static_cast<std::size_t>(geometry_columns::count) * kSubfaults);
  for (int k = 0; k < kSubfaults; ++k)
    geometry_columns::store(
        geo.data(), kSubfaults, k,
        pair_geometry_of(20 * kDeg, 60 * kDeg, 85 * kDeg, src[k], kPoint, igreen));
  const cplx w = cdiv(1.0, 4.0 * pi * m.sm);
  std::vector<double> wre(kSubfaults, w.real()), wim(kSubfaults, w.imag()), out(6 * kSubfaults);
  const_component_columns wc;
  component_columns oc;
  for (int c = 0; c < 3; ++c) {
    wc.re[c] = wre.data();
    wc.im[c] = wim.data();
    oc.re[c] = out.data() + 2 * c * kSubfaults;
    oc.im[c] = out.data() + (2 * c + 1) * kSubfaults;
  }
  const geometry_columns g = geometry_columns::at(geo.data(), kSubfaults);
  for (auto _ : state) {
    response_batch(m, igreen, g, wc, oc, kSubfaults);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSubfaults);
}
BENCHMARK(BM_response_batch)->ArgsProduct({{0, 1, 2}, {0, 1}});

}  // namespace
}  // namespace varod
