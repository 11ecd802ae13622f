/*
 * Drives the main window's Calculate button and checks what reaches the fractal engine, the
 * picture, the history and the message recorder. Each test first calls start() to build and show a
 * fresh main form through the MainFormTest fixture, then types into named edits or picks grid
 * cells before clicking Calculate. A Parameters snapshot taken before and after a click shows
 * whether the engine's settings changed. Refused inputs run as one parameterised test over a table
 * of cases. Each case names its input, the message number it must raise and the field that must
 * end up with the focus.
 */
#include <QApplication>
#include <QListWidget>
#include <QLocale>
#include <QTabWidget>
#include <functional>

#include "MainFormFixture.h"
#include "mainwin/MainMessages.h"

namespace qv32::testing {
namespace {

// Snapshot of the engine settings the tests compare. The defaulted operator== lets one EXPECT_EQ
// show that nothing at all changed.
struct Parameters {
  std::string xl, xr, yt, yb, limit, jx, jy, optim;
  std::int32_t iterations, width, height, numericType, julia, state;
  friend bool operator==(const Parameters&, const Parameters&) = default;
};

// The string getters fill out-parameters, so each string in the snapshot is written in place. The
// numbers come back as return values.
Parameters parametersOf(TFractal& f) {
  Parameters p;
  f.GetAreaStr(p.xl, p.xr, p.yt, p.yb);
  f.GetLimitStr(p.limit);
  f.GetJuliaStr(p.jx, p.jy);
  f.GetOptimStr(p.optim);
  p.iterations = f.GetIterations();
  p.width = f.GetWidth();
  p.height = f.GetHeight();
  p.numericType = f.GetNumericType();
  p.julia = f.GetJulia();
  p.state = f.GetState();
  return p;
}

// The number is cast to size_t and used directly as an index into MainErrorMessages, so it must
// lie within that table.
std::string messageText(std::int32_t number) { return std::string(MainErrorMessages[static_cast<std::size_t>(number)]); }

class CalculateRoadTest : public MainFormTest {
 public:
  // Waits until the window is exposed so that later clicks, focus checks and picture grabs act on
  // a shown window. The returned form stays owned by the fixture.
  TMainForm& start() {
    TMainForm& form = create();
    EXPECT_TRUE(form.created());
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }
};

TEST_F(CalculateRoadTest, TypedValuesAreCalculated) {
  TMainForm& form = start();
  type("XLeftME", "-1.5");
  type("XRightME", "0.5");
  type("YTopME", "1");
  type("YBottomME", "-1");
  type("IterME", "300");  // typing switches the iteration mode to self-defined
  type("JuliaXME", "-0.4");  // and a Julia constant to Julia
  type("JuliaYME", "0.6");
  // Index 1 of both radio groups is the mode that the typing switched to: self-defined iterations,
  // and a Julia fractal.
  EXPECT_EQ(find<RadioGroup>("IterModeRG")->itemIndex(), 1);
  EXPECT_EQ(find<RadioGroup>("FracTypeRG")->itemIndex(), 1);
  clickCalculate();
  // A successful calculation raises no message; streaming lastText shows any message that did
  // appear.
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();

  TFractal& f = form.mainFractal();
  EXPECT_EQ(f.GetIterations(), 300);
  EXPECT_EQ(f.GetJulia(), 1);
  TFracArea area;
  f.GetArea(area);
  // NumberToFloat turns the engine's own number type into a float, and the cast to double makes
  // EXPECT_DOUBLE_EQ usable.
  EXPECT_DOUBLE_EQ(static_cast<double>(f.NumberToFloat(area.XL)), -1.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(f.NumberToFloat(area.XR)), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(f.NumberToFloat(area.YT)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(f.NumberToFloat(area.YB)), -1.0);
  EXPECT_EQ(form.historySheet().history().count(), 1u);  // the start image
  EXPECT_EQ(f.GetState(), fsDisplayed);

  // The same parameters given straight to the engine, without the window.
  TFractal reference(TFractalKind::OffScreen);
  // 512 x 512 is the size the main window starts with, so both engines draw the same pixel grid.
  reference.SetSizeRec(TSize{512, 512});
  reference.SetAreaStr("-1.5", "0.5", "1", "-1");
  reference.SetIterations(300);
  reference.SetJuliaStr("-0.4", "0.6");
  reference.Calculate();
  // The window's picture must match an engine fed the same texts directly, and also the window's
  // own engine buffer.
  EXPECT_EQ(mismatchesWithBuffer(mainPicture(), reference), 0);
  EXPECT_EQ(mismatchesWithBuffer(mainPicture(), f), 0);
}

TEST_F(CalculateRoadTest, UntouchedSheetsRecalculateTheImageAndRecordIt) {
  TMainForm& form = start();
  const QImage before = mainPicture();
  const Parameters parameters = parametersOf(form.mainFractal());
  clickCalculate();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  // Even with nothing changed, the recalculation is recorded as one history entry.
  EXPECT_EQ(form.historySheet().history().count(), 1u);
  EXPECT_EQ(mainPicture(), before);
  EXPECT_EQ(parametersOf(form.mainFractal()), parameters);
}

// Each refused input: its message, and the picture, parameters and history as before.
struct RefusedInput {
  const char* name;
  std::function<void(CalculateRoadTest&)> enter;
  std::int32_t message;
  const char* focus;  // nullptr: the focus is not moved
};

// Prints only the case name, which is what gtest shows for a parameter in failure output.
void PrintTo(const RefusedInput& input, std::ostream* out) { *out << input.name; }

class RefusedInputTest : public CalculateRoadTest, public ::testing::WithParamInterface<RefusedInput> {};

TEST_P(RefusedInputTest, ShowsItsMessageAndKeepsImageAndParameters) {
  TMainForm& form = start();
  const QImage before = mainPicture();
  const Parameters parameters = parametersOf(form.mainFractal());
  // Moving to the second page lets the focus check show that a refused field brings the form back
  // to page 0.
  find<QTabWidget>("MainPG")->setCurrentIndex(1);
  GetParam().enter(*this);
  clickCalculate();

  // ASSERT rather than EXPECT, because entries()[0] is read next.
  ASSERT_EQ(recorder_->count(), 1u) << recorder_->lastText();
  EXPECT_EQ(recorder_->entries()[0].kind, platform::MessageKind::Error);
  EXPECT_EQ(recorder_->lastText(), messageText(GetParam().message));
  EXPECT_EQ(form.lastError(), GetParam().message);
  EXPECT_EQ(parametersOf(form.mainFractal()), parameters);
  EXPECT_EQ(mainPicture(), before);
  // A refused calculation adds nothing to the history, whereas a successful one adds one entry.
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  // Focus is checked only for cases that name a field; the Optim case leaves the focus where it
  // was.
  if (GetParam().focus != nullptr) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), GetParam().focus);
    EXPECT_EQ(find<QTabWidget>("MainPG")->currentIndex(), 0);
    EXPECT_EQ(find<QTabWidget>("ParamsPG")->currentIndex(), 0);
  }
  // Repainting from scratch still shows the old picture.
  form.mainPaintBox().repaint();
  EXPECT_EQ(mainPicture(), before);
}

// Selects a cell of the resolution grid by column and row; cell 2,0 is 640 x 480 and cell 0,0 is
// "Self defined".
void chooseSize(CalculateRoadTest& t, int column, int row) { t.form_->findChild<StringGrid*>("ResolutionSG")->selectCell(column, row); }

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedInputTest,
    ::testing::Values(
        RefusedInput{"Optim",
                     [](CalculateRoadTest& road) {
                       // Index 1 of the optim mode group is set first, and only then is the
                       // malformed value typed.
                       road.form_->findChild<RadioGroup*>("OptimModeRG")->setItemIndex(1);
                       // Two decimal points make the text unreadable as a number.
                       road.type("OptimME", "0.0.1");
                     },
                     kMsgWrongOptim, nullptr},
        RefusedInput{"AreaText",
                     [](CalculateRoadTest& road) {
                       chooseSize(road, 2, 0);  // 640 x 480 is set before the area is read
                       road.type("XLeftME", "abc");
                     },
                     kMsgWrongArea, "XLeftME"},
        RefusedInput{"AreaOutOfRange", [](CalculateRoadTest& road) { road.type("YTopME", "40000"); }, kMsgWrongArea,
                     "XLeftME"},
        RefusedInput{"Limit", [](CalculateRoadTest& road) { road.type("LimitME", "2.5.1"); }, kMsgWrongArea, "XLeftME"},
        RefusedInput{"JuliaText",
                     [](CalculateRoadTest& road) {
                       road.type("XLeftME", "-1");  // applied before the Julia constant is read
                       // Even with valid area and iteration edits, the malformed Julia text alone
                       // refuses the whole calculation.
                       road.type("IterME", "77");
                       road.type("JuliaXME", "1.2.3");
                     },
                     kMsgWrongJulia, "JuliaXME"},
        RefusedInput{"JuliaAfterNumericTypeSwitch",
                     [](CalculateRoadTest& road) {
                       // An extent this small makes the engine choose a wider numeric type.
                       road.type("XLeftME", "0.1");
                       // The extent 0.1 to 0.1000000001 spans only 1e-10.
                       road.type("XRightME", "0.1000000001");
                       road.type("YTopME", "0.1");
                       // An empty bottom edge is left for the engine to derive from the ratio.
                       road.type("YBottomME", "");
                       road.type("JuliaXME", "x");
                     },
                     kMsgWrongJulia, "JuliaXME"}),
    [](const ::testing::TestParamInfo<RefusedInput>& input) { return std::string(input.param.name); });

TEST_F(CalculateRoadTest, SizeOutsideTheLimitsKeepsTheOldSizeAndStillCalculates) {
  TMainForm& form = start();
  // With "Self defined" chosen, the typed 5000 x 100 is the requested size.
  chooseSize(*this, 0, 0);
  type("XSizeME", "5000");
  type("YSizeME", "100");
  type("XLeftME", "-1");
  clickCalculate();
  // One message, yet the calculation still runs: the old 512 x 512 size stays, the new left edge
  // of -1 is applied and the result is recorded in history.
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), messageText(kMsgSizeOutOfLimits));
  TFractal& f = form.mainFractal();
  EXPECT_EQ(f.GetWidth(), 512);
  EXPECT_EQ(f.GetHeight(), 512);
  EXPECT_EQ(f.GetState(), fsDisplayed);
  TFracArea area;
  f.GetArea(area);
  EXPECT_DOUBLE_EQ(static_cast<double>(f.NumberToFloat(area.XL)), -1.0);
  EXPECT_EQ(form.historySheet().history().count(), 1u);
}

TEST_F(CalculateRoadTest, BlankIterationsShowMessage1AndCalculateAutomatically) {
  TMainForm& form = start();
  type("IterME", "   ");
  // Typing, even blanks alone, switches the mode to self-defined before Calculate reads the edit.
  ASSERT_EQ(find<RadioGroup>("IterModeRG")->itemIndex(), 1);
  clickCalculate();
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), messageText(kMsgWrongIterations));
  // A negative iteration count goes with the automatic mode, which the radio group returns to
  // below.
  EXPECT_LT(form.mainFractal().GetIterations(), 0);
  EXPECT_EQ(form.mainFractal().GetState(), fsDisplayed);
  EXPECT_EQ(find<RadioGroup>("IterModeRG")->itemIndex(), 0);
}

TEST_F(CalculateRoadTest, ChosenSizeIsCalculatedAndTheSheetsFollow) {
  // Each case gives a grid cell, optional typed width and height (nullptr skips typing), the size
  // expected, and the cell and width text the sheet should show afterwards.
  const struct {
    int column, row;
    const char* width;
    const char* height;
    QSize size;
    int shownColumn, shownRow;
    QString shownWidth;
  } cases[] = {
      {2, 0, nullptr, nullptr, QSize(640, 480), 2, 0, ""},
      {0, 0, "64", "64", QSize(64, 64), 0, 0, "64"},  // 64 x 64 is not offered: "Self defined"
      {0, 0, "190", "142", QSize(192, 144), 0, 2, ""},  // rounded up to the block size: its cell
  };
  // start() builds a fresh form for every case, so no size is carried over from one case to the
  // next.
  for (const auto& c : cases) {
    TMainForm& form = start();
    chooseSize(*this, c.column, c.row);
    if (c.width != nullptr) {
      type("XSizeME", c.width);
      type("YSizeME", c.height);
    }
    clickCalculate();
    EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
    EXPECT_EQ(QSize(form.mainFractal().GetWidth(), form.mainFractal().GetHeight()), c.size);
    EXPECT_EQ(form.mainPaintBox().size(), c.size);
    // The picture is redrawn at the new size and matches the engine's buffer pixel for pixel.
    EXPECT_EQ(mismatchesWithBuffer(mainPicture(), form.mainFractal()), 0);
    auto* grid = find<StringGrid>("ResolutionSG");
    EXPECT_EQ(grid->selectedColumn(), c.shownColumn) << c.size.width();
    EXPECT_EQ(grid->selectedRow(), c.shownRow) << c.size.width();
    // The width edit is cleared whenever a listed grid cell matches the size; it keeps "64" only
    // in the self-defined case.
    EXPECT_EQ(find<QLineEdit>("XSizeME")->text(), c.shownWidth);
  }
}

// Worked numbers with XL..XR at -2..2, a width of 4: at 640 x 480 the height is 4 x 480 / 640 =
// 3.0. At 400 x 400 the ratio is the same 1:1 as at start, so the typed YB of -1.9 under YT 2
// gives 3.9. An empty YB becomes 4.0.
TEST_F(CalculateRoadTest, BottomEdgeFollowsTheRatioOnlyWhenTheShapeChanges) {
  const struct {
    int column, row;  // the size chosen after the 512 x 512 start image
    const char* bottom;
    double height;  // expected YT - YB in units; XL..XR stays -2..2
  } cases[] = {
      {2, 0, "-1.9", 3.0},  // 640 x 480: derived from the new ratio, the typed YB is ignored
      {1, 2, "-1.9", 3.9},  // 400 x 400: same ratio, the typed YB holds
      {1, 4, "", 4.0},      // an empty YB is derived from the ratio by the engine
  };
  for (const auto& c : cases) {
    TMainForm& form = start();
    chooseSize(*this, c.column, c.row);
    type("YBottomME", c.bottom);
    clickCalculate();
    ASSERT_EQ(recorder_->count(), 0u) << recorder_->lastText();
    TFractal& f = form.mainFractal();
    TFracArea area;
    f.GetArea(area);
    const double top = static_cast<double>(f.NumberToFloat(area.YT));
    const double bottom = static_cast<double>(f.NumberToFloat(area.YB));
    // The tolerance allows for the conversion from the engine's number type.
    EXPECT_NEAR(top - bottom, c.height, 1e-5) << c.column << "," << c.row << " '" << c.bottom << "'";
  }
}

TEST_F(CalculateRoadTest, RatioIsKeptAsTypedWhenMatchingIsOff) {
  TMainForm& form = start();
  // With ratio matching off, a new 640 x 480 shape no longer overrides the typed bottom edge.
  form.options().setMatchRatio(false);
  chooseSize(*this, 2, 0);
  type("YBottomME", "-1.9");
  clickCalculate();
  ASSERT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  TFracArea area;
  form.mainFractal().GetArea(area);
  EXPECT_NEAR(static_cast<double>(form.mainFractal().NumberToFloat(area.YB)), -1.9, 1e-6);
}

TEST_F(CalculateRoadTest, NumberTextsUseThePointUnderAGermanLocale) {
  // Holds the current default locale for the restore at the end. No ASSERT sits in between, so a
  // failed expectation does not skip that restore.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TMainForm& form = start();
  type("XLeftME", "-1.75");
  type("OptRelME", "40");
  clickCalculate();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  const QString shown = find<QLineEdit>("XLeftME")->text();
  // The shown text must keep the point, not the German decimal comma.
  EXPECT_TRUE(shown.startsWith("-1.75")) << shown.toStdString();
  EXPECT_FALSE(form.windowTitle().contains(',')) << form.windowTitle().toStdString();
  // The optimisation percentage typed in OptRelME reaches the engine as the integer 40.
  EXPECT_EQ(form.mainFractal().GetOptimPercentage(), 40);
  QLocale::setDefault(previous);
}

}  // namespace
}  // namespace qv32::testing
