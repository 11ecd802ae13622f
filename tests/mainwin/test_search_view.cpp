// The search mode: the pacing counters, the loop driven by a scripted pump, the Qt pump fed by
// real events, and the mode entered from the main window.
#include <QCursor>
#include <QKeyEvent>
#include <QSlider>
#include <QTimer>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "MainFormFixture.h"
#include "tests/support/LaterShot.h"
#include "engine/ZoomPan.h"
#include "mainwin/SearchView.h"
#include "numerics/Globals.h"
#include "platform/qt/QtInputPump.h"
#include "tests/support/AreaOf.h"

namespace qv32::testing {
namespace {

using testing::later;

using platform::InputEvent;
using platform::InputKind;
using platform::ScreenPoint;
using platform::ScreenRect;

// ---- Settings and zones ----

TEST(SearchSettingsTest, TrackBarPositionsMapToPeriodAndThresholdAndOutliersAreClamped) {
  // The cases fit period = 50 - 5p and threshold = 90 - 10p for positions p from 0 to 9. Positions
  // below 0 act as 0 and positions above 9 act as 9: -4 gives 50 and 90, 1000 gives 5 and 0.
  struct Case {
    std::int32_t position, period, threshold;
  };
  for (const Case c : {Case{-4, 50, 90}, Case{0, 50, 90}, Case{1, 45, 80}, Case{5, 25, 40}, Case{9, 5, 0},
                       Case{10, 5, 0}, Case{1000, 5, 0}}) {
    EXPECT_EQ(SearchPeriodMs(c.position), c.period) << c.position;
    EXPECT_EQ(SearchThreshold(c.position), c.threshold) << c.position;
  }
}

TEST(SearchSettingsTest, BaseStepFollowsTheViewSize) {
  // The size index picks the view size shown in the trailing comment, and larger views take a
  // larger base step in pixels per move.
  const std::array<std::int32_t, 5> expected{3, 2, 2, 1, 1};  // 256, 208, 160, 112, 64
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(SearchBaseStep(i), expected[static_cast<std::size_t>(i)]) << i;
}

TEST(SearchSettingsTest, OuterThirdsAndButtonsGiveTheDirections) {
  struct Case {
    std::int32_t x, y;
    bool left, right;
    std::uint32_t directions;
  };
  // In the 256-pixel view the centre zone runs from 85 to 170 inclusive on each axis. Below 85
  // pans left or up and above 170 pans right or down, also for a cursor outside the view. The left
  // button adds zoom-in and the right adds zoom-out; with both held only zoom-in remains.
  const Case cases[] = {
      {128, 128, false, false, 0},                       // centre: still
      {85, 85, false, false, 0},                         // the zone limits belong to the centre
      {170, 170, false, false, 0},
      {84, 128, false, false, kScrollLeft},
      {171, 128, false, false, kScrollRight},
      {128, 84, false, false, kScrollUp},
      {128, 171, false, false, kScrollDown},
      {0, 0, false, false, kScrollLeft | kScrollUp},
      {255, 255, false, false, kScrollRight | kScrollDown},
      {-20, 300, false, false, kScrollLeft | kScrollDown},  // a free cursor outside the view
      {128, 128, true, false, kScrollZoomIn},
      {128, 128, false, true, kScrollZoomOut},
      {128, 128, true, true, kScrollZoomIn},  // the left button wins
      {10, 128, true, false, kScrollLeft | kScrollZoomIn},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchDirections(c.x, c.y, c.left, c.right), c.directions) << c.x << "," << c.y;
}

// ---- The timer callback's acceleration ----

TEST(SearchPaceTest, AKeptDirectionAcceleratesByAGrowingIncrement) {
  // The same direction is published and settled, so it counts as kept. Each tick adds the
  // increment to the accumulator and then raises the increment by 1, so after n ticks the
  // accumulator is n(n+1)/2: 36 after eight ticks, 45 after nine. The first to reach 40 is tick 9.
  SearchPace pace;
  pace.restart();
  pace.publish(kScrollLeft);
  pace.settle(kScrollLeft);
  std::int32_t expected = 0;
  for (std::int32_t tick = 1; tick <= 9; ++tick) {
    pace.tick();
    expected += tick;
    EXPECT_EQ(pace.accumulator(), expected) << tick;
    EXPECT_EQ(pace.increment(), tick + 1) << tick;
    // With the start threshold 40 the ninth tick (45) is the first to allow a move.
    EXPECT_EQ(pace.moveAllowed(40), tick == 9 || pace.due()) << tick;
  }
}

// The setup leaves accumulator 4, increment 5 and multiplier 3. Each takeMove clears the
// accumulator but not the increment, so the next tick adds 4 to 0. A kept direction then adds 5
// (giving 9, increment 6) and keeps the multiplier. In these cases the kept directions add a bit
// to the previous one, while the others empty it or change it; those reset the pace to 0, 1, 1 and
// set the due flag.
TEST(SearchPaceTest, AChangedOrEmptyDirectionStartsOver) {
  struct Case {
    const char* what;
    std::uint32_t previous, direction;
    bool keeps;
  };
  const Case cases[] = {
      {"resting in the centre", 0, 0, false},
      {"turning from left to right", kScrollLeft, kScrollRight, false},
      {"left to left and up", kScrollLeft, kScrollLeft | kScrollUp, true},
      {"zooming in, then steering left", kScrollZoomIn, kScrollZoomIn | kScrollLeft, true},
      {"zoom in to zoom out", kScrollZoomIn, kScrollZoomOut, false},
  };
  for (const Case& c : cases) {
    SearchPace pace;
    pace.restart();
    pace.publish(kScrollDown);
    pace.settle(kScrollDown);
    for (int i = 0; i < 3; ++i) pace.tick();  // accumulator 6, increment 4
    (void)pace.takeMove(5);                   // multiplier 2, nothing due
    (void)pace.takeMove(5);                   // multiplier 3
    pace.tick();                              // accumulator 4, increment 5
    ASSERT_EQ(pace.accumulator(), 4);
    pace.settle(c.previous);
    pace.publish(c.direction);
    pace.tick();
    if (c.keeps) {
      EXPECT_EQ(pace.accumulator(), 9) << c.what;
      EXPECT_EQ(pace.increment(), 6) << c.what;
      EXPECT_EQ(pace.multiplier(), 3) << c.what;
      EXPECT_FALSE(pace.due()) << c.what;
    } else {
      EXPECT_EQ(pace.accumulator(), 0) << c.what;
      EXPECT_EQ(pace.increment(), 1) << c.what;
      EXPECT_EQ(pace.multiplier(), 1) << c.what;
      EXPECT_TRUE(pace.due()) << c.what;
    }
  }
}

// Each takeMove returns the current multiplier and then raises it by 1, up to the given highest (3
// here): 1, 2, 3, 3, 3. It also clears both the due flag and the accumulator.
TEST(SearchPaceTest, AMoveTakesTheMultiplierAndRaisesItUpToTheHighest) {
  SearchPace pace;
  pace.restart();
  std::vector<std::int32_t> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(pace.takeMove(3));
  EXPECT_EQ(taken, (std::vector<std::int32_t>{1, 2, 3, 3, 3}));
  EXPECT_FALSE(pace.due());
  EXPECT_EQ(pace.accumulator(), 0);
}

// ---- The loop, driven by a scripted pump ----

InputEvent mouse(InputKind kind, std::int32_t button) {
  // Mouse events sit at the view's centre, so a button changes only the zoom and adds no pan
  // direction.
  return {kind, 0, 128, 128, button, 0};
}
InputEvent keyDown(std::int32_t key) { return {InputKind::KeyDown, key, 0, 0, 0, 0}; }

// Cursor positions are screen positions, so tests add this origin to coordinates inside the view.
constexpr ScreenPoint kOrigin{400, 300};  // the view's client origin on the screen

// The fixture uses a small off-screen fractal in double precision, with manual ticks, so that the
// tests call tick() themselves and no real timer changes the pace between steps.
class SearchLoopTest : public ::testing::Test {
 public:
  SearchLoopTest() : fractal_(TFractalKind::OffScreen) {}

  void SetUp() override {
    ASSERT_TRUE(fractal_.SetSizeRec(TSize{64, 64}));
    fractal_.SetNumericType(ntDouble);
    // Well inside the type's default window, so that every pan is allowed.
    ASSERT_TRUE(fractal_.SetAreaStr("-1", "0", "0.5", "-0.5"));
    fractal_.Calculate();
    settings_.boxOrigin = kOrigin;
    settings_.manualTicks = true;
  }

  // Each callback only records its call. apply also records whether the loop's timer was running
  // at that moment, which the Space test checks.
  SearchActions actions() {
    SearchActions a;
    a.resize = [this](std::int32_t index) { resized_.push_back(index); };
    a.showFactor = [this](std::int32_t index) { factors_.push_back(index); };
    a.apply = [this] {
      ++applied_;
      timerWhileApplying_ = loop_->timerRunning();
    };
    a.display = [this] { ++displayed_; };
    return a;
  }

  // A new loop is built from the current settings_, so tests change settings_ before they call
  // this.
  SearchLoop& start() {
    loop_ = std::make_unique<SearchLoop>(pump_, fractal_, settings_, actions());
    loop_->begin();
    return *loop_;
  }

  // Positions are given in view coordinates and turned into screen positions through kOrigin.
  void cursorAt(std::int32_t x, std::int32_t y) { pump_.setCursorPos({kOrigin.x + x, kOrigin.y + y}); }

  using Area = FloatArea;
  // The area and step sizes are read as long doubles, so that moves can be compared in pixels
  // times step.
  Area area() const { return AreaOf(fractal_); }
  long double stepX() const { return fractal_.NumberToFloat(fractal_.StepX); }
  long double stepY() const { return fractal_.NumberToFloat(fractal_.StepY); }

  platform::ScriptedInputPump pump_;
  TFractal fractal_;
  SearchSettings settings_;
  std::unique_ptr<SearchLoop> loop_;
  std::vector<std::int32_t> resized_;
  std::vector<std::int32_t> factors_;
  int applied_ = 0;
  bool timerWhileApplying_ = true;
  int displayed_ = 0;
};

constexpr long double kTolerance = 1e-12L;

// With the default size index 2 the base step is 2, and the first move runs at multiplier 1, so
// each outer zone moves both edges of an axis by 2 steps. Left lowers x and top raises y. The
// centre moves nothing and leaves the move due.
TEST_F(SearchLoopTest, TheCursorInAnOuterThirdPansThatWayByTheBaseStep) {
  struct Case {
    const char* where;
    std::int32_t x, y;
    int dx, dy;  // sign of the move of the area's x and y edges
  };
  const Case cases[] = {
      {"left", 20, 128, -1, 0},       {"right", 240, 128, 1, 0},     {"top", 128, 20, 0, 1},
      {"bottom", 128, 240, 0, -1},    {"top left", 10, 10, -1, 1},   {"bottom right", 250, 250, 1, -1},
      {"centre", 128, 128, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    SearchLoop& loop = start();
    cursorAt(c.x, c.y);
    const Area before = area();
    const long double sx = stepX(), sy = stepY();
    const std::int32_t pixels = 2;  // size item 2 (160), the first move at multiplier 1
    ASSERT_EQ(loop.step(), SearchLoop::Pass::Busy) << c.where;
    const Area after = area();
    EXPECT_NEAR(static_cast<double>(after.xl - before.xl), static_cast<double>(c.dx * pixels * sx), kTolerance)
        << c.where;
    EXPECT_NEAR(static_cast<double>(after.xr - before.xr), static_cast<double>(c.dx * pixels * sx), kTolerance)
        << c.where;
    EXPECT_NEAR(static_cast<double>(after.yt - before.yt), static_cast<double>(c.dy * pixels * sy), kTolerance)
        << c.where;
    EXPECT_NEAR(static_cast<double>(after.yb - before.yb), static_cast<double>(c.dy * pixels * sy), kTolerance)
        << c.where;
    // Only a real move uses up the due move.
    EXPECT_EQ(loop.pace().due(), c.dx == 0 && c.dy == 0) << c.where;
    // The direction is recorded even when nothing moved, so the next pass can tell whether it was
    // kept.
    EXPECT_EQ(loop.pace().previous(), SearchDirections(c.x, c.y, false, false)) << c.where;
    // The loop is destroyed before SetUp runs again for the next case.
    loop_.reset();
  }
}

// Size index 4 gives base step 1, and factor index 4 gives a highest multiplier of 5. The
// multiplier grows by one with each move until it reaches 5. With threshold 0 each tick allows the
// next move, giving steps of 1, 2, 3, 4, 5, 5 pixels.
TEST_F(SearchLoopTest, SmallestViewAtHighestFactorStepsOneToFivePixels) {
  settings_.sizeIndex = 4;
  settings_.factorIndex = 4;
  settings_.accelPosition = 9;  // threshold 0: every growing tick allows a move
  SearchLoop& loop = start();
  ASSERT_EQ(loop.baseStep(), 1);
  cursorAt(240, 128);
  std::vector<long> steps;  // pixels per move
  for (int move = 0; move < 6; ++move) {
    const long double sx = stepX();
    const long double before = area().xl;
    loop.step();
    // The move in pixels is rounded, because dividing the area change by the step size is not
    // exact in floating point.
    steps.push_back(std::lround(static_cast<double>((area().xl - before) / sx)));
    loop.pace().tick();
  }
  EXPECT_EQ(steps, (std::vector<long>{1, 2, 3, 4, 5, 5}));
}

// The first move is due at once. After that the accumulator must reach the threshold of 40: eight
// ticks give 36 and leave the area alone, and the ninth gives 45, which allows the move and clears
// the accumulator.
TEST_F(SearchLoopTest, MovesWaitForTheThresholdAfterTheFirst) {
  SearchLoop& loop = start();  // threshold 40
  cursorAt(20, 128);
  const long double firstXl = area().xl;
  loop.step();  // due at once
  const long double afterFirst = area().xl;
  ASSERT_LT(afterFirst, firstXl);
  for (int tick = 1; tick <= 8; ++tick) {
    loop.pace().tick();
    loop.step();
    EXPECT_EQ(area().xl, afterFirst) << tick;  // 36 after eight ticks: not yet
  }
  loop.pace().tick();  // 45
  loop.step();
  EXPECT_LT(area().xl, afterFirst);
  EXPECT_EQ(loop.pace().accumulator(), 0);
}

// With the cursor in the centre a held button only zooms. The base step of 2 pixels comes off each
// side (or is added), so the width changes by 4 steps while the centre stays. Releasing the button
// clears the direction.
TEST_F(SearchLoopTest, HoldingTheLeftButtonZoomsInAndTheRightOneOut) {
  struct Case {
    std::int32_t button;
    std::uint32_t direction;
    int sign;  // of the change of the area's width
  };
  for (const Case c : {Case{platform::kMouseLeft, kScrollZoomIn, -1}, Case{platform::kMouseRight, kScrollZoomOut, 1}}) {
    SetUp();
    SearchLoop& loop = start();
    cursorAt(128, 128);
    pump_.push(mouse(InputKind::MouseDown, c.button));
    const Area before = area();
    const long double sx = stepX();
    loop.step();
    const Area after = area();
    EXPECT_EQ(loop.pace().direction(), c.direction);
    // Two pixels off (or onto) every side, around the same centre.
    EXPECT_NEAR(static_cast<double>((after.xr - after.xl) - (before.xr - before.xl)),
                static_cast<double>(c.sign * 4 * sx), 1e-9);
    EXPECT_NEAR(static_cast<double>(after.xl + after.xr), static_cast<double>(before.xl + before.xr), 1e-9);
    pump_.push(mouse(InputKind::MouseUp, c.button));
    loop.step();
    EXPECT_EQ(loop.pace().direction(), 0u);
    loop_.reset();
  }
}

// From factor index 2, three presses of plus stop at 4, where the highest multiplier is 5; six
// presses of minus stop at 0, where it is 1. showFactor is called on every press, even at a limit,
// so the recorded list repeats 4 and 0.
TEST_F(SearchLoopTest, PlusAndMinusChangeTheFactorWithinItsRange) {
  SearchLoop& loop = start();  // factor item 2
  for (int i = 0; i < 3; ++i) {
    pump_.push(keyDown(platform::kKeyPlus));
    loop.step();
  }
  EXPECT_EQ(loop.factorIndex(), 4);
  EXPECT_EQ(loop.highestMultiplier(), 5);
  for (int i = 0; i < 6; ++i) {
    pump_.push(keyDown(platform::kKeyMinus));
    loop.step();
  }
  EXPECT_EQ(loop.factorIndex(), 0);
  EXPECT_EQ(loop.highestMultiplier(), 1);
  EXPECT_EQ(factors_, (std::vector<std::int32_t>{3, 4, 4, 3, 2, 1, 0, 0, 0}));
}

// With a real timer at 50 ms, a Space press runs apply while the timer is stopped and restarts it
// afterwards. The pace starts over: due set, multiplier 1. Other keys are dropped, so apply runs
// once, and the factor and size stay unchanged.
TEST_F(SearchLoopTest, SpaceAppliesWithTheTimerStoppedAndRestartsTheAcceleration) {
  settings_.manualTicks = false;
  settings_.speedPosition = 0;  // 50 ms: no tick between the passes below is needed
  SearchLoop& loop = start();
  cursorAt(20, 128);
  loop.step();  // the first move takes the due flag
  ASSERT_FALSE(loop.pace().due());
  pump_.push(keyDown(platform::kKeySpace));
  pump_.push({InputKind::KeyDown, 'Q', 0, 0, 0, 0});  // other keys are dropped
  pump_.push({InputKind::KeyUp, platform::kKeySpace, 0, 0, 0, 0});
  cursorAt(128, 128);
  loop.step();
  EXPECT_EQ(applied_, 1);
  EXPECT_FALSE(timerWhileApplying_);
  EXPECT_TRUE(loop.timerRunning());
  EXPECT_TRUE(loop.pace().due());
  EXPECT_EQ(loop.pace().multiplier(), 1);
  loop.step();
  loop.step();
  EXPECT_EQ(applied_, 1);
  EXPECT_EQ(loop.factorIndex(), 2);
  EXPECT_TRUE(resized_.empty());
}

// A left double click asks for the next larger view (index - 1) and a right one for the next
// smaller (index + 1), limited to 0 to 4. resize is called even at a limit. In fixed point a
// larger view is tried and then taken back, giving {1, 2} with the index unchanged. The base step
// follows the index each time.
TEST_F(SearchLoopTest, DoubleClicksResizeTheViewWithinItsRange) {
  struct Case {
    const char* what;
    std::int32_t start;
    std::int32_t button;
    bool fixedPoint;
    std::vector<std::int32_t> resizes;
    std::int32_t index, baseStep;
  };
  const std::vector<Case> cases{
      {"larger", 2, platform::kMouseLeft, false, {1}, 1, 2},
      {"larger from 208", 1, platform::kMouseLeft, false, {0}, 0, 3},
      {"the largest stays", 0, platform::kMouseLeft, false, {0}, 0, 3},
      {"smaller", 2, platform::kMouseRight, false, {3}, 3, 1},
      {"the smallest stays", 4, platform::kMouseRight, false, {4}, 4, 1},
      {"fixed point: no larger view", 2, platform::kMouseLeft, true, {1, 2}, 2, 2},
      // Asking for a larger view never gives a smaller one.
      {"fixed point at the largest", 0, platform::kMouseLeft, true, {0, 0}, 0, 3},
      {"fixed point may shrink", 2, platform::kMouseRight, true, {3}, 3, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.fixedPoint) fractal_.SetNumericType(ntInt128);
    resized_.clear();
    settings_.sizeIndex = c.start;
    SearchLoop& loop = start();
    cursorAt(128, 128);
    loop.step();  // the first picture
    const int shown = displayed_;
    // The state is marked changed, so the later check shows that the double click had the picture
    // calculated and shown again.
    fractal_.SetState(fsChanged);
    pump_.push(mouse(InputKind::MouseDown, c.button));
    pump_.push(mouse(InputKind::MouseUp, c.button));
    pump_.push(mouse(InputKind::DoubleClick, c.button));
    pump_.push(mouse(InputKind::MouseUp, c.button));
    for (int i = 0; i < 4; ++i) EXPECT_NE(loop.step(), SearchLoop::Pass::Finished) << c.what;
    EXPECT_EQ(resized_, c.resizes) << c.what;
    EXPECT_EQ(loop.sizeIndex(), c.index) << c.what;
    EXPECT_EQ(loop.baseStep(), c.baseStep) << c.what;
    EXPECT_GE(fractal_.GetState(), fsCalculated) << c.what;  // calculated afresh
    EXPECT_GT(displayed_, shown) << c.what;
    loop_.reset();
  }
}

// A double click alone resizes the view but does not leave the left button held. The direction
// stays 0, so a later right press is not taken as both buttons down.
TEST_F(SearchLoopTest, ADoubleClickHoldsNoButtonUntilItsRelease) {
  SearchLoop& loop = start();
  cursorAt(128, 128);
  loop.step();
  pump_.push(mouse(InputKind::DoubleClick, platform::kMouseLeft));
  EXPECT_NE(loop.step(), SearchLoop::Pass::Finished);
  EXPECT_EQ(resized_, (std::vector<std::int32_t>{settings_.sizeIndex - 1}));
  EXPECT_EQ(loop.pace().direction(), 0u);  // a held left button would zoom in
  // Nor does a press of the other button end the mode as both buttons would.
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  EXPECT_NE(loop.step(), SearchLoop::Pass::Finished);
}

// With the capture option, begin confines the cursor to the 256-pixel box and centres it. Left
// down and up, then right down, do not end the mode, because left was released. Left down while
// right is held does. end releases the confinement; a second end makes no further call, so there
// are exactly two clip calls.
TEST_F(SearchLoopTest, BothButtonsEndTheModeAndFreeTheCursor) {
  OptionFlags = kOptionCaptureMouse;
  SearchLoop& loop = start();
  const ScreenRect box{kOrigin.x, kOrigin.y, kOrigin.x + 256, kOrigin.y + 256};
  ASSERT_EQ(pump_.clip(), box);
  EXPECT_EQ(pump_.cursorPos(), (ScreenPoint{kOrigin.x + 128, kOrigin.y + 128}));

  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  pump_.push(mouse(InputKind::MouseUp, platform::kMouseLeft));
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  for (int i = 0; i < 3; ++i) EXPECT_NE(loop.step(), SearchLoop::Pass::Finished) << i;
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  EXPECT_EQ(loop.step(), SearchLoop::Pass::Finished);
  loop.end();
  EXPECT_FALSE(pump_.clip().has_value());
  EXPECT_EQ(pump_.clipCalls().size(), 2u);
  loop.end();  // twice: nothing more
  EXPECT_EQ(pump_.clipCalls().size(), 2u);
}

// Without the option the cursor is only centred. OptionFlags is global, so it is set back at the
// end for later tests.
TEST_F(SearchLoopTest, WithoutTheCaptureOptionTheCursorIsOnlyCentred) {
  OptionFlags = 0;
  start();
  EXPECT_TRUE(pump_.clipCalls().empty());
  EXPECT_EQ(pump_.cursorPos(), (ScreenPoint{kOrigin.x + 128, kOrigin.y + 128}));
  loop_.reset();
  // The release is harmless when nothing was confined.
  EXPECT_FALSE(pump_.clip().has_value());
  OptionFlags = kOptionCaptureMouse;
}

// The first pass draws the first picture and counts as Busy. Passes with no move due and no input
// are Idle and draw nothing. After the due move, the next one waits for a tick, which the
// manual-tick settings never give.
TEST_F(SearchLoopTest, APassWithNothingToDoIsIdleAndDrawsNothing) {
  SearchLoop& loop = start();
  cursorAt(128, 128);
  EXPECT_EQ(loop.step(), SearchLoop::Pass::Busy);  // the first picture
  EXPECT_EQ(displayed_, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loop.step(), SearchLoop::Pass::Idle);
  EXPECT_EQ(displayed_, 1);
  cursorAt(20, 128);
  EXPECT_EQ(loop.step(), SearchLoop::Pass::Busy);  // the due move
  EXPECT_EQ(displayed_, 2);
  EXPECT_EQ(loop.step(), SearchLoop::Pass::Idle);  // the next move waits for the timer
}

// Position 9 gives a 5 ms period. Real ticks raise the accumulator while left is kept, and after
// end the value stays where it stopped.
TEST_F(SearchLoopTest, TheTimerRunsOnlyBetweenBeginAndEnd) {
  settings_.manualTicks = false;
  settings_.speedPosition = 9;  // 5 ms
  SearchLoop& loop = start();
  ASSERT_TRUE(loop.timerRunning());
  EXPECT_EQ(loop.periodMs(), 5);
  cursorAt(20, 128);
  loop.step();  // left kept from now on: the ticks raise the accumulator
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (loop.pace().accumulator() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(loop.pace().accumulator(), 0);
  loop.end();
  EXPECT_FALSE(loop.timerRunning());
  const std::int32_t stopped = loop.pace().accumulator();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(loop.pace().accumulator(), stopped);
}

// ---- The Qt pump, fed by real events ----

class CountingWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  // Counts the mouse and key events that reach the widget, so a test can show whether the pump
  // held them back.
  int inputs = 0;

 protected:
  // Only input events are counted, and each event is still passed on to QWidget.
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        ++inputs;
        break;
      default:
        break;
    }
    return QWidget::event(e);
  }
};

// While the pump exists it queues input meant for the window's widgets as InputEvents and keeps it
// from them, so the child counts 0. Another window still gets its Space press and release (2). The
// key '=' maps to kKeyPlus and the keypad minus to key 0. Positions are moved into the window's
// coordinates: child offset (10,10) plus (5,6) gives (15,16).
TEST(QtInputPumpTest, TakesTheWindowsInputAndLetsOthersPass) {
  QWidget window;
  window.resize(300, 300);
  auto* child = new CountingWidget(&window);
  child->setGeometry(10, 10, 100, 100);
  CountingWidget stranger;  // another window
  stranger.resize(50, 50);

  std::vector<InputEvent> taken;
  {
    platform::QtInputPump pump(&window);
    QTest::mousePress(child, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(child, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseDClick(child, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
    QTest::keyClick(child, Qt::Key_Space);
    QTest::keyClick(child, Qt::Key_Equal);
    QTest::keyClick(child, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(&stranger, Qt::Key_Space);
    while (const auto e = pump.nextEvent()) taken.push_back(*e);
    EXPECT_EQ(child->inputs, 0);  // swallowed
    EXPECT_EQ(stranger.inputs, 2);
    EXPECT_FALSE(pump.windowGone());
  }
  struct Expected {
    InputKind kind;
    std::int32_t key, buttons, delta;
  };
  const std::vector<Expected> expected{
      {InputKind::MouseDown, 0, platform::kMouseLeft, 0},
      {InputKind::MouseUp, 0, platform::kMouseLeft, 0},
      {InputKind::DoubleClick, 0, platform::kMouseRight, 0},
      {InputKind::KeyDown, platform::kKeySpace, 0, 0},
      {InputKind::KeyUp, platform::kKeySpace, 0, 0},
      {InputKind::KeyDown, platform::kKeyPlus, 0, 0},
      {InputKind::KeyUp, platform::kKeyPlus, 0, 0},
      {InputKind::KeyDown, 0, 0, 0},  // the keypad's minus is not the main keyboard's
      {InputKind::KeyUp, 0, 0, 0},
  };
  ASSERT_EQ(taken.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(taken[i].kind, expected[i].kind) << i;
    EXPECT_EQ(taken[i].key, expected[i].key) << i;
    EXPECT_EQ(taken[i].buttons, expected[i].buttons) << i;
    EXPECT_EQ(taken[i].delta, expected[i].delta) << i;
  }
  EXPECT_EQ(taken[0].x, 15);  // in the window's coordinates
  EXPECT_EQ(taken[0].y, 16);

  // Without the pump the events reach the widget again.
  QTest::mouseClick(child, Qt::LeftButton);
  // With the pump destroyed, the click's press and release reach the child again.
  EXPECT_EQ(child->inputs, 2);
}

TEST(QtInputPumpTest, ClosingTheWindowIsReported) {
  QWidget window;
  window.show();
  platform::QtInputPump pump(&window);
  EXPECT_FALSE(pump.windowGone());
  window.close();
  EXPECT_TRUE(pump.windowGone());
}

// With a clip rectangle, the loop sees the cursor inside it: (10,400) is moved to (100,149), so
// the right and bottom edges are outside the rectangle. Without a clip the pump reports the real
// cursor position.
TEST(QtInputPumpTest, TheLoopSeesTheCursorInsideTheClipRectangle) {
  platform::QtInputPump pump(nullptr);
  pump.clipCursor(ScreenRect{100, 100, 200, 150});
  pump.setCursorPos({10, 400});
  EXPECT_EQ(pump.cursorPos(), (ScreenPoint{100, 149}));
  pump.clipCursor(std::nullopt);
  pump.setCursorPos({10, 400});
  const QPoint real = QCursor::pos();
  EXPECT_EQ(pump.cursorPos(), (ScreenPoint{real.x(), real.y()}));
}

// ---- The mode entered from the main window ----

class SearchViewTest : public MainFormTest {
 public:
  // Creates the form and finds the search box, then releases both buttons, so that a test starts
  // with no button held.
  TMainForm& start() {
    TMainForm& form = create();
    EXPECT_TRUE(form.created());
    searchBox_ = find<platform::PaintBoxWidget>("SearchPB");
    // A user starts with no button held, but the test tool keeps the buttons earlier tests left
    // pressed: a click would count as one with another button held.
    for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton}) QTest::mouseRelease(&form, held);
    return form;
  }
  // Should the mode run when it must not, both buttons end it instead of hanging the test. The
  // timer dies with the test, so it never fires into a later one.
  std::unique_ptr<QTimer> endSearchLater(int ms) {
    // If the mode runs when it should not, the timer presses both buttons to end it and records
    // that it had to.
    return later(ms, [this] {
      safetyFired_ = true;
      pressBothButtons();
    });
  }
  void pressBothButtons() {
    QTest::mousePress(searchBox_, Qt::LeftButton);
    QTest::mousePress(searchBox_, Qt::RightButton);
  }
  platform::PaintBoxWidget* searchBox_ = nullptr;
  bool safetyFired_ = false;
};

// Clicking the search box enters the mode, and the click returns only when the mode ends. The
// timer runs inside the mode's loop: it sees the search timer on and presses both buttons. The
// search view copies the main area and numeric type, and the left press zooms in by 2 pixels on
// each side of the 160-pixel view, so the width becomes 1 - 4/160 of the main width around the
// same centre.
TEST_F(SearchViewTest, ClickTakesTheMainAreaAndBothButtonsEndTheMode) {
  TMainForm& form = start();
  ASSERT_GE(form.mainFractal().GetState(), fsCalculated);
  TFracArea mainArea;
  form.mainFractal().GetArea(mainArea);
  bool timerSeen = false;
  // Runs inside the search loop's event processing.
  const auto press = later(30, [&] {
    timerSeen = form.search().searchTimerOn();
    pressBothButtons();
  });
  QTest::mouseClick(searchBox_, Qt::LeftButton);
  EXPECT_TRUE(timerSeen);
  EXPECT_FALSE(form.search().searchTimerOn());
  TFracArea searchArea;
  TFractal& search = form.views().viewFractal(ViewsFeature::ViewFractal::Search);
  search.GetArea(searchArea);
  EXPECT_EQ(search.GetNumericType(), form.mainFractal().GetNumericType());
  // Single precision at start: compared to float accuracy. The cursor rested in the centre; the
  // left press, taken one pass before the right one, zoomed in by the base step (2 pixels of the
  // 160-pixel view) on every side.
  const auto centre = [](const TFractal& f, const TFracNumber& a, const TFracNumber& b) {
    return static_cast<double>(f.NumberToFloat(a) + f.NumberToFloat(b));
  };
  const TFractal& main = form.mainFractal();
  EXPECT_NEAR(centre(search, searchArea.XL, searchArea.XR), centre(main, mainArea.XL, mainArea.XR), 1e-5);
  EXPECT_NEAR(centre(search, searchArea.YT, searchArea.YB), centre(main, mainArea.YT, mainArea.YB), 1e-5);
  const long double mainWidth = main.NumberToFloat(mainArea.XR) - main.NumberToFloat(mainArea.XL);
  const long double searchWidth = search.NumberToFloat(searchArea.XR) - search.NumberToFloat(searchArea.XL);
  EXPECT_NEAR(static_cast<double>(searchWidth), static_cast<double>(mainWidth * (1.0L - 4.0L / 160.0L)), 1e-5);
  EXPECT_GE(search.GetState(), fsCalculated);
}

// The buttons that end the mode are released over the box they were pressed on: that ends a
// click the mode took, not one that starts it again.
TEST_F(SearchViewTest, TheReleasesThatEndTheModeStartNothing) {
  // The first click enters the mode and both presses end it. Releasing them afterwards must not
  // enter the mode again, which the probe and the safety timer would detect.
  TMainForm& form = start();
  const auto press = later(30, [&] { pressBothButtons(); });
  QTest::mouseClick(searchBox_, Qt::LeftButton);
  ASSERT_FALSE(form.search().searchTimerOn());
  bool restarted = false;
  const auto probe = later(30, [&] { restarted = form.search().searchTimerOn(); });
  const auto safety = endSearchLater(300);
  QTest::mouseRelease(searchBox_, Qt::RightButton);
  QTest::mouseRelease(searchBox_, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(restarted);
  EXPECT_FALSE(safetyFired_) << "a release started the mode again";
}

// Closing the window while the mode runs ends the mode before the safety timer fires, and it also
// requests the end of the program.
TEST_F(SearchViewTest, ClosingTheWindowEndsTheMode) {
  TMainForm& form = start();
  form.show();
  const auto close = later(30, [&] { form.close(); });
  const auto safety = endSearchLater(2000);
  QTest::mouseClick(searchBox_, Qt::LeftButton);
  EXPECT_FALSE(safetyFired_) << "the mode outlived its window";
  EXPECT_FALSE(form.search().searchTimerOn());
  EXPECT_TRUE(ProgramEndRequested());
}

// A fixed-point main picture or a foreign picture makes the click do nothing. The probe, run at
// the first event turn, finds no search timer, and the search view is never calculated.
TEST_F(SearchViewTest, ClickIsIgnoredWithoutAFloatingPointMainPicture) {
  struct Case {
    const char* what;
    bool fixedPoint, foreign;
  };
  for (const Case c : {Case{"fixed point", true, false}, Case{"foreign picture", false, true}}) {
    TMainForm& form = start();
    if (c.fixedPoint) form.mainFractal().SetNumericType(ntInt128);
    form.setForeignPicture(c.foreign);
    bool entered = false;
    const auto probe = later(0, [&] { entered = form.search().searchTimerOn(); });
    const auto safety = endSearchLater(200);
    QTest::mouseClick(searchBox_, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(entered) << c.what;
    EXPECT_FALSE(safetyFired_) << c.what;
    EXPECT_LT(form.views().viewFractal(ViewsFeature::ViewFractal::Search).GetState(), fsCalculated) << c.what;
  }
}

// The default slider positions (5) give a 25 ms period and a threshold of 40. Position 10 lies
// beyond the last position and acts as 9, giving 5 and 0.
TEST_F(SearchViewTest, TrackBarsSetPeriodAndThreshold) {
  TMainForm& form = start();
  EXPECT_EQ(form.search().searchPeriod(), 25);
  EXPECT_EQ(form.search().searchThreshold(), 40);
  find<QSlider>("SearchSpeedTB")->setValue(9);
  find<QSlider>("SearchAccelTB")->setValue(10);  // beyond the last position
  EXPECT_EQ(form.search().searchPeriod(), 5);
  EXPECT_EQ(form.search().searchThreshold(), 0);
}

}  // namespace
}  // namespace qv32::testing
