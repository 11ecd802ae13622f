// The calculations that run on the shared job pool, each on all cores and on one thread (a thread
// limit of 1): fixed-point fast blocks (512 x 512, 2048 iterations, 1e-10 wide near
// (-0.743643887037151, 0.131825904205330)), the 512 x 512 relief of the start image shaded with
// shadows, and the magnified render of a quaternion volume. Times are wall-clock: the ratios are
// only as good as the machine is idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "engine/kernels/JobPool.h"
#include "numerics/Globals.h"
#include "render3d/QuatFrac.h"
#include "render3d/Transformation.h"

namespace {

using namespace qv32;

// Best wall time of each benchmark, by name.
std::map<std::string, double>& BestSeconds() {
  static std::map<std::string, double> best;
  return best;
}

template <typename Work>
void Timed(benchmark::State& state, const std::string& name, bool sequential, Work work) {
  const kernels::ThreadLimit limit(sequential ? 1 : kernels::AvailableThreads());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    auto& best = BestSeconds()[name + (sequential ? " sequential" : " parallel")];
    best = best == 0 ? s : std::min(best, s);
  }
}

void SetUpEngine() {
  ScreenColorMode = 4;
  MaxResolutionX = 4096;
  MaxResolutionY = 4096;
  FractalEngineInitialize();
}

std::unique_ptr<TFractal> DeepView(TNumericType type) {
  auto f = std::make_unique<TFractal>(TFractalKind::OffScreen);
  f->SetColorMode(1);
  f->SetPrecisionMode(0);
  f->SetSize(512, 512);
  f->SetAreaStr("-0.74364388708715", "-0.74364388698715", "0.13182590425533", "0.13182590415533");
  f->SetNumericType(type);
  f->SetIterations(2048);
  return f;
}

void FixedFastBlocks(benchmark::State& state, TNumericType type, bool sequential) {
  SetUpEngine();
  const auto f = DeepView(type);
  Timed(state, type == ntInt128 ? "Int128" : "Int256", sequential, [&] { f->Calculate(); });
}

// The start image in colour indexes, the source of the relief.
std::vector<std::uint8_t> StartImage(std::int32_t& colours) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(0);
  f.SetSize(512, 512);
  f.Calculate();
  colours = f.GetColorCount();
  return {f.Buffer, f.Buffer + f.BufferSize};
}

void Shadows(benchmark::State& state, bool sequential) {
  SetUpEngine();
  std::int32_t colours = 0;
  std::vector<std::uint8_t> source = StartImage(colours);
  // The 3D view's defaults with solid shading and shadows: direct display, the light along
  // (0, 1, -1) from far away, the plateau tilted by a quarter turn.
  Timed(state, "shadows", sequential, [&] {
    TTransform t;
    t.SetSource(kKindPlane, {source, nullptr}, kMemBlock, 0, 0, Dim3(512, 512, -100));
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(512, 512, -100));
    t.DisplayMode = kDisplayDirect;
    t.VoxelCodec = 2;
    t.Solid = true;
    t.SolidStyle = 1;
    t.SetShadowing(50);
    t.ShadowDisplacement = 3;
    t.SetSmoothing(2);
    t.SetAccuracy(2);
    t.Relief = 0.125f * 0.0024f * 512.0f;
    t.LightFocus = 2.0f;
    t.SetSymmetric(true);
    t.SetShading(2);
    t.SetColorCount(colours);
    t.SetIntensity(80);
    t.SetAmbient(20);
    t.SetRotation(Vector4(0.785398163f, 0.0f, 0.0f));
    t.SetLightPos(Vector4W(0.0f, 1.0f, -1.0f, 1000000.0f));
    t.Calculate();
  });
}

void Magnified4D(benchmark::State& state, bool sequential) {
  SetUpEngine();
  Timed(state, "magnified 4D", sequential, [&] {
    TQuatFrac q(nullptr);
    q.SetResolution(MemDims(48, 48, 48));
    q.SetJulia(1);
    q.SetJuliaConst(-0.2L, 0.6L, 0.2L, 0);
    q.Calculate(false);
    constexpr std::int32_t m = 4;
    q.SetMagnification(m);
    T3DMem big;
    const TMemDims dims = MemDims(48 * m, 48 * m, 48 * m);
    big.Setup({}, kMemCoded, 1, 6, dims);
    q.CalcBigVolume(big, TQuatPictureSize{640, 640, 0}, true);
    TTransform t;
    t.SetSource(kKindVolume, {{}, &big}, kMemCoded, 1, 6, dims);
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(640, 640, -100));
    t.DisplayMode = kDisplayLists;
    t.ListMode = true;
    t.VoxelCodec = 2;
    t.Solid = true;
    t.SetShading(2);
    t.SetColorCount(128);
    t.SetIntensity(80);
    t.SetSmoothing(2);
    t.SetAccuracy(2);
    t.SetShadowing(50);
    t.ShadowDisplacement = 3;
    t.LightFocus = 2.0f;
    t.VoxelStep = Vector4(1, 1, 1);
    t.SetRotation(Vector4(0.3f, 0.2f, 0.0f));
    t.SetLightPos(Vector4W(-1000.0f, -1000.0f, 1000.0f, 0.0f));
    t.Calculate();
    t.RedisplayBuffer(true);
  });
}

void Register() {
  for (const bool sequential : {true, false}) {
    const std::string how = sequential ? "/sequential" : "/parallel";
    for (benchmark::internal::Benchmark* b :
         {benchmark::RegisterBenchmark(("FixedFastBlocks/Int128" + how).c_str(), FixedFastBlocks, ntInt128, sequential),
          benchmark::RegisterBenchmark(("FixedFastBlocks/Int256" + how).c_str(), FixedFastBlocks, ntInt256, sequential),
          benchmark::RegisterBenchmark(("Shadows" + how).c_str(), Shadows, sequential),
          benchmark::RegisterBenchmark(("Magnified4D" + how).c_str(), Magnified4D, sequential)}) {
      // Seconds per run on one thread: one timed run each keeps the program within a minute.
      b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
  }
}

double Ratio(const std::string& name) {
  const auto& best = BestSeconds();
  const auto s = best.find(name + " sequential"), p = best.find(name + " parallel");
  if (s == best.end() || p == best.end() || p->second <= 0) return 0;
  return s->second / p->second;
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::cout << "cores: " << qv32::kernels::AvailableThreads() << "\n";
  std::cout << "ratio Int128 fast blocks parallel vs sequential: " << Ratio("Int128") << "\n";
  std::cout << "ratio Int256 fast blocks parallel vs sequential: " << Ratio("Int256") << "\n";
  std::cout << "ratio shadows parallel vs sequential: " << Ratio("shadows") << "\n";
  std::cout << "ratio magnified 4D parallel vs sequential: " << Ratio("magnified 4D") << "\n";
  return 0;
}
