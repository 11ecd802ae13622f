// The 2D frame step: pans and zooms made incrementally must show what a calculation of the
// new window shows. The windows are chosen on a power-of-two grid (-2..2 over 256 pixels), so
// that every coordinate is exact in Single and incremental and direct calculations agree.
#include <QComboBox>

#include "tests/animation/AnimFixture.h"

namespace qv32::testing {
namespace {

constexpr std::int32_t kSize = 256;
constexpr long double kStep = 4.0L / kSize;

class Frame2DTest : public AnimFormTest {
 public:
  TAnimForm& startOnGrid(std::int32_t precision = 1) {
    TAnimForm& form = create();
    TFracParams record = records_.make(-2, 2, 2, -2, kSize, kSize);
    record.PrecisionMode = static_cast<std::uint8_t>(precision);
    // The periodicity check carries its state from pixel to pixel, so a line calculated alone
    // may end a slow orbit otherwise than the same line inside the picture. Starting the check
    // at the last iteration leaves only the coordinates to decide a pixel.
    record.OptimPercentage = 100;
    EXPECT_TRUE(form.SetStartParams(record, true));
    EXPECT_EQ(form.view().GetWidth(), kSize);
    EXPECT_EQ(form.view().GetColorMode(), 4);  // the pixel comparisons read 4 bytes a pixel
    return form;
  }
  long double cell(const TFracNumber& n) { return form_->view().NumberToFloat(n); }
};

TEST_F(Frame2DTest, PanEqualsACalculationOfTheMovedWindow) {
  const struct {
    const char* name;
    TNavFlags flags;
    std::int32_t steps;
    std::int32_t param;
    std::int32_t dx, dy;  // pixels the window moves: left and down negative
  } cases[] = {
      {"left", kNavLeft, 1, 1, -1, 0},
      {"right", kNavRight, 3, 3, 3, 0},
      {"up", kNavUp, 2, 2, 0, 2},
      {"down", kNavDown, 1, 1, 0, -1},
      {"left and up", kNavLeft | kNavUp, 2, 2, -2, 2},
      {"right and down", kNavRight | kNavDown, 5, 5, 5, -5},
      {"left beats right", kNavLeft | kNavRight, 1, 1, -1, 0},
      {"up beats down", kNavUp | kNavDown, 2, 2, 0, 2},
      {"parameter above the step count", kNavRight | kNavUp, 1, 4, 4, 4},
  };
  for (const auto& c : cases) {
    TAnimForm& form = startOnGrid();
    form.frames().SetSteps(c.steps);
    const std::int32_t framesBefore = form.session().FrameCount.load();
    form.frames().Frame2D(c.flags, c.param);
    EXPECT_EQ(form.session().FrameCount.load(), framesBefore + 1) << c.name;

    const long double sx = c.dx * kStep, sy = c.dy * kStep;
    TFractal& view = form.view();
    EXPECT_EQ(Pixels(view), Calculated(WithArea(view, -2 + sx, 2 + sx, 2 + sy, -2 + sy))) << c.name;
    // The tables say where every displayed line was calculated.
    for (std::int32_t i = 0; i < kSize; ++i) {
      ASSERT_EQ(cell(form.frames().frameStep().columnTable()[i].XL), -2 + sx + i * kStep) << c.name << " column " << i;
      ASSERT_EQ(cell(form.frames().frameStep().rowTable()[i].YT), 2 + sy - i * kStep) << c.name << " row " << i;
    }
    form_.reset();
  }
}

TEST_F(Frame2DTest, DetailsZoomEqualsACalculationOfTheZoomedWindow) {
  const struct {
    const char* name;
    TNavFlags flags;
    std::int32_t steps;
    long double grow;  // pixels added on each side
  } cases[] = {
      {"in by 1", kNavZoomIn, 1, -1},
      {"in by 4", kNavZoomIn, 4, -4},
      {"out by 2", kNavZoomOut, 2, 2},
  };
  for (const auto& c : cases) {
    TAnimForm& form = startOnGrid();
    form.navigator().setZoomQualityPosition(kMaxZoomQuality);
    ASSERT_EQ(form.frames().zoomMethod(), 1);
    form.frames().Frame2D(c.flags, c.steps);
    const long double e = c.grow * kStep;
    TFractal& view = form.view();
    EXPECT_EQ(Pixels(view), Calculated(WithArea(view, -2 - e, 2 + e, 2 + e, -2 - e))) << c.name;
    form_.reset();
  }
}

TEST_F(Frame2DTest, ParameterFramesLeaveThePictureAlone) {
  TAnimForm& form = startOnGrid();
  const std::vector<std::uint8_t> before = Pixels(form.view());
  TFracParams area;
  form.view().GetParams(area);
  const std::int32_t frames = form.session().FrameCount.load();
  form.frames().Frame2D(kNavSetSteps, 6);
  form.frames().Frame2D(kNavSetQuality, 7);
  EXPECT_EQ(form.frames().steps(), 6);
  EXPECT_EQ(form.frames().zoomQuality(), 7);
  EXPECT_EQ(form.frames().frameStep().zoomLines(), ZoomLineCount(7, 6, kSize, kSize));
  EXPECT_EQ(form.session().FrameCount.load(), frames + 2);
  EXPECT_EQ(Pixels(form.view()), before);
  TFracParams after;
  form.view().GetParams(after);
  EXPECT_EQ(after.XL, area.XL);
  EXPECT_EQ(after.YT, area.YT);
  // Replayed values outside the trackbars' ranges are held to them.
  form.frames().Frame2D(kNavSetSteps, 0);
  EXPECT_EQ(form.frames().steps(), kMinSteps);
  form.frames().Frame2D(kNavSetSteps | kNavZoomIn, 40);
  EXPECT_EQ(form.frames().steps(), kMaxSteps);
}

// The frame step holds the step count and the quality; whoever sets them (a frame, a replay,
// a trackbar away from the plane), the trackbars show what the step holds.
TEST_F(Frame2DTest, TheTrackbarsShowTheFrameStepsValues) {
  TAnimForm& form = startOnGrid();
  form.frames().Frame2D(kNavSetSteps, 6);
  form.frames().Frame2D(kNavSetQuality, 2);
  EXPECT_EQ(form.frames().frameStep().steps(), 6);
  EXPECT_EQ(form.frames().frameStep().zoomQuality(), 2);
  EXPECT_EQ(form.navigator().stepsPosition(), 6);
  EXPECT_EQ(form.navigator().zoomQualityPosition(), 2);
  // A replayed value outside the range is held to it, on the trackbar too.
  form.frames().Frame2D(kNavSetSteps, 40);
  EXPECT_EQ(form.navigator().stepsPosition(), kMaxSteps);

  find<QComboBox>("DisplayAsCB")->setCurrentIndex(1);
  form.displayModes().DisplayAsCBChange();
  ASSERT_NE(form.displayModes().displayMode(), TDisplayMode::Plane);
  const std::int32_t frames = form.session().FrameCount.load();
  form.navigator().setZoomQualityPosition(5);
  EXPECT_EQ(form.session().FrameCount.load(), frames) << "away from the plane a quality is no frame";
  EXPECT_EQ(form.frames().frameStep().zoomQuality(), 5);
  EXPECT_EQ(form.frames().frameStep().zoomLines(), ZoomLineCount(5, kMaxSteps, kSize, kSize));
}

TEST_F(Frame2DTest, AViewNeverCalculatedIsNotTakenForAPicture) {
  TAnimForm& form = startOnGrid();
  form.view().SetState(fsChanged);
  form.frames().Frame2D(kNavSetSteps, 2);
  form.frames().Frame2D(kNavZoomIn | kNavLeft, 2);
  EXPECT_EQ(form.view().GetState(), fsChanged);
}

TEST_F(Frame2DTest, ViewsWiderThanTheLargestResolutionKeepInsideTheTables) {
  TAnimForm& form = create();
  const std::int32_t size = 1100;
  ASSERT_TRUE(form.SetStartParams(records_.make(-2, 2, 2, -2, size, size), true));
  ASSERT_EQ(form.view().GetWidth(), size);
  EXPECT_GT(form.frames().frameStep().columnTable().size(), static_cast<std::size_t>(size));
  form.navigator().setStepsPosition(2);
  form.frames().Frame2D(kNavZoomIn | kNavRight, 2);
  form.frames().Frame2D(kNavZoomOut | kNavDown, 2);
  TFracArea area;
  form.view().GetArea(area);
  // The last column holds a coordinate inside the window, not one from past a table's end.
  const long double last = cell(form.frames().frameStep().columnTable()[size - 1].XL);
  EXPECT_GT(last, cell(area.XL));
  EXPECT_LT(last, cell(area.XR));
}

TEST_F(Frame2DTest, DetailsBackToReuseRebuildsTheTablesFromTheView) {
  TAnimForm& form = startOnGrid();
  form.navigator().setZoomQualityPosition(kMaxZoomQuality);
  form.frames().Frame2D(kNavZoomIn, 1);
  form.frames().Frame2D(kNavLeft, 1);
  form.navigator().setZoomQualityPosition(7);
  TFracArea area;
  form.view().GetArea(area);
  TFracNumber stepX, stepY;
  form.view().GetSteps(stepX, stepY);
  for (std::int32_t i = 0; i < kSize; ++i) {
    ASSERT_EQ(cell(form.frames().frameStep().columnTable()[i].XL), cell(area.XL) + i * cell(stepX)) << i;
    ASSERT_EQ(cell(form.frames().frameStep().rowTable()[i].YT), cell(area.YT) - i * cell(stepY)) << i;
  }
}

TEST_F(Frame2DTest, ZoomingIntoDoubleConvertsTheTables) {
  TAnimForm& form = create();
  const long double step = 1.005e-5L, x0 = -0.75L, y0 = 0.1L;
  const long double half = step * kSize / 2;
  ASSERT_TRUE(form.SetStartParams(records_.make(x0 - half, x0 + half, y0 + half, y0 - half, kSize, kSize), true));
  ASSERT_EQ(form.view().GetNumericType(), ntSingle);
  form.navigator().setZoomQualityPosition(4);
  form.frames().Frame2D(kNavZoomIn, 2);
  ASSERT_EQ(form.view().GetNumericType(), ntDouble);
  ASSERT_EQ(form.frames().frameStep().numType(), ntDouble);
  TFracArea area;
  form.view().GetArea(area);
  // Read in the new type, every coordinate lies in the picture, left to right, top to bottom.
  long double previousX = cell(area.XL) - step, previousY = cell(area.YT) + step;
  for (std::int32_t i = 0; i < kSize; ++i) {
    const long double x = cell(form.frames().frameStep().columnTable()[i].XL);
    const long double y = cell(form.frames().frameStep().rowTable()[i].YT);
    ASSERT_GE(x, previousX) << i;
    ASSERT_LT(x, cell(area.XR)) << i;
    ASSERT_LE(y, previousY) << i;
    ASSERT_GT(y, cell(area.YB)) << i;
    previousX = x;
    previousY = y;
  }
}

TEST_F(Frame2DTest, AtTheExtendedLimitThePictureStaysAndTheTypeStaysExtended) {
  TAnimForm& form = create();
  const long double step = 1.01e-17L, x0 = -0.75L, y0 = 0.1L;
  const long double half = step * kSize / 2;
  ASSERT_TRUE(form.SetStartParams(
      records_.make(x0 - half, x0 + half, y0 + half, y0 - half, kSize, kSize, ntExtended, 48), true));
  const std::vector<std::uint8_t> before = Pixels(form.view());
  for (int frame = 0; frame < 3; ++frame) {
    const std::int32_t frames = form.session().FrameCount.load();
    form.frames().Frame2D(kNavZoomIn, 2);
    EXPECT_EQ(form.session().FrameCount.load(), frames + 1);
    EXPECT_EQ(form.view().GetNumericType(), ntExtended) << frame;
    EXPECT_EQ(Pixels(form.view()), before) << frame;
    TFracArea area;
    form.view().GetArea(area);
    EXPECT_NEAR(static_cast<double>((cell(area.XR) - cell(area.XL)) / (step * kSize)), 1.0, 1e-3) << frame;
  }
}

TEST_F(Frame2DTest, ResolutionChangesKeepTheFrameStepWorking) {
  TAnimForm& form = startOnGrid();
  auto* resolutions = find<QComboBox>("ResolCB");
  for (const int item : {0, 24, 7, 10, 3}) {
    resolutions->setCurrentIndex(item);
    form.displayModes().ResolCBChange();
    const std::int32_t size = AnimResolutions[static_cast<std::size_t>(item)];
    ASSERT_EQ(form.view().GetWidth(), size) << item;
    ASSERT_EQ(form.view().GetHeight(), size) << item;
    TFracParams current;
    form.GetCurrentParams(current);
    EXPECT_EQ(current.Width, size) << item;
    EXPECT_GT(form.frames().frameStep().columnTable().size(), static_cast<std::size_t>(size));
    EXPECT_EQ(form.frames().frameStep().zoomLines(), ZoomLineCount(form.frames().zoomQuality(), form.frames().steps(), size, size)) << item;
    form.navigator().setStepsPosition(3);
    form.frames().Frame2D(kNavZoomIn | kNavLeft | kNavDown, 3);
    form.frames().Frame2D(kNavZoomOut | kNavRight | kNavUp, 3);
    EXPECT_EQ(form.view().GetState(), fsCalculated) << item;
  }
}

TEST_F(Frame2DTest, AResolutionTooFineForExtendedIsRefused) {
  TAnimForm& form = create();
  const long double step = 1.5e-17L, x0 = -0.75L, y0 = 0.1L;
  const long double half = step * 200 / 2;
  ASSERT_TRUE(
      form.SetStartParams(records_.make(x0 - half, x0 + half, y0 + half, y0 - half, 200, 200, ntExtended, 48), true));
  auto* resolutions = find<QComboBox>("ResolCB");
  resolutions->setCurrentIndex(24);
  form.displayModes().ResolCBChange();
  EXPECT_EQ(form.view().GetWidth(), 200);
  EXPECT_EQ(resolutions->currentText().toStdString(), "200 * 200");
}

}  // namespace
}  // namespace qv32::testing
