// Alt-click zooming on sizes where W x factor / 100 ends in exactly one half: the rectangle's
// sides round halves to even, computed from the exact quotient.
#include <array>

#include "MainFormFixture.h"

namespace qv32::testing {
namespace {

struct Window {
  long double xl, xr, yt, yb;
};

Window windowOf(const TFractal& f) {
  TFracArea a;
  f.GetArea(a);
  return {f.NumberToFloat(a.XL), f.NumberToFloat(a.XR), f.NumberToFloat(a.YT), f.NumberToFloat(a.YB)};
}

class ZoomFactorRoundingTest : public MainFormTest {
 public:
  // Precision mode 1: the engine keeps any size, so the picture can be 150 x 90 exactly.
  TMainForm& start(std::int32_t width, std::int32_t height) {
    TMainForm& form = create();
    EXPECT_TRUE(form.created());
    TFractal& main = form.mainFractal();
    main.SetPrecisionMode(1);
    main.SetSizeRec(TSize{width, height});
    form.mainPaintBox().setBoxSize(width, height);
    main.Calculate();
    form.MainPBPaint();
    EXPECT_EQ(main.GetWidth(), width);
    EXPECT_EQ(main.GetHeight(), height);
    EXPECT_EQ(main.GetState(), fsDisplayed);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }
};

TEST_F(ZoomFactorRoundingTest, HalvesRoundToEvenFromTheExactQuotient) {
  struct Case {
    std::int32_t factor;
    std::array<std::int32_t, 4> rect;  // left, top, right, bottom around the click (75, 45)
  };
  // 150 x 90 picture, click at its centre; sides worked out by hand.
  const Case cases[] = {
      // 61.5 -> 62 (half 31), 36.9 -> 37 (half 18).
      {41, {44, 27, 106, 63}},
      // 52.5 -> 52 (half 26), 31.5 -> 32 (half 16).
      {35, {49, 29, 101, 61}},
      // 85.5 -> 86 (half 43), 51.3 -> 51 (half 25).
      {57, {32, 20, 118, 70}},
      // 25 %: 37.5 -> 38 (half 19), 22.5 -> 22 (half 11).
      {25, {56, 34, 94, 56}},
  };
  TMainForm& form = start(150, 90);
  TFractal& main = form.mainFractal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    form.zoom().SetZoomFactor(c.factor);
    const Window before = windowOf(main);
    QTest::mousePress(&form.mainPaintBox(), Qt::LeftButton, Qt::AltModifier, QPoint(75, 45));
    QTest::mouseRelease(&form.mainPaintBox(), Qt::LeftButton, Qt::AltModifier, QPoint(75, 45));
    ASSERT_EQ(main.GetState(), fsDisplayed);
    const long double sx = (before.xr - before.xl) / 150;
    const long double sy = (before.yt - before.yb) / 90;
    const Window after = windowOf(main);
    // One pixel of difference is one whole step; a hundredth of it is rounding noise.
    const double tx = static_cast<double>(sx / 100);
    const double ty = static_cast<double>(sy / 100);
    EXPECT_NEAR(static_cast<double>(after.xl), static_cast<double>(before.xl + c.rect[0] * sx), tx);
    EXPECT_NEAR(static_cast<double>(after.xr), static_cast<double>(before.xl + c.rect[2] * sx), tx);
    EXPECT_NEAR(static_cast<double>(after.yt), static_cast<double>(before.yt - c.rect[1] * sy), ty);
    EXPECT_NEAR(static_cast<double>(after.yb), static_cast<double>(before.yt - c.rect[3] * sy), ty);
  }
}

}  // namespace
}  // namespace qv32::testing
