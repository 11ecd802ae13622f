// ScrollBy hands its calculation settings to Aux3 on every call, whatever it then does: the
// auxiliary's strips must never be calculated with settings of an earlier fractal state.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Fractal.h"
#include "engine/ZoomPan.h"
#include "test_record_support.h"

namespace qv32 {
namespace {

using testing_support::EngineTest;

class FreviewPanTest : public EngineTest {};

TEST_F(FreviewPanTest, EveryCallGivesAux3TheFractalsSettings) {
  struct Case {
    const char* what;
    std::uint32_t directions;
  };
  const Case cases[] = {{"recalculation", 0}, {"zoom in", kScrollZoomIn}, {"zoom out", kScrollZoomOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFractal f(TFractalKind::OffScreen);
    f.SetPrecisionMode(2);
    f.SetColorMode(1);
    ASSERT_TRUE(f.SetSize(40, 32));
    f.SetFractalType(3);
    f.SetIterations(321);
    f.SetJuliaStr("0.25", "-0.5");
    f.SetColorSetMode(7);
    f.SetColorCount(99);
    f.SetOptimPercentage(45);
    ASSERT_NE(f.Aux3, nullptr);
    const TFractal& aux = *f.Aux3;
    ASSERT_NE(aux.FractalType, 3);

    ASSERT_TRUE(ScrollBy(f, c.directions, 2));
    EXPECT_EQ(aux.FractalType, 3);
    EXPECT_EQ(aux.MaxIter, 321);
    EXPECT_EQ(aux.IterMode, 1);
    EXPECT_EQ(aux.Julia, 1);
    EXPECT_EQ(aux.JuliaRe, f.JuliaRe);
    EXPECT_EQ(aux.JuliaIm, f.JuliaIm);
    EXPECT_EQ(aux.ColorSetMode, 7);
    EXPECT_EQ(aux.ColorCount, 99);
    EXPECT_EQ(aux.OptimPercentage, 45);
    EXPECT_EQ(aux.PrecisionMode, 1);  // strips are always calculated pixel by pixel
  }
}

}  // namespace
}  // namespace qv32
