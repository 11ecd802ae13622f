// Fast block mode on a real fractal: which of the fractal's values its parts compute with. The
// parts run as auxiliary fractals that are handed the fractal's bailout, so they square it afresh
// in the current width instead of reading the fractal's stored square.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "engine/kernels/FastBlocks.h"
#include "engine/kernels/KernelInput.h"
#include "tests/engine/EngineTestSupport.h"
#include "test_kernel_reference.h"

namespace qv32 {
namespace {

using testref::E;
using testref::Width;

class KreviewFastBlocks : public testing_support::EngineTest {};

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

// A Double view of the fractal's cells, with the squared limit given by the caller.
testref::View DoubleView(const TFractal& f, E limitSqr) {
  testref::View v;
  v.type = f.FractalType;
  v.width = Width::Double;
  v.xl = f.XL.get<double>();
  v.yt = f.YT.get<double>();
  v.stepX = f.StepX.get<double>();
  v.stepY = f.StepY.get<double>();
  v.limitSqr = limitSqr;
  v.tolerance = f.OptimTolerance.get<double>();
  v.maxIter = f.MaxIter;
  v.optimStart = f.OptimStart;
  v.optim = f.OptimEnabled != 0;
  v.w = f.Width;
  v.h = f.Height;
  return v;
}

TEST_F(KreviewFastBlocks, PartsSquareTheBailoutInTheCurrentWidth) {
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
  const testref::Image blocks =
      testref::ComputeFastBlocks(DoubleView(f, squaredAfresh), x + 1, -1, f.BlockSize, f.OptimPercentage);
  EXPECT_EQ(CountMismatches(f, blocks, "fast blocks"), 0);
  const std::uint16_t fastCorner = Raw16(f, 0, 0);
  EXPECT_EQ(fastCorner, xx < squaredAfresh ? 1 : 0);

  // The whole-image kernel reads the fractal's own square.
  f.SetPrecisionMode(1);
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(CountMismatches(f, testref::Compute(DoubleView(f, stored)), "precision mode 1"), 0);
  EXPECT_EQ(Raw16(f, 0, 0), xx < stored ? 1 : 0);
  EXPECT_NE(Raw16(f, 0, 0), fastCorner);
}

// A block is filled when its sample shows the same pixel value as its four neighbours: with two
// colours, samples of different counts share a value, and such blocks are filled, not computed.
TEST(KreviewFastBlockDriver, UniformityComparesPixelValuesNotCounts) {
  constexpr std::int32_t kColors = 2;
  testref::View v;
  v.type = 3;  // z^4 + c
  v.width = Width::Double;
  v.xl = -1.6L;
  v.yt = 1.2L;
  v.stepX = v.stepY = 0.05L;
  v.limitSqr = 4;
  v.tolerance = 0.005L;
  v.maxIter = 60;
  v.w = 64;
  v.h = 48;
  const E xr = v.xl + v.w * v.stepX;
  const E yb = v.yt - v.h * v.stepY;

  kernels::FastBlockInput in;
  kernels::KernelInput& k = in.Image;
  k.FractalType = v.type;
  k.NumericType = 1;
  k.StepX = v.stepX;
  k.StepY = v.stepY;
  k.LimitSqr = v.limitSqr;
  k.OptimTolerance = v.tolerance;
  k.XL = v.xl;
  k.YT = v.yt;
  k.MaxIter = v.maxIter;
  k.Width = v.w;
  k.Height = v.h;
  k.ColorCount = kColors;
  k.ColorSetMode = 0;
  k.ColorMode = 1;
  k.PixelBytes = 1;
  k.RowPadding = 0;
  in.XR = xr;
  in.YB = yb;
  in.BlockSize = 4;
  in.OptimPercentage = 50;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(v.w * v.h), 0x5A);
  k.Buffer = buffer.data();
  kernels::KernelOutput out;
  ASSERT_TRUE(kernels::CalcFastBlockImage(in, 1, out));

  // Colour mode 1 with colour set mode 0: n mod NC, the set 235.
  const auto shown = [](const testref::Escape& e) -> std::uint32_t {
    return e.n < 0 ? 235u : static_cast<std::uint32_t>(e.n & 0xFFFF) % kColors;
  };
  const testref::Image byValue = testref::ComputeFastBlocks(v, xr, yb, 4, 50, shown);
  const testref::Image byCount = testref::ComputeFastBlocks(
      v, xr, yb, 4, 50, [](const testref::Escape& e) { return static_cast<std::uint32_t>(e.n); });
  int differing = 0;
  int mismatches = 0;
  for (std::int32_t y = 0; y < v.h; ++y) {
    for (std::int32_t x = 0; x < v.w; ++x) {
      if (shown(byValue.at(x, y)) != shown(byCount.at(x, y))) ++differing;
      const std::uint32_t got = buffer[static_cast<std::size_t>(y * v.w + x)];
      if (got != shown(byValue.at(x, y)) && ++mismatches <= 3)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got << " expected " << shown(byValue.at(x, y));
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(differing, 0) << "the fixture must fill a block whose own pixels differ from its sample";
}

}  // namespace
}  // namespace qv32
