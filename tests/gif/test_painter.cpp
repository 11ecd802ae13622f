// The painter: frames in order with their delays (on a scripted clock, so nothing sleeps), loop
// counts, disposal methods on the canvas, and drawing of single frames and running animations.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPainter.h"
#include "gif/GifPicture.h"
#include "gif/RasterOps.h"
#include "test_render_support.h"

namespace qv32::gif {
namespace {

using testing::AddFrame;
using testing::Rgb;
using testing::SetGlobalColors;
using testing::ToRgb;

const std::vector<Rgb> kColors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr std::uint32_t kCanvas = 0x00123456;

// Every wait returns at once and moves time on by what was asked; an endless wait blocks on
// the event, as only a stop can end it.
class ScriptedClock final : public TGifPainterClock {
 public:
  std::int64_t NowMs() override {
    const std::lock_guard lock(mutex_);
    return now_;
  }
  bool Wait(TGifEvent& event, std::optional<int> ms) override {
    {
      const std::lock_guard lock(mutex_);
      waits_.push_back(ms);
      if (ms) {
        now_ += *ms;
        return false;
      }
      ++endlessStarted_;
    }
    changed_.notify_all();
    const bool signalled = event.WaitFor(std::nullopt);
    {
      const std::lock_guard lock(mutex_);
      ++endlessEnded_;
    }
    return signalled;
  }
  std::vector<std::optional<int>> Waits() {
    const std::lock_guard lock(mutex_);
    return waits_;
  }
  // Blocks until `count` endless waits have begun.
  void AwaitEndlessWaits(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return endlessStarted_ >= count; });
  }
  int EndlessWaitsEnded() {
    const std::lock_guard lock(mutex_);
    return endlessEnded_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t now_ = 1000;
  std::vector<std::optional<int>> waits_;
  int endlessStarted_ = 0;
  int endlessEnded_ = 0;
};

platform::Bitmap Canvas(int width, int height) {
  platform::Bitmap canvas(width, height, 32);
  FillRect(canvas, {0, 0, width, height}, kCanvas);
  return canvas;
}

std::vector<std::uint32_t> Pixels(const platform::Bitmap& bitmap) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) pixels.push_back(PixelColor(bitmap, x, y));
  return pixels;
}

void AddLoop(TGifPicture& image, int frameIndex, int loops) {
  TGifFrame& frame = image.Images()[frameIndex];
  auto loop = std::make_unique<TGifLoopExtension>(&image, &frame);
  loop->Loops = static_cast<std::uint16_t>(loops);
  frame.Extensions().Add(std::move(loop));
}

// Three 1 x 1 frames of colours 1, 2, 3 with the given delays.
void ThreeFrames(TGifPicture& image, int d0, int d1, int d2) {
  SetGlobalColors(image, kColors);
  AddFrame(image, 0, 0, 1, 1, {1}, std::nullopt, 0, d0);
  AddFrame(image, 0, 0, 1, 1, {2}, std::nullopt, 0, d1);
  AddFrame(image, 0, 0, 1, 1, {3}, std::nullopt, 0, d2);
}

struct Recorded {
  std::vector<int> painted;
  int loops = 0, starts = 0, ends = 0;
};

void Record(TGifPicture& image, Recorded& recorded) {
  image.OnPaint = [&](TGifPainter& p) { recorded.painted.push_back(p.ActiveImage.load()); };
  image.OnLoop = [&](TGifPainter&) { ++recorded.loops; };
  image.OnStartPaint = [&](TGifPainter&) { ++recorded.starts; };
  image.OnEndPaint = [&](TGifPainter&) { ++recorded.ends; };
}

struct DelayCase {
  std::uint16_t options;
  int speed;
  std::vector<std::optional<int>> waits;
};

class GifPainterDelays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(GifPainterDelays, WaitTheClampedDelaysScaledBySpeed) {
  const DelayCase& c = GetParam();
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  image.AnimationSpeed = c.speed;
  ThreeFrames(image, 1, 5000, 0);
  Recorded recorded;
  Record(image, recorded);
  platform::Bitmap canvas = Canvas(1, 1);
  TGifPainter* painter = image.Paint(canvas, c.options, {0, 0, 1, 1});
  if (painter != nullptr) painter->Join();
  EXPECT_EQ(recorded.painted, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(clock.Waits(), c.waits);
  EXPECT_EQ(PixelColor(canvas, 0, 0), 0x000000FFu);
}

// A synchronous painter waits one unit before the first frame; a thread does not. Delay 1 is
// stretched to 3 (36 ms); 5000 is cut to 1000 (12000 ms) only when synchronous.
INSTANTIATE_TEST_SUITE_P(Cases, GifPainterDelays,
                         ::testing::Values(DelayCase{0x0004, 100, {12, 36, 12000}},
                                           DelayCase{0x0004, 200, {6, 18, 6000}},
                                           DelayCase{0x0005, 100, {36, 60000}},
                                           DelayCase{0x0005, 50, {72, 120000}}));

TEST(GifPainter, ALoopCountOfTwoPlaysTwiceFromTheFrameThatCarriesIt) {
  struct Case {
    int loopFrame;
    std::uint16_t options;
    std::vector<int> painted;
    int loops;
  };
  const Case cases[] = {
      {0, 0x000C, {0, 1, 2, 0, 1, 2}, 1},
      {1, 0x000C, {0, 1, 2, 1, 2}, 1},
      {0, 0x0004, {0, 1, 2}, 0},  // no repeat option: one pass
      {0, 0x000D, {0, 1, 2, 0, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    TGifPicture image;
    ScriptedClock clock;
    image.PainterClock = &clock;
    ThreeFrames(image, 1, 1, 1);
    AddLoop(image, c.loopFrame, 2);
    Recorded recorded;
    Record(image, recorded);
    platform::Bitmap canvas = Canvas(1, 1);
    if (TGifPainter* painter = image.Paint(canvas, c.options, {0, 0, 1, 1})) painter->Join();
    EXPECT_EQ(recorded.painted, c.painted) << c.loopFrame << " " << c.options;
    EXPECT_EQ(recorded.loops, c.loops);
    EXPECT_EQ(recorded.starts, 1);
    EXPECT_EQ(recorded.ends, 1);
  }
}

TEST(GifPainter, RepeatForeverOverridesTheLoopCountUntilStopped) {
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  ThreeFrames(image, 1, 1, 1);
  AddLoop(image, 0, 2);
  std::vector<int> painted;
  image.OnAfterPaint = [&](TGifPainter& p) {
    painted.push_back(p.ActiveImage.load());
    if (painted.size() == 8) p.Stop();
  };
  platform::Bitmap canvas = Canvas(1, 1);
  TGifPainter* painter = image.Paint(canvas, 0x001D, {0, 0, 1, 1});
  ASSERT_NE(painter, nullptr);
  painter->Join();
  EXPECT_EQ(painted, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
}

TEST(GifPainter, SpeedZeroMakesAThreadWaitUntilItIsStopped) {
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  image.AnimationSpeed = 0;
  ThreeFrames(image, 10, 10, 10);
  Recorded recorded;
  Record(image, recorded);
  platform::Bitmap canvas = Canvas(1, 1);
  ASSERT_NE(image.Paint(canvas, 0x0005, {0, 0, 1, 1}), nullptr);
  clock.AwaitEndlessWaits(1);
  image.StopPainters();  // joins: the endless wait ended
  EXPECT_EQ(recorded.painted, (std::vector<int>{0}));
  EXPECT_EQ(clock.Waits(), (std::vector<std::optional<int>>{std::nullopt}));
}

TEST(GifPainter, DisposalMethodsShapeWhatEachFrameLeavesOnTheCanvas) {
  // Screen 3 x 1 over a canvas of kCanvas; the background colour is white. With option 0x0002
  // the background is what the canvas showed, and transparent pixels keep the screen.
  const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
  struct Case {
    std::uint16_t options;
    std::vector<std::vector<std::uint32_t>> screens;
  };
  const Case cases[] = {
      {0x0006,
       {{red, red, red},
        {red, green, red},
        {red, kCanvas, blue},  // frame 1's area went back to the background first
        {red, green, red}}},   // frame 2's area went back to what it was; pixel 0 is transparent
      {0x0004, {{red, red, red}, {red, green, red}, {red, white, blue}, {0, green, red}}},
  };
  for (const Case& c : cases) {
    TGifPicture image;
    ScriptedClock clock;
    image.PainterClock = &clock;
    image.BackgroundColor = MakeColor(255, 255, 255);
    SetGlobalColors(image, kColors);
    AddFrame(image, 0, 0, 3, 1, {1, 1, 1}, std::nullopt, 1);  // stays
    AddFrame(image, 1, 0, 1, 1, {2}, std::nullopt, 2);        // then restored to background
    AddFrame(image, 2, 0, 1, 1, {3}, std::nullopt, 3);        // then restored to previous
    AddFrame(image, 0, 0, 2, 1, {0, 2}, 0, 0);                // transparent index 0
    std::vector<std::vector<std::uint32_t>> screens;
    platform::Bitmap canvas = Canvas(3, 1);
    image.OnAfterPaint = [&](TGifPainter&) { screens.push_back(Pixels(canvas)); };
    EXPECT_EQ(image.Paint(canvas, c.options, {0, 0, 3, 1}), nullptr);
    EXPECT_EQ(screens, c.screens) << c.options;
  }
}

TEST(GifPainter, ASingleFrameIsDrawnAtOnceWhateverTheOptions) {
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  SetGlobalColors(image, kColors);
  AddFrame(image, 0, 0, 1, 1, {2}, std::nullopt, 0, 50);
  image.DrawOptions = 0x00FF;
  platform::Bitmap canvas = Canvas(2, 2);
  image.Draw(canvas, {0, 0, 2, 2});
  EXPECT_EQ(Pixels(canvas), (std::vector<std::uint32_t>(4, 0x00FF00)));
  EXPECT_TRUE(clock.Waits().empty());
  EXPECT_EQ(image.Paint(canvas, 0x00FF, {0, 0, 2, 2}), nullptr);  // runs synchronously
}

TEST(GifPainter, DrawingAgainOnTheSameCanvasAndRectangleLeavesTheRunningPainter) {
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  image.AnimationSpeed = 0;  // each painter stays on its first frame until stopped
  ThreeFrames(image, 10, 10, 10);
  image.DrawOptions = 0x0047;  // thread, transparent, animate, directly on the canvas
  platform::Bitmap canvas = Canvas(1, 1);
  image.Draw(canvas, {0, 0, 1, 1});
  clock.AwaitEndlessWaits(1);
  image.Draw(canvas, {0, 0, 1, 1});
  EXPECT_EQ(clock.EndlessWaitsEnded(), 0);  // a replaced painter would have been stopped and joined
  platform::Bitmap other = Canvas(1, 1);
  image.Draw(other, {0, 0, 1, 1});
  EXPECT_EQ(clock.EndlessWaitsEnded(), 1);
  clock.AwaitEndlessWaits(2);
  image.StopPainters();
  EXPECT_EQ(clock.EndlessWaitsEnded(), 2);
  EXPECT_EQ(PixelColor(other, 0, 0), 0xFF0000u);
}

TEST(GifPainter, DrawingThroughTheCompositeShowsTheFirstFrame) {
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  image.AnimationSpeed = 0;
  ThreeFrames(image, 10, 10, 10);
  image.DrawOptions = 0x0007;
  platform::Bitmap canvas = Canvas(2, 1);
  image.Draw(canvas, {0, 0, 2, 1});
  {
    const std::lock_guard lock(image.CanvasMutex());
    EXPECT_EQ(Pixels(canvas), (std::vector<std::uint32_t>(2, 0xFF0000)));
  }
  image.StopPainters();
}

TEST(GifPainter, ClearingTheImageStopsAndJoinsItsPainters) {
  TGifPicture image;
  ScriptedClock clock;
  image.PainterClock = &clock;
  image.AnimationSpeed = 0;
  ThreeFrames(image, 10, 10, 10);
  platform::Bitmap canvas = Canvas(1, 1);
  TGifPainter* painter = image.Paint(canvas, 0x0005, {0, 0, 1, 1});
  ASSERT_NE(painter, nullptr);
  painter->WaitForFirstFrame();
  image.Clear();
  EXPECT_TRUE(image.Empty());
}

}  // namespace
}  // namespace qv32::gif
