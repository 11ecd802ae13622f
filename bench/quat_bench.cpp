// Cost of a full quaternion volume (64^3 voxels) per numeric type and formula group, and of the
// classification that follows it.
#include <benchmark/benchmark.h>

#include "render3d/QuatFrac.h"

namespace {

void BM_QuatScan(benchmark::State& state) {
  qv32::TQuatFrac q(nullptr);
  q.SetNumericType(static_cast<std::int32_t>(state.range(0)));
  q.SetFractalType(static_cast<std::int32_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(q.Calculate(false));
  state.SetItemsProcessed(state.iterations() * 64 * 64 * 64);
}
BENCHMARK(BM_QuatScan)->ArgsProduct({{0, 1, 2}, {1, 4, 5}})->Unit(benchmark::kMillisecond);

void BM_QuatClassify(benchmark::State& state) {
  qv32::TQuatFrac q(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    q.Calculate(false);
    state.ResumeTiming();
    q.Classify(static_cast<std::int32_t>(state.range(0)));
  }
}
BENCHMARK(BM_QuatClassify)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
