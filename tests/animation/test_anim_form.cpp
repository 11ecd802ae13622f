// The animation window itself: creation defaults, the start record's ratio rules, bookmark and
// exit, painting, the picture's place on the screen, the panels and the display modes offered.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "animation/Display3D.h"
#include "animation/Panels.h"
#include "platform/qt/PaintBoxWidget.h"
#include "tests/animation/AnimFixture.h"
#include "tests/support/TranslucentPixels.h"

namespace qv32::testing {
namespace {

using AnimFormCreation = AnimFormTest;

// Creates the window with the fixture's defaults (colour mode 4, the scripted pump, an 800 by 600
// screen) and pins what a fresh window holds: a calculated 200 by 200 view, its frame settings,
// the 25 resolutions from 64 * 64 to 1024 * 1024 with 200 * 200 chosen, and its two option sheets.
// The last check expects no message to have been recorded while the window was made.
TEST_F(AnimFormCreation, StartsWithACalculatedSquareViewAndItsDefaults) {
  TAnimForm& form = create();
  EXPECT_EQ(form.windowTitle().toStdString(), "Animation");
  EXPECT_EQ(form.geometry(), QRect(0, 0, 800, 600));
  EXPECT_EQ(form.view().GetWidth(), 200);
  EXPECT_EQ(form.view().GetHeight(), 200);
  EXPECT_GE(form.view().GetState(), fsCalculated);
  EXPECT_EQ(form.frames().steps(), 1);
  EXPECT_EQ(form.frames().zoomQuality(), 4);
  EXPECT_EQ(form.frames().zoomMethod(), 2);
  EXPECT_EQ(form.frames().frameStep().zoomLines(), 14);
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Plane);
  EXPECT_FALSE(form.IsBookmarkSet());
  EXPECT_EQ(form.panels().navPanelCorner(), 3);
  EXPECT_EQ(form.panels().infoPanelCorner(), 1);
  auto* resolutions = find<QComboBox>("ResolCB");
  ASSERT_EQ(resolutions->count(), 25);
  EXPECT_EQ(resolutions->itemText(0).toStdString(), "64 * 64");
  EXPECT_EQ(resolutions->itemText(24).toStdString(), "1024 * 1024");
  EXPECT_EQ(resolutions->currentText().toStdString(), "200 * 200");
  EXPECT_EQ(find<QComboBox>("EditColorModeCB")->count(), 30);
  EXPECT_EQ(find<QComboBox>("DisplayAsCB")->currentText().toStdString(), "2D plane");
  // The zoom quality and cycling trackbars say at their ends what each side means.
  QStringList captions;
  // Every label's text is gathered first, so each caption is found by its exact text whichever
  // label carries it.
  for (const QLabel* label : form.findChildren<QLabel*>()) captions << label->text();
  for (const char* caption : {"Speed", "Details", "Color cycling", "Left", "Right"})
    EXPECT_TRUE(captions.contains(caption)) << caption;
  auto* sheets = find<QTabWidget>("OptionsPC");
  ASSERT_EQ(sheets->count(), 2);
  EXPECT_EQ(sheets->tabText(0).toStdString(), "Options I");
  EXPECT_EQ(sheets->tabText(1).toStdString(), "Options II");
  // isAncestorOf proves that both check boxes sit on the first sheet, not merely that they exist
  // somewhere in the window.
  EXPECT_TRUE(sheets->widget(0)->isAncestorOf(find<QCheckBox>("FullSizedCB")));
  EXPECT_TRUE(sheets->widget(0)->isAncestorOf(find<QCheckBox>("InfoBoxedCB")));
  TFracParams current;
  form.GetCurrentParams(current);
  EXPECT_EQ(current.Width, 200);
  EXPECT_EQ(current.Height, 200);
  EXPECT_EQ(recorder_->count(), 0u);
}

// Each record spans x from -2 to 1, a width of 3, and a height of 3 * regionRatio centred on zero.
// For example, 0.75 gives yt 1.125 and yb -1.125. The table expects 1:1 and 4:3 shapes to be
// accepted, a 400 by 300 picture to be shown at 300 by 300, and a ratio of 0.5 in either the
// region or the picture to be refused.
TEST_F(AnimFormCreation, StartRecordsOfOneToOneAndFourToThreeAreTakenSquare) {
  const struct {
    const char* name;
    long double regionRatio;  // height / width of the window in the plane
    std::int32_t width, height;
    bool accepted;
    std::int32_t shownWidth, shownHeight;
    bool is4x3;
  } cases[] = {
      {"square region, square picture", 1.0L, 200, 200, true, 200, 200, false},
      {"4:3 region, square picture", 0.75L, 200, 200, true, 200, 200, true},
      {"square region, 4:3 picture", 1.0L, 400, 300, true, 300, 300, false},
      {"4:3 region, 4:3 picture", 0.75L, 400, 300, true, 300, 300, true},
      {"region of 0.5", 0.5L, 200, 200, false, 200, 200, false},
      {"picture of 0.5", 1.0L, 400, 200, false, 400, 200, false},
  };
  TAnimForm& form = create();
  // All cases run in order on one window, so each case starts from whatever the previous case
  // left; the refused cases still expect the view at their own record's size.
  for (const auto& c : cases) {
    const long double h = 3.0L * c.regionRatio;
    const TFracParams record = records_.make(-2, 1, h / 2, -h / 2, c.width, c.height);
    EXPECT_EQ(form.SetStartParams(record, true), c.accepted) << c.name;
    EXPECT_EQ(form.view().GetWidth(), c.shownWidth) << c.name;
    EXPECT_EQ(form.view().GetHeight(), c.shownHeight) << c.name;
    EXPECT_EQ(form.displayModes().is4x3(), c.is4x3) << c.name;
    EXPECT_GE(form.view().GetState(), fsCalculated) << c.name;
    TFracParams current;
    form.GetCurrentParams(current);
    EXPECT_EQ(current.Width, c.shownWidth) << c.name;
  }
}

// Clicking the Off button is expected to set the bookmark and hide that button. Activation is
// expected to clear it again and hide the On button, and a set followed by a clear through the On
// button leaves no bookmark.
TEST_F(AnimFormCreation, BookmarkIsRemovedWhenTheWindowBecomesActive) {
  TAnimForm& form = create();
  auto* off = find<QToolButton>("BookmarkOffSB");
  auto* on = find<QToolButton>("BookmarkOnSB");
  off->click();
  EXPECT_TRUE(form.IsBookmarkSet());
  EXPECT_TRUE(off->isHidden());
  form.FormActivate();
  EXPECT_FALSE(form.IsBookmarkSet());
  EXPECT_TRUE(on->isHidden());
  off->click();
  on->click();
  EXPECT_FALSE(form.IsBookmarkSet());
}

// The bookmark is set before the modal run. The single-shot callback runs inside ShowModal's event
// loop, reads the bookmark after activation (where it is expected cleared), sets it again and
// clicks Exit. ShowModal must then return 1 with the window hidden and the info panel's timer
// stopped.
TEST_F(AnimFormCreation, ExitEndsTheModalRunAndAVisitStartsWithoutBookmark) {
  TAnimForm& form = create();
  form.BookmarkOffSBClick();  // left from an earlier visit
  bool bookmarkWhileShown = true;
  QTimer::singleShot(0, &form, [&] {
    // Acts as a user would: once the window has become active.
    static_cast<void>(QTest::qWaitForWindowActive(&form, 2000));
    // Lets events already queued by the activation be handled before the bookmark is read.
    QCoreApplication::processEvents();
    bookmarkWhileShown = form.IsBookmarkSet();
    form.BookmarkOffSBClick();
    find<QPushButton>("ExitBtn")->click();
  });
  EXPECT_EQ(form.ShowModal(), 1);
  EXPECT_FALSE(bookmarkWhileShown);
  EXPECT_TRUE(form.IsBookmarkSet());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.infoPanel().timerRunning());
}

// Where the program places its windows the window lies at the screen's origin in the screen's
// size; a compositor ignores that place, and only the full-screen state covers its screen.
TEST_F(AnimFormCreation, TheShownWindowCoversTheScreenAsThePlatformAllows) {
  const struct {
    const char* name;
    platform::WindowPlacement placement;
    bool fullScreen;
  } cases[] = {{"placed by the program", platform::WindowPlacement::ByProgram, false},
               {"placed by the compositor", platform::WindowPlacement::ByCompositor, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    placement_ = c.placement;
    TAnimForm& form = create();
    // This starts as the opposite of the expected value, so a callback that never runs fails the
    // check.
    bool fullScreen = !c.fullScreen;
    QRect geometry;
    QTimer::singleShot(0, &form, [&] {
      fullScreen = form.isFullScreen();
      geometry = form.geometry();
      form.ExitBtnClick();
    });
    // ShowModal returns only after the callback's ExitBtnClick, so both readings are taken by
    // then.
    form.ShowModal();
    EXPECT_EQ(fullScreen, c.fullScreen);
    // The place is compared only when the window is not full screen, because a compositor chooses
    // the place itself.
    if (!c.fullScreen) {
      EXPECT_EQ(geometry, QRect(0, 0, 800, 600));
    }
  }
}

// The paint box is filled with black first. A paint while the view is fsChanged must leave it
// black, and a paint once the view is fsCalculated must draw.
TEST_F(AnimFormCreation, PaintsTheViewOnlyOnceItIsCalculated) {
  TAnimForm& form = create();
  platform::PaintBoxWidget& box = form.animPaintBox();
  const auto litPixels = [&box] {
    const QImage picture = box.surface().convertToFormat(QImage::Format_RGB32);
    int lit = 0;
    // Samples every 7th pixel in each direction, and the 0xFFFFFF mask ignores the alpha byte, so
    // only colour counts as lit.
    for (int y = 0; y < picture.height(); y += 7)
      for (int x = 0; x < picture.width(); x += 7) lit += (picture.pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
  };
  box.paintBox().fillRect({0, 0, box.width(), box.height()}, 0);
  form.view().SetState(fsChanged);
  form.AnimPBPaint();
  EXPECT_EQ(litPixels(), 0);
  form.view().SetState(fsCalculated);
  form.AnimPBPaint();
  EXPECT_GT(litPixels(), 0);
}

// For example, a square own-size picture of 200 is centred on 800 by 600 at (300, 200). At maximum
// size it becomes 600 high and sits at x = (800 - 600) / 2 = 100, which is also where a 640 square
// larger than the screen is expected.
TEST_F(AnimFormCreation, PictureIsPlacedByRatioAndMaximumSize) {
  const struct {
    const char* name;
    long double regionRatio;
    std::int32_t size;
    bool fullSized;
    QRect place;
  } cases[] = {
      {"square, maximum size", 1.0L, 200, true, QRect(100, 0, 600, 600)},
      {"square, own size", 1.0L, 200, false, QRect(300, 200, 200, 200)},
      {"4:3, own size", 0.75L, 300, false, QRect(200, 150, 399, 300)},
      {"4:3, maximum size", 0.75L, 300, true, QRect(0, 0, 800, 600)},
      {"square larger than the screen", 1.0L, 640, false, QRect(100, 0, 600, 600)},
  };
  TAnimForm& form = create();
  auto* fullSized = find<QCheckBox>("FullSizedCB");
  for (const auto& c : cases) {
    const long double h = 3.0L * c.regionRatio;
    ASSERT_TRUE(form.SetStartParams(records_.make(-2, 1, h / 2, -h / 2, c.size, c.size), false)) << c.name;
    // A click toggles the box, so it is clicked only when its state differs from the case's.
    if (fullSized->isChecked() != c.fullSized) fullSized->click();
    form.displayModes().PlacePicture(false);
    EXPECT_EQ(form.animPaintBox().geometry(), c.place) << c.name;
  }
}

TEST_F(AnimFormCreation, CaptionPanelsMoveTheirPanelsRoundTheCorners) {
  TAnimForm& form = create();
  auto* mainPanel = find<QFrame>("MainPanel");
  const QSize size = mainPanel->size();
  // The expected places follow the order of successive left presses on the caption, each moving
  // the panel to the next corner.
  const QPoint corners[] = {{0, 600 - size.height()}, {0, 0}, {800 - size.width(), 0},
                            {800 - size.width(), 600 - size.height()}};
  for (const QPoint& expected : corners) {
    form.panels().NavCaptionPanelMouseDown(TCaptionButton::Left, 5, 3);
    EXPECT_EQ(mainPanel->pos(), expected);
    // The cursor stays on the caption where it was pressed.
    const QPoint caption = form.mapToGlobal(mainPanel->pos() + find<QFrame>("NavCaptionPanel")->pos());
    // The cursor is expected at the caption's new screen position plus the press offset of (5, 3).
    EXPECT_EQ(pump_.cursorPos(), (platform::ScreenPoint{caption.x() + 5, caption.y() + 3}));
  }
  auto* infoPanel = find<QFrame>("InfoPanel");
  // One left press is expected to move the info panel from corner 1 to corner 2, which is its
  // top-right place.
  form.panels().InfoCaptionPanelMouseDown(TCaptionButton::Left, 0, 0);
  EXPECT_EQ(form.panels().infoPanelCorner(), 2);
  EXPECT_EQ(infoPanel->pos(), QPoint(800 - infoPanel->width(), 0));
  form.panels().InfoCaptionPanelMouseDown(TCaptionButton::Other, 0, 0);  // middle button: nothing
  EXPECT_FALSE(infoPanel->isHidden());
  // A right press hides the panel and also unchecks InfoBoxedCB.
  form.panels().InfoCaptionPanelMouseDown(TCaptionButton::Right, 0, 0);
  EXPECT_TRUE(infoPanel->isHidden());
  EXPECT_FALSE(find<QCheckBox>("InfoBoxedCB")->isChecked());
}

// Items 1 to 4 each select the relief mode with a sub-mode equal to the item. The recorder is
// cleared each pass, so a message counts only against the item that raised it.
TEST_F(AnimFormCreation, EveryReliefItemSetsItsModeAndThePlaneComesBackCalculated) {
  TAnimForm& form = create();
  auto* modes = find<QComboBox>("DisplayAsCB");
  for (int item = 1; item <= 4; ++item) {
    recorder_->clear();
    modes->setCurrentIndex(item);
    form.displayModes().DisplayAsCBChange();
    EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief) << item;
    EXPECT_EQ(form.display3D().subMode3D(), item) << item;
    EXPECT_EQ(modes->currentIndex(), item) << item;
    EXPECT_EQ(recorder_->count(), 0u) << item;
  }
  // The 2D plane again sets the view up again and paints it.
  EXPECT_TRUE(form.displayModes().SwitchDisplay(0, true, true));
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Plane);
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_GE(form.view().GetState(), fsCalculated);
}

// The view's 32-bit pixels carry 0 in their top byte; the window must reach the window system
// opaque all the same, in the plane and in a relief.
TEST_F(AnimFormCreation, TheWindowReachesTheScreenOpaqueInThePlaneAndInARelief) {
  TAnimForm& form = create();
  ASSERT_EQ(form.view().GetColorMode(), 4);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The paint is called directly before sampling, so the check sees the view's pixels rather than
  // an empty surface.
  form.AnimPBPaint();
  EXPECT_EQ(translucentPixels(form.animPaintBox()), 0);
  EXPECT_EQ(translucentPixels(form), 0);
  // Item 1 is the first relief item, so the same opacity check now covers a relief.
  find<QComboBox>("DisplayAsCB")->setCurrentIndex(1);
  form.displayModes().DisplayAsCBChange();
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_EQ(translucentPixels(form.animPaintBox()), 0);
}

}  // namespace
}  // namespace qv32::testing
