// 4D mode of the main window: switching in and out, the sizing of the slice views from the 4D
// resolution and mode, the type handler, and the slice navigation and Julia picking writing the
// quaternion box, with the loops' input scripted.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "FourDFixture.h"
#include "tests/support/LaterShot.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/Controls.h"
#include "mainwin/FourD.h"
#include "mainwin/MainMessages.h"
#include "numerics/Globals.h"
#include "platform/qt/QtInputPump.h"

namespace qv32::testing {
namespace {

using testing::later;

using platform::InputEvent;
using platform::InputKind;

// Builds an input event of the given kind with the given button and every other field zeroed; the
// scripted pump supplies the cursor position separately, so only the button order matters to the
// loops.
InputEvent mouse(InputKind kind, std::int32_t button) { return {kind, 0, 0, 0, button, 0}; }

// Compares only red, green and blue of each entry, so the fourth field never decides. The loop
// runs over a's entries and relies on both palettes having the same number of them.
bool samePalette(const TPalette256& a, const TPalette256& b) {
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const TPaletteEntry& x = a.entries[i];
    const TPaletteEntry& y = b.entries[i];
    if (x.r != y.r || x.g != y.g || x.b != y.b) return false;
  }
  return true;
}

// Mode tests that set the global OptionFlags themselves, to make the slice loops capture the
// cursor or leave it alone; the fixture keeps the value from before each test.
class FourDModeTest : public FourDFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    // OptionFlags is process-wide; without this copy and the restore in TearDown, a test that sets
    // kOptionCaptureMouse would change how the loops behave in every later test.
    savedFlags_ = OptionFlags;
  }
  void TearDown() override {
    // Restored before the base teardown, so the value is back even when the test body failed an
    // assertion.
    OptionFlags = savedFlags_;
    MainFormTest::TearDown();
  }

  // Counts recorded messages whose text equals the given text exactly, to prove that a hint
  // appeared a set number of times and not merely at the end.
  int messagesWith(std::string_view text) {
    int n = 0;
    for (const auto& e : recorder_->entries())
      if (e.text == text) ++n;
    return n;
  }

  std::uint8_t savedFlags_ = 0;
};

TEST_F(FourDModeTest, EnteringCopiesTheSheetAndShowsThe4DPanel) {
  TMainForm& form = create();
  const auto* right = find<QFrame>("RightPanel");
  const auto* panel = find<QFrame>("QuatPanel");
  ASSERT_FALSE(panel->isVisibleTo(&form));
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  ASSERT_TRUE(form.fourDMode());
  EXPECT_TRUE(form.fourD().fourDObjects());
  EXPECT_EQ(find<QPushButton>("QuatBtn")->text(), "&2D/3D");
  EXPECT_TRUE(panel->isVisibleTo(&form));
  EXPECT_FALSE(right->isVisibleTo(&form));
  ASSERT_TRUE(q().mandSlice && q().juliaSlice && q().quat);

  // Each quaternion box edit must hold the same text as its counterpart on the 2D sheet; a
  // difference in formatting fails the test as well as a difference in value.
  for (const auto& [box, sheet] : {std::pair{"QuatXLME", "XLeftME"}, std::pair{"QuatXRME", "XRightME"},
                                   std::pair{"QuatYTME", "YTopME"}, std::pair{"QuatYBME", "YBottomME"},
                                   std::pair{"QuatJXME", "JuliaXME"}, std::pair{"QuatJYME", "JuliaYME"},
                                   std::pair{"QuatLimitME", "LimitME"}})
    EXPECT_EQ(text(box), text(sheet)) << box;
  // The third and fourth dimensions and the last two Julia components have no counterpart on the
  // sheet and start at zero.
  for (const char* zero : {"QuatZFME", "QuatZBME", "QuatJZME", "QuatJWME"}) EXPECT_EQ(text(zero), "0") << zero;
  // The expected iterations are a eighth of the main fractal's count, by magnitude, and at least
  // 1: 1000 gives 125, and 4 gives 0, which becomes 1.
  const std::int32_t iterations = std::max(std::abs(form.mainFractal().GetIterations()) / 8, 1);
  EXPECT_EQ(text("QuatIterME"), QString::number(iterations));
  EXPECT_EQ(find<QLabel>("QuatNTLab")->text(), "Num. type: Single  ");
  EXPECT_EQ(q().typeRG->itemIndex(), 0);
  EXPECT_EQ(q().typeCB->currentIndex(), 0);
  EXPECT_EQ(q().paletteCB->currentText(), "Purple");
  EXPECT_FALSE(q().red->isEnabled());
  // The start resolution 64*64*64 gives square views, both calculated.
  EXPECT_EQ(q().aspect, (QuatRect{0, 0, 128, 128}));
  EXPECT_GE(q().mandSlice->GetState(), fsCalculated);
  EXPECT_GE(q().juliaSlice->GetState(), fsCalculated);
  EXPECT_EQ(q().juliaSlice->GetJulia(), 1);
  // The 2D main fractal is marked changed, not calculated, because the 4D panel now owns what is
  // shown.
  EXPECT_EQ(form.mainFractal().GetState(), fsChanged);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

TEST_F(FourDModeTest, LeavingRestoresThePaletteOfEnteringEvenAfterARenderReplacedIt) {
  TMainForm& form = create();
  const TPalette256 before = form.mainFractal().GetLogPalette();
  const std::int32_t count = form.mainFractal().GetColorCount();
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  ASSERT_TRUE(form.fourDMode());
  // What the full-size render does with a generated palette.
  TPalette256 generated = before;
  // Every entry gets one colour that cannot match the start palette, so a palette that merely
  // stayed in place would fail the comparison below.
  for (auto& e : generated.entries) e = TPaletteEntry{12, 34, 56, 0};
  form.mainFractal().SetPalette(17, &generated);
  // A foreign picture is set as well, to show that leaving clears that flag too.
  form.setForeignPicture(true);

  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  EXPECT_FALSE(form.fourDMode());
  EXPECT_FALSE(form.fourD().fourDObjects());
  // Leaving frees the slice fractals and the quaternion object; all three handles must be empty.
  EXPECT_FALSE(q().mandSlice || q().juliaSlice || q().quat);
  EXPECT_EQ(find<QPushButton>("QuatBtn")->text(), "&4D");
  EXPECT_TRUE(find<QFrame>("RightPanel")->isVisibleTo(&form));
  EXPECT_FALSE(form.foreignPicture());
  // Colour count and palette must equal the values captured before entering, not the 17 colours
  // set while in 4D mode.
  EXPECT_EQ(form.mainFractal().GetColorCount(), count);
  EXPECT_TRUE(samePalette(form.mainFractal().GetLogPalette(), before));
  // The views take the restored palette too.
  EXPECT_TRUE(samePalette(form.views().viewFractal(ViewsFeature::ViewFractal::Preview).GetLogPalette(), before));
}

TEST_F(FourDModeTest, ANumericTypeWiderThanDoubleRefusesWithMessage16) {
  TMainForm& form = create();
  // Each type wider than double is refused alike: the mode stays off, no objects are made, error
  // 16 is kept and its text is shown.
  for (const TNumericType type : {ntExtended, ntInt128, ntInt256}) {
    form.mainFractal().SetNumericType(type);
    // Cleared on each pass so lastText is the message of this click, not of the previous type.
    recorder_->clear();
    QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
    EXPECT_FALSE(form.fourDMode()) << type;
    EXPECT_FALSE(form.fourD().fourDObjects()) << type;
    EXPECT_EQ(form.lastError(), 16) << type;
    EXPECT_EQ(recorder_->lastText(), MainErrorMessages[16]) << type;
    EXPECT_EQ(find<QPushButton>("QuatBtn")->text(), "&4D");
  }
  // Double is accepted, and the numeric type label shows it.
  form.mainFractal().SetNumericType(ntDouble);
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  EXPECT_TRUE(form.fourDMode());
  EXPECT_EQ(find<QLabel>("QuatNTLab")->text(), "Num. type: Double  ");
}

TEST_F(FourDModeTest, FarRatiosShowEachHintOncePerRunAndKeepTheMainSize) {
  TMainForm& form = enter();
  ASSERT_EQ(form.mainFractal().GetWidth(), 512);
  // Run twice with the same far ratio: the first hint must be counted only once for the whole run.
  for (int i = 0; i < 2; ++i) {
    // Even at this ratio the views stay the full 128*128 square, and the slice keeps the main
    // picture's 512*512 pixels.
    form.fourD().SetQuatResolution(64, 128, false);
    EXPECT_EQ(q().aspect, (QuatRect{0, 0, 128, 128}));
    TSize size;
    q().mandSlice->GetSize(size);
    EXPECT_EQ(size, (TSize{512, 512}));  // drawn shrunk into the box
  }
  EXPECT_EQ(messagesWith(kQuatHint1Text), 1);
  // A far ratio of the other kind, given twice with different arguments, must also raise its own
  // hint only once.
  form.fourD().SetQuatResolution(256, 128, false);
  form.fourD().SetQuatResolution(200, 64, true);
  EXPECT_EQ(messagesWith(kQuatHint2Text), 1);
  // Exactly two messages in all, one per hint, and both informational rather than warnings or
  // errors.
  EXPECT_EQ(recorder_->count(), 2u);
  for (const auto& e : recorder_->entries()) EXPECT_EQ(e.kind, platform::MessageKind::Information);
}

TEST_F(FourDModeTest, EveryResolutionSizesTheViewsAndTheQuaternionBitmap) {
  TMainForm& form = enter();
  for (int item = 0; item < static_cast<int>(QuatResolutionTable.size()); ++item) {
    const QuatResolution& r = QuatResolutionTable[static_cast<std::size_t>(item)];
    // Picks the combo item and runs its handler, which re-sizes the views and the bitmap.
    chooseResolution(item);
    // The longer side of the resolution fills 128 pixels and the shorter one gets 96, centred. For
    // 128*96*112, w is 128 and h is 96, giving {0, 16, 128, 96}; a square resolution gives {0, 0,
    // 128, 128}.
    const std::int32_t w = r.width >= r.height ? 128 : 96;
    const std::int32_t h = r.height >= r.width ? 128 : 96;
    const QuatRect aspect{(128 - w) / 2, (128 - h) / 2, w, h};
    EXPECT_EQ(q().aspect, aspect) << item;
    // Mandelbrot mode: the Mandelbrot view shows the main area in the 4D aspect ratio.
    EXPECT_EQ(q().mandView, aspect) << item;
    // The Julia view stays the full square while the Mandelbrot view takes the aspect.
    EXPECT_EQ(q().juliaView, (QuatRect{0, 0, 128, 128})) << item;
    TSize size;
    q().mandSlice->GetSize(size);
    EXPECT_EQ(size, (TSize{w, h})) << item;
    q().juliaSlice->GetSize(size);
    EXPECT_EQ(size, (TSize{128, 128})) << item;
    // The quaternion bitmap takes the table's width and height directly, not the 128-pixel view
    // sizes.
    EXPECT_EQ(form.fourD().quatBitmap().width(), r.width) << item;
    EXPECT_EQ(form.fourD().quatBitmap().height(), r.height) << item;
  }
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

TEST_F(FourDModeTest, ALandscapeSliceIsDrawnInItsBand) {
  TMainForm& form = enter();
  chooseResolution(9);  // 128*96*112
  ASSERT_EQ(q().mandView, (QuatRect{0, 16, 128, 96}));
  // Its pixels keep the ratio of the picture.
  TFracNumber sx, sy;
  // Equal steps in x and y mean square pixels, so the 128*96 band does not stretch the area.
  q().mandSlice->GetSteps(sx, sy);
  EXPECT_NEAR(static_cast<double>(q().mandSlice->NumberToFloat(sx)),
              static_cast<double>(q().mandSlice->NumberToFloat(sy)), 1e-6);
  form.fourD().QuatMandPBPaint();
  const QImage shown = q().mandPB->surface();
  const QRgb background = q().mandPB->backgroundColor();
  // Rows above and below the band, 0 to 15 and 112 to 127, show only the background. The 0xFFFFFF
  // mask drops the alpha byte of the QRgb value.
  for (const int y : {0, 15, 112, 127}) EXPECT_EQ(shown.pixel(64, y) & 0xFFFFFF, background) << y;
  int drawn = 0;
  // Inside the band at least one pixel of the middle column must differ from the background, so
  // the slice was actually drawn there.
  for (int y = 16; y < 112; ++y)
    if ((shown.pixel(64, y) & 0xFFFFFF) != background) ++drawn;
  EXPECT_GT(drawn, 0);
}

TEST_F(FourDModeTest, TheJuliaModeSwapsTheViews) {
  enter();
  chooseResolution(9);
  q().typeRG->setItemIndex(1);  // runs its click handler
  // In Julia mode the Julia view takes the 128*96 band and the Mandelbrot view becomes the full
  // square, the reverse of Mandelbrot mode.
  EXPECT_EQ(q().juliaView, (QuatRect{0, 16, 128, 96}));
  EXPECT_EQ(q().mandView, (QuatRect{0, 0, 128, 128}));
  TSize size;
  q().juliaSlice->GetSize(size);
  EXPECT_EQ(size, (TSize{128, 96}));
  q().mandSlice->GetSize(size);
  EXPECT_EQ(size, (TSize{128, 128}));
  // The quaternion box takes the Julia slice's area and constant.
  std::string xl, xr, yt, yb, jx, jy;
  q().juliaSlice->GetAreaStr(xl, xr, yt, yb);
  q().juliaSlice->GetJuliaStr(jx, jy);
  EXPECT_EQ(text("QuatXLME").toStdString(), xl);
  EXPECT_EQ(text("QuatYBME").toStdString(), yb);
  EXPECT_EQ(text("QuatJXME").toStdString(), jx);
  // The box holds only the Julia slice's two-dimensional values; its third dimension stays zero.
  EXPECT_EQ(text("QuatZFME"), "0");
}

TEST_F(FourDModeTest, ChoosingATypeResetsTheSlicesAndTheBox) {
  TMainForm& form = enter();
  // The edits are changed first so that the reset by the type handler can be seen in the box.
  q().xl->setText("-0.5");
  q().w->setText("0.25");
  q().jz->setText("0.3");
  // Only the combo's index is set here; the handler is then called directly with true.
  setComboItem(*q().typeCB, 5);
  form.fourD().QuatTypeCBClick(true);
  EXPECT_EQ(q().typeCB->currentText(), "Inv. M/J Z^3+C*");
  for (TFractal* slice : {q().mandSlice.get(), q().juliaSlice.get()}) {
    EXPECT_EQ(slice->GetFractalType(), 6);
    EXPECT_EQ(slice->GetNumericType(), ntSingle);
    std::string xl, xr, yt, yb;
    slice->GetAreaStr(xl, xr, yt, yb);
    // Both slices reset to the area -2..2 whatever the box held before.
    EXPECT_EQ(std::stold(xl), -2.0L);
    EXPECT_EQ(std::stold(yt), 2.0L);
    EXPECT_GE(slice->GetState(), fsCalculated);
  }
  EXPECT_EQ(q().quat->GetFractalType(), 6);
  const std::pair<const char*, const char*> expected[] = {
      {"QuatXLME", "-2"}, {"QuatXRME", "2"}, {"QuatYTME", "2"}, {"QuatYBME", "-2"}, {"QuatZFME", "-2"},
      {"QuatZBME", "2"},  {"QuatJXME", "0"}, {"QuatJYME", "0"}, {"QuatJZME", "0"}, {"QuatJWME", "0"},
      {"QuatWME", "0"}};
  // The box is reset too: the area is ±2 in all three dimensions, and the Julia constant and the w
  // value are zero.
  for (const auto& [edit, value] : expected) EXPECT_EQ(text(edit), value) << edit;
}

TEST_F(FourDModeTest, NavigatingTheMandelbrotSliceWritesItsAreaIntoTheBox) {
  TMainForm& form = enter();
  // With capture on, the loop confines the cursor to the view and starts it at the centre.
  OptionFlags = kOptionCaptureMouse;
  const platform::ScreenPoint origin{400, 300};
  platform::ScriptedInputPump pump;
  TFracArea before;
  q().mandSlice->GetArea(before);
  const long double widthBefore =
      q().mandSlice->NumberToFloat(before.XR) - q().mandSlice->NumberToFloat(before.XL);
  pump.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseRight));  // both held: the end
  form.fourD().runMandSliceClick(pump, origin);

  // The cursor was confined to the view and put at its centre, where nothing pans.
  ASSERT_GE(pump.clipCalls().size(), 2u);
  // The first clip is the 128*128 view at the origin: 400 + 128 gives 528 and 300 + 128 gives 428.
  EXPECT_EQ(pump.clipCalls().front(), (platform::ScreenRect{400, 300, 528, 428}));
  // The clip is lifted again when the loop ends; leaving it would trap the user's cursor.
  EXPECT_FALSE(pump.clip().has_value());
  TFracArea after;
  q().mandSlice->GetArea(after);
  const long double widthAfter = q().mandSlice->NumberToFloat(after.XR) - q().mandSlice->NumberToFloat(after.XL);
  // A left press at the centre zooms in without panning, so the area only narrows.
  EXPECT_LT(widthAfter, widthBefore);
  std::string xl, xr, yt, yb;
  q().mandSlice->GetAreaStr(xl, xr, yt, yb);
  EXPECT_EQ(text("QuatXLME").toStdString(), xl);
  EXPECT_EQ(text("QuatXRME").toStdString(), xr);
  EXPECT_EQ(text("QuatYTME").toStdString(), yt);
  EXPECT_EQ(text("QuatYBME").toStdString(), yb);
  // Navigating the Mandelbrot slice writes only its x and y area; the z range and all Julia values
  // are zeroed.
  for (const char* zero : {"QuatZFME", "QuatZBME", "QuatJXME", "QuatJYME", "QuatJZME", "QuatJWME"})
    EXPECT_EQ(text(zero), "0") << zero;
}

TEST_F(FourDModeTest, PickingOverTheMandelbrotSliceSetsTheJuliaConstant) {
  TMainForm& form = enter();
  q().typeRG->setItemIndex(1);
  // No capture flag, so the pick uses the cursor position set on the pump and never clips.
  OptionFlags = 0;  // the cursor stays where it is
  const platform::ScreenPoint origin{400, 300};
  platform::ScriptedInputPump pump;
  // The cursor sits 32 pixels right and 96 down inside the 128-pixel view.
  pump.setCursorPos({origin.x + 32, origin.y + 96});
  pump.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  form.fourD().runMandSliceClick(pump, origin);
  EXPECT_TRUE(pump.clipCalls().empty());

  TFractal& mand = *q().mandSlice;
  TFracArea area;
  mand.GetArea(area);
  TFracNumber sx, sy;
  mand.GetSteps(sx, sy);
  // A view pixel is scaled to a slice pixel by width/128 before multiplying by the step; with a
  // 512-wide slice, view column 32 is slice column 128. Y counts down from the top edge, so it is
  // subtracted.
  const long double jx = mand.NumberToFloat(area.XL) + 32 * mand.NumberToFloat(sx) * mand.GetWidth() / 128;
  const long double jy = mand.NumberToFloat(area.YT) - 96 * mand.NumberToFloat(sy) * mand.GetHeight() / 128;
  EXPECT_NEAR(text("QuatJXME").toDouble(), static_cast<double>(jx), 1e-5);
  EXPECT_NEAR(text("QuatJYME").toDouble(), static_cast<double>(jy), 1e-5);
  // The pick also keeps the Julia slice in Julia mode and writes its area into the box.
  EXPECT_EQ(q().juliaSlice->GetJulia(), 1);
  std::string xl, xr, yt, yb;
  q().juliaSlice->GetAreaStr(xl, xr, yt, yb);
  EXPECT_EQ(text("QuatXLME").toStdString(), xl);
}

TEST_F(FourDModeTest, TheWindowSizeModesKeepThe4DPanel) {
  TMainForm& form = enter();
  // Mode 1 is the small layout; 4D mode, its panel and the button caption must survive the
  // relayout.
  form.SetScreenSizeMode(1);
  EXPECT_TRUE(form.fourDMode());
  EXPECT_TRUE(find<QFrame>("QuatPanel")->isVisibleTo(&form));
  EXPECT_EQ(find<QPushButton>("QuatBtn")->text(), "&2D/3D");
  const QRect pages = q().optsPG->geometry();
  // The option pages must end inside the inner panel and keep a usable height.
  EXPECT_LE(pages.bottom(), q().mainPanel->height());
  EXPECT_GT(pages.height(), 60);
  // The inner panel is 8 pixels shorter than the 4D panel: 560 in the small layout, 728 in the
  // 1024 * 768 one; the option pages grow with it.
  EXPECT_EQ(q().mainPanel->height(), 560);
  // A larger screen is set first, so that mode 2 can be reached.
  screen_ = QSize(1024, 768);
  ASSERT_TRUE(form.SetScreenSizeMode(2));
  EXPECT_EQ(q().mainPanel->height(), 728);
  // The option pages grow by exactly as much as the panel: 728 - 560 = 168.
  EXPECT_EQ(q().optsPG->geometry().height(), pages.height() + 168);
  EXPECT_LE(q().optsPG->geometry().bottom(), q().mainPanel->height());
}

// ---- Starting the loops with the real mouse ----

// The slice views and the Julia pick started with real mouse events. A loop that runs is ended by
// both buttons pressed over its box from a timer, as a user would; a loop that must not run would
// hang the test, so a later timer ends it too and notes that it ran.
class FourDBoxClicks : public FourDModeTest {
 protected:
  // Both buttons held over the box is the end signal of every slice loop.
  static void pressBoth(QWidget* box) {
    QTest::mousePress(box, Qt::LeftButton);
    QTest::mousePress(box, Qt::RightButton);
  }
  static void releaseBoth(QWidget* box) {
    QTest::mouseRelease(box, Qt::LeftButton);
    QTest::mouseRelease(box, Qt::RightButton);
  }
  // Runs `input` and reports whether a loop ran inside it (ended by the safety timer).
  static bool loopRanDuring(QWidget* box, const std::function<void()>& input) {
    bool ran = false;
    const auto safety = later(300, [&] {
      ran = true;
      pressBoth(box);
    });
    input();
    return ran;
  }
};

TEST_F(FourDBoxClicks, ALoopStartsOnAClickOnItsBoxAndItsEndingReleaseStartsNothing) {
  enter();
  OptionFlags = 0;  // the cursor stays where it is
  struct Case {
    const char* what;
    const char* box;
    int type;  // 0 the slice views, 1 Julia picking over the Mandelbrot slice
  };
  const Case cases[] = {{"Mandelbrot slice view", "QuatMandPB", 0},
                        {"Julia pick", "QuatMandPB", 1},
                        {"Julia slice view", "QuatJuliaPB", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Radio 0 is the slice views and radio 1 is Julia picking; the picking case uses the
    // Mandelbrot box like the view case but runs a different loop.
    q().typeRG->setItemIndex(c.type);
    QWidget* box = find<QWidget>(c.box);
    // Press and release on the box start the loop; both buttons end it, while still held.
    EXPECT_TRUE(loopRanDuring(box, [box] { QTest::mouseClick(box, Qt::LeftButton); }));
    // Letting go of them afterwards is no new click.
    EXPECT_FALSE(loopRanDuring(box, [box] { releaseBoth(box); }));
  }
}

TEST_F(FourDBoxClicks, OnlyAPressAndItsReleaseOnTheSameBoxStartALoop) {
  enter();
  OptionFlags = 0;
  QWidget* mand = find<QWidget>("QuatMandPB");
  QWidget* julia = find<QWidget>("QuatJuliaPB");
  // Four inputs that must not start a loop: a release with no press, a press and release on
  // different boxes, a release outside the box, and a click with the right button.
  EXPECT_FALSE(loopRanDuring(mand, [mand] { QTest::mouseRelease(mand, Qt::LeftButton); })) << "a release alone";
  EXPECT_FALSE(loopRanDuring(julia, [mand, julia] {
    QTest::mousePress(mand, Qt::LeftButton);
    QTest::mouseRelease(julia, Qt::LeftButton);
  })) << "pressed on one box, released on the other";
  EXPECT_FALSE(loopRanDuring(mand, [mand] {
    QTest::mousePress(mand, Qt::LeftButton);
    QTest::mouseRelease(mand, Qt::LeftButton, {}, QPoint(-5, 10));
  })) << "released outside the box";
  EXPECT_FALSE(loopRanDuring(mand, [mand] { QTest::mouseClick(mand, Qt::RightButton); })) << "the right button";
}

}  // namespace
}  // namespace qv32::testing
