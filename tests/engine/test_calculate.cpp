// TFractal::Calculate and the display operations: the default image against golden counts from
// the reference iteration, every kernel entry through the fractal, progress text, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "engine/Fractal.h"
#include "tests/engine/EngineTestSupport.h"
#include "engine/KernelTable.h"
#include "engine/TypeDefaults.h"
#include "platform/MemoryPaintBox.h"
#include "platform/Messages.h"
#include "test_kernel_reference.h"

namespace qv32 {
namespace {

using platform::MemoryPaintBox;
using platform::ScopedMessageRecorder;
using testref::E;
using testref::Width;

class CalculateTest : public testing_support::EngineTest {};

E Cell(const TFracNumber& c, TNumericType t) {
  switch (t) {
    case ntSingle:
      return c.get<float>();
    case ntDouble:
      return c.get<double>();
    default:
      return c.get<long double>();
  }
}

// The reference view of a fractal's current fields.
testref::View ViewOf(const TFractal& f) {
  testref::View v;
  const TNumericType t = f.NumericType;
  v.type = f.FractalType;
  v.width = static_cast<Width>(t);
  v.julia = f.Julia != 0;
  v.xl = Cell(f.XL, t);
  v.yt = Cell(f.YT, t);
  v.stepX = Cell(f.StepX, t);
  v.stepY = Cell(f.StepY, t);
  v.limitSqr = Cell(f.LimitSqr, t);
  v.tolerance = Cell(f.OptimTolerance, t);
  v.juliaRe = Cell(f.JuliaRe, t);
  v.juliaIm = Cell(f.JuliaIm, t);
  v.maxIter = f.MaxIter;
  v.optimStart = f.OptimStart;
  v.optim = f.OptimEnabled != 0;
  v.w = f.Width;
  v.h = f.Height;
  return v;
}

std::uint16_t Raw16(const TFractal& f, std::int32_t x, std::int32_t y) {
  const std::int32_t row = f.BufferSize / f.Height;
  const std::uint8_t* p = f.Buffer + y * row + x * 2;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

int CountMismatches(const TFractal& f, const testref::Image& ref, const std::string& what) {
  int mismatches = 0;
  for (std::int32_t y = 0; y < f.Height; ++y)
    for (std::int32_t x = 0; x < f.Width; ++x)
      if (Raw16(f, x, y) != testref::RawCount(ref.at(x, y)) && ++mismatches <= 3)
        ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): " << Raw16(f, x, y) << " expected "
                      << testref::RawCount(ref.at(x, y));
  return mismatches;
}

TEST_F(CalculateTest, DefaultImageHasTheGoldenCounts) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(-1);
  // The start image: type 1 Mandelbrot over -2..2 x 2..-2 in Single, 256 x 256, 128 iterations,
  // fast blocks of 4 with the check from iteration 64.
  ASSERT_EQ(f.FractalType, 1);
  ASSERT_EQ(f.Julia, 0);
  ASSERT_EQ(f.NumericType, ntSingle);
  ASSERT_EQ(f.PrecisionMode, 0);
  ASSERT_EQ(f.Width, 256);
  ASSERT_EQ(f.Height, 256);
  ASSERT_EQ(f.MaxIter, 128);
  ASSERT_EQ(f.BlockSize, 4);
  ASSERT_EQ(f.OptimPercentage, 50);
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(f.GetState(), fsCalculated);
  EXPECT_EQ(f.GetError(), 0);
  EXPECT_GE(f.GetCalcTime(), 0);

  testref::View v;
  v.type = 1;
  v.width = Width::Single;
  v.xl = -2;
  v.yt = 2;
  v.stepX = v.stepY = 0.015625L;
  v.limitSqr = 4;
  v.tolerance = static_cast<float>(0.5L * static_cast<float>(0.1L));
  v.maxIter = 128;
  v.w = v.h = 256;
  const testref::Image golden = testref::ComputeFastBlocks(v, 2, -2, 4, 50);
  EXPECT_EQ(CountMismatches(f, golden, "default image"), 0);
  EXPECT_EQ(f.GetOptimCount(), golden.optimEnds);
  // Sanity of the golden image itself: the origin's block is inside, the corners escape at once.
  EXPECT_EQ(testref::RawCount(golden.at(128, 128)), 0xFFFF);
  EXPECT_EQ(testref::RawCount(golden.at(0, 0)), 0);
}

TEST_F(CalculateTest, EveryKernelEntryComputesItsTypeWidthAndKind) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(-1);
  f.SetPrecisionMode(1);
  ASSERT_TRUE(f.SetSize(32, 24));
  for (std::int32_t type = 1; type <= 8; ++type) {
    for (TNumericType t : {ntSingle, ntDouble, ntExtended}) {
      for (std::int32_t julia : {0, 1}) {
        f.SetFractalType(type);
        f.SetNumericType(t);
        TFracNumber re, im;
        f.FloatToNumber(re, julia != 0 ? -0.8L : 0);
        f.FloatToNumber(im, julia != 0 ? 0.156L : 0);
        f.SetJuliaConst(re, im);
        ASSERT_EQ(f.Julia, julia);
        ASSERT_TRUE(f.Calculate());
        const std::string what =
            "type " + std::to_string(type) + " numeric " + std::to_string(t) + " julia " + std::to_string(julia);
        EXPECT_EQ(CountMismatches(f, testref::Compute(ViewOf(f)), what), 0);
      }
    }
  }
}

TEST_F(CalculateTest, PrecisionModesTwoAndZeroFollowTheirDefinitions) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(-1);
  f.SetPrecisionMode(2);
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(f.GetOptimCount(), 0);
  EXPECT_EQ(CountMismatches(f, testref::Compute(ViewOf(f)), "precision mode 2"), 0);
  f.SetFractalType(6);
  f.SetNumericType(ntDouble);
  f.SetPrecisionMode(0);
  ASSERT_TRUE(f.Calculate());
  const testref::View v = ViewOf(f);
  const testref::Image ref =
      testref::ComputeFastBlocks(v, Cell(f.XR, ntDouble), Cell(f.YB, ntDouble), f.BlockSize, f.OptimPercentage);
  EXPECT_EQ(CountMismatches(f, ref, "type 6 fast blocks"), 0);
}

// The fast block driver's parts run as auxiliary fractals that are handed the fractal's bailout,
// so they square it afresh in the current width instead of reading the fractal's stored square.
TEST_F(CalculateTest, FastBlockPartsSquareTheBailoutInTheCurrentWidth) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(-1);
  ASSERT_TRUE(f.SetSize(32, 32));
  f.SetFractalType(2);  // z^3 + c: its first test is that of every formula, R = |p|^2
  ASSERT_TRUE(f.SetLimitStr("2.1"));  // squared and rounded in Single
  f.SetNumericType(ntDouble);         // both cells widen exactly; the square keeps its Single rounding
  const long double limit = f.Limit.get<double>();
  ASSERT_EQ(limit, static_cast<long double>(2.1f));
  const E stored = f.LimitSqr.get<double>();
  const E squaredAfresh = static_cast<double>(limit * limit);
  ASSERT_EQ(stored, static_cast<float>(limit * limit));
  ASSERT_NE(stored, squaredAfresh) << "the fixture needs the two roundings to differ";

  // The top-left point sits on the real axis with x^2 strictly between the two squares, so its
  // first test decides differently against each.
  const double x = -std::sqrt(static_cast<double>((stored + squaredAfresh) / 2));
  const E xx = static_cast<E>(x) * x;
  ASSERT_GT(xx, std::fmin(stored, squaredAfresh));
  ASSERT_LT(xx, std::fmax(stored, squaredAfresh));
  TFracNumber xl, xr, yt, yb;
  f.FloatToNumber(xl, x);
  f.FloatToNumber(xr, x + 1);
  f.FloatToNumber(yt, 0);
  f.FloatToNumber(yb, -1);
  TFracArea area;
  MakeArea(xl, xr, yt, yb, area);
  f.SetArea(area);
  ASSERT_EQ(f.NumericType, ntDouble);
  ASSERT_EQ(f.PrecisionMode, 0);

  ASSERT_TRUE(f.Calculate());
  testref::View afresh = ViewOf(f);
  afresh.limitSqr = squaredAfresh;
  const testref::Image blocks = testref::ComputeFastBlocks(afresh, x + 1, -1, f.BlockSize, f.OptimPercentage);
  EXPECT_EQ(CountMismatches(f, blocks, "fast blocks"), 0);
  const std::uint16_t fastCorner = Raw16(f, 0, 0);
  EXPECT_EQ(fastCorner, xx < squaredAfresh ? 1 : 0);

  // The whole-image kernel reads the fractal's own square.
  f.SetPrecisionMode(1);
  ASSERT_TRUE(f.Calculate());
  ASSERT_EQ(ViewOf(f).limitSqr, stored);
  EXPECT_EQ(CountMismatches(f, testref::Compute(ViewOf(f)), "precision mode 1"), 0);
  EXPECT_EQ(Raw16(f, 0, 0), xx < stored ? 1 : 0);
  EXPECT_NE(Raw16(f, 0, 0), fastCorner);
}

TEST_F(CalculateTest, ProgressTextIsRedAtTheTopLeft) {
  MemoryPaintBox box(300, 300);
  TFractal f(&box, true);
  ASSERT_TRUE(f.Calculate());
  ASSERT_FALSE(box.texts().empty());
  const auto& text = box.texts().back();
  EXPECT_EQ(text.text, "Calculating ...");
  EXPECT_EQ(text.x, 0);
  EXPECT_EQ(text.y, 0);
  EXPECT_EQ(text.color, 0x00FF0000u);
  // With workers the text names their number.
  f.SetThreadCount(4);
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(box.texts().back().text, "Calculating ... 4 thread[s]");
  EXPECT_EQ(box.texts().back().color, 0x00FF0000u);
  // Without progress display nothing is written.
  MemoryPaintBox quiet(300, 300);
  TFractal g(&quiet, false);
  ASSERT_TRUE(g.Calculate());
  EXPECT_TRUE(quiet.texts().empty());
}

TEST_F(CalculateTest, WithoutColoursThePaletteZeroIsAppliedFirst) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(1);
  f.SetPrecisionMode(1);
  f.ColorCount = 0;
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(f.ColorCount, 176);
  // Colour set mode 0 with 176 colours: a pixel escaping with count n holds n mod 176.
  const testref::Image ref = testref::Compute(ViewOf(f));
  for (std::int32_t x = 0; x < f.Width; x += 17) {
    const testref::Escape& e = ref.at(x, 100);
    EXPECT_EQ(f.Buffer[100 * (f.BufferSize / f.Height) + x], e.n < 0 ? 235 : e.n % 176) << x;
  }
}

TEST_F(CalculateTest, UninitialisedFractalIsRefused) {
  TFractal f(nullptr);
  messages->clear();
  EXPECT_FALSE(f.Calculate());
  EXPECT_EQ(f.GetError(), 16);
  EXPECT_EQ(f.GetState(), fsNotInitialized);
  EXPECT_EQ(messages->lastText(), "The fractal is not initialized. Maybe its creation has failed!");
}

TEST_F(CalculateTest, UnknownPrecisionModeIsAnErrorNotASilentSuccess) {
  TFractal f(TFractalKind::OffScreen);
  f.SetPrecisionMode(3);
  messages->clear();
  EXPECT_FALSE(f.Calculate());
  EXPECT_EQ(f.GetError(), 15);
  EXPECT_EQ(f.GetState(), fsChanged);
  EXPECT_EQ(messages->lastText(), "Error while calculating fractal.");
}

TEST_F(CalculateTest, MissingKernelReportsInsteadOfComputing) {
  TFractal f(TFractalKind::OffScreen);
  const KernelFn missing = KernelFor(1, 7, 0);
  ASSERT_NE(missing, nullptr);
  std::fill(f.Buffer, f.Buffer + f.BufferSize, std::uint8_t{0x77});
  messages->clear();
  EXPECT_FALSE(missing(f));
  EXPECT_EQ(f.GetError(), 15);
  EXPECT_EQ(messages->count(), 1u);
  EXPECT_EQ(f.Buffer[0], 0x77);
  for (auto [type, numeric, julia] : {std::tuple{0, 0, 0}, std::tuple{9, 1, 0}, std::tuple{1, 0, 2}})
    EXPECT_EQ(KernelFor(type, numeric, julia), missing);
  // Every floating entry is a kernel of its own.
  EXPECT_NE(KernelFor(1, 0, 0), KernelFor(1, 0, 1));
  EXPECT_NE(KernelFor(1, 0, 0), KernelFor(1, 1, 0));
  EXPECT_NE(KernelFor(1, 0, 0), KernelFor(5, 0, 0));
}

TEST_F(CalculateTest, DisplayDrawsOrReportsTheMissingPaintBox) {
  TFractal off(TFractalKind::OffScreen);
  ASSERT_TRUE(off.Calculate());
  messages->clear();
  EXPECT_FALSE(off.Display());
  EXPECT_EQ(off.GetError(), 3);
  EXPECT_EQ(off.GetState(), fsCalculated);
  EXPECT_EQ(messages->lastText(), "A paintbox is not yet specified.");

  MemoryPaintBox box(300, 300, 0x00123456);
  TFractal f(&box);
  ASSERT_TRUE(f.Calculate());
  const int realised = box.paletteRealisations();
  EXPECT_TRUE(f.Display());
  EXPECT_EQ(f.GetState(), fsDisplayed);
  EXPECT_GT(box.paletteRealisations(), realised);
  // The centre is in the set (black).
  EXPECT_EQ(box.pixel(128, 128), 0u);
  EXPECT_EQ(box.pixel(280, 280), 0x00123456u);  // outside the image: untouched

  MemoryPaintBox stretched(300, 300, 0x00123456);
  TFractal g(&stretched);
  ASSERT_TRUE(g.Calculate());
  EXPECT_TRUE(g.DisplayStretched(10, 20, 100, 50));
  EXPECT_EQ(g.GetState(), fsDisplayed);
  EXPECT_EQ(stretched.pixel(9, 40), 0x00123456u);
  EXPECT_EQ(stretched.pixel(110, 40), 0x00123456u);
  EXPECT_EQ(stretched.pixel(60, 19), 0x00123456u);
  EXPECT_EQ(stretched.pixel(60, 70), 0x00123456u);
  EXPECT_EQ(stretched.pixel(60, 45), 0u);  // the centre of the set
}

}  // namespace
}  // namespace qv32
