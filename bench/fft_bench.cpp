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
#include "source/lane_vector.h"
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

// The transforms of every lane at once, with the body of each instruction
// set the processor has (0 SSE2, 1 AVX2, 2 AVX-512); items are transforms,
// so the time per item compares with BM_dwvfast.
void BM_dwvfast_lanes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto level = static_cast<simd_level>(state.range(1));
  if (!simd_available(level)) {
    state.SkipWithError("the processor lacks this instruction set");
    return;
  }
  const int lanes = lane_count(level);
  std::vector<double> a(2 * static_cast<std::size_t>(lanes) * n);
  for (std::size_t e = 0; e < a.size(); ++e) a[e] = std::sin(0.1 * static_cast<double>(e));
  int ind = -1;
  for (auto _ : state) {
    dwvfast_lanes(level, n, a, ind);
    ind = -ind;
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * lanes);
}
BENCHMARK(BM_dwvfast_lanes)->ArgsProduct({{1024, 8192}, {0, 1, 2}});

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

// The sets of every lane at once, as the source stage runs them, with the
// instruction set it chooses; items are sets, so the time per item compares
// with BM_moment_rate_set.
void BM_moment_rate_sets(benchmark::State& state) {
  const int niter = static_cast<int>(state.range(0));
  const source_grid g{8192, 0.01, 2 * pi / 81.92, 4096};
  source_lanes_work w(mom, chosen_simd_level());
  source_work envelopes(mom);
  subfault_envelopes(g, 0.5, niter, envelopes);
  std::vector<double> rate(mom);
  std::vector<cplx> frate(mom);
  std::vector<lane_set> sets;
  sets.reserve(static_cast<std::size_t>(w.lanes));
  for (int q = 0; q < w.lanes; ++q) {
    sets.push_back(
        {{0.5, 10.0, 4.0}, 17 + q, envelopes.bov.data(), envelopes.bovn.data(), rate, frate});
  }
  for (auto _ : state) {
    moment_rate_sets(g, 1.0, niter, sets, w);
    benchmark::DoNotOptimize(rate.data());
  }
  state.SetItemsProcessed(state.iterations() * w.lanes);
}
BENCHMARK(BM_moment_rate_sets)->Arg(3);

}  // namespace
}  // namespace varod
