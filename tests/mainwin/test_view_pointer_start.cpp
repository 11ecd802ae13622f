// The main window's views start with the pointer at the middle of their box and steer by where it
// lies from there. Where the platform does not let a program place the pointer (Wayland), the
// pointer's place at the start stands for the middle instead: a pointer at rest steers nowhere and
// a move steers as the same move from the middle does where the pointer is placed. The pump is
// told which way to go, on any platform.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWidget>

#include "mainwin/SearchView.h"
#include "mainwin/ThreeDView.h"
#include "numerics/Globals.h"
#include "numerics/Utilities.h"
#include "platform/qt/QtInputPump.h"
#include "render3d/Transformation.h"

namespace qv32::testing {
namespace {

constexpr platform::ScreenPoint kBoxOrigin{300, 200};
constexpr std::int32_t kBox = 256;

const char* placedName(bool placeable) { return placeable ? "pointer placed" : "pointer not placed"; }

// Where the user's hand leaves the pointer, in the box.
void restAt(QPoint inBox) { QCursor::setPos(QPoint(kBoxOrigin.x, kBoxOrigin.y) + inBox); }
void moveBy(QPoint d) { QCursor::setPos(QCursor::pos() + d); }

class ViewPointerStartTest : public ::testing::Test {
 protected:
  void SetUp() override { savedFlags_ = OptionFlags; }
  void TearDown() override { OptionFlags = savedFlags_; }

  // The pump as a view makes it, and the view's start on it.
  platform::QtInputPump& startOn(bool placeable, bool capture) {
    OptionFlags = capture ? kOptionCaptureMouse : 0;
    pump_.setPointerPlaceable(placeable);
    ClipCursorToRect(pump_, kBoxOrigin, 0, 0, kBox, kBox);
    return pump_;
  }

  QWidget window_;
  platform::QtInputPump pump_{&window_};
  std::uint8_t savedFlags_ = 0;
};

// The 3D view (and the 4D view, the same loop) turns by the outer thirds of its box.
TEST_F(ViewPointerStartTest, TheTurningViewHoldsStillUntilThePointerMovesEitherWay) {
  for (const bool placeable : {true, false}) {
    for (const bool capture : {false, true}) {
      SCOPED_TRACE(::testing::Message() << placedName(placeable) << (capture ? ", captured" : ", free"));
      restAt({10, 240});  // in the left and bottom thirds
      TTransform renderer;
      renderer.SetViewStep(Vector4(1.0f, 1.0f, 1.0f));
      int renders = 0;
      ThreeDViewActions actions;
      actions.render = [&renders](const TVector4&, const TVector4&) { ++renders; };
      ThreeDViewSettings settings;
      settings.boxOrigin = kBoxOrigin;
      ThreeDViewLoop loop(startOn(placeable, capture), renderer, settings, actions);
      loop.begin();
      const TVector4 start = loop.angles();
      for (int pass = 0; pass < 3; ++pass) loop.step();
      EXPECT_EQ(renders, 0) << "the view turned with the pointer at rest";
      EXPECT_EQ(loop.angles().X, start.X);
      EXPECT_EQ(loop.angles().Z, start.Z);
      // A move to the left third from the middle turns the view about Z, and only about Z.
      moveBy({-60, 0});
      loop.step();
      EXPECT_EQ(renders, 1);
      EXPECT_GT(loop.angles().Z, start.Z);
      EXPECT_EQ(loop.angles().X, start.X);
      loop.end();
      pump_.clipCursor(std::nullopt);
    }
  }
}

// The search view moves the fractal towards the edge the pointer lies near.
TEST_F(ViewPointerStartTest, TheSearchViewHoldsStillUntilThePointerMovesEitherWay) {
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placedName(placeable));
    restAt({250, 5});  // at the top right corner
    platform::QtInputPump& pump = startOn(placeable, false);
    const platform::ScreenPoint p = pump.cursorPos();
    const std::uint32_t atRest = SearchDirections(p.x - kBoxOrigin.x, p.y - kBoxOrigin.y, false, false);
    EXPECT_EQ(atRest, SearchDirections(kBox / 2, kBox / 2, false, false)) << "as at the middle";
    moveBy({0, 120});
    const platform::ScreenPoint q = pump.cursorPos();
    EXPECT_EQ(SearchDirections(q.x - kBoxOrigin.x, q.y - kBoxOrigin.y, false, false),
              SearchDirections(kBox / 2, kBox / 2 + 120, false, false));
  }
}

}  // namespace
}  // namespace qv32::testing
