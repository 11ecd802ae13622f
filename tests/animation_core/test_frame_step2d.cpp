// The 2D frame step without the window: the lines a reuse zoom recalculates on the job pool give
// the same frames as one by one, also with each phase of the pool's runs taken backwards; pans
// in every direction show the moved window on the pool and on one thread; a small zoom and a pan
// leave the coordinate tables and choose the lines that the matching and the line-error rule
// give by hand; a reuse zoom shows the lines its tables name, the border lines of a zoom-out
// always recalculated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "animation/core/FrameStep2D.h"
#include "engine/FracParams.h"
#include "engine/kernels/JobPool.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/AreaOf.h"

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

// The pixels a fresh fractal calculates for the view's record over another window.
Bytes CalculatedOver(TFractal& view, long double xl, long double xr, long double yt, long double yb) {
  TFractal f(TFractalKind::OffScreen);
  f.SetParams(testing::WithArea(view, xl, xr, yt, yb));
  f.Calculate();
  return {f.GetBuffer(), f.GetBuffer() + f.GetBufferSize()};
}

TEST(ZoomLineCount, FollowsQualityStepsAndSize) {
  const struct {
    std::int32_t quality, steps, width, height, lines;
  } cases[] = {
      {4, 1, 200, 200, 14}, {7, 1, 200, 200, 26}, {0, 1, 200, 200, 2}, {1, 1, 200, 200, 4},
      {0, 5, 200, 200, 10}, {3, 12, 64, 64, 24},  {7, 2, 1024, 1024, 142},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomLineCount(c.quality, c.steps, c.width, c.height), c.lines)
        << "quality " << c.quality << " steps " << c.steps << " size " << c.width;
  }
}


// How the pooled flight takes the jobs of its runs: as the pool's threads take them, or each
// phase from its last job to its first on the calling thread, which a frame that lost a barrier
// between its phases cannot survive.
enum class JobOrder : std::uint8_t { Pool, ReversedPhases };

// Flies the same flight twice, on the pool and inside a one-thread scope, and compares every
// frame: the recalculated lines, cut into segments on the pool, must give what one kernel call
// per line gives, and so must the pans' strips and moves in all four directions.
void ExpectSameOnPoolAndOneThread(Flight& pooled, Flight& single, std::int32_t steps, std::int32_t frames,
                                  JobOrder order = JobOrder::Pool) {
  ASSERT_EQ(pooled.pixels(), single.pixels());
  for (std::int32_t frame = 0; frame < frames; ++frame) {
    TNavFlags flags = frame % 9 == 8 ? kNavZoomOut : kNavZoomIn;
    if (frame % 7 == 3) flags |= kNavLeft;
    if (frame % 5 == 1) flags |= kNavUp | kNavRight;
    if (frame % 4 == 2) flags |= kNavDown;  // up wins where both are set
    {
      std::optional<kernels::ReversedJobOrder> reversed;
      if (order == JobOrder::ReversedPhases) reversed.emplace();
      pooled.step.Step(flags, steps);
    }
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

// A flight just above the step at which the view moves from Single to Double. The check acts
// early and with a tolerance so loose that it also ends orbits that would escape: where a
// segment of a line starts decides the pixel, unless the segments carry the check's state as the
// whole line does.
struct LooseFlight {
  const char* name;
  std::int32_t width, height, steps, quality, frames;
};

// Flies `c` on the pool (its jobs taken in `order`) and on one thread, comparing every frame;
// answers the numeric types the pooled view starts and ends with.
std::pair<TNumericType, TNumericType> FlyLooseOnPoolAndOneThread(const LooseFlight& c, JobOrder order) {
  constexpr long double kStep = 1.02e-5L, kLooseTolerance = 0.3L;
  const long double halfX = kStep * c.width / 2, halfY = kStep * c.height / 2;
  Flight pooled(c.width, c.height, 4, kRe - halfX, kRe + halfX, kIm + halfY, kIm - halfY, 300, 20, kLooseTolerance);
  Flight single(c.width, c.height, 4, kRe - halfX, kRe + halfX, kIm + halfY, kIm - halfY, 300, 20, kLooseTolerance);
  const TNumericType start = pooled.view.GetNumericType();
  for (Flight* f : {&pooled, &single}) {
    f->step.SetSteps(c.steps);
    f->step.SetZoomQuality(c.quality);
  }
  ExpectSameOnPoolAndOneThread(pooled, single, c.steps, c.frames, order);
  return {start, pooled.view.GetNumericType()};
}

// The window's largest resolution and an odd size, crossing the switch to Double.
TEST_F(FrameStep2DTest, LargeAndOddViewsFlyTheSameOnThePoolAndOnOneThreadIntoDouble) {
  const LooseFlight cases[] = {
      {"1024 * 1024, quality 0", 1024, 1024, 5, 0, 8},
      {"1024 * 1024, quality 4", 1024, 1024, 5, 4, 8},
      {"333 * 250, quality 0", 333, 250, 2, 0, 12},
      {"333 * 250, quality 4", 333, 250, 2, 4, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [start, end] = FlyLooseOnPoolAndOneThread(c, JobOrder::Pool);
    EXPECT_EQ(start, ntSingle);
    EXPECT_EQ(end, ntDouble);
  }
}

// A frame runs its lines' segments beside the column pass's copies, then settles each line's
// segments, then copies the row pass: two barriers in one run of the pool. On a machine that
// happens to end each phase before the next one's first job starts, a lost barrier goes unseen;
// with each phase's jobs taken from the last to the first it cannot. The loose check makes
// settling change pixels, so it must come between the segments and the row pass.
TEST_F(FrameStep2DTest, EveryFrameOfAFlightIsTheSameWithEachPhasesJobsInReverseOrder) {
  if (kernels::AvailableThreads() < 2) GTEST_SKIP() << "one core: every line is one segment, nothing to settle";
  const LooseFlight cases[] = {
      {"333 * 250, quality 0", 333, 250, 2, 0, 12},
      {"256 * 192, quality 4", 256, 192, 3, 4, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlyLooseOnPoolAndOneThread(c, JobOrder::ReversedPhases);
  }
}

// A pan keeps the rest of the picture by moving it inside the view's buffer; a move onto other
// rows (every pan up or down) runs in bands on the pool once it is large enough, and no band may
// overwrite a row before another band has read it. On a power-of-two grid, with the check at the
// last iteration, every frame of a flight of pans shows what a calculation of the moved window
// shows, on the pool and on one thread. The sizes take two or more threads for the moves but the
// last, whose moves are too small to leave the calling thread.
TEST_F(FrameStep2DTest, PansInEveryDirectionShowTheMovedWindowOnThePoolAndOnOneThread) {
  constexpr long double kStep = 1.0L / 64;
  const struct {
    const char* name;
    std::int32_t width, height, colorMode, param;
  } cases[] = {
      {"true colour 256 * 256, 3 pixels", 256, 256, 4, 3},
      {"palette bytes 512 * 384, 5 pixels", 512, 384, 1, 5},
      {"16-bit 320 * 256, 1 pixel", 320, 256, 2, 1},
      {"true colour 64 * 64, 2 pixels", 64, 64, 4, 2},
  };
  const TNavFlags pans[] = {kNavDown,  kNavDown | kNavLeft, kNavRight, kNavUp,  kNavDown | kNavRight,
                            kNavUp | kNavLeft, kNavLeft, kNavDown, kNavUp | kNavRight};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long double xl = -2, xr = xl + c.width * kStep, yt = 2, yb = yt - c.height * kStep;
    Flight pooled(c.width, c.height, c.colorMode, xl, xr, yt, yb, 64, 100);
    Flight single(c.width, c.height, c.colorMode, xl, xr, yt, yb, 64, 100);
    for (Flight* f : {&pooled, &single}) {
      f->view.SetPrecisionMode(1);
      f->step.AdoptViewParams();
      f->view.Calculate();
    }
    long double dx = 0, dy = 0;
    for (std::size_t frame = 0; frame < std::size(pans); ++frame) {
      const TNavFlags flags = pans[frame];
      pooled.step.Step(flags, c.param);
      {
        const kernels::ThreadLimit oneThread(1);
        single.step.Step(flags, c.param);
      }
      const long double shift = c.param * kStep;
      dx += (flags & kNavLeft) != 0 ? -shift : (flags & kNavRight) != 0 ? shift : 0;
      dy += (flags & kNavUp) != 0 ? shift : (flags & kNavDown) != 0 ? -shift : 0;
      const Bytes shown = pooled.pixels();
      ASSERT_EQ(shown, single.pixels()) << "frame " << frame;
      ASSERT_EQ(shown, CalculatedOver(pooled.view, xl + dx, xr + dx, yt + dy, yb + dy)) << "frame " << frame;
    }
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

// 16 x 16 pixels over -2..2 zoomed out by 4: the old lines lie at -2 + i/4, the new ones at
// -3 + 3j/8. New columns 5, 7, 9 and 11 (-1.125, -0.375, 0.375, 1.125) lie exactly halfway
// between two old lines, and none is recalculated: quality 0 at 4 steps recalculates 8 lines,
// the 8 border lines. Of two equal distances the match takes the neighbour of the first old
// line not before the new one, which is the lower old index: for a column the smaller x, for a
// row the larger y. Worked out by hand, in eighths: the tables hold -1.25, -0.5, 0.25 and 1.0
// for those columns, not -1.0, -0.25, 0.5 and 1.25.
TEST_F(FrameStep2DTest, AHalfwayLineMatchesTheLowerOldLine) {
  Flight f(16, 4, -2, 2, 2, -2, 32);
  f.step.SetSteps(4);
  f.step.SetZoomQuality(0);
  ASSERT_EQ(f.step.zoomLines(), 8);
  const Bytes before = f.pixels();
  f.step.Step(kNavZoomOut, 4);

  const long double columns[16] = {-3.0L, -2.625L, -2.25L, -1.875L, -1.5L, -1.25L, -0.75L, -0.5L,
                                   0.0L,  0.25L,   0.75L,  1.0L,    1.5L,  1.875L, 2.25L,  2.625L};
  for (std::int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(f.x(i), columns[i]) << "column " << i;
    EXPECT_EQ(f.y(i), -columns[i]) << "row " << i;
  }
  // Row 8 (y = 0) was old row 8; its column 5 is old column 4 (x = -1.25).
  const Bytes after = f.pixels();
  constexpr std::size_t kRow = 8 * 16 * 4;
  EXPECT_EQ(std::memcmp(&after[kRow + 5 * 4], &before[kRow + 4 * 4], 4), 0);
}

// After one reuse zoom from a calculated view every column was either copied from an old
// column or calculated at its new coordinate, and so was every row; the tables must say which,
// and every pixel must be the one its column and row stand for. The windows lie on a
// power-of-two grid (-2..2 over 256 pixels), so that every coordinate is exact in Single, and
// the check starts at the last iteration: a line calculated alone must end every orbit as the
// same line inside the picture does.
TEST_F(FrameStep2DTest, ReuseZoomShowsTheLinesItsTablesName) {
  constexpr std::int32_t kSize = 256;
  constexpr long double kStep = 4.0L / kSize;
  const struct {
    const char* name;
    bool zoomIn;
    std::int32_t steps;
    std::int32_t quality;
    std::int32_t param;
  } cases[] = {
      {"in, speed", true, 1, 0, 1},
      {"in, quality 4", true, 2, 4, 2},
      {"in, quality 7", true, 3, 7, 3},
      {"out, speed", false, 1, 0, 1},
      {"out, quality 4", false, 2, 4, 2},
      {"out, 5 steps", false, 5, 2, 5},
      // More border lines than the step count's zoom lines: they are calculated all the same.
      {"out, parameter above the step count", false, 1, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flight f(kSize, kSize, 4, -2, 2, 2, -2, 64, 100);
    f.view.SetPrecisionMode(1);
    f.step.AdoptViewParams();
    f.view.Calculate();
    f.step.SetSteps(c.steps);
    f.step.SetZoomQuality(c.quality);
    ASSERT_EQ(f.step.steps(), c.steps);
    ASSERT_EQ(f.step.zoomMethod(), ZoomMethod::ReuseLines);
    const std::int32_t p = c.param;
    const Bytes old = f.pixels();

    f.step.Step(c.zoomIn ? kNavZoomIn : kNavZoomOut, p);

    const long double e = (c.zoomIn ? -p : p) * kStep;
    const long double newXL = -2 - e, newYT = 2 + e;
    const long double newStep = (4 + 2 * e) / kSize;
    const Bytes newXOldY = CalculatedOver(f.view, -2 - e, 2 + e, 2, -2);
    const Bytes fresh = CalculatedOver(f.view, -2 - e, 2 + e, 2 + e, -2 - e);
    const auto oldIndex = [](long double offset) -> std::int32_t {
      const long double i = offset / kStep;
      return i == std::floor(i) && i >= 0 && i < kSize ? static_cast<std::int32_t>(i) : -1;
    };

    std::vector<std::int32_t> colSource(kSize), rowSource(kSize);  // old index, or -1 for recalculated
    std::int32_t recalculatedColumns = 0;
    for (std::int32_t j = 0; j < kSize; ++j) {
      const long double x = f.x(j);
      colSource[j] = oldIndex(x + 2);
      if (colSource[j] < 0) {
        ASSERT_EQ(x, newXL + j * newStep) << "column " << j << " holds neither grid";
        ++recalculatedColumns;
      }
      const long double y = f.y(j);
      rowSource[j] = oldIndex(2 - y);
      if (rowSource[j] < 0) {
        ASSERT_EQ(y, newYT - j * newStep) << "row " << j << " holds neither grid";
      }
    }
    if (c.zoomIn) {
      EXPECT_EQ(recalculatedColumns, f.step.zoomLines());
    } else {
      // The border columns have no old counterpart.
      for (std::int32_t k = 0; k < p; ++k) {
        EXPECT_LT(colSource[k], 0) << "column " << k;
        EXPECT_LT(colSource[kSize - 1 - k], 0) << "column " << kSize - 1 - k;
        EXPECT_LT(rowSource[k], 0) << "row " << k;
      }
    }

    const Bytes shown = f.pixels();
    std::int32_t wrong = 0;
    for (std::int32_t k = 0; k < kSize; ++k) {
      for (std::int32_t j = 0; j < kSize; ++j) {
        const std::uint8_t* expected = nullptr;
        if (rowSource[k] < 0) {
          expected = &fresh[(static_cast<std::size_t>(k) * kSize + j) * 4];
        } else if (colSource[j] < 0) {
          expected = &newXOldY[(static_cast<std::size_t>(rowSource[k]) * kSize + j) * 4];
        } else {
          expected = &old[(static_cast<std::size_t>(rowSource[k]) * kSize + colSource[j]) * 4];
        }
        if (std::memcmp(expected, &shown[(static_cast<std::size_t>(k) * kSize + j) * 4], 4) != 0) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(f.view.GetState(), fsCalculated);
  }
}

// A fixed-point type has no kernel to cut into segments: its strips are calculated whole and
// copied in, and a pan must still show what a calculation of the moved window shows.
TEST_F(FrameStep2DTest, APanInAFixedPointTypeEqualsACalculationOfTheMovedWindow) {
  for (const TNavFlags flags : {kNavRight, kNavUp, static_cast<TNavFlags>(kNavLeft | kNavDown)}) {
    SCOPED_TRACE(flags);
    Flight f(64, 64, 4, -2, 2, 2, -2, 64, 100);
    f.view.SetPrecisionMode(1);
    f.view.SetNumericType(ntInt128);
    ASSERT_EQ(f.view.GetNumericType(), ntInt128);
    f.step.Prepare();
    f.view.Calculate();
    f.step.Step(flags, 2);
    const long double dx = (flags & kNavRight) != 0 ? 0.125L : (flags & kNavLeft) != 0 ? -0.125L : 0;
    const long double dy = (flags & kNavUp) != 0 ? 0.125L : (flags & kNavDown) != 0 ? -0.125L : 0;
    EXPECT_EQ(f.pixels(), CalculatedOver(f.view, -2 + dx, 2 + dx, 2 + dy, -2 + dy));
  }
}

}  // namespace
}  // namespace qv32
