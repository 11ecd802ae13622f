// Where the platform does not let a program place the pointer (Wayland), the window's loops and
// panels never try: the navigation and the scout steer from where the user left the pointer, a
// captured pointer is clamped in what the loops read only, and a moved panel leaves it alone.
// Where it may, they place it as they always did. The pump is told which, on any platform.
#include <QCursor>
#include <QFrame>
#include <QTest>

#include "animation/Panels.h"
#include "engine/ZoomPan.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "tests/animation/AnimFixture.h"
#include "tests/support/QtPrinters.h"

namespace qv32::testing {
namespace {

constexpr std::int32_t kSize = 256;
constexpr std::int32_t kScout = 98;
const QPoint kScreenCentre(400, 300);

class PointerPlacementTest : public AnimFormTest {
 public:
  TAnimForm& start(bool placeable) {
    qtPump_.setPointerPlaceable(placeable);
    TAnimForm& form = create(4, &qtPump_);
    TFracParams record = records_.make(-1.0L, -0.5L, 0.25L, -0.25L, kSize, kSize, ntDouble);
    record.PrecisionMode = 1;
    EXPECT_TRUE(form.SetStartParams(record, true));
    return form;
  }
  static QPoint originOf(const QWidget& box) { return box.mapToGlobal(QPoint(0, 0)); }

  // No window: the pump is used for the pointer alone.
  platform::QtInputPump qtPump_{nullptr};
};

TEST_F(PointerPlacementTest, NavigationCentresThePointerOnlyWhereItMaySteeringFromWhereItIsElsewhere) {
  const struct {
    const char* name;
    bool placeable, capture;
    double fx, fy;  // where the user left the pointer, as shares of the picture's width and height
    TNavFlags flags;     // of the first pass
  } cases[] = {
      {"placed: from the centre", true, false, 0.1, 0.5, 0},
      {"placed and captured: from the centre", true, true, -0.2, 1.3, 0},
      {"not placed: from the left zone", false, false, 0.1, 0.5, kNavLeft},
      {"not placed, captured: clamped to the bottom left", false, true, -0.2, 1.3, kNavLeft | kNavDown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionFlags = c.capture ? kOptionCaptureMouse : 0;
    TAnimForm& form = start(c.placeable);
    const platform::PaintBoxWidget& box = form.animPaintBox();
    const QPoint userAt =
        originOf(box) + QPoint(static_cast<int>(c.fx * box.width()), static_cast<int>(c.fy * box.height()));
    QCursor::setPos(userAt);
    NavigationLoop loop(form, qtPump_, TDisplayMode::Plane);
    loop.begin();
    EXPECT_EQ(QCursor::pos(), c.placeable ? kScreenCentre : userAt);
    loop.step();
    EXPECT_EQ(loop.lastFlags2D(), c.flags);
    EXPECT_EQ(QCursor::pos(), c.placeable ? kScreenCentre : userAt);
    loop.end();
    form_.reset();
  }
}

TEST_F(PointerPlacementTest, TheScoutCentresThePointerOnlyWhereItMaySteeringFromWhereItIsElsewhere) {
  const struct {
    const char* name;
    bool placeable;
    QPoint fromScout;
    std::uint32_t directions;
    std::int32_t delay;
  } cases[] = {
      {"placed: from the centre", true, {5, 49}, 0, 0},
      {"not placed: from the outer left sixth", false, {5, 49}, kScrollLeft, 25},
      {"not placed, outside: clamped to the edge pixel", false, {-30, 49}, kScrollLeft, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAnimForm& form = start(c.placeable);
    const QPoint origin = originOf(form.specialNavigation().scoutPaintBox());
    const QPoint userAt = origin + c.fromScout;
    QCursor::setPos(userAt);
    ASSERT_TRUE(form.specialNavigation().ScoutPrepare(qtPump_));
    const QPoint centre = origin + QPoint(kScout / 2, kScout / 2);
    EXPECT_EQ(QCursor::pos(), c.placeable ? centre : userAt);
    ScoutLoop loop(form, qtPump_);
    loop.begin();
    loop.step();
    EXPECT_EQ(loop.lastDirections(), c.directions);
    EXPECT_EQ(loop.lastDelay(), c.delay);
    EXPECT_EQ(QCursor::pos(), c.placeable ? centre : userAt);
    loop.end();
    form_.reset();
  }
}

TEST_F(PointerPlacementTest, AMovedPanelTakesThePointerAlongOnlyWhereItMay) {
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placeable ? "placed" : "not placed");
    TAnimForm& form = start(placeable);
    const QPoint userAt(123, 234);
    QCursor::setPos(userAt);
    const QPoint before = find<QFrame>("MainPanel")->pos();
    form.panels().NavCaptionPanelMouseDown(TCaptionButton::Left, 5, 3);
    auto* panel = find<QFrame>("MainPanel");
    EXPECT_NE(panel->pos(), before);
    const QPoint caption = form.mapToGlobal(panel->pos() + find<QFrame>("NavCaptionPanel")->pos());
    EXPECT_EQ(QCursor::pos(), placeable ? caption + QPoint(5, 3) : userAt);
    form_.reset();
  }
}

}  // namespace
}  // namespace qv32::testing
