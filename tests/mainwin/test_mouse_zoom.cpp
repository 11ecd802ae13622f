// Mouse zooming, the Mandelbrot/Julia switch and the live views, driven through the main
// picture's mouse events.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <array>
#include <cmath>

#include "MainFormFixture.h"
#include "engine/TypeDefaults.h"
#include "tests/support/AreaOf.h"

namespace qv32::testing {
namespace {

using Window = FloatArea;

Window windowOf(const TFractal& f) { return AreaOf(f); }

// The window a pixel rectangle (left, top, right, bottom) of `before` spans, with pixel steps
// worked out from the window itself.
Window expectedWindow(const Window& before, std::int32_t width, std::int32_t height,
                      const std::array<std::int32_t, 4>& r) {
  const long double sx = (before.xr - before.xl) / width;
  const long double sy = (before.yt - before.yb) / height;
  return {before.xl + r[0] * sx, before.xl + r[2] * sx, before.yt - r[1] * sy, before.yt - r[3] * sy};
}

void expectWindowNear(const Window& actual, const Window& expected, long double tolerance) {
  EXPECT_NEAR(static_cast<double>(actual.xl), static_cast<double>(expected.xl), static_cast<double>(tolerance));
  EXPECT_NEAR(static_cast<double>(actual.xr), static_cast<double>(expected.xr), static_cast<double>(tolerance));
  EXPECT_NEAR(static_cast<double>(actual.yt), static_cast<double>(expected.yt), static_cast<double>(tolerance));
  EXPECT_NEAR(static_cast<double>(actual.yb), static_cast<double>(expected.yb), static_cast<double>(tolerance));
}

class MouseZoomTest : public MainFormTest {
 public:
  // A small main picture keeps every recalculation quick.
  TMainForm& start(std::int32_t width = 128, std::int32_t height = 96) {
    TMainForm& form = create();
    EXPECT_TRUE(form.created());
    TFractal& main = form.mainFractal();
    main.SetSizeRec(TSize{width, height});
    form.mainPaintBox().setBoxSize(width, height);
    main.Calculate();
    form.MainPBPaint();
    form.views().SyncViews(511);
    EXPECT_EQ(main.GetState(), fsDisplayed);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }

  QWidget& pb() { return form_->mainPaintBox(); }

  void press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(&pb(), button, modifiers, at);
    QTest::mouseRelease(&pb(), button, modifiers, at);
  }

  // Offscreen windows do not always see synthetic moves: hand them to the widget directly, then
  // let the queued live views run.
  void move(QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), pb().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&pb(), &event);
    QCoreApplication::processEvents();
  }

  void showViewSheet(const char* sheet) {
    find<QTabWidget>("ViewsPG")->setCurrentWidget(find<QWidget>(sheet));
  }
};

TEST_F(MouseZoomTest, RectangleClicksSizePlaceAndZoomIntoExactlyTheRectangle) {
  TMainForm& form = start(128, 96);
  TFractal& main = form.mainFractal();
  ASSERT_EQ(main.GetBlockSize(), 4);
  const Window before = windowOf(main);

  // First click: the image's proportions (4:3), the smaller side one block, centred on the click.
  press(Qt::LeftButton, {60, 50});
  EXPECT_EQ(form.zoom().zoomRectPhase(), 1);
  EXPECT_EQ(form.zoom().zoomRect(), (std::array<std::int32_t, 4>{58, 48, 62, 52}));

  // Sizing: 20 pixels right gives a 40-pixel-wide rectangle, 30 high, around the anchor.
  move({80, 55});
  EXPECT_EQ(form.zoom().zoomRect(), (std::array<std::int32_t, 4>{40, 35, 80, 65}));
  // Mostly vertical distance: the vertical candidate wins (dy 20 -> 40 high, 52 wide).
  move({62, 70});
  EXPECT_EQ(form.zoom().zoomRect(), (std::array<std::int32_t, 4>{34, 30, 86, 70}));
  move({80, 55});

  // Second click fixes the size; the rectangle then follows the cursor at the clicked offset.
  press(Qt::LeftButton, {80, 55});
  EXPECT_EQ(form.zoom().zoomRectPhase(), 2);
  move({90, 60});
  EXPECT_EQ(form.zoom().zoomRect(), (std::array<std::int32_t, 4>{50, 40, 90, 70}));
  EXPECT_EQ(main.GetState(), fsDisplayed) << "placing the rectangle calculates nothing";

  press(Qt::LeftButton, {90, 60});
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
  EXPECT_EQ(main.GetState(), fsDisplayed);
  const long double step = (before.xr - before.xl) / 128;
  expectWindowNear(windowOf(main), expectedWindow(before, 128, 96, {50, 40, 90, 70}), step / 100);
  // The view left behind is in the history.
  ASSERT_EQ(form.historySheet().history().count(), 1u);
  TFracParams recorded = form.historySheet().history().entry(0).params;
  EXPECT_NEAR(static_cast<double>(recorded.XL.get<float>()), static_cast<double>(before.xl), 1e-6);
  EXPECT_NEAR(static_cast<double>(recorded.YB.get<float>()), static_cast<double>(before.yb), 1e-6);
}

TEST_F(MouseZoomTest, RectangleNeverShrinksBelowTheBlockSize) {
  TMainForm& form = start(96, 128);  // tall: the width is the smaller side
  press(Qt::LeftButton, {40, 40});
  // 4 wide and 128 * 4 div 96 = 5 high, halved to whole pixels around the click.
  EXPECT_EQ(form.zoom().zoomRect(), (std::array<std::int32_t, 4>{38, 38, 42, 42}));
  move({40, 40});  // no distance at all: half the block size is the least half size
  const auto r = form.zoom().zoomRect();
  EXPECT_GE(r[2] - r[0], 4);
  EXPECT_GE(r[3] - r[1], 4);
}

TEST_F(MouseZoomTest, RightClickOrCalculateCancelsTheRectangleAndRestoresThePicture) {
  TMainForm& form = start();
  const QImage clean = mainPicture();
  press(Qt::LeftButton, {30, 30});
  move({50, 40});
  QCoreApplication::processEvents();
  const QImage marked = mainPicture();
  // The rectangle inverts the picture under it and nothing else.
  const auto r = form.zoom().zoomRect();
  EXPECT_EQ(marked.pixel(r[0] + 1, r[1] + 1) & 0xFFFFFFu, ~clean.pixel(r[0] + 1, r[1] + 1) & 0xFFFFFFu);
  EXPECT_EQ(marked.pixel(r[2] + 2, r[3] + 2), clean.pixel(r[2] + 2, r[3] + 2));

  press(Qt::RightButton, {50, 40});
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
  EXPECT_EQ(form.mainFractal().GetJulia(), 0) << "a right click on a rectangle does not switch";
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  EXPECT_EQ(mainPicture(), clean);

  press(Qt::LeftButton, {30, 30});
  clickCalculate();
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
}

TEST_F(MouseZoomTest, TooSmallRectangleIsRefused) {
  TMainForm& form = start();
  TFractal& main = form.mainFractal();
  // Block size 1 in precise mode: the first rectangle is a single point.
  main.BlockSize = 1;
  main.SetPrecisionMode(1);
  main.Calculate();
  form.MainPBPaint();
  const Window before = windowOf(main);
  press(Qt::LeftButton, {40, 40});
  press(Qt::LeftButton, {40, 40});
  press(Qt::LeftButton, {40, 40});
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
  const Window after = windowOf(main);
  EXPECT_EQ(after.xl, before.xl);
  EXPECT_EQ(after.xr, before.xr);
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  EXPECT_EQ(main.GetState(), fsDisplayed);
}

TEST_F(MouseZoomTest, AltClickZoomsByTheFactorAroundThePoint) {
  struct Case {
    const char* name;
    Qt::MouseButton button;
    std::int32_t factor;
    QPoint at;
    std::array<std::int32_t, 4> rect;  // worked out by hand from the 128 x 96 picture
  };
  const Case cases[] = {
      // 25 %: 32 x 24 around the click.
      {"in 25%", Qt::LeftButton, 25, {40, 30}, {24, 18, 56, 42}},
      // 30 %: 38.4 -> 38, 28.8 -> 29 (halves of 19 and 14).
      {"in 30%", Qt::LeftButton, 30, {64, 48}, {45, 34, 83, 62}},
      // Out at 25 %: four times the picture, centred on the click.
      {"out 25%", Qt::RightButton, 25, {64, 48}, {-192, -144, 320, 240}},
      // Out at 40 %: 128 x 2.5 = 320, 96 x 2.5 = 240.
      {"out 40%", Qt::RightButton, 40, {10, 20}, {-150, -100, 170, 140}},
  };
  TMainForm& form = start();
  TFractal& main = form.mainFractal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.zoom().SetZoomFactor(c.factor);
    const Window before = windowOf(main);
    const std::size_t recorded = form.historySheet().history().count();
    press(c.button, c.at, Qt::AltModifier);
    EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
    EXPECT_EQ(main.GetState(), fsDisplayed);
    EXPECT_EQ(main.GetJulia(), 0);
    const long double step = (before.xr - before.xl) / 128;
    expectWindowNear(windowOf(main), expectedWindow(before, 128, 96, c.rect), step / 100);
    EXPECT_EQ(form.historySheet().history().count(), recorded + 1);
  }
}

TEST_F(MouseZoomTest, ZoomFactorStaysInItsRange) {
  TMainForm& form = start();
  const std::array<std::array<std::int32_t, 2>, 5> cases{{{0, 10}, {-5, 10}, {25, 25}, {99, 99}, {1000, 99}}};
  for (const auto& [given, kept] : cases) {
    form.zoom().SetZoomFactor(given);
    EXPECT_EQ(form.zoom().zoomFactor(), kept) << given;
  }
  // A factor that arrived as 0 zooms out by ten, not by a division by zero.
  form.zoom().SetZoomFactor(0);
  const Window before = windowOf(form.mainFractal());
  press(Qt::RightButton, {64, 48}, Qt::AltModifier);
  const Window after = windowOf(form.mainFractal());
  EXPECT_NEAR(static_cast<double>((after.xr - after.xl) / (before.xr - before.xl)), 10.0, 0.05);
}

TEST_F(MouseZoomTest, AltLeftWithARectangleAdvancesTheRectangle) {
  TMainForm& form = start();
  press(Qt::LeftButton, {40, 40});
  const Window before = windowOf(form.mainFractal());
  press(Qt::LeftButton, {40, 40}, Qt::AltModifier);
  EXPECT_EQ(form.zoom().zoomRectPhase(), 2);
  EXPECT_EQ(windowOf(form.mainFractal()).xl, before.xl);
}

TEST_F(MouseZoomTest, ZoomingDeeperStepsTheNumericType) {
  TMainForm& form = start(64, 64);
  TFractal& main = form.mainFractal();
  ASSERT_EQ(main.GetNumericType(), ntSingle);
  // Each Alt-click shrinks the pixel step four times; Single ends well before 1e-6.
  for (int i = 0; i < 12 && main.GetNumericType() == ntSingle; ++i) press(Qt::LeftButton, {32, 32}, Qt::AltModifier);
  EXPECT_EQ(main.GetNumericType(), ntDouble);
  EXPECT_EQ(main.GetState(), fsDisplayed);
  TFracNumber stepX, stepY;
  main.GetSteps(stepX, stepY);
  EXPECT_LT(main.NumberToFloat(stepX), 1e-4L);
}

TEST_F(MouseZoomTest, RightClickSwitchesToTheJuliaSetOfThePointAndBack) {
  TMainForm& form = start();
  TFractal& main = form.mainFractal();
  const Window before = windowOf(main);
  const long double sx = (before.xr - before.xl) / 128;
  const long double sy = (before.yt - before.yb) / 96;
  const TFracTypeDefaults& d = FracTypeDefaults(1);

  press(Qt::RightButton, {100, 20});
  EXPECT_EQ(main.GetJulia(), 1);
  EXPECT_EQ(main.GetState(), fsDisplayed);
  TFracNumber re, im;
  main.GetJuliaConst(re, im);
  EXPECT_NEAR(static_cast<double>(main.NumberToFloat(re)), static_cast<double>(before.xl + 100 * sx), 1e-5);
  EXPECT_NEAR(static_cast<double>(main.NumberToFloat(im)), static_cast<double>(before.yt - 20 * sy), 1e-5);
  const Window julia = windowOf(main);
  EXPECT_FLOAT_EQ(static_cast<float>(julia.xl), d.XL.get<float>());
  EXPECT_FLOAT_EQ(static_cast<float>(julia.yb), d.YB.get<float>());
  EXPECT_EQ(find<RadioGroup>("FracTypeRG")->itemIndex(), 1) << "the sheets show the Julia image";
  // The views take the numeric type and the Julia constant.
  TFracNumber viewRe, viewIm;
  form.views().viewFractal(ViewsFeature::ViewFractal::Preview).GetJuliaConst(viewRe, viewIm);
  EXPECT_EQ(form.views().viewFractal(ViewsFeature::ViewFractal::Preview).GetJulia(), 1);
  EXPECT_EQ(main.NumberToFloat(viewRe), main.NumberToFloat(re));

  // Back: the type's default Mandelbrot image with a zero constant.
  main.SetNumericType(ntDouble);  // the way back takes the default numeric type again
  main.Calculate();
  form.MainPBPaint();
  press(Qt::RightButton, {5, 5});
  EXPECT_EQ(main.GetJulia(), 0);
  EXPECT_EQ(main.GetNumericType(), d.NumericType);
  main.GetJuliaConst(re, im);
  EXPECT_EQ(main.NumberToFloat(re), 0.0L);
  EXPECT_EQ(main.NumberToFloat(im), 0.0L);
  const Window mandel = windowOf(main);
  EXPECT_FLOAT_EQ(static_cast<float>(mandel.xl), d.XL.get<float>());
  EXPECT_FLOAT_EQ(static_cast<float>(mandel.yt), d.YT.get<float>());
  EXPECT_EQ(form.historySheet().history().count(), 2u);
  EXPECT_EQ(form.historySheet().history().entry(1).params.Julia, 1);
}

TEST_F(MouseZoomTest, ForeignOrUndisplayedPictureRefusesZoomAndSwitch) {
  TMainForm& form = start();
  TFractal& main = form.mainFractal();
  const Window before = windowOf(main);

  form.setForeignPicture(true);
  press(Qt::LeftButton, {40, 40});
  press(Qt::LeftButton, {40, 40}, Qt::AltModifier);
  press(Qt::RightButton, {40, 40});
  press(Qt::RightButton, {40, 40}, Qt::AltModifier);
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
  EXPECT_EQ(main.GetJulia(), 0);
  EXPECT_EQ(windowOf(main).xl, before.xl);
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  form.setForeignPicture(false);

  // Not displayed: only Alt-right (zoom out) still acts, and nothing is recorded for it.
  main.Invalidate();
  press(Qt::LeftButton, {40, 40});
  press(Qt::RightButton, {40, 40});
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
  EXPECT_EQ(main.GetJulia(), 0);
  EXPECT_EQ(windowOf(main).xl, before.xl);
  press(Qt::RightButton, {64, 48}, Qt::AltModifier);
  EXPECT_LT(windowOf(main).xl, before.xl);
  EXPECT_EQ(form.historySheet().history().count(), 0u);
}

TEST_F(MouseZoomTest, LivePreviewFollowsTheCursorAndThePlacedRectangle) {
  TMainForm& form = start();
  showViewSheet("PreviewSheet");
  TFractal& main = form.mainFractal();
  TFractal& preview = form.views().viewFractal(ViewsFeature::ViewFractal::Preview);
  const Window w = windowOf(main);
  const long double step = (w.xr - w.xl) / 128;

  move({30, 40});
  EXPECT_GE(preview.GetState(), fsCalculated);
  expectWindowNear(windowOf(preview), expectedWindow(w, 128, 96, {28, 38, 32, 42}), step / 100);
  EXPECT_EQ(form.zoom().zoomRect(), (std::array<std::int32_t, 4>{-1, -1, -1, -1}));

  // While sizing, the preview stays; once placed, it shows the rectangle.
  press(Qt::LeftButton, {60, 50});
  move({80, 55});
  expectWindowNear(windowOf(preview), expectedWindow(w, 128, 96, {28, 38, 32, 42}), step / 100);
  press(Qt::LeftButton, {80, 55});
  move({90, 60});
  expectWindowNear(windowOf(preview), expectedWindow(w, 128, 96, {50, 40, 90, 70}), step / 100);
}

TEST_F(MouseZoomTest, LiveJuliaViewTakesThePointUnderTheCursor) {
  TMainForm& form = start();
  showViewSheet("JuliaSheet");
  TFractal& main = form.mainFractal();
  TFractal& julia = form.views().viewFractal(ViewsFeature::ViewFractal::Julia);
  const Window w = windowOf(main);
  const long double sx = (w.xr - w.xl) / 128;
  const long double sy = (w.yt - w.yb) / 96;

  move({10, 70});
  EXPECT_GE(julia.GetState(), fsCalculated);
  EXPECT_EQ(julia.GetJulia(), 1);
  TFracNumber re, im;
  julia.GetJuliaConst(re, im);
  EXPECT_NEAR(static_cast<double>(julia.NumberToFloat(re)), static_cast<double>(w.xl + 10 * sx), 1e-5);
  EXPECT_NEAR(static_cast<double>(julia.NumberToFloat(im)), static_cast<double>(w.yt - 70 * sy), 1e-5);
  const TFracTypeDefaults& d = FracTypeDefaults(1);
  EXPECT_FLOAT_EQ(static_cast<float>(windowOf(julia).xl), d.XL.get<float>());
  // The 160 x 160 picture is stretched over the whole 256 x 256 box: its corners show the
  // buffer's corners.
  const QImage shown = find<platform::PaintBoxWidget>("JuliaPB")->surface().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(julia.GetColorMode(), 4);
  const auto bufferRgb = [&julia](int x, int y) {
    const std::uint8_t* p = julia.GetBuffer() + (y * 160 + x) * 4;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  };
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFFu, bufferRgb(0, 0));
  EXPECT_EQ(shown.pixel(255, 255) & 0xFFFFFFu, bufferRgb(159, 159));
  EXPECT_EQ(shown.pixel(128, 0) & 0xFFFFFFu, bufferRgb(80, 0));
}

TEST_F(MouseZoomTest, LiveViewsHandleTheNewestPositionOnly) {
  TMainForm& form = start();
  showViewSheet("JuliaSheet");
  TFractal& main = form.mainFractal();
  TFractal& julia = form.views().viewFractal(ViewsFeature::ViewFractal::Julia);
  const Window w = windowOf(main);
  // A burst of moves before the event loop runs: only the last position is shown.
  for (int x = 0; x < 100; ++x) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 10), pb().mapToGlobal(QPointF(x, 10)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pb(), &event);
  }
  EXPECT_LT(julia.GetState(), fsCalculated) << "nothing is calculated inside the burst";
  QCoreApplication::processEvents();
  TFracNumber re, im;
  julia.GetJuliaConst(re, im);
  EXPECT_NEAR(static_cast<double>(julia.NumberToFloat(re)), static_cast<double>(w.xl + 99 * (w.xr - w.xl) / 128),
              1e-5);
}

TEST_F(MouseZoomTest, RealMouseMovesReachTheLiveViews) {
  TMainForm& form = start();
  showViewSheet("JuliaSheet");
  TFractal& julia = form.views().viewFractal(ViewsFeature::ViewFractal::Julia);
  // No button held: only a tracked widget sees these moves.
  QTest::mouseMove(&pb(), QPoint(20, 20));
  QTest::mouseMove(&pb(), QPoint(21, 22));
  QCoreApplication::processEvents();
  EXPECT_GE(julia.GetState(), fsCalculated);
}

TEST_F(MouseZoomTest, FixedPointTypesLeaveTheLiveViewsAlone) {
  TMainForm& form = start();
  TFractal& main = form.mainFractal();
  main.SetNumericType(ntInt128);
  main.Calculate();
  form.MainPBPaint();
  form.views().SyncViews(511);
  for (const char* sheet : {"PreviewSheet", "JuliaSheet"}) {
    SCOPED_TRACE(sheet);
    showViewSheet(sheet);
    move({20, 20});
    move({70, 50});
  }
  EXPECT_LT(form.views().viewFractal(ViewsFeature::ViewFractal::Preview).GetState(), fsCalculated);
  EXPECT_LT(form.views().viewFractal(ViewsFeature::ViewFractal::Julia).GetState(), fsCalculated);
}

TEST_F(MouseZoomTest, JuliaViewRestsOverAJuliaImageOrARectangle) {
  TMainForm& form = start();
  showViewSheet("JuliaSheet");
  TFractal& julia = form.views().viewFractal(ViewsFeature::ViewFractal::Julia);
  press(Qt::LeftButton, {60, 50});
  move({70, 60});
  EXPECT_LT(julia.GetState(), fsCalculated) << "a rectangle is shown";
  press(Qt::RightButton, {70, 60});
  press(Qt::RightButton, {70, 60});  // now a Julia image
  ASSERT_EQ(form.mainFractal().GetJulia(), 1);
  move({20, 20});
  EXPECT_LT(julia.GetState(), fsCalculated);
}

// Alt-click zooming on sizes where W x factor / 100 ends in exactly one half: the rectangle's
// sides round halves to even, computed from the exact quotient.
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
