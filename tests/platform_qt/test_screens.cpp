// Where a window opens when the program's windows lie on two screens: on the screen of the window
// the user works in, under both placements. Runs on two offscreen screens (TwoScreensMain.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/qt/Screen.h"
#include "platform/qt/WindowSystem.h"
#include "tests/support/QtPrinters.h"

namespace qv32::platform {
namespace {

class TwoScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QGuiApplication::screens().size(), 2); }

  static QScreen* screen(int index) { return QGuiApplication::screens().at(index); }

  // A window shown and active on `index`'s screen.
  static void showActiveOn(QWidget& window, int index) {
    window.setGeometry(QRect(screen(index)->geometry().topLeft() + QPoint(40, 40), QSize(300, 200)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(window.screen(), screen(index));
  }
};

TEST_F(TwoScreensTest, TheScreenInUseHoldsTheActiveWindow) {
  for (const int index : {1, 0}) {
    SCOPED_TRACE(index);
    QWidget main;
    showActiveOn(main, index);
    EXPECT_EQ(screenInUse(), screen(index));
  }
}

TEST_F(TwoScreensTest, AWindowShownOverAScreenCoversThatScreen) {
  for (const WindowPlacement placement : {WindowPlacement::ByProgram, WindowPlacement::ByCompositor}) {
    for (const int index : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << "placement " << static_cast<int>(placement) << ", screen " << index);
      QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
      const QRect target = screen(index)->geometry();
      window.setGeometry(QRect(QPoint(0, 0), target.size()));
      showOverScreen(window, *screen(index), placement);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == target; }, 5000))
          << ::testing::PrintToString(window.geometry());
      EXPECT_EQ(window.screen(), screen(index));
    }
  }
}

}  // namespace
}  // namespace qv32::platform
