// Formatted writing: the edit descriptors of the result and diagnostic files
// one number at a time, and whole records of the widest diagnostic file
// (a time and 203 sub-faults in E17.5). The largest model writes about
// eleven million numbers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "textio/edit.h"
#include "textio/format.h"

namespace varod::textio {
namespace {

// Values spread over many decades and both signs, like spectra and series.
std::vector<double> values(int n) {
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> decade(-12, 12);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = mantissa(gen) * std::pow(10.0, decade(gen));
  return v;
}

void BM_edit_e(benchmark::State& state) {
  const int d = static_cast<int>(state.range(0));
  const std::vector<double> v = values(1024);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (double x : v) edit_e(out, x, d + 7, d);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(v.size()));
}
BENCHMARK(BM_edit_e)->Arg(5)->Arg(7);

void BM_edit_f(benchmark::State& state) {
  std::vector<double> v = values(1024);
  for (double& x : v) x = std::fmod(x, 1000.0);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (double x : v) edit_f(out, x, 12, 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(v.size()));
}
BENCHMARK(BM_edit_f);

class null_sink final : public record_sink {
 public:
  void end_record(std::string_view rec) override { bytes += rec.size() + 1; }
  std::size_t bytes = 0;
};

void BM_write_records(benchmark::State& state) {
  static const format row(R"f((F8.4,300(",",E17.5)))f");
  const std::vector<double> v = values(204);
  std::vector<fmt_item> items(v.begin(), v.end());
  std::string rec;
  null_sink sink;
  for (auto _ : state) {
    write_records(row, items, rec, sink);
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(items.size()));
}
BENCHMARK(BM_write_records);

// One record of the envelope file, written 8191 times per sub-fault.
void BM_write_envelope_record(benchmark::State& state) {
  static const format row(R"f((F12.4,",",E12.4,",",E12.4,","))f");
  const std::vector<double> v = values(3 * 1024);
  std::string rec;
  null_sink sink;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::vector<fmt_item> items = {std::fabs(v[i]) * 1e-6, v[i + 1], v[i + 2]};
    write_records(row, items, rec, sink);
    i = (i + 3) % v.size();
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_write_envelope_record);

}  // namespace
}  // namespace varod::textio
