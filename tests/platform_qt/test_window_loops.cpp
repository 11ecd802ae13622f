// Which events end the loops that run in a window and poll its input: a close, whoever asked for
// it, the window's destruction and a hide the program made. A hide the window system made is a
// minimise, after which the window comes back with its loop; a show ends nothing. A close ends
// them by itself, before the hide that QWidget::close makes after it.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include "platform/qt/QtInputPump.h"

namespace qv32::platform {
namespace {

TEST(WindowLoops, ACloseADestructionAndTheProgramsHideEndThemAMinimiseAndAShowDoNot) {
  const struct {
    const char* name;
    QEvent::Type type;
    bool spontaneous;  // made by the window system, not by the program
    bool ends;
  } cases[] = {
      {"a close the program asked for", QEvent::Close, false, true},
      {"a close the window system asked for", QEvent::Close, true, true},
      {"the window's destruction", QEvent::Destroy, false, true},
      {"a hide the program made", QEvent::Hide, false, true},
      {"a minimise", QEvent::Hide, true, false},
      {"a show the program made", QEvent::Show, false, false},
      {"a restore", QEvent::Show, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QEvent event(c.type);
    if (c.spontaneous) QSpontaneKeyEvent::setSpontaneous(&event);
    ASSERT_EQ(event.spontaneous(), c.spontaneous);
    EXPECT_EQ(endsWindowLoops(event), c.ends);
  }
}

TEST(WindowLoops, APumpSeesItsWindowGoneAtACloseBeforeAnyHide) {
  QWidget window;
  window.resize(80, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtInputPump pump(&window);
  ASSERT_FALSE(pump.windowGone());
  QCloseEvent close;
  QCoreApplication::sendEvent(&window, &close);
  ASSERT_TRUE(window.isVisible()) << "the close event alone hides nothing";
  EXPECT_TRUE(pump.windowGone());
}

}  // namespace
}  // namespace qv32::platform
