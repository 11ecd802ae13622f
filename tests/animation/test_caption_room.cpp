// Every caption of the animation window's panels is readable whole, and every panel and control
// is within reach, on the screens of the main window's five size modes, at the platform's
// default font.
#include <gtest/gtest.h>

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "tests/animation/AnimFixture.h"
#include "tests/support/CutTexts.h"

namespace qv32 {
namespace {

using testing::cutTexts;

class AnimCaptionRoomTest : public testing::AnimFormTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(AnimCaptionRoomTest, PanelsCutNoCaption) {
  AnimFormHost host;
  const QSize screen = GetParam();
  host.screenSize = [screen] { return screen; };
  host.input = &pump_;
  host.manualTimer = true;
  form_ = std::make_unique<TAnimForm>(host);
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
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
  AnimFormHost host;
  const QSize screen = GetParam();
  host.screenSize = [screen] { return screen; };
  host.input = &pump_;
  host.manualTimer = true;
  form_ = std::make_unique<TAnimForm>(host);
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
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

INSTANTIATE_TEST_SUITE_P(SizeModeScreens, AnimCaptionRoomTest,
                         ::testing::Values(QSize(800, 600), QSize(1024, 768), QSize(1152, 864), QSize(1280, 1024),
                                           QSize(1600, 1200)),
                         [](const auto& screen) { return "Width" + std::to_string(screen.param.width()); });

}  // namespace
}  // namespace qv32
