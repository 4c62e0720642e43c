// The transform of the stochastic source at the largest length it meets
// (8192 points), and one whole set of one sub-fault at that length: the
// source stage of the largest model runs 2 sets for each of its 203
// sub-faults.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/constants.h"
#include "model/limits.h"
#include "source/fft.h"
#include "source/moment_rate.h"

namespace varod {
namespace {

void BM_dwvfast(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<cplx> a(mom);
  for (int l = 0; l < n; ++l) a[l] = {std::sin(0.1 * l), 0.0};
  int ind = -1;
  for (auto _ : state) {
    dwvfast(n, a, ind);
    ind = -ind;  // there and back keeps the values bounded
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_dwvfast)->Arg(1024)->Arg(8192);

// One set: 4 + 2*niter transforms plus the target and the windows.
void BM_moment_rate_set(benchmark::State& state) {
  const int niter = static_cast<int>(state.range(0));
  const source_grid g{8192, 0.01, 2 * pi / 81.92, 4096};
  source_work w(mom);
  std::vector<double> rate(mom);
  std::vector<cplx> frate(mom);
  subfault_envelopes(g, 0.5, niter, w);
  int idum = 17;
  for (auto _ : state) {
    moment_rate_set(g, {0.5, 10.0, 4.0}, 1.0, niter, idum, w, rate, frate);
    benchmark::DoNotOptimize(rate.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_moment_rate_set)->Arg(3);

}  // namespace
}  // namespace varod
