// Every caption of the animation window's panels is readable whole, and every panel and control
// is within reach, on the screens of the main window's five size modes, at the platform's
// default font and under a larger desktop font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <utility>

#include "platform/qt/PaintBoxWidget.h"
#include "tests/animation/AnimFixture.h"
#include "tests/support/CutTexts.h"

namespace qv32 {
namespace {

using testing::cutTexts;

class AnimCaptionRoomTest : public testing::AnimFormTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // The window made and shown on the parameter's screen, with scripted input and a timer stepped
  // by hand; false when the window never became exposed.
  bool showOnTheScreen() {
    AnimFormHost host;
    const QSize screen = GetParam();
    host.screenSize = [screen] { return screen; };
    host.input = &pump_;
    host.manualTimer = true;
    form_ = std::make_unique<TAnimForm>(host);
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
  }
};

TEST_P(AnimCaptionRoomTest, PanelsCutNoCaption) {
  ASSERT_TRUE(showOnTheScreen());
  // The information and play-control panels come and go with the player: all are measured.
  for (const char* panel : {"MainPanel", "InfoPanel", "CtrlPanel"}) find<QFrame>(panel)->show();
  for (const auto& cut : cutTexts(form_.get())) ADD_FAILURE() << cut;
}

// A control that lies outside its parent cannot be seen or clicked, unless its parent scrolls it
// into view. Every page of the panel's tab widgets is walked.
void ExpectReachable(const QWidget& panel, const QWidget& window) {
  const QRect inWindow(panel.mapTo(&window, QPoint(0, 0)), panel.size());
  EXPECT_TRUE(window.rect().contains(inWindow)) << panel.objectName().toStdString() << " lies partly off the screen";
  for (const QWidget* w : panel.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&panel) || w->parentWidget() == nullptr) continue;
    const QWidget* parent = w->parentWidget();
    if (const auto* scroll = qobject_cast<const QScrollArea*>(parent->parentWidget());
        scroll != nullptr && parent == scroll->viewport()) {
      // Scrolled content: whatever does not fit must be reachable through a scroll bar.
      if (w->height() > parent->height()) {
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisibleTo(&panel));
      }
      if (w->width() > parent->width()) {
        EXPECT_TRUE(scroll->horizontalScrollBar()->isVisibleTo(&panel));
      }
      continue;
    }
    EXPECT_TRUE(parent->rect().contains(w->geometry()))
        << w->objectName().toStdString() << " (" << w->metaObject()->className() << ") lies outside "
        << parent->objectName().toStdString();
  }
}

TEST_P(AnimCaptionRoomTest, PanelsAndTheirControlsLieWithinTheScreen) {
  ASSERT_TRUE(showOnTheScreen());
  for (const char* name : {"MainPanel", "InfoPanel", "CtrlPanel"}) {
    SCOPED_TRACE(name);
    auto* panel = find<QFrame>(name);
    panel->show();
    // Each corner the caption can move the panel to.
    for (int corner = 0; corner < 4; ++corner) {
      SCOPED_TRACE(corner);
      const QList<QTabWidget*> tabs = panel->findChildren<QTabWidget*>();
      for (QTabWidget* pages : tabs) {
        for (int page = 0; page < pages->count(); ++page) {
          pages->setCurrentIndex(page);
          QCoreApplication::processEvents();
          ExpectReachable(*panel, *form_);
        }
      }
      if (tabs.empty()) ExpectReachable(*panel, *form_);
      QFrame* caption = panel->findChild<QFrame*>(QString(name).replace("Panel", "CaptionPanel").replace("Main", "Nav"));
      ASSERT_NE(caption, nullptr);
      QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(2, 2));
    }
  }
}

// The navigator's group box gives its place to the scout preview when pressed: the preview and
// its radio groups need room of their own, also where the sheets scroll.
TEST_P(AnimCaptionRoomTest, TheScoutGroupHoldsItsControls) {
  ASSERT_TRUE(showOnTheScreen());
  QTest::mouseClick(find<QWidget>("NavigationGB"), Qt::LeftButton, {}, QPoint(4, 4));
  QCoreApplication::processEvents();
  const auto* scout = find<QWidget>("ScoutGB");
  ASSERT_TRUE(scout->isVisible());
  // Below its minimum a group squeezes its radio buttons to nothing.
  EXPECT_GE(scout->height(), scout->minimumSizeHint().height());
  EXPECT_GE(scout->width(), scout->minimumSizeHint().width());
  ExpectReachable(*find<QFrame>("MainPanel"), *form_);
  QTest::mouseClick(find<QWidget>("ScoutGB"), Qt::LeftButton, {}, QPoint(4, 4));
  QCoreApplication::processEvents();
  ASSERT_TRUE(find<QWidget>("NavigationGB")->isVisible());
  ExpectReachable(*find<QFrame>("MainPanel"), *form_);
}

// A panel lies in one of the window's corners.
void ExpectInACorner(const QWidget& panel, const QWidget& window) {
  const bool leftOrRight = panel.x() == 0 || panel.x() + panel.width() == window.width();
  const bool topOrBottom = panel.y() == 0 || panel.y() + panel.height() == window.height();
  EXPECT_TRUE(leftOrRight && topOrBottom) << panel.objectName().toStdString() << " at " << panel.x() << ","
                                          << panel.y() << " " << panel.width() << "x" << panel.height() << " in "
                                          << window.width() << "x" << window.height();
}

// The window comes back on the screen it is shown on: its picture is placed as a window made
// there places it, and its panels lie in the corners of the new screen, within reach.
class AnimScreenChangeTest : public testing::AnimFormTest,
                             public ::testing::WithParamInterface<std::pair<QSize, QSize>> {};

TEST_P(AnimScreenChangeTest, TheWindowIsPlacedForTheScreenItIsShownOn) {
  const auto [first, second] = GetParam();
  QSize screen = second;
  AnimFormHost host;
  host.screenSize = [&screen] { return screen; };
  host.input = &pump_;
  host.manualTimer = true;
  const QRect picture = TAnimForm(host).animPaintBox().geometry();
  screen = first;
  form_ = std::make_unique<TAnimForm>(host);
  QTimer::singleShot(0, form_.get(), [this] { QTest::mouseClick(find<QWidget>("ExitBtn"), Qt::LeftButton); });
  EXPECT_EQ(form_->ShowModal(), 1);
  screen = second;
  QTimer::singleShot(0, form_.get(), [this, &picture, &screen] {
    EXPECT_EQ(form_->geometry(), QRect(QPoint(0, 0), screen));
    EXPECT_EQ(form_->animPaintBox().geometry(), picture);
    for (const char* name : {"MainPanel", "InfoPanel", "CtrlPanel"}) {
      SCOPED_TRACE(name);
      auto* panel = find<QFrame>(name);
      panel->show();
      QCoreApplication::processEvents();
      ExpectInACorner(*panel, *form_);
      ExpectReachable(*panel, *form_);
    }
    QTest::mouseClick(find<QWidget>("ExitBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(form_->ShowModal(), 1);
}

// A desktop theme's larger font for every program (11 points, as qt6ct may set it) leaves the
// window's captions whole: it draws them in its own font.
TEST_P(AnimCaptionRoomTest, PanelsCutNoCaptionUnderALargerDesktopFont) {
  const QFont desktop = QApplication::font();
  QFont larger = desktop;
  larger.setPointSize(11);
  QApplication::setFont(larger);
  const bool shown = showOnTheScreen();
  if (shown) {
    for (const char* panel : {"MainPanel", "InfoPanel", "CtrlPanel"}) find<QFrame>(panel)->show();
    for (const auto& cut : cutTexts(form_.get())) ADD_FAILURE() << cut;
  }
  form_.reset();
  QApplication::setFont(desktop);
  EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(SizeModeScreens, AnimCaptionRoomTest,
                         ::testing::Values(QSize(800, 600), QSize(1024, 768), QSize(1152, 864), QSize(1280, 1024),
                                           QSize(1600, 1200)),
                         [](const auto& screen) { return "Width" + std::to_string(screen.param.width()); });

INSTANTIATE_TEST_SUITE_P(
    SizeModeScreens, AnimScreenChangeTest,
    ::testing::Values(std::pair{QSize(1600, 1200), QSize(800, 600)}, std::pair{QSize(800, 600), QSize(1280, 1024)},
                      std::pair{QSize(1280, 1024), QSize(1024, 768)}, std::pair{QSize(1024, 768), QSize(1152, 864)}),
    [](const auto& screens) {
      return "From" + std::to_string(screens.param.first.width()) + "To" + std::to_string(screens.param.second.width());
    });

}  // namespace
}  // namespace qv32
