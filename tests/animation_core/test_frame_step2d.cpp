// The 2D frame step without the window: the lines a reuse zoom recalculates on the job pool give
// the same frames as one by one, and a small zoom and a pan leave the coordinate tables and
// choose the lines that the matching and the line-error rule give by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "animation/core/FrameStep2D.h"
#include "engine/kernels/JobPool.h"
#include "tests/engine/EngineTestSupport.h"

namespace qv32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A view fractal with its frame step, started on a window given by its edges.
struct Flight {
  Flight(std::int32_t size, std::int32_t colorMode, long double xl, long double xr, long double yt, long double yb,
         std::int32_t iterations)
      : Flight(size, size, colorMode, xl, xr, yt, yb, iterations) {}
  Flight(std::int32_t width, std::int32_t height, std::int32_t colorMode, long double xl, long double xr,
         long double yt, long double yb, std::int32_t iterations, std::int32_t checkFromPercent = -1,
         long double tolerance = -1)
      : view(TFractalKind::OffScreen), step(view) {
    if (view.GetColorMode() != colorMode) view.SetColorMode(colorMode);
    view.SetSizeNoCheck(TSize{width, height});
    TFracArea area;
    view.FloatToNumber(area.XL, xl);
    view.FloatToNumber(area.XR, xr);
    view.FloatToNumber(area.YT, yt);
    view.FloatToNumber(area.YB, yb);
    view.SetArea(area);
    view.SetIterations(iterations);
    if (checkFromPercent >= 0) view.SetOptimPercentage(checkFromPercent);
    if (tolerance >= 0) {
      TFracNumber t;
      view.FloatToNumber(t, tolerance);
      view.SetOptim(t);
    }
    step.Prepare();
    view.Calculate();
  }
  [[nodiscard]] Bytes pixels() const { return {view.GetBuffer(), view.GetBuffer() + view.GetBufferSize()}; }
  [[nodiscard]] long double x(std::int32_t column) const { return view.NumberToFloat(step.columnTable()[column].XL); }
  [[nodiscard]] long double y(std::int32_t row) const { return view.NumberToFloat(step.rowTable()[row].YT); }

  TFractal view;
  FrameStep2D step;
};

class FrameStep2DTest : public testing_support::EngineTest {};

// Flies the same flight twice, on the pool and inside a one-thread scope, and compares every
// frame: the recalculated lines, cut into segments on the pool, must give what one kernel call
// per line gives.
void ExpectSameOnPoolAndOneThread(Flight& pooled, Flight& single, std::int32_t steps, std::int32_t frames) {
  ASSERT_EQ(pooled.pixels(), single.pixels());
  for (std::int32_t frame = 0; frame < frames; ++frame) {
    TNavFlags flags = frame % 9 == 8 ? kNavZoomOut : kNavZoomIn;
    if (frame % 7 == 3) flags |= kNavLeft;
    if (frame % 5 == 1) flags |= kNavUp | kNavRight;
    pooled.step.Step(flags, steps);
    {
      const kernels::ThreadLimit oneThread(1);
      single.step.Step(flags, steps);
    }
    ASSERT_EQ(pooled.step.recalculatedColumns(), single.step.recalculatedColumns()) << "frame " << frame;
    ASSERT_GT(pooled.step.recalculatedRows().size(), 1u) << "frame " << frame;
    ASSERT_EQ(pooled.pixels(), single.pixels()) << "frame " << frame;
  }
  EXPECT_EQ(pooled.step.columnTable(), single.step.columnTable());
  EXPECT_EQ(pooled.step.rowTable(), single.step.rowTable());
}

constexpr long double kRe = -0.743643887037151L, kIm = 0.131825904205330L;

// Zooms toward a point on the set's edge with pans and a few zoom-outs between.
TEST_F(FrameStep2DTest, EveryFrameOfAFlightIsTheSameOnThePoolAndOnOneThread) {
  constexpr long double kHalf = 1.5L;
  const struct {
    const char* name;
    std::int32_t size, colorMode, steps, quality, frames;
    TNumericType reaches;
  } cases[] = {
      {"true colour, 12 steps, into Double", 128, 4, 12, 4, 70, ntDouble},
      {"palette bytes, 3 steps, quality 7", 96, 1, 3, 7, 40, ntSingle},
      {"16-bit, 1 step, quality 0", 64, 2, 1, 0, 40, ntSingle},
  };
  ASSERT_GE(kernels::JobPool::Shared().Helpers(), 1) << "the pool needs a thread beside the caller";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flight pooled(c.size, c.colorMode, kRe - kHalf, kRe + kHalf, kIm + kHalf, kIm - kHalf, -1);
    Flight single(c.size, c.colorMode, kRe - kHalf, kRe + kHalf, kIm + kHalf, kIm - kHalf, -1);
    for (Flight* f : {&pooled, &single}) {
      f->step.SetSteps(c.steps);
      f->step.SetZoomQuality(c.quality);
    }
    ExpectSameOnPoolAndOneThread(pooled, single, c.steps, c.frames);
    EXPECT_EQ(pooled.view.GetNumericType(), c.reaches);
  }
}

// The window's largest resolution and an odd size, just above the step at which the view moves
// from Single to Double, so that the flight crosses the switch. The check acts early and with a
// tolerance so loose that it also ends orbits that would escape: where a segment of a line
// starts decides the pixel, unless the segments carry the check's state as the whole line does.
TEST_F(FrameStep2DTest, LargeAndOddViewsFlyTheSameOnThePoolAndOnOneThreadIntoDouble) {
  const struct {
    const char* name;
    std::int32_t width, height, steps, quality, frames;
  } cases[] = {
      {"1024 * 1024, quality 0", 1024, 1024, 5, 0, 8},
      {"1024 * 1024, quality 4", 1024, 1024, 5, 4, 8},
      {"333 * 250, quality 0", 333, 250, 2, 0, 12},
      {"333 * 250, quality 4", 333, 250, 2, 4, 12},
  };
  constexpr long double kStep = 1.02e-5L, kLooseTolerance = 0.3L;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long double halfX = kStep * c.width / 2, halfY = kStep * c.height / 2;
    Flight pooled(c.width, c.height, 4, kRe - halfX, kRe + halfX, kIm + halfY, kIm - halfY, 300, 20, kLooseTolerance);
    Flight single(c.width, c.height, 4, kRe - halfX, kRe + halfX, kIm + halfY, kIm - halfY, 300, 20, kLooseTolerance);
    ASSERT_EQ(pooled.view.GetNumericType(), ntSingle);
    for (Flight* f : {&pooled, &single}) {
      f->step.SetSteps(c.steps);
      f->step.SetZoomQuality(c.quality);
    }
    ExpectSameOnPoolAndOneThread(pooled, single, c.steps, c.frames);
    EXPECT_EQ(pooled.view.GetNumericType(), ntDouble);
  }
}

// 16 x 16 pixels over -2..2: the old lines lie at -2 + i/4, the lines of a zoom-in by one pixel
// at -1.75 + 7j/32. In 32nds the distance of new line j to its nearest old line is 0 1 2 3 4 3 2
// 1 0 1 2 3 4 3 2 1; lines 4 and 12 are worst by 4/32 and, of equal errors, the later comes
// first. Quality 0 recalculates 2 x steps lines: 12, then 4. A tie goes to the lower old line.
TEST_F(FrameStep2DTest, ASmallZoomMatchesLinesAndRecalculatesTheWorstByHand) {
  Flight f(16, 4, -2, 2, 2, -2, 32);
  f.step.SetSteps(1);
  f.step.SetZoomQuality(0);
  ASSERT_EQ(f.step.zoomLines(), 2);
  f.step.Step(kNavZoomIn, 1);

  const long double columns[16] = {-1.75L, -1.5L, -1.25L, -1.0L, -0.875L, -0.75L, -0.5L,  -0.25L,
                                   0.0L,   0.25L, 0.5L,   0.75L, 0.875L,  1.0L,   1.25L,  1.5L};
  for (std::int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(f.x(i), columns[i]) << "column " << i;
    // Rows mirror columns: y falls as the index grows.
    EXPECT_EQ(f.y(i), -columns[i]) << "row " << i;
  }
  EXPECT_EQ(f.step.recalculatedColumns(), (std::vector<std::int32_t>{12, 4}));
  EXPECT_EQ(f.step.recalculatedRows(), (std::vector<std::int32_t>{12, 4}));

  // The next zoom-in starts from those coordinates, not from an ideal grid.
  f.step.Step(kNavZoomIn, 1);
  EXPECT_EQ(f.step.recalculatedColumns().size(), 2u);
}

// A pan by one pixel moves the window by a quarter: the tables shift and the freed line gets
// the coordinate of the new edge.
TEST_F(FrameStep2DTest, APanShiftsTheTablesAndFillsTheFreedLine) {
  const struct {
    const char* name;
    TNavFlags flags;
    long double dx, dy;
    bool oneWay;  // the carried cells of a line freed by one pan move again with the other
  } cases[] = {
      {"right", kNavRight, 0.25L, 0, true},
      {"left", kNavLeft, -0.25L, 0, true},
      {"up", kNavUp, 0, 0.25L, true},
      {"down and right", kNavDown | kNavRight, 0.25L, -0.25L, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flight f(16, 4, -2, 2, 2, -2, 32);
    f.step.Step(c.flags, 1);
    for (std::int32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(f.x(i), -2 + c.dx + i * 0.25L) << "column " << i;
      EXPECT_EQ(f.y(i), 2 + c.dy - i * 0.25L) << "row " << i;
      if (!c.oneWay) continue;
      EXPECT_EQ(f.view.NumberToFloat(f.step.rowTable()[i].XL), -2 + c.dx) << "row " << i;
      EXPECT_EQ(f.view.NumberToFloat(f.step.rowTable()[i].XR), 2 + c.dx) << "row " << i;
      EXPECT_EQ(f.view.NumberToFloat(f.step.columnTable()[i].YT), 2 + c.dy) << "column " << i;
      EXPECT_EQ(f.view.NumberToFloat(f.step.columnTable()[i].YB), -2 + c.dy) << "column " << i;
    }
    // Every line spans one step across its own axis.
    for (std::int32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(f.view.NumberToFloat(f.step.columnTable()[i].XR), -2 + c.dx + (i + 1) * 0.25L) << "column " << i;
      EXPECT_EQ(f.view.NumberToFloat(f.step.rowTable()[i].YB), 2 + c.dy - (i + 1) * 0.25L) << "row " << i;
    }
    EXPECT_TRUE(f.step.recalculatedColumns().empty());
  }
}

}  // namespace
}  // namespace qv32
