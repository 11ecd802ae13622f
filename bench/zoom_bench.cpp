// The real-time zoom headless: a fixed flight of 1,500 frames of zoom-in from the start view
// (-2.5..1.5 x 2..-2, 1,000 iterations) toward -0.743643887037151 + 0.131825904205330i through
// the animation window's 2D frame step, with the engine's numeric types. Each frame zooms by
// about 1 % (Steps 1 at 200 * 200, 3 at 512 * 512, 5 at 1024 * 1024) and pans by Steps pixels
// when the target has drifted more than half of that from the middle. Every size flies at
// quality 0 ("Speed") and 4, on the job pool and inside a one-thread scope; the table gives
// whole-flight frames per second (wall time), and the two runs of a case must end on the same
// picture. `zoom_bench FRAMES SIZE [QUALITY]` flies only the first FRAMES frames at one size
// (and quality), on the pool alone, for a quick look while working.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "animation/core/FrameStep2D.h"
#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "engine/kernels/JobPool.h"
#include "numerics/Globals.h"
#include "numerics/QV32Glob.h"

namespace {

using namespace qv32;
using Clock = std::chrono::steady_clock;

constexpr long double kTargetRe = -0.743643887037151L;
constexpr long double kTargetIm = 0.131825904205330L;
constexpr long double kStartXL = -2.5L, kStartXR = 1.5L, kStartYT = 2.0L, kStartYB = -2.0L;
constexpr std::int32_t kIterations = 1000;
constexpr std::int32_t kFlightFrames = 1500;
std::int32_t frames = kFlightFrames;  // all of the flight unless asked for fewer
constexpr std::int32_t kTrueColour = 4;
constexpr std::int32_t kQualities[] = {0, 4};

struct Size {
  std::int32_t pixels, steps;
};
constexpr Size kSizes[] = {{200, 1}, {512, 3}, {1024, 5}};

// A view fractal with its frame step, as the animation window prepares them.
struct Flight {
  explicit Flight(std::int32_t size) : view(TFractalKind::OffScreen), step(view) {
    if (view.GetColorMode() != kTrueColour) view.SetColorMode(kTrueColour);
    view.SetSizeNoCheck(TSize{size, size});
    TFracArea area;
    view.FloatToNumber(area.XL, kStartXL);
    view.FloatToNumber(area.XR, kStartXR);
    view.FloatToNumber(area.YT, kStartYT);
    view.FloatToNumber(area.YB, kStartYB);
    view.SetArea(area);
    view.SetIterations(kIterations);
    step.Prepare();
    view.Calculate();
  }

  // Zoom in, and pan toward the target when it lies more than half a pan from the middle.
  [[nodiscard]] TNavFlags NextFlags() const {
    TFracArea a;
    view.GetArea(a);
    const long double xl = view.NumberToFloat(a.XL), xr = view.NumberToFloat(a.XR);
    const long double yt = view.NumberToFloat(a.YT), yb = view.NumberToFloat(a.YB);
    const long double offX = (kTargetRe - (xl + xr) / 2) / ((xr - xl) / view.GetWidth());
    const long double offY = (kTargetIm - (yt + yb) / 2) / ((yt - yb) / view.GetHeight());
    const long double half = step.steps() / 2.0L;
    TNavFlags flags = kNavZoomIn;
    if (offX > half) flags |= kNavRight;
    if (offX < -half) flags |= kNavLeft;
    if (offY > half) flags |= kNavUp;
    if (offY < -half) flags |= kNavDown;
    return flags;
  }
  [[nodiscard]] long double Width() const {
    TFracArea a;
    view.GetArea(a);
    return view.NumberToFloat(a.XR) - view.NumberToFloat(a.XL);
  }

  TFractal view;
  FrameStep2D step;
};

struct FlightResult {
  double fps = 0;
  long double endWidth = 0;
  TNumericType endType = ntSingle;
  std::vector<std::uint8_t> last;
};

FlightResult Fly(const Size& size, std::int32_t quality) {
  Flight f(size.pixels);
  f.step.SetSteps(size.steps);
  f.step.SetZoomQuality(quality);
  const Clock::time_point start = Clock::now();
  for (std::int32_t frame = 0; frame < frames; ++frame) f.step.Step(f.NextFlags(), size.steps);
  FlightResult r;
  r.fps = frames / std::chrono::duration<double>(Clock::now() - start).count();
  r.endWidth = f.Width();
  r.endType = f.view.GetNumericType();
  r.last.assign(f.view.GetBuffer(), f.view.GetBuffer() + f.view.GetBufferSize());
  return r;
}

const char* TypeName(TNumericType type) {
  static constexpr const char* kNames[] = {"Single", "Double", "Extended", "Int128", "Int256"};
  return type >= 0 && type < 5 ? kNames[type] : "?";
}

struct Ratio {
  std::int32_t size, quality;
  double value;
};

}  // namespace

int main(int argc, char** argv) {
  std::int32_t onlySize = 0;
  if (argc > 1) frames = std::atoi(argv[1]);
  if (argc > 2) onlySize = std::atoi(argv[2]);
  const std::int32_t onlyQuality = argc > 3 ? std::atoi(argv[3]) : -1;
  QV32GlobInitialize();
  FractalEngineInitialize();
  ScreenColorMode = kTrueColour;
  const std::int32_t poolThreads = kernels::AvailableThreads();
  std::printf("zoom flight: %d frames from -2.5..1.5 x 2..-2 toward %.15Lf + %.15Lfi, %d iterations, %d threads\n",
              frames, kTargetRe, kTargetIm, kIterations, poolThreads);
  std::printf("%-12s %5s %7s %14s %14s %12s %9s\n", "size", "steps", "quality", "pool fps", "one thread fps",
              "end width", "type");
  bool same = true;
  std::vector<Ratio> ratios;
  for (const Size& size : kSizes) {
    if (onlySize != 0 && size.pixels != onlySize) continue;
    for (const std::int32_t quality : kQualities) {
      if (onlyQuality >= 0 && quality != onlyQuality) continue;
      const FlightResult pool = Fly(size, quality);
      if (onlyQuality >= 0) {
        std::printf("%4d * %-5d %5d %7d %14.1f\n", size.pixels, size.pixels, size.steps, quality, pool.fps);
        continue;
      }
      FlightResult single;
      {
        const kernels::ThreadLimit oneThread(1);
        single = Fly(size, quality);
      }
      const bool equal = pool.last == single.last;
      same = same && equal;
      std::printf("%4d * %-5d %5d %7d %14.1f %14.1f %12.3Le %9s%s\n", size.pixels, size.pixels, size.steps, quality,
                  pool.fps, single.fps, pool.endWidth, TypeName(pool.endType),
                  equal ? "" : "  POOL AND ONE THREAD DIFFER");
      std::fflush(stdout);
      ratios.push_back(Ratio{size.pixels, quality, pool.fps / single.fps});
    }
  }
  for (const Ratio& r : ratios) {
    if (r.size < 512) continue;
    std::printf("ratio frame step pool vs one thread at %d quality %d: %.2f\n", r.size, r.quality, r.value);
  }
  QV32GlobFinalize();
  return same ? 0 : 1;
}
