// The slice views of 4D mode without the window: their sizing from the 4D resolution, the
// double-click sizes, and the navigation and Julia-picking loops driven by a scripted pump.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Fractal.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/FourD.h"
#include "platform/qt/QtInputPump.h"
#include "tests/support/AreaOf.h"

namespace qv32::testing {
namespace {

using platform::InputEvent;
using platform::InputKind;

// Checks the 4D slice code without a window. QuatSliceSize turns a resolution and the picture size
// into a slice size, an aspect rectangle inside the 128-pixel box and a hint. SliceEnlarged and
// SliceShrunk give the double-click sizes. SliceViewLoop and JuliaPickLoop are built, started once
// with begin(), then run one pass per step(), and each pass reports Busy, Idle or Finished. A
// ScriptedInputPump drives them: the tests set its cursor position and queue mouse and key events.
// Callback counters show whether a pass redisplayed or reset the box.
TEST(QuatSliceSizeTest, ResolutionsGiveTheAspectRectangleAndFarRatiosKeepThePicture) {
  struct Case {
    std::int32_t resWidth, resHeight;
    TSize picture;
    std::int32_t width, height;
    QuatRect aspect;
    std::int32_t hint;
  };
  // Each row gives the expected slice size, aspect rectangle and hint. For 128x96 the ratio is
  // 1.333, so the width fills 128 and the 96-pixel height is centred with (128 - 96) / 2 = 16
  // above it. Rows with hint 1 or 2 keep the picture's own size, and the 100x62 row then becomes
  // 100x64, whose rectangle starts at (128 - 100) / 2 = 14.
  const Case cases[] = {
      {128, 96, {512, 512}, 128, 96, {0, 16, 128, 96}, 0},   // r = 1.333
      {96, 128, {512, 512}, 96, 128, {16, 0, 96, 128}, 0},   // r = 0.75: Round(96) = 96
      {64, 64, {512, 512}, 128, 128, {0, 0, 128, 128}, 0},
      {64, 128, {512, 512}, 512, 512, {0, 0, 128, 128}, 1},  // r = 0.5: the picture stays
      {64, 128, {100, 62}, 100, 64, {14, 0, 100, 128}, 1},   // kept sizes go to multiples of 4
      {128, 64, {512, 512}, 512, 512, {0, 0, 128, 128}, 2},  // r = 2
      {90, 100, {512, 512}, 116, 128, {6, 0, 116, 128}, 0},  // r = 0.9: Round(115.2) = 115 -> 116
      {140, 100, {512, 512}, 128, 92, {0, 18, 128, 92}, 0},  // r = 1.4: Round(91.43) = 91 -> 92
  };
  for (const Case& c : cases) {
    const QuatSliceSizing s = QuatSliceSize(c.resWidth, c.resHeight, c.picture);
    // Each failure message names the resolution, so a failing row can be told apart from the
    // others.
    EXPECT_EQ(s.width, c.width) << c.resWidth << "x" << c.resHeight;
    EXPECT_EQ(s.height, c.height) << c.resWidth << "x" << c.resHeight;
    EXPECT_EQ(s.aspect, c.aspect) << c.resWidth << "x" << c.resHeight;
    EXPECT_EQ(s.hint, c.hint) << c.resWidth << "x" << c.resHeight;
  }
}

// At a 512x512 picture, every resolution in the table must fit the box without a hint: the longer
// side becomes 128 and the shorter 96, or both are 128 when the resolution is square.
TEST(QuatSliceSizeTest, EveryTableRowFitsWithoutAHint) {
  for (const QuatResolution& r : QuatResolutionTable) {
    const QuatSliceSizing s = QuatSliceSize(r.width, r.height, TSize{512, 512});
    EXPECT_EQ(s.hint, 0) << r.width << "x" << r.height;
    const std::int32_t expectedWidth = r.width >= r.height ? 128 : 96;
    const std::int32_t expectedHeight = r.height >= r.width ? 128 : 96;
    EXPECT_EQ(s.width, expectedWidth) << r.width << "x" << r.height;
    EXPECT_EQ(s.height, expectedHeight) << r.width << "x" << r.height;
    // The table's depth is the mean of width and height, so 128x96 must have depth 112.
    EXPECT_EQ(r.depth * 2, r.width + r.height);
  }
}

// Left double-clicks use SliceEnlarged and right ones SliceShrunk. The pairs pin the results: 100
// goes to 120 or 80, and 32 goes to 40 or 24. Enlarging leaves 128 unchanged and shrinking leaves
// 28 unchanged.
TEST(SliceDoubleClickTest, LeftEnlargesAndRightShrinks) {
  struct Case {
    std::int32_t v, larger, smaller;
  };
  for (const Case c : {Case{100, 120, 80}, Case{104, 128, 84}, Case{32, 40, 24}, Case{28, 32, 28},
                       Case{128, 128, 104}, Case{96, 116, 76}}) {
    EXPECT_EQ(SliceEnlarged(c.v), c.larger) << c.v;
    EXPECT_EQ(SliceShrunk(c.v), c.smaller) << c.v;
  }
}

// Only the kind and button are set and every other field is zero; the tests place the cursor
// through the pump instead.
InputEvent mouse(InputKind kind, std::int32_t button) { return {kind, 0, 0, 0, button, 0}; }

// A slice of 128 x 96 pixels drawn at the aspect rectangle of a 4:3 resolution.
class SliceLoopTest : public ::testing::Test {
 protected:
  // The screen position of the box's top-left pixel; cursorAt adds it, so test coordinates are
  // box-relative.
  static constexpr platform::ScreenPoint kOrigin{300, 200};

  // The area is 4 units wide over 128 pixels and 3 units high over 96, so both steps are 0.03125
  // and the pixels are square. The view starts equal to the 4:3 aspect rectangle. Tests that loop
  // over cases call SetUp again to undo the previous case's panning.
  void SetUp() override {
    slice_.SetSizeRec(TSize{128, 96});
    slice_.SetAreaStr("-2", "2", "1.5", "-1.5");
    settings_.boxOrigin = kOrigin;
    settings_.aspect = {0, 16, 128, 96};
    settings_.view = settings_.aspect;
    displayed_ = 0;
    boxResets_ = 0;
  }

  // Each call replaces the previous loop, and the lambdas count redisplays and box resets. begin()
  // runs here because step() follows it in every test.
  SliceViewLoop& start() {
    loop_ = std::make_unique<SliceViewLoop>(pump_, slice_, settings_, [this] { ++displayed_; },
                                            [this] { ++boxResets_; });
    loop_->begin();
    return *loop_;
  }

  void cursorAt(std::int32_t x, std::int32_t y) { pump_.setCursorPos({kOrigin.x + x, kOrigin.y + y}); }

  using Area = FloatArea;
  Area area() const { return AreaOf(slice_); }
  // Per-pixel steps from GetSteps, converted through the slice's own number format so that single,
  // double and extended precision compare alike.
  long double stepX() const {
    TFracNumber x, y;
    slice_.GetSteps(x, y);
    return slice_.NumberToFloat(x);
  }
  long double stepY() const {
    TFracNumber x, y;
    slice_.GetSteps(x, y);
    return slice_.NumberToFloat(y);
  }

  // The pump's cursor and event queue are what step() reads on each pass.
  platform::ScriptedInputPump pump_;
  TFractal slice_{TFractalKind::OffScreen};
  SliceViewSettings settings_;
  // The loop is held here so it outlives start(), which returns only a reference to it.
  std::unique_ptr<SliceViewLoop> loop_;
  int displayed_ = 0;
  int boxResets_ = 0;
};

TEST_F(SliceLoopTest, TheEdgePixelsOfTheAspectRectanglePanTwoSteps) {
  struct Case {
    const char* where;
    std::int32_t x, y;
    int dx, dy;  // steps the x and y edges move
  };
  // Row 16 is the aspect rectangle's top and 111 = 16 + 96 - 1 its bottom. Edge pixels pan two
  // steps. The pixel next to an edge, and y 15 just above the picture, pan one step. The middle
  // pans nothing.
  const Case cases[] = {
      {"left edge pixel", 0, 64, -2, 0},   {"one pixel further right", 1, 64, -1, 0},
      {"right edge pixel", 127, 64, 2, 0}, {"one pixel further left", 126, 64, 1, 0},
      {"top edge pixel", 64, 16, 0, 2},    {"above the picture", 64, 15, 0, 1},
      {"bottom edge pixel", 64, 111, 0, -2}, {"middle third", 64, 64, 0, 0},
      {"top left corner", 0, 16, -2, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    SliceViewLoop& loop = start();
    cursorAt(c.x, c.y);
    const Area before = area();
    const long double sx = stepX(), sy = stepY();
    // A pass with no queued event still pans from the cursor position alone.
    loop.step();
    const Area after = area();
    // All four bounds shift by the same amount, so panning keeps the width and height.
    EXPECT_NEAR(static_cast<double>(after.xl - before.xl), static_cast<double>(c.dx * sx), 1e-6) << c.where;
    EXPECT_NEAR(static_cast<double>(after.xr - before.xr), static_cast<double>(c.dx * sx), 1e-6) << c.where;
    EXPECT_NEAR(static_cast<double>(after.yt - before.yt), static_cast<double>(c.dy * sy), 1e-6) << c.where;
    EXPECT_NEAR(static_cast<double>(after.yb - before.yb), static_cast<double>(c.dy * sy), 1e-6) << c.where;
  }
}

TEST_F(SliceLoopTest, AResizedSliceKeepsItsSquarePixelsWhenZoomed) {
  // The picture is 128 x 96 but the area is a square: the first zoom brings YB in line.
  slice_.SetAreaStr("-2", "2", "2", "-2");
  SliceViewLoop& loop = start();
  cursorAt(64, 64);
  // A held left button zooms in on each pass at the cursor.
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  loop.step();
  const Area a = area();
  // After one zoom the height equals the width times 96/128, so the x and y steps agree again.
  EXPECT_NEAR(static_cast<double>(a.yt - a.yb), static_cast<double>((a.xr - a.xl) * 96 / 128), 1e-5);
  EXPECT_NEAR(static_cast<double>(stepX()), static_cast<double>(stepY()), 1e-7);
}

TEST_F(SliceLoopTest, ZoomingBelowTheSingleThresholdSwitchesToDoubleAndBackWithoutAJump) {
  // A step a little above 1e-5: a few zoom passes cross it.
  slice_.SetAreaStr("-1.00128", "-0.99872", "0.00096", "-0.00096");  // width 0.00256 over 128 pixels
  // The area gives 0.00256 / 128 = 2e-5 per pixel, which lies above the threshold, so the slice
  // starts in single precision.
  ASSERT_EQ(slice_.GetNumericType(), ntSingle);
  SliceViewLoop& loop = start();
  cursorAt(64, 64);
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  long double lastSingleStep = 0, centre = 0;
  int passes = 0;
  // The last single-precision step and centre are kept from before each pass. The 200-pass cap
  // ends the loop if no switch ever happens.
  while (slice_.GetNumericType() == ntSingle && passes < 200) {
    lastSingleStep = stepX();
    const Area a = area();
    centre = (a.xl + a.xr) / 2;
    loop.step();
    ++passes;
  }
  ASSERT_EQ(slice_.GetNumericType(), ntDouble) << passes;
  EXPECT_GE(static_cast<double>(lastSingleStep), 1e-5);
  EXPECT_LT(static_cast<double>(stepX()), 1e-5);
  const Area switched = area();
  // Switching to double must not move the centre by more than 1e-6.
  EXPECT_NEAR(static_cast<double>((switched.xl + switched.xr) / 2), static_cast<double>(centre), 1e-6);
  // 96 / 128 = 0.75, and the ratio survives the change of numeric type.
  EXPECT_EQ(slice_.NumberToFloat(loop.aspectRatio()), 0.75L);

  // Releasing left and holding right zooms out until the step is back above 1e-5 and the type
  // returns to single.
  pump_.push(mouse(InputKind::MouseUp, platform::kMouseLeft));
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  passes = 0;
  while (slice_.GetNumericType() == ntDouble && passes < 200) {
    loop.step();
    ++passes;
  }
  EXPECT_EQ(slice_.GetNumericType(), ntSingle) << passes;
  EXPECT_GT(static_cast<double>(stepX()), 1e-5);
}

TEST_F(SliceLoopTest, ExtendedZoomStopsAtItsSmallestStep) {
  slice_.SetNumericType(ntExtended);
  // 1.01e-17 per pixel: one more zoom (126 of 128 pixels) would go below 1e-17.
  slice_.SetAreaStr("0.3", "0.3000000000000012928", "0.1", "0.0999999999999990304");
  ASSERT_EQ(slice_.GetNumericType(), ntExtended);
  // Guards the premise: the starting step is already within a hair of the 1e-17 floor.
  ASSERT_LT(static_cast<double>(stepX()), 1.02e-17);
  SliceViewLoop& loop = start();
  cursorAt(64, 64);
  const Area before = area();
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  loop.step();
  const Area after = area();
  // The refused zoom leaves the area exactly as it was, with no switch of numeric type.
  EXPECT_EQ(after.xl, before.xl);
  EXPECT_EQ(after.xr, before.xr);
  EXPECT_EQ(after.yt, before.yt);
  EXPECT_EQ(slice_.GetNumericType(), ntExtended);
}

TEST_F(SliceLoopTest, DoubleClicksResizeTheSliceAndResetTheBox) {
  struct Case {
    TSize start;
    std::int32_t button;
    TSize size;
  };
  // The expected sizes follow the per-axis pairs: SliceEnlarged gives 100 -> 120 and 104 -> 128,
  // and SliceShrunk gives 32 -> 24 and 28 -> 28.
  const Case cases[] = {
      {{100, 104}, platform::kMouseLeft, {120, 128}},
      {{32, 28}, platform::kMouseRight, {24, 28}},
  };
  for (const Case& c : cases) {
    SetUp();
    slice_.SetSizeNoCheck(c.start);
    SliceViewLoop& loop = start();
    cursorAt(64, 64);
    // The first pass draws the initial picture, so the display count before the clicks is known.
    loop.step();
    const int shown = displayed_;
    pump_.push(mouse(InputKind::MouseDown, c.button));
    pump_.push(mouse(InputKind::MouseUp, c.button));
    pump_.push(mouse(InputKind::DoubleClick, c.button));
    pump_.push(mouse(InputKind::MouseUp, c.button));
    // Four queued events take four passes, and none of them may end the loop.
    for (int i = 0; i < 4; ++i) EXPECT_NE(loop.step(), SliceViewLoop::Pass::Finished);
    TSize size;
    slice_.GetSize(size);
    EXPECT_EQ(size, c.size);
    // The whole click sequence resets the box exactly once.
    EXPECT_EQ(boxResets_, 1);
    EXPECT_GT(displayed_, shown);
  }
}

TEST_F(SliceLoopTest, AnIdleSliceIsNotRecalculatedAndBothButtonsEnd) {
  SliceViewLoop& loop = start();
  cursorAt(64, 64);
  // The first pass calculates and shows the picture. A second pass with no event and no cursor
  // move is Idle and shows nothing.
  EXPECT_EQ(loop.step(), SliceViewLoop::Pass::Busy);  // the first picture
  EXPECT_EQ(loop.step(), SliceViewLoop::Pass::Idle);
  EXPECT_EQ(displayed_, 1);
  // A key event makes the pass Busy but triggers no redisplay.
  pump_.push({InputKind::KeyDown, platform::kKeySpace, 0, 0, 0, 0});  // keys are dropped
  EXPECT_EQ(loop.step(), SliceViewLoop::Pass::Busy);
  EXPECT_EQ(displayed_, 1);
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  // With both buttons queued, the pass reading the right press does not end the loop; the next
  // pass, which sees the left press as well, does.
  EXPECT_NE(loop.step(), SliceViewLoop::Pass::Finished);
  EXPECT_EQ(loop.step(), SliceViewLoop::Pass::Finished);
}

TEST(JuliaPickLoopTest, TheCursorOverTheMandelbrotSliceSetsTheJuliaConstant) {
  TFractal mand(TFractalKind::OffScreen);
  mand.SetSizeRec(TSize{64, 64});  // stretched over the 128-pixel box: one box pixel is half a step
  mand.SetAreaStr("-2", "2", "2", "-2");
  TFractal julia(TFractalKind::OffScreen);
  julia.SetSizeRec(TSize{32, 32});
  platform::ScriptedInputPump pump;
  const platform::ScreenPoint origin{50, 60};
  int shown = 0;
  // The callback counts how many times the Julia picture is shown.
  JuliaPickLoop loop(pump, mand, julia, origin, [&] { ++shown; });
  loop.begin();
  struct Case {
    std::int32_t x, y;
    long double jx, jy;
  };
  // The Mandelbrot step is 4 / 64 = 0.0625, so one box pixel is 0.03125. At (64, 32) the constant
  // is -2 + 64 * 0.03125 = 0 and 2 - 32 * 0.03125 = 1. At (96, 96) it is -2 + 3 = 1 and 2 - 3 =
  // -1.
  for (const Case c : {Case{0, 0, -2.0L, 2.0L}, Case{64, 32, 0.0L, 1.0L}, Case{96, 96, 1.0L, -1.0L}}) {
    pump.setCursorPos({origin.x + c.x, origin.y + c.y});
    EXPECT_EQ(loop.step(), JuliaPickLoop::Pass::Busy);
    TFracNumber re, im;
    julia.GetJuliaConst(re, im);
    EXPECT_NEAR(static_cast<double>(julia.NumberToFloat(re)), static_cast<double>(c.jx), 1e-6) << c.x;
    EXPECT_NEAR(static_cast<double>(julia.NumberToFloat(im)), static_cast<double>(c.jy), 1e-6) << c.y;
    // Each move recalculates the Julia slice within the same pass.
    EXPECT_GE(julia.GetState(), fsCalculated);
  }
  // Three cursor moves give three displays.
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(loop.step(), JuliaPickLoop::Pass::Idle);  // the cursor did not move
  pump.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  // Ending again needs both buttons: the pass reading only the left press goes on.
  EXPECT_NE(loop.step(), JuliaPickLoop::Pass::Finished);
  EXPECT_EQ(loop.step(), JuliaPickLoop::Pass::Finished);
}

}  // namespace
}  // namespace qv32::testing
