// Worker threads: case A (the whole set, -2.5..1.5 x 2..-2, 1024 x 1024, 256 iterations, kernel
// mode) computed with 0, 1, 2 and 4 workers, and the speed-up of each over none. The split is
// fixed (whole, halves, quarters), so the best a count can do is the time of its slowest part
// computed alone; each ratio line is that bound divided by the measured time (1 is perfect).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/CalcThread.h"
#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "numerics/Globals.h"

namespace {

using qv32::TFracArea;
using qv32::TFractal;
using qv32::TFractalKind;

constexpr int kRepeats = 7;

struct Window {
  float xl, xr, yt, yb;
};

void SetUp(TFractal& f, const Window& w, std::int32_t width, std::int32_t height) {
  f.SetPrecisionMode(1);
  f.SetSize(width, height);
  TFracArea area;
  area.XL.set(w.xl);
  area.XR.set(w.xr);
  area.YT.set(w.yt);
  area.YB.set(w.yb);
  f.SetArea(area);
  f.SetIterations(256);
}

template <typename F>
double BestMs(F&& run) {
  double best = 1e300;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

double WholeImageMs(std::int32_t workers, const Window& w) {
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(workers);
  SetUp(f, w, 1024, 1024);
  return BestMs([&] { f.Calculate(); });
}

// The slowest of the parts the workers get, each computed alone in the calling thread.
double SlowestPartMs(std::int32_t workers, const Window& w) {
  std::vector<Window> parts;
  const float midX = (w.xl + w.xr) / 2;
  const float midY = (w.yt + w.yb) / 2;
  std::int32_t width = 1024;
  std::int32_t height = 1024;
  if (workers == 1) parts = {w};
  if (workers == 2) {
    parts = {{w.xl, w.xr, w.yt, midY}, {w.xl, w.xr, midY, w.yb}};
    height /= 2;
  }
  if (workers == 4) {
    parts = {{w.xl, midX, w.yt, midY}, {w.xl, midX, midY, w.yb}, {midX, w.xr, w.yt, midY}, {midX, w.xr, midY, w.yb}};
    width /= 2;
    height /= 2;
  }
  double slowest = 0;
  for (const Window& part : parts) {
    TFractal f(TFractalKind::OffScreen);
    SetUp(f, part, width, height);
    slowest = std::max(slowest, BestMs([&] { f.Calculate(); }));
  }
  return slowest;
}

}  // namespace

int main() {
  qv32::QV32GlobInitialize();
  qv32::ScreenColorMode = 4;
  qv32::FractalEngineInitialize();
  const Window caseA{-2.5f, 1.5f, 2.0f, -2.0f};

  const double none = WholeImageMs(0, caseA);
  std::printf("case A: whole set 1024 x 1024, 256 iterations, kernel mode, best of %d\n", kRepeats);
  std::printf("%8s %10s %10s %14s\n", "workers", "ms", "speed-up", "slowest part");
  std::printf("%8d %10.2f %10.2f %14s\n", 0, none, 1.0, "-");
  std::vector<std::pair<int, double>> ratios;
  for (const std::int32_t workers : {1, 2, 4}) {
    const double measured = WholeImageMs(workers, caseA);
    const double bound = SlowestPartMs(workers, caseA);
    std::printf("%8d %10.2f %10.2f %14.2f\n", workers, measured, none / measured, bound);
    ratios.emplace_back(workers, bound / measured);
  }
  for (const auto& [workers, ratio] : ratios) std::printf("ratio %d workers vs bound: %.3f\n", workers, ratio);
  qv32::QV32GlobFinalize();
  return 0;
}
