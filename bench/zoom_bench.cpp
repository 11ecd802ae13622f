// The real-time zoom headless: a fixed flight of 1,500 frames of zoom-in from the start view
// (-2..2 x 2..-2) toward -0.743643887037151 + 0.131825904205330i at zoom quality 4, through the
// animation window's 2D frame step, with the engine's automatic iterations and numeric types.
// Each frame zooms by about 1 % (Steps 1 at 200 * 200, 3 at 512 * 512, 5 at 1024 * 1024) and
// pans by Steps pixels when the target has drifted more than half of that from the middle.
// Frames per second of the first and the last 100 frames at each size (wall time), then the
// deep segment at 512 * 512 (its last 100 frames, replayed from a fresh start of frame 1,400)
// with the recalculated lines on the job pool, on one thread and as "Details" (whole image by
// the fast block driver).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "animation/core/FrameStep2D.h"
#include "engine/FracParams.h"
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
constexpr long double kStartHalf = 2.0L;
constexpr std::int32_t kFrames = 1500;
constexpr std::int32_t kSegment = 100;
constexpr std::int32_t kQuality = 4;
constexpr std::int32_t kTrueColour = 4;

struct Size {
  std::int32_t pixels, steps;
};
constexpr Size kSizes[] = {{200, 1}, {512, 3}, {1024, 5}};
constexpr Size kDeep = kSizes[1];

// A view fractal with its frame step, as the animation window prepares them.
struct Flight {
  explicit Flight(const TFracParams& start) : view(TFractalKind::OffScreen), step(view) {
    view.SetParams(start);
    step.Prepare();
    view.Calculate();
  }
  Flight(std::int32_t size, long double half) : view(TFractalKind::OffScreen), step(view) {
    if (view.GetColorMode() != kTrueColour) view.SetColorMode(kTrueColour);
    view.SetSizeNoCheck(TSize{size, size});
    TFracArea area;
    view.FloatToNumber(area.XL, -half);
    view.FloatToNumber(area.XR, half);
    view.FloatToNumber(area.YT, half);
    view.FloatToNumber(area.YB, -half);
    view.SetArea(area);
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

double FramesPerSecond(std::int32_t frames, Clock::duration took) {
  return frames / std::chrono::duration<double>(took).count();
}

struct FlightResult {
  double firstFps = 0, lastFps = 0;
  long double endWidth = 0;
  std::int32_t endIterations = 0;
  TNumericType endType = ntSingle;
  TFracParams deepStart;        // the view at the start of the last segment
  TPalette256 deepPalette{};    // deepStart's palette
  std::vector<TNavFlags> deepFlags;
};

FlightResult Fly(const Size& size) {
  Flight f(size.pixels, kStartHalf);
  f.step.SetSteps(size.steps);
  f.step.SetZoomQuality(kQuality);
  FlightResult r;
  Clock::time_point segment = Clock::now();
  for (std::int32_t frame = 0; frame < kFrames; ++frame) {
    if (frame == kFrames - kSegment) {
      f.view.GetParams(r.deepStart);
      r.deepPalette = f.view.GetLogPalette();
      r.deepStart.Palette = &r.deepPalette;
      segment = Clock::now();
    }
    const TNavFlags flags = f.NextFlags();
    if (frame >= kFrames - kSegment) r.deepFlags.push_back(flags);
    f.step.Step(flags, size.steps);
    if (frame == kSegment - 1) r.firstFps = FramesPerSecond(kSegment, Clock::now() - segment);
  }
  r.lastFps = FramesPerSecond(kSegment, Clock::now() - segment);
  r.endWidth = f.Width();
  r.endIterations = f.view.MaxIter;
  r.endType = f.view.GetNumericType();
  return r;
}

struct SegmentResult {
  double fps = 0;
  std::vector<std::uint8_t> last;
};

SegmentResult Replay(const FlightResult& flight, std::int32_t steps, std::int32_t quality, std::int32_t threads) {
  Flight f(flight.deepStart);
  f.step.SetSteps(steps);
  f.step.SetZoomQuality(quality);
  f.step.SetLineThreads(threads);
  const Clock::time_point start = Clock::now();
  for (const TNavFlags flags : flight.deepFlags) f.step.Step(flags, steps);
  SegmentResult r;
  r.fps = FramesPerSecond(static_cast<std::int32_t>(flight.deepFlags.size()), Clock::now() - start);
  r.last.assign(f.view.GetBuffer(), f.view.GetBuffer() + f.view.GetBufferSize());
  return r;
}

const char* TypeName(TNumericType type) {
  static constexpr const char* kNames[] = {"Single", "Double", "Extended", "Int128", "Int256"};
  return type >= 0 && type < 5 ? kNames[type] : "?";
}

}  // namespace

int main() {
  QV32GlobInitialize();
  FractalEngineInitialize();
  ScreenColorMode = kTrueColour;
  const std::int32_t poolThreads = kernels::JobPool::Shared().Helpers() + 1;
  std::printf("zoom flight: %d frames toward %.15Lf + %.15Lfi, quality %d, %d threads on the pool\n", kFrames,
              kTargetRe, kTargetIm, kQuality, poolThreads);
  std::printf("%-12s %5s %14s %14s %12s %10s %9s\n", "size", "steps", "first 100 fps", "last 100 fps", "end width",
              "iterations", "type");
  FlightResult deep;
  for (const Size& size : kSizes) {
    FlightResult r = Fly(size);
    std::printf("%4d * %-5d %5d %14.1f %14.1f %12.3Le %10d %9s\n", size.pixels, size.pixels, size.steps, r.firstFps,
                r.lastFps, r.endWidth, r.endIterations, TypeName(r.endType));
    std::fflush(stdout);
    if (size.pixels == kDeep.pixels) {
      deep = std::move(r);
      deep.deepStart.Palette = &deep.deepPalette;
    }
  }

  const SegmentResult pool = Replay(deep, kDeep.steps, kQuality, poolThreads);
  const SegmentResult single = Replay(deep, kDeep.steps, kQuality, 1);
  const SegmentResult details = Replay(deep, kDeep.steps, kMaxZoomQuality, poolThreads);
  std::printf("deep segment at %d * %d, last %d frames: pool %.1f fps, one thread %.1f fps, details %.1f fps%s\n",
              kDeep.pixels, kDeep.pixels, kSegment, pool.fps, single.fps, details.fps,
              pool.last == single.last ? "" : " (POOL AND ONE THREAD DIFFER)");
  std::printf("ratio frame step pool vs one thread: %.2f\n", pool.fps / single.fps);
  std::printf("ratio reuse zoom vs details: %.2f\n", pool.fps / details.fps);
  QV32GlobFinalize();
  return pool.last == single.last ? 0 : 1;
}
