// The navigation loop driven by a scripted pump: the cursor's zone, the buttons, the wheel and
// the keys make the frames the flag table names, and the loop ends as it should.
#include <QFrame>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "tests/animation/AnimFixture.h"

namespace qv32::testing {
namespace {

constexpr std::int32_t kSize = 256;
// The start area spans 4 units over 256 pixels, so one pixel is 1/64 of a unit; moves below are
// counted in pixels times this step.
constexpr long double kStep = 4.0L / kSize;

class NavigationTest : public AnimFormTest {
 public:
  TAnimForm& start() {
    TAnimForm& form = create();
    TFracParams record = records_.make(-2, 2, 2, -2, kSize, kSize);
    record.PrecisionMode = 1;
    // The record must be accepted, or the area helpers below would read another view.
    EXPECT_TRUE(form.SetStartParams(record, true));
    form.navigator().setZoomQualityPosition(kMaxZoomQuality);  // every zoom is a full calculation
    return form;
  }
  // The screen point of a place in the picture, given as a share of its width and height.
  platform::ScreenPoint at(double fx, double fy) {
    platform::PaintBoxWidget& box = form_->animPaintBox();
    const QPoint origin = box.mapToGlobal(QPoint(0, 0));
    return {origin.x() + static_cast<int>(fx * box.width()), origin.y() + static_cast<int>(fy * box.height())};
  }
  long double left() {
    TFracArea a;
    form_->view().GetArea(a);
    // Each helper reads the view's area anew and turns its number type into long double for exact
    // comparison.
    return form_->view().NumberToFloat(a.XL);
  }
  long double top() {
    TFracArea a;
    form_->view().GetArea(a);
    return form_->view().NumberToFloat(a.YT);
  }
  long double width() {
    TFracArea a;
    form_->view().GetArea(a);
    return form_->view().NumberToFloat(a.XR) - form_->view().NumberToFloat(a.XL);
  }
};

TEST_F(NavigationTest, BeginPlacesAndConfinesTheCursorAndEndGivesItBack) {
  OptionFlags = kOptionCaptureMouse;
  TAnimForm& form = start();
  {
    NavigationLoop loop(form, pump_, TDisplayMode::Plane);
    // begin() confines the cursor to the paint box, places it, disables erasing and starts the
    // info timer; end() has to undo each of these.
    loop.begin();
    platform::PaintBoxWidget& box = form.animPaintBox();
    const QPoint origin = box.mapToGlobal(QPoint(0, 0));
    ASSERT_TRUE(pump_.clip().has_value());
    EXPECT_EQ(*pump_.clip(),
              (platform::ScreenRect{origin.x(), origin.y(), origin.x() + box.width(), origin.y() + box.height()}));
    EXPECT_EQ(pump_.cursorPos(), (platform::ScreenPoint{400, 300}));
    // The zones are the outer thirds of the picture.
    const auto zones = loop.zones();
    // The edges of the outer zones are a third and two thirds of the box width, rounded to the
    // nearest pixel.
    EXPECT_EQ(zones[0], static_cast<int>(std::nearbyint(box.width() / 3.0)));
    EXPECT_EQ(zones[1], static_cast<int>(std::nearbyint(box.width() * 2 / 3.0)));
    EXPECT_FALSE(form.eraseEnabled());
    EXPECT_TRUE(form.infoPanel().timerRunning());
    pump_.push({platform::InputKind::KeyDown, platform::kKeyEscape});
    // Escape makes the pass report Finished.
    EXPECT_EQ(loop.step(), NavigationLoop::Pass::Finished);
    loop.end();
  }
  EXPECT_FALSE(pump_.clip().has_value());
  EXPECT_TRUE(form.eraseEnabled());
  EXPECT_FALSE(form.infoPanel().timerRunning());

  OptionFlags = 0;
  // The clip is cleared and the calls counted before the second loop, so any clip call it made
  // would show up.
  pump_.clipCursor(std::nullopt);
  const std::size_t calls = pump_.clipCalls().size();
  NavigationLoop free(form, pump_, TDisplayMode::Plane);
  free.begin();
  free.end();
  EXPECT_EQ(pump_.clipCalls().size(), calls);  // without the option the cursor stays free
}

// Example: zooming in with the left button moves each edge one pixel inwards, so the width goes
// from 256 to 254 pixels, left +1 and top -1; in the bottom-right corner the right and down moves
// add one pixel more, giving 2 and -2.
TEST_F(NavigationTest, CursorZonesAndButtonsMakeTheFrames) {
  const struct {
    const char* name;
    double fx, fy;
    bool leftButton, rightButton;
    TNavFlags flags;
    long double dx, dy;  // pixels the window's left and top edges move
    long double scale;   // new width / old width
  } cases[] = {
      {"centre", 0.5, 0.5, false, false, 0, 0, 0, 1},
      {"left", 0.1, 0.5, false, false, kNavLeft, -1, 0, 1},
      {"right", 0.9, 0.5, false, false, kNavRight, 1, 0, 1},
      {"top", 0.5, 0.1, false, false, kNavUp, 0, 1, 1},
      {"bottom", 0.5, 0.9, false, false, kNavDown, 0, -1, 1},
      {"top left corner", 0.05, 0.05, false, false, kNavLeft | kNavUp, -1, 1, 1},
      {"left button in the centre", 0.5, 0.5, true, false, kNavZoomIn, 1, -1, 254.0L / 256},
      {"right button in the centre", 0.5, 0.5, false, true, kNavZoomOut, -1, 1, 258.0L / 256},
      {"left button in the bottom right", 0.95, 0.95, true, false, kNavZoomIn | kNavRight | kNavDown, 2, -2,
       254.0L / 256},
  };
  for (const auto& c : cases) {
    TAnimForm& form = start();
    NavigationLoop loop(form, pump_, TDisplayMode::Plane);
    loop.begin();
    pump_.setCursorPos(at(c.fx, c.fy));
    if (c.leftButton) pump_.push({platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft});
    if (c.rightButton) pump_.push({platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseRight});
    const long double l0 = left(), t0 = top(), w0 = width();
    const std::int32_t frames = form.session().FrameCount.load();
    const NavigationLoop::Pass pass = loop.step();
    EXPECT_EQ(loop.lastFlags2D(), c.flags) << c.name;
    // A frame is sent only when some flag is set, and a pass is Busy when a flag is set or a
    // button is down.
    EXPECT_EQ(form.session().FrameCount.load(), frames + (c.flags != 0 ? 1 : 0)) << c.name;
    EXPECT_EQ(pass, c.flags != 0 || c.leftButton || c.rightButton ? NavigationLoop::Pass::Busy
                                                                   : NavigationLoop::Pass::Idle)
        << c.name;
    EXPECT_EQ(left(), l0 + c.dx * kStep) << c.name;
    EXPECT_EQ(top(), t0 + c.dy * kStep) << c.name;
    EXPECT_EQ(width(), w0 * c.scale) << c.name;
    loop.end();
    // Each case starts from a fresh window, so moves from earlier cases cannot add up.
    form_.reset();
  }
}

TEST_F(NavigationTest, BothButtonsOrEscapeEndTheLoop) {
  TAnimForm& form = start();
  NavigationLoop loop(form, pump_, TDisplayMode::Plane);
  loop.begin();
  pump_.setCursorPos(at(0.5, 0.5));
  pump_.push({platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft});
  pump_.push({platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseRight});
  // Each step takes one event: the first sees only the left button and zooms in, the second sees
  // both and ends the loop.
  EXPECT_EQ(loop.step(), NavigationLoop::Pass::Busy);  // zooms in while only the left is down
  EXPECT_EQ(loop.step(), NavigationLoop::Pass::Finished);
  loop.end();
  // The view's record after the loop is the one the main window takes back.
  TFracParams current, viewRecord;
  form.GetCurrentParams(current);
  form.view().GetParams(viewRecord);
  EXPECT_EQ(current.XL, viewRecord.XL);
  EXPECT_EQ(current.YB, viewRecord.YB);
  // The zoom moved the left edge, so the record taken back is not the start record.
  EXPECT_NE(form.view().NumberToFloat(current.XL), -2.0L);
}

TEST_F(NavigationTest, WheelAndArrowKeysMoveTheTrackbarsAndSendTheirFrames) {
  TAnimForm& form = start();
  NavigationLoop loop(form, pump_, TDisplayMode::Plane);
  loop.begin();
  pump_.setCursorPos(at(0.5, 0.5));
  const std::int32_t frames = form.session().FrameCount.load();
  pump_.push({platform::InputKind::Wheel, 0, 0, 0, 0, 1});
  loop.step();
  // One wheel notch up raises the steps from 1 to 2 on both the trackbar and the frame maker.
  EXPECT_EQ(form.frames().steps(), 2);
  EXPECT_EQ(form.navigator().stepsPosition(), 2);
  // One frame from the trackbar's handler, one from the loop.
  EXPECT_EQ(form.session().FrameCount.load(), frames + 2);
  pump_.push({platform::InputKind::Wheel, 0, 0, 0, 0, -1});
  loop.step();
  pump_.push({platform::InputKind::Wheel, 0, 0, 0, 0, -1});
  loop.step();
  // The two notches down stop at 1 instead of going below it; the flags of the last pass are
  // kNavSetSteps.
  EXPECT_EQ(form.frames().steps(), 1);  // held at the minimum
  EXPECT_EQ(loop.lastFlags2D(), kNavSetSteps);

  pump_.push({platform::InputKind::KeyDown, 0x25});  // left arrow
  loop.step();
  EXPECT_EQ(form.navigator().zoomQualityPosition(), kMaxZoomQuality - 1);
  EXPECT_EQ(form.frames().zoomQuality(), kMaxZoomQuality - 1);
  EXPECT_EQ(form.frames().zoomMethod(), 2);
  pump_.push({platform::InputKind::KeyDown, 0x27});  // right arrow
  loop.step();
  pump_.push({platform::InputKind::KeyDown, 0x27});
  loop.step();
  // After one step down, two right arrows bring the zoom quality back to its maximum, where the
  // second press is held.
  EXPECT_EQ(form.frames().zoomQuality(), kMaxZoomQuality);
  EXPECT_EQ(loop.lastFlags2D(), kNavSetQuality);
  loop.end();
}

TEST_F(NavigationTest, IdlePassesCountIdleSecondsUntilTheNextInput) {
  TAnimForm& form = start();
  // Idle seconds are counted only while recording, so the session is marked as recording first.
  form.session().Recording.store(true);
  NavigationLoop loop(form, pump_, TDisplayMode::Plane);
  loop.begin();
  pump_.setCursorPos(at(0.5, 0.5));
  EXPECT_EQ(loop.step(), NavigationLoop::Pass::Idle);
  // Two seconds of ticks at 500 ms while idle and recording.
  for (int tick = 0; tick < 4; ++tick) form.infoPanel().AnimTimerTick();
  EXPECT_EQ(form.session().IdleSeconds.load(), 2);
  EXPECT_EQ(form.session().Seconds.load(), 2);
  pump_.setCursorPos(at(0.05, 0.5));
  // The cursor in the left zone makes a busy pass, which sets the idle count back to 0.
  EXPECT_EQ(loop.step(), NavigationLoop::Pass::Busy);
  EXPECT_EQ(form.session().IdleSeconds.load(), 0);
  // Not idle: the seconds go on, the idle count does not.
  for (int tick = 0; tick < 2; ++tick) form.infoPanel().AnimTimerTick();
  EXPECT_EQ(form.session().IdleSeconds.load(), 0);
  loop.end();
}

TEST_F(NavigationTest, NavigatorButtonsSendTheirFlags) {
  const struct {
    const char* name;
    std::int32_t index;
    long double dx, dy;
  } cases[] = {
      {"7", 0, -1, 1}, {"8", 1, 0, 1},  {"9", 2, 1, 1},   {"4", 3, -1, 0},
      {"6", 4, 1, 0},  {"1", 5, -1, -1}, {"2", 6, 0, -1}, {"3", 7, 1, -1},
  };
  for (const auto& c : cases) {
    TAnimForm& form = start();
    form.navigator().setStepsPosition(3);
    const long double l0 = left(), t0 = top();
    form.navigator().NavButtonClick(c.index);
    EXPECT_EQ(left(), l0 + 3 * c.dx * kStep) << c.name;
    EXPECT_EQ(top(), t0 + 3 * c.dy * kStep) << c.name;
    TFracParams current;
    form.GetCurrentParams(current);
    // A button's move reaches the window's current record too, not only the view.
    EXPECT_EQ(form.view().NumberToFloat(current.XL), left()) << c.name;
    form_.reset();
  }
  TAnimForm& form = start();
  const long double w0 = width();
  // The middle button on the zoom button changes nothing.
  form.navigator().NavZoomSBMouseDown(Qt::MiddleButton);
  EXPECT_EQ(width(), w0);
  form.navigator().NavZoomSBMouseDown(Qt::LeftButton);
  EXPECT_LT(width(), w0);
  form.navigator().NavZoomSBMouseDown(Qt::RightButton);
  // With the factors of the zone test, one right click after the left one gives 254 × 258 / 65536,
  // still below w0, so two are needed to pass it.
  form.navigator().NavZoomSBMouseDown(Qt::RightButton);
  EXPECT_GT(width(), w0);
}

TEST_F(NavigationTest, TheWindowsOwnInputDrivesTheLoopUntilEscape) {
  ScreenColorMode = 4;
  AnimFormHost host;
  host.screenSize = [] { return QSize(800, 600); };
  host.manualTimer = true;
  form_ = std::make_unique<TAnimForm>(host);  // no scripted input: the window's own
  TAnimForm& form = *form_;
  form.show();
  auto* mainPanel = find<QFrame>("MainPanel");
  bool panelHidden = false;
  bool erasing = true;
  // The single shot runs inside the loop that NavigateBtnClick starts, so it sees the window as
  // the loop shows it: main panel hidden and erasing off.
  QTimer::singleShot(0, &form, [&] {
    panelHidden = mainPanel->isHidden();
    erasing = form.eraseEnabled();
    QTest::keyClick(&form, Qt::Key_Left);  // lowers the zoom quality
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  const std::int32_t quality = form.frames().zoomQuality();
  form.navigator().NavigateBtnClick();
  EXPECT_TRUE(panelHidden);
  EXPECT_FALSE(erasing);
  // The left arrow, sent through the window's own key events, lowered the zoom quality by one
  // before Escape ended the loop.
  EXPECT_EQ(form.frames().zoomQuality(), quality - 1);
  EXPECT_FALSE(mainPanel->isHidden());
  EXPECT_TRUE(form.eraseEnabled());
  EXPECT_FALSE(form.infoPanel().timerRunning());
}

// A window that is closed or hidden has no input any more: its loops end by themselves, both the
// navigation and the scout's. Should one run on, Escape ends it after a while so that the test
// can tell.
TEST_F(NavigationTest, ALoopEndsWhenItsWindowIsClosedOrHidden) {
  ScreenColorMode = 4;
  const struct {
    const char* name;
    void (*leave)(TAnimForm&);
    void (*loop)(TAnimForm&);
  } cases[] = {
      {"navigation, closed", [](TAnimForm& f) { f.close(); }, [](TAnimForm& f) { f.navigator().NavigateBtnClick(); }},
      {"navigation, hidden", [](TAnimForm& f) { f.hide(); }, [](TAnimForm& f) { f.navigator().NavigateBtnClick(); }},
      {"scout, closed", [](TAnimForm& f) { f.close(); }, [](TAnimForm& f) { f.specialNavigation().ScoutPBMouseDown(); }},
      {"scout, hidden", [](TAnimForm& f) { f.hide(); }, [](TAnimForm& f) { f.specialNavigation().ScoutPBMouseDown(); }},
  };
  for (const auto& c : cases) {
    AnimFormHost host;
    host.screenSize = [] { return QSize(800, 600); };
    host.manualTimer = true;
    form_ = std::make_unique<TAnimForm>(host);  // the window's own input
    TAnimForm& form = *form_;
    form.show();
    bool escaped = false;
    // The window is closed or hidden from inside the loop, once the loop runs its events.
    QTimer::singleShot(0, &form, [&] { c.leave(form); });
    // Escape after 2 s ends a loop that did not stop by itself; escaped then marks the case as
    // failed.
    QTimer::singleShot(2000, &form, [&] {
      escaped = true;
      QTest::keyClick(&form, Qt::Key_Escape);
    });
    // Returns only when the loop has ended, so the checks below run after it.
    c.loop(form);
    EXPECT_FALSE(escaped) << c.name << ": the loop ran on until Escape";
    EXPECT_TRUE(form.eraseEnabled()) << c.name;
    form_.reset();
  }
}

}  // namespace
}  // namespace qv32::testing
