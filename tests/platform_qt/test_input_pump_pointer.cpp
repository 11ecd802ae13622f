// The pump and the pointer: where the platform lets a program place it, the pump moves it where
// it is asked to and back into a clip rectangle it left. Where it does not (Wayland), the pump
// never tries: it reads the pointer where the user has it and clamps only what it reports, and a
// loop's centre stands in for the pointer's place at the loop's start.
#include <gtest/gtest.h>

#include <QCursor>
#include <QString>
#include <QTest>
#include <QWidget>

#include "platform/qt/QtInputPump.h"
#include "tests/support/QtPrinters.h"

namespace qv32::platform {
namespace {

TEST(PointerPlacement, OnlyWaylandForbidsPlacingThePointer) {
  const struct {
    const char* platform;
    bool placeable;
  } cases[] = {
      {"xcb", true}, {"offscreen", true}, {"wayland", false}, {"wayland-egl", false}, {"wayland-xcomposite-egl", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pointerPlaceableOn(QString::fromLatin1(c.platform)), c.placeable) << c.platform;
}

TEST(PointerPlacement, ThePumpMovesThePointerOnlyWhereItMayAndClampsWhatItReadsEitherWay) {
  QWidget window;
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placeable ? "placed" : "not placed");
    QtInputPump pump(&window);
    pump.setPointerPlaceable(placeable);
    const QPoint user(300, 200);
    QCursor::setPos(user);

    pump.setCursorPos({50, 60});
    EXPECT_EQ(QCursor::pos(), placeable ? QPoint(50, 60) : user);

    // A clip rectangle the pointer lies outside: read at its nearest pixel, moved there if it may.
    QCursor::setPos(user);
    pump.clipCursor(ScreenRect{10, 20, 110, 120});
    EXPECT_EQ(QCursor::pos(), placeable ? QPoint(109, 119) : user);
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{109, 119}));
    QCursor::setPos(QPoint(5, 70));
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{10, 70}));
    EXPECT_EQ(QCursor::pos(), placeable ? QPoint(10, 70) : QPoint(5, 70));
    QCursor::setPos(QPoint(40, 50));
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{40, 50}));

    // Freed, the pointer is read where it is.
    QCursor::setPos(user);
    pump.clipCursor(std::nullopt);
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{user.x(), user.y()}));
  }
}

// A loop's centre: the pointer is put there where it may be; elsewhere its place at the start
// stands for the centre until a placement is asked for again.
TEST(PointerPlacement, ALoopsCentreIsWherePointerIsPutOrStandsInForItsPlace) {
  QWidget window;
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placeable ? "placed" : "not placed");
    QtInputPump pump(&window);
    pump.setPointerPlaceable(placeable);
    const QPoint user(300, 200);
    QCursor::setPos(user);

    pump.centreCursor({50, 60});
    EXPECT_EQ(QCursor::pos(), placeable ? QPoint(50, 60) : user);
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{50, 60}));
    QCursor::setPos(QCursor::pos() + QPoint(7, -4));
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{57, 56}));

    pump.setCursorPos({10, 10});
    const QPoint now = QCursor::pos();
    EXPECT_EQ(now, placeable ? QPoint(10, 10) : user + QPoint(7, -4));
    EXPECT_EQ(pump.cursorPos(), (ScreenPoint{now.x(), now.y()}));
  }
}

}  // namespace
}  // namespace qv32::platform
