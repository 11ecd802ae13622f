// When the workers cannot cover the image, the calling thread computes it exactly as a fractal
// without workers does: in precision mode 0 through the fast block driver, fixed-point types
// included.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Fractal.h"
#include "test_record_support.h"

namespace qv32 {
namespace {

using testing_support::CellFromBytes;
using testing_support::EngineTest;
using testing_support::FloatCellBytes;
constexpr auto Image = testing_support::ImagePixels;

class FreviewThreadsTest : public EngineTest {};


// 100 x 100 pixels of 1/32 across the left part of the set, Int128; with two workers the halves
// (50 rows) are no whole number of blocks, so the workers cannot take them.
void SetUpScene(TFractal& f, std::uint8_t precision) {
  f.SetNumericType(ntSingle);
  f.SetPrecisionMode(precision);
  f.SetColorMode(4);
  f.SetSize(100, 100);
  TFracArea area;
  MakeArea(CellFromBytes(FloatCellBytes(-2.25L, ntSingle)), CellFromBytes(FloatCellBytes(0.875L, ntSingle)),
           CellFromBytes(FloatCellBytes(1.5625L, ntSingle)), CellFromBytes(FloatCellBytes(-1.5625L, ntSingle)), area);
  f.SetArea(area);
  f.SetNumericType(ntInt128);
  f.SetIterations(150);
  f.SetOptimStr("0.0001");
  f.SetColorSetMode(5);
}

TEST_F(FreviewThreadsTest, AnUncoverableFixedPointImageInFastModeIsComputedAsWithoutWorkers) {
  TFractal alone(TFractalKind::OffScreen);
  SetUpScene(alone, 0);
  ASSERT_TRUE(alone.Calculate());
  TFractal everyPixel(TFractalKind::OffScreen);
  SetUpScene(everyPixel, 1);
  ASSERT_TRUE(everyPixel.Calculate());
  // The scene shows the difference: filled blocks are not what every pixel gives.
  ASSERT_FALSE(Image(alone) == Image(everyPixel));

  TFractal f(TFractalKind::OffScreen);
  SetUpScene(f, 0);
  f.SetThreadCount(2);
  ASSERT_EQ(f.Height, 100);
  std::fill(f.Buffer, f.Buffer + f.BufferSize, std::uint8_t{0xA5});
  ASSERT_TRUE(f.Calculate());
  EXPECT_TRUE(Image(f) == Image(alone));
}

}  // namespace
}  // namespace qv32
