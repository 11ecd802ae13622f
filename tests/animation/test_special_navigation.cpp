// The special navigation: the scout preview panned by a scripted cursor, its zones and waits,
// the cursor kept inside it while it runs, and the flight of the view to the scout's place with
// the frames it makes, read back from the recorder's raw code.
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "engine/ZoomPan.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "tests/animation/AnimFixture.h"
#include "tests/support/AreaOf.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int32_t kSize = 256;
constexpr std::int32_t kScout = 98;
// The view: 0.5 wide over 256 pixels, so a view pixel is 1/512 exactly.
constexpr long double kPixel = 0.5L / kSize;

using Area = FloatArea;

class SpecialNavigationTest : public AnimFormTest {
 public:
  TAnimForm& start(TNumericType type = ntDouble, bool calculate = true, std::int32_t size = kSize) {
    TAnimForm& form = create();
    const long double extent = kPixel * size;
    TFracParams record = records_.make(-1.0L, -1.0L + extent, extent / 2, -extent / 2, size, size, type);
    record.PrecisionMode = 1;
    form.SetStartParams(record, calculate);
    return form;
  }
  platform::ScreenPoint scoutOrigin() {
    const QPoint origin = form_->specialNavigation().scoutPaintBox().mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y()};
  }
  void cursorAt(std::int32_t x, std::int32_t y) {
    const platform::ScreenPoint o = scoutOrigin();
    pump_.setCursorPos({o.x + x, o.y + y});
  }
  // Places the scout `dx`, `dy` view pixels away from the view (right and up positive).
  void moveScout(long double dx, long double dy) {
    TFractal& scout = form_->specialNavigation().scout();
    const Area v = AreaOf(form_->view());
    TFracArea a;
    scout.FloatToNumber(a.XL, v.xl + dx * kPixel);
    scout.FloatToNumber(a.XR, v.xr + dx * kPixel);
    scout.FloatToNumber(a.YT, v.yt + dy * kPixel);
    scout.FloatToNumber(a.YB, v.yb + dy * kPixel);
    scout.SetArea(a);
  }
  // Steps set before recording starts, so only the flight's frames are recorded.
  void recordFlight(std::int32_t steps) {
    form_->navigator().setStepsPosition(steps);
    form_->session().AnimRecord.Kind = 1;
    form_->session().AnimRecord.Instructions.clear();
    form_->session().Recording.store(true);
  }
  static Bytes Frames(std::initializer_list<std::uint8_t> flags) {
    Bytes raw;
    for (const std::uint8_t f : flags) raw.insert(raw.end(), {f, 0});
    return raw;
  }
};

TEST_F(SpecialNavigationTest, GroupsSwapPlacesAndTheOrderFollowsTheMode) {
  start();
  auto* navigation = find<QGroupBox>("NavigationGB");
  auto* scout = find<QGroupBox>("ScoutGB");
  auto* order = find<QGroupBox>("ScoutOrderRG");
  EXPECT_FALSE(navigation->isHidden());
  EXPECT_TRUE(scout->isHidden());
  EXPECT_FALSE(order->isEnabled());
  // A press on the group itself, beside its controls.
  QTest::mouseClick(navigation, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_TRUE(navigation->isHidden());
  EXPECT_FALSE(scout->isHidden());
  find<QRadioButton>("ScoutSeparRB")->click();
  EXPECT_TRUE(order->isEnabled());
  find<QRadioButton>("ScoutSimultRB")->click();
  EXPECT_FALSE(order->isEnabled());
  QTest::mouseClick(scout, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_FALSE(navigation->isHidden());
  EXPECT_TRUE(scout->isHidden());
}

TEST_F(SpecialNavigationTest, AViewNotCalculatedOrInFixedPointIgnoresTheScout) {
  const struct {
    const char* what;
    TNumericType type;
    bool calculate;
  } cases[]{{"not calculated", ntDouble, false}, {"fixed point", ntInt128, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimForm& form = start(c.type, c.calculate, 64);
    const std::size_t clips = pump_.clipCalls().size();
    const std::size_t queued = pump_.pending();
    pump_.push({platform::InputKind::KeyDown, platform::kKeyEscape});
    form.specialNavigation().ScoutPBMouseDown();
    EXPECT_EQ(pump_.clipCalls().size(), clips);
    EXPECT_EQ(pump_.pending(), queued + 1);  // no loop took the key
    EXPECT_NE(form.specialNavigation().scout().GetWidth(), kScout);
  }
}

TEST_F(SpecialNavigationTest, PressConfinesTheCursorToTheScoutCopiesTheViewAndEndReleasesIt) {
  TAnimForm& form = start();
  pump_.push({platform::InputKind::KeyDown, platform::kKeyEscape});
  QTest::mousePress(&form.specialNavigation().scoutPaintBox(), Qt::LeftButton);
  const platform::ScreenPoint o = scoutOrigin();
  ASSERT_EQ(pump_.clipCalls().size(), 2u);
  EXPECT_EQ(pump_.clipCalls()[0], (platform::ScreenRect{o.x, o.y, o.x + kScout, o.y + kScout}));
  EXPECT_FALSE(pump_.clipCalls()[1].has_value());
  EXPECT_EQ(pump_.cursorPos(), (platform::ScreenPoint{o.x + kScout / 2, o.y + kScout / 2}));
  EXPECT_EQ(form.specialNavigation().scout().GetWidth(), kScout);
  EXPECT_EQ(form.specialNavigation().scout().GetHeight(), kScout);
  EXPECT_GE(form.specialNavigation().scout().GetState(), fsCalculated);
  const Area v = AreaOf(form.view()), s = AreaOf(form.specialNavigation().scout());
  EXPECT_EQ(s.xl, v.xl);
  EXPECT_EQ(s.xr, v.xr);
  EXPECT_EQ(s.yt, v.yt);
  EXPECT_EQ(s.yb, v.yb);
  EXPECT_TRUE(form.eraseEnabled());
}

TEST_F(SpecialNavigationTest, CursorZonesPanTheScoutByOnePixelAndWaitByTheDistanceFromTheEdge) {
  TAnimForm& form = start();
  ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
  ScoutLoop loop(form, pump_);
  loop.begin();
  // i * 98 / 6 rounded.
  EXPECT_EQ(loop.xZones(), (std::array<std::int32_t, 5>{16, 33, 49, 65, 82}));
  EXPECT_EQ(loop.yZones(), (std::array<std::int32_t, 5>{16, 33, 49, 65, 82}));
  EXPECT_FALSE(form.eraseEnabled());

  const struct {
    std::int32_t x, y;
    std::uint32_t directions;
    std::int32_t delay;
  } cases[]{
      {0, 49, kScrollLeft, 1},
      {16, 49, kScrollLeft, 25},
      {17, 49, kScrollLeft, 250},
      {33, 49, kScrollLeft, 250},
      {34, 49, 0, 0},
      {64, 60, 0, 0},
      {65, 49, kScrollRight, 250},
      {82, 49, kScrollRight, 25},
      {97, 49, kScrollRight, 1},
      {49, 0, kScrollUp, 1},
      {49, 97, kScrollDown, 1},
      {49, 20, kScrollUp, 250},
      {0, 30, kScrollLeft | kScrollUp, 250},
      {97, 90, kScrollRight | kScrollDown, 25},
      {5, 5, kScrollLeft | kScrollUp, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    cursorAt(c.x, c.y);
    const Area before = AreaOf(form.specialNavigation().scout());
    const long double pixelX = (before.xr - before.xl) / kScout;
    const long double pixelY = (before.yt - before.yb) / kScout;
    EXPECT_EQ(loop.step(), c.directions != 0 ? ScoutLoop::Pass::Busy : ScoutLoop::Pass::Idle);
    EXPECT_EQ(loop.lastDirections(), c.directions);
    EXPECT_EQ(loop.lastDelay(), c.delay);
    const Area after = AreaOf(form.specialNavigation().scout());
    const long double dx = (c.directions & kScrollLeft) != 0 ? -pixelX : (c.directions & kScrollRight) != 0 ? pixelX : 0;
    const long double dy = (c.directions & kScrollUp) != 0 ? pixelY : (c.directions & kScrollDown) != 0 ? -pixelY : 0;
    EXPECT_NEAR(static_cast<double>(after.xl - before.xl), static_cast<double>(dx), 1e-12);
    EXPECT_NEAR(static_cast<double>(after.yt - before.yt), static_cast<double>(dy), 1e-12);
  }
  loop.end();
  EXPECT_TRUE(form.eraseEnabled());
  EXPECT_FALSE(pump_.clip().has_value());
}

TEST_F(SpecialNavigationTest, TheScoutPictureOfAFourToThreeViewIsACentredBand) {
  TAnimForm& form = create();
  TFracParams record = records_.make(-1.0L, -0.5L, 0.1875L, -0.1875L, 256, 192, ntDouble);
  record.PrecisionMode = 1;
  ASSERT_TRUE(form.SetStartParams(record, true));
  ASSERT_TRUE(form.displayModes().is4x3());
  ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
  ScoutLoop loop(form, pump_);
  loop.begin();
  // Height 98 * 3 div 4 = 73, top (98 - 73) div 2 = 12.
  EXPECT_EQ(loop.pictureRect(), (platform::ScreenRect{0, 12, 98, 85}));
  // Each pass draws the scout into the band only; above and below stays the black background.
  loop.step();
  const QImage& shown = form.specialNavigation().scoutPaintBox().surface();
  const auto blackRow = [&shown](int y) {
    for (int x = 0; x < shown.width(); ++x) {
      if ((shown.pixel(x, y) & 0xFFFFFFu) != 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(blackRow(11));
  EXPECT_TRUE(blackRow(85));
  EXPECT_FALSE(blackRow(12));
  EXPECT_FALSE(blackRow(84));
}

TEST_F(SpecialNavigationTest, BothButtonsOrEscapeEndTheLoopAndOneButtonDoesNot) {
  const struct {
    const char* what;
    std::vector<platform::InputEvent> events;
    std::size_t finishedAfter;  // 0: never
  } cases[]{
      {"escape", {{platform::InputKind::KeyDown, platform::kKeyEscape}}, 1},
      {"left then right",
       {{platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft},
        {platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseRight}},
       2},
      {"left released before right",
       {{platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft},
        {platform::InputKind::MouseUp, 0, 0, 0, platform::kMouseLeft},
        {platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseRight}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimForm& form = start();
    ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
    ScoutLoop loop(form, pump_);
    loop.begin();
    for (const platform::InputEvent& e : c.events) pump_.push(e);
    std::size_t finished = 0;
    for (std::size_t pass = 1; pass <= c.events.size() + 1 && finished == 0; ++pass) {
      if (loop.step() == ScoutLoop::Pass::Finished) finished = pass;
    }
    EXPECT_EQ(finished, c.finishedAfter);
  }
}

TEST_F(SpecialNavigationTest, SpaceFliesTheViewToTheScoutAndTheWindowKeepsTheNewPlace) {
  TAnimForm& form = start();
  ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
  recordFlight(2);
  {
    ScoutLoop loop(form, pump_);
    loop.begin();
    cursorAt(0, 49);  // three scout pixels to the left
    for (int i = 0; i < 3; ++i) loop.step();
    cursorAt(49, 49);
    pump_.push({platform::InputKind::KeyDown, platform::kKeySpace});
    loop.step();
    pump_.push({platform::InputKind::KeyDown, platform::kKeyEscape});
    EXPECT_EQ(loop.step(), ScoutLoop::Pass::Finished);
  }
  const Area v = AreaOf(form.view()), s = AreaOf(form.specialNavigation().scout());
  // Reached with the last frame of two view pixels, not before.
  EXPECT_LE(v.xl, s.xl);
  EXPECT_GT(v.xl + 2 * kPixel, s.xl);
  const long double scoutShift = 3 * (0.5L / kScout);
  const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(scoutShift / (2 * kPixel))));
  EXPECT_EQ(form.session().AnimRecord.Instructions.size(), 2 * frames);
  for (std::size_t i = 0; i < form.session().AnimRecord.Instructions.size(); i += 2)
    EXPECT_EQ(form.session().AnimRecord.Instructions[i], kNavLeft);
  TFracParams current;
  form.GetCurrentParams(current);
  EXPECT_EQ(form.view().NumberToFloat(current.XL), v.xl);
}

// Input that arrives while the scout loop sleeps between two pans, one event per sleep. Once the
// script is used up, a loop still running after kSpareSleeps closes the window, so that input
// the loop lost fails the test instead of leaving it running for ever.
class ArrivingDuringThePace final : public platform::InputPump {
 public:
  static constexpr int kSpareSleeps = 200;

  ArrivingDuringThePace(platform::ScriptedInputPump& queue, std::vector<platform::InputEvent> script, QWidget& window)
      : queue_(queue), script_(script.begin(), script.end()), window_(window) {}

  std::optional<platform::InputEvent> nextEvent() override { return queue_.nextEvent(); }
  void waitForInput(std::optional<platform::MonotonicTime> deadline) override {
    if (!script_.empty()) {
      queue_.push(script_.front());
      script_.pop_front();
    } else if (++spare_ > kSpareSleeps && !closed_) {
      closed_ = true;
      window_.close();
    } else {
      queue_.waitForInput(deadline);
    }
  }
  [[nodiscard]] platform::ScreenPoint cursorPos() const override { return queue_.cursorPos(); }
  void setCursorPos(platform::ScreenPoint position) override { queue_.setCursorPos(position); }
  void clipCursor(std::optional<platform::ScreenRect> area) override { queue_.clipCursor(area); }

  [[nodiscard]] bool closedTheWindow() const { return closed_; }

 private:
  platform::ScriptedInputPump& queue_;
  std::deque<platform::InputEvent> script_;
  QWidget& window_;
  int spare_ = 0;
  bool closed_ = false;
};

// The scout pans while the cursor rests at its edge and sleeps between the pans; what the user
// presses meanwhile waits for the loop, which acts on it at its next pass.
TEST_F(SpecialNavigationTest, InputArrivingWhileTheScoutPansIsActedUpon) {
  using platform::InputKind;
  const struct {
    const char* what;
    std::vector<platform::InputEvent> arriving;
    bool flies;  // the view flies to the scout
  } cases[]{
      {"escape", {{InputKind::KeyDown, platform::kKeyEscape}}, false},
      {"both buttons",
       {{InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft}, {InputKind::MouseDown, 0, 0, 0, platform::kMouseRight}},
       false},
      {"space, then escape",
       {{InputKind::KeyDown, platform::kKeySpace}, {InputKind::KeyDown, platform::kKeyEscape}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimForm& form = start();
    ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
    cursorAt(0, 49);  // at the left edge: a pan each millisecond
    const Area before = AreaOf(form.view());
    ArrivingDuringThePace pump(pump_, c.arriving, form);
    form.specialNavigation().ScoutNavigate(pump);
    EXPECT_FALSE(pump.closedTheWindow()) << "the loop lost what arrived while it slept";
    EXPECT_EQ(AreaOf(form.view()).xl < before.xl, c.flies);
  }
}

struct FlightCase {
  const char* what;
  bool separate;
  bool yFirst;
  long double dx, dy;  // view pixels, right and up positive
  Bytes frames;
};

TEST_F(SpecialNavigationTest, FlightMakesTheFramesOfItsMode) {
  const std::vector<FlightCase> cases{
      // Only X differs: simultaneous is impossible, so the view flies straight.
      {"only x, simultaneous chosen", false, false, 10.5L, 0, Frames({0x10, 0x10, 0x10, 0x10, 0x10, 0x10})},
      // Twice as far horizontally: a horizontal step, then a diagonal one, in turn.
      {"r = 2", false, false, 8.5L, -4.25L, Frames({0x10, 0x50, 0x10, 0x50, 0x10, 0x40})},
      // Twice as far vertically: vertical steps, with a diagonal one every second frame.
      {"r = 1/2", false, false, -4.25L, 8.5L, Frames({0x20, 0x28, 0x20, 0x28, 0x20, 0x08})},
      {"separate x first", true, false, 3, 3, Frames({0x10, 0x10, 0x20, 0x20})},
      {"separate y first", true, true, 3, 3, Frames({0x20, 0x20, 0x10, 0x10})},
      {"separate, target left and down", true, false, -5, -1, Frames({0x08, 0x08, 0x08, 0x40})},
  };
  for (const FlightCase& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimForm& form = start();
    ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
    if (c.separate) find<QRadioButton>("ScoutSeparRB")->click();
    if (c.yFirst) find<QRadioButton>("ScoutYXRB")->click();
    moveScout(c.dx, c.dy);
    recordFlight(2);
    form.specialNavigation().ScoutApply();
    EXPECT_EQ(form.session().AnimRecord.Instructions, c.frames);
  }
}

TEST_F(SpecialNavigationTest, AFlightWhoseFramesCannotMoveTheViewGivesUp) {
  // A 16-pixel view cannot be panned by 8 pixels: the frame step leaves it where it is.
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate" : "simultaneous");
    TAnimForm& form = start(ntDouble, true, 16);
    ASSERT_TRUE(form.specialNavigation().ScoutPrepare(pump_));
    if (separate) find<QRadioButton>("ScoutSeparRB")->click();
    form.navigator().setStepsPosition(8);
    const Area before = AreaOf(form.view());
    moveScout(3.5L, 1.5L);
    form.specialNavigation().ScoutApply();
    const Area after = AreaOf(form.view());
    EXPECT_EQ(after.xl, before.xl);
    EXPECT_EQ(after.yt, before.yt);
  }
}

}  // namespace
}  // namespace qv32::testing
