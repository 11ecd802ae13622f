// Where the platform does not let a program place the pointer (Wayland), the navigation and the
// scout cannot centre it before they steer: the pointer's place at their start stands for the
// centre instead, so a pointer at rest steers nowhere and a move steers as the same move from the
// centre does where the pointer is placed. A captured pointer is kept in its rectangle either
// way, and a moved panel leaves the pointer alone where it may not take it along. The pump is told
// which way to go, on any platform.
#include <QCursor>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "animation/Panels.h"
#include "engine/ZoomPan.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "tests/animation/AnimFixture.h"
#include "tests/animation/LoopInputPump.h"
#include "tests/support/QtPrinters.h"

namespace qv32::testing {
namespace {

constexpr std::int32_t kSize = 256;
constexpr std::int32_t kScout = 98;
const QPoint kScreenCentre(400, 300);

const char* placedName(bool placeable) { return placeable ? "pointer placed" : "pointer not placed"; }

// Moves the pointer by `d` from wherever it is now, as a user's hand does.
void movePointerBy(QPoint d) { QCursor::setPos(QCursor::pos() + d); }

class PointerPlacementTest : public AnimFormTest {
 public:
  TAnimForm& start(bool placeable, platform::InputPump* input = nullptr) {
    qtPump_.setPointerPlaceable(placeable);
    TAnimForm& form = create(4, input != nullptr ? input : &qtPump_);
    TFracParams record = records_.make(-1.0L, -0.5L, 0.25L, -0.25L, kSize, kSize, ntDouble);
    record.PrecisionMode = 1;
    EXPECT_TRUE(form.SetStartParams(record, true));
    return form;
  }
  static QPoint originOf(const QWidget& box) { return box.mapToGlobal(QPoint(0, 0)); }

  // No window: the pump is used for the pointer alone.
  platform::QtInputPump qtPump_{nullptr};
};

// One pass at a time: after each move of the pointer the loop's next pass shows where it steers.
TEST_F(PointerPlacementTest, TheNavigationSteersByThePointersMovesFromItsStartEitherWay) {
  struct Move {
    double dx, dy;    // shares of the picture's width and height, from where the pointer is
    TNavFlags flags;  // of the pass after it
  };
  const struct {
    const char* name;
    bool capture;
    double fx, fy;  // where the pointer rests at the start, as shares of the picture
    std::vector<Move> moves;
  } cases[] = {
      {"free, resting in the left zone",
       false,
       0.1,
       0.5,
       {{0, 0, 0}, {-0.4, 0, kNavLeft}, {0.4, 0, 0}, {0.05, 0.45, kNavDown}, {0.4, -0.9, kNavRight | kNavUp}}},
      {"captured, resting below the picture",
       true,
       -0.2,
       1.3,
       // Pushed past the bottom edge the pointer stays on it, and comes back from there.
       {{0, 0, 0}, {0, 2.0, kNavDown}, {0, -0.5, 0}, {-2.0, 0, kNavLeft}, {0.5, 0, 0}}},
  };
  for (const bool placeable : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(placedName(placeable)) + ", " + c.name);
      OptionFlags = c.capture ? kOptionCaptureMouse : 0;
      TAnimForm& form = start(placeable);
      const platform::PaintBoxWidget& box = form.animPaintBox();
      const int w = box.width(), h = box.height();
      ASSERT_EQ(originOf(box) + QPoint(w / 2, h / 2), kScreenCentre) << "the picture lies in the screen's middle";
      const QPoint userAt = originOf(box) + QPoint(static_cast<int>(c.fx * w), static_cast<int>(c.fy * h));
      QCursor::setPos(userAt);
      NavigationLoop loop(form, qtPump_, TDisplayMode::Plane);
      loop.begin();
      EXPECT_EQ(QCursor::pos(), placeable ? kScreenCentre : userAt);
      for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const Move& m = c.moves[i];
        movePointerBy(QPoint(static_cast<int>(m.dx * w), static_cast<int>(m.dy * h)));
        loop.step();
        EXPECT_EQ(loop.lastFlags2D(), m.flags) << "after move " << i;
      }
      loop.end();
      form_.reset();
    }
  }
}

// The window covers the screen that holds the main window, which need not be the first: the
// pointer is centred on that screen, and a pointer at rest there steers nowhere.
TEST_F(PointerPlacementTest, TheNavigationCentresThePointerOnTheScreenTheWindowCovers) {
  const QPoint screenOrigins[] = {{0, 0}, {1280, 0}, {0, 1024}};
  for (const QPoint& screenOrigin : screenOrigins) {
    SCOPED_TRACE(::testing::Message() << "a screen at " << screenOrigin.x() << ", " << screenOrigin.y());
    TAnimForm& form = start(true);
    form.move(screenOrigin);
    const QPoint centre = screenOrigin + kScreenCentre;
    QCursor::setPos(screenOrigin + QPoint(5, 5));
    NavigationLoop loop(form, qtPump_, TDisplayMode::Plane);
    loop.begin();
    EXPECT_EQ(QCursor::pos(), centre);
    loop.step();
    EXPECT_EQ(loop.lastFlags2D(), 0u);
    loop.end();
    form_.reset();
  }
}

TEST_F(PointerPlacementTest, TheScoutSteersByThePointersMovesFromItsStartEitherWay) {
  struct Move {
    QPoint d;
    std::uint32_t directions;
    std::int32_t delay;
  };
  const struct {
    const char* name;
    QPoint fromScout;  // where the pointer rests when the scout is pressed
    std::vector<Move> moves;
  } cases[] = {
      {"resting in the outer left sixth",
       {5, 49},
       {{{0, 0}, 0, 0}, {{-20, 0}, kScrollLeft, 250}, {{-15, 0}, kScrollLeft, 25}, {{35, -40}, kScrollUp, 25}}},
      // The scout holds the pointer in its box: pushed past the left edge it stays on the edge
      // pixel and comes back from there.
      {"resting outside the scout",
       {-30, 120},
       {{{0, 0}, 0, 0}, {{-80, 0}, kScrollLeft, 1}, {{40, 0}, 0, 0}, {{0, 60}, kScrollDown, 1}}},
  };
  for (const bool placeable : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(placedName(placeable)) + ", " + c.name);
      TAnimForm& form = start(placeable);
      const QPoint origin = originOf(form.specialNavigation().scoutPaintBox());
      const QPoint userAt = origin + c.fromScout;
      QCursor::setPos(userAt);
      ASSERT_TRUE(form.specialNavigation().ScoutPrepare(qtPump_));
      const QPoint centre = origin + QPoint(kScout / 2, kScout / 2);
      EXPECT_EQ(QCursor::pos(), placeable ? centre : userAt);
      ScoutLoop loop(form, qtPump_);
      loop.begin();
      for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const Move& m = c.moves[i];
        movePointerBy(m.d);
        loop.step();
        EXPECT_EQ(loop.lastDirections(), m.directions) << "after move " << i;
        EXPECT_EQ(loop.lastDelay(), m.delay) << "after move " << i;
      }
      loop.end();
      form_.reset();
    }
  }
}

// ---- Started by the user ----

// One action at the start of each pass of the window's loop; once they are done each pass
// presses Escape, and if even that does not end the loop the window is closed.
class EachPass {
 public:
  EachPass(QWidget& window, std::vector<std::function<void()>> actions)
      : window_(window), actions_(std::move(actions)) {}

  void operator()() {
    if (done_ < actions_.size()) {
      actions_[done_++]();
      return;
    }
    if (++extra_ == kPatience) {
      ADD_FAILURE() << "Escape did not end the loop";
      window_.close();
    } else if (extra_ < kPatience) {
      QTest::keyClick(&window_, Qt::Key_Escape);
    }
  }

 private:
  static constexpr std::size_t kPatience = 50;

  QWidget& window_;
  std::vector<std::function<void()>> actions_;
  std::size_t done_ = 0;
  std::size_t extra_ = 0;
};

struct Area {
  long double left, top;
};
Area areaOf(const TFractal& f) {
  TFracArea a;
  f.GetArea(a);
  return {f.NumberToFloat(a.XL), f.NumberToFloat(a.YT)};
}
// -1, 0 or 1: how a value went.
int way(long double before, long double after) { return after < before ? -1 : (after > before ? 1 : 0); }

class StartedByTheUser : public PointerPlacementTest {
 public:
  TAnimForm& open(bool placeable) {
    loopPump_.emplace(placeable);
    TAnimForm& form = start(placeable, &*loopPump_);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    return form;
  }
  // `passes` turns of the loop in which the picture must stay as `before`.
  static void holdStill(std::vector<std::function<void()>>& actions, int passes, const TFractal& picture,
                        const std::vector<std::uint8_t>& before, const char* what) {
    for (int i = 0; i < passes; ++i)
      actions.push_back([&picture, &before, what, i] {
        const std::vector<std::uint8_t> now = Pixels(picture);
        EXPECT_TRUE(now == before) << what << " changed by pass " << i;
      });
  }
  static void wait(std::vector<std::function<void()>>& actions, int passes) {
    for (int i = 0; i < passes; ++i) actions.push_back([] {});
  }

  std::optional<LoopInputPump> loopPump_;
};

constexpr int kRestingPasses = 8;
constexpr int kSteeringPasses = 6;

TEST_F(StartedByTheUser, ANavigationHoldsStillUntilThePointerMovesAndThenSteersAsFromTheCentre) {
  enum class Start { Button, AltN };
  const struct {
    const char* name;
    Start start;
    double dx, dy;        // the move after the rest, as shares of the picture's width and height
    int wayLeft, wayTop;  // how the view's left and top edges go then
  } cases[] = {
      {"Navigate button, then left", Start::Button, -0.4, 0, -1, 0},
      {"Navigate button, then down and right", Start::Button, 0.4, 0.4, 1, -1},
      {"Alt+N, then up", Start::AltN, 0, -0.4, 0, 1},
      {"Alt+N, then a little, within the middle", Start::AltN, 0.1, 0.1, 0, 0},
  };
  for (const bool placeable : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(placedName(placeable)) + ", " + c.name);
      OptionFlags = 0;
      TAnimForm& form = open(placeable);
      auto* button = find<QPushButton>("NavigateBtn");
      ASSERT_TRUE(button->isVisible());
      // The pointer rests on the button, far from the screen's centre.
      QTest::mouseMove(button, button->rect().center());
      const std::vector<std::uint8_t> before = Pixels(form.view());
      const Area start = areaOf(form.view());
      Area moved{};

      std::vector<std::function<void()>> actions;
      holdStill(actions, kRestingPasses, form.view(), before, "the picture");
      const platform::PaintBoxWidget& box = form.animPaintBox();
      const QPoint d(static_cast<int>(c.dx * box.width()), static_cast<int>(c.dy * box.height()));
      actions.push_back([d] { movePointerBy(d); });
      wait(actions, kSteeringPasses);
      actions.push_back([&] { moved = areaOf(form.view()); });
      EachPass passes(form, std::move(actions));
      loopPump_->onEachPass([&passes] { passes(); });
      loopPump_->expectLoopIn(&form);
      if (c.start == Start::Button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      } else {
        // The mnemonic clicks the button a moment later, from the event loop.
        QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([this] { return loopPump_->made(); }));
      }
      EXPECT_TRUE(loopPump_->made()) << "the navigation ran";
      loopPump_->finish();
      EXPECT_EQ(way(start.left, moved.left), c.wayLeft);
      EXPECT_EQ(way(start.top, moved.top), c.wayTop);
      form_.reset();
    }
  }
}

TEST_F(StartedByTheUser, TheScoutHoldsStillUntilThePointerMovesAndThenSteersAsFromItsCentre) {
  const struct {
    const char* name;
    Qt::MouseButton button;
    QPoint pressAt;  // in the scout
    QPoint move;
    int wayLeft, wayTop;  // how the scout's left and top edges go then
  } cases[] = {
      {"left button near the left edge, then left", Qt::LeftButton, {5, 49}, {-35, 0}, -1, 0},
      {"right button near the bottom right corner, then up", Qt::RightButton, {90, 92}, {0, -35}, 0, 1},
  };
  for (const bool placeable : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(placedName(placeable)) + ", " + c.name);
      TAnimForm& form = open(placeable);
      form.specialNavigation().NavigationGBClick();
      QWidget* scoutBox = &form.specialNavigation().scoutPaintBox();
      ASSERT_TRUE(scoutBox->isVisible());
      QTest::mouseMove(scoutBox, c.pressAt);
      const TFractal& scout = form.specialNavigation().scout();
      const Area view = areaOf(form.view());
      std::vector<std::uint8_t> shown;
      Area moved{};

      std::vector<std::function<void()>> actions;
      actions.push_back([&] {
        QTest::mouseRelease(scoutBox, c.button, {}, c.pressAt);
        // Right after its start the scout shows the view's place.
        const Area first = areaOf(scout);
        EXPECT_EQ(first.left, view.left);
        EXPECT_EQ(first.top, view.top);
        shown = Pixels(scout);
      });
      holdStill(actions, kRestingPasses, scout, shown, "the scout");
      actions.push_back([&c] { movePointerBy(c.move); });
      wait(actions, kSteeringPasses);
      actions.push_back([&] { moved = areaOf(scout); });
      EachPass passes(form, std::move(actions));
      loopPump_->onEachPass([&passes] { passes(); });
      loopPump_->expectLoopIn(&form);
      QTest::mousePress(scoutBox, c.button, {}, c.pressAt);
      EXPECT_TRUE(loopPump_->made()) << "the scout ran";
      loopPump_->finish();
      EXPECT_EQ(way(view.left, moved.left), c.wayLeft);
      EXPECT_EQ(way(view.top, moved.top), c.wayTop);
      form_.reset();
    }
  }
}

TEST_F(PointerPlacementTest, AMovedPanelTakesThePointerAlongOnlyWhereItMay) {
  for (const bool placeable : {true, false}) {
    SCOPED_TRACE(placedName(placeable));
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
