// The live navigation loop, the navigator buttons and the steps and zoom-quality trackbars.
#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/DisplayModes.h"
#include "animation/FrameSteps.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

namespace {

using platform::kKeyLeft;
using platform::kKeyPageDown;
using platform::kKeyPageUp;
using platform::kKeyRight;

// One notch of a trackbar; the slider keeps to its range, and a value it already holds changes
// nothing and signals nothing.
void nudge(QSlider& trackbar, int notches) { trackbar.setValue(trackbar.value() + notches); }

// Rounds size·sixths/6 to the nearest whole pixel; for a 640-wide picture, 2 sixths gives 213.33 →
// 213 and 4 sixths gives 426.67 → 427.
std::int32_t Zone(std::int32_t size, std::int32_t sixths) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(size) * sixths / 6.0));
}

// Flags of the navigator buttons "&7" "&8" "&9" "&4" "&6" "&1" "&2" "&3": 2D/3D relief, 3D/4D shaded.
constexpr std::array<std::array<TNavFlags, 2>, 8> kNavButtonFlags{{
    {kNavLeft | kNavUp, kTurnZBack | kTurnYBack},
    {kNavUp, kTurnZBack},
    {kNavRight | kNavUp, kTurnZBack | kTurnYForward},
    {kNavLeft, kTurnYBack},
    {kNavRight, kTurnYForward},
    {kNavLeft | kNavDown, kTurnZForward | kTurnYBack},
    {kNavDown, kTurnZForward},
    {kNavRight | kNavDown, kTurnZForward | kTurnYForward},
}};

// "&5" tells the buttons apart: left zooms in, right zooms out.
class ZoomButtonPress final : public QObject {
 public:
  // Parented to the button, so the filter is destroyed with it and needs no owner of its own.
  ZoomButtonPress(QWidget* button, TNavigator& navigator) : QObject(button), navigator_(navigator) {
    button->installEventFilter(this);
  }

 protected:
  // Every mouse press on "&5" is handed to the navigator and consumed, so the button's own press
  // handling never sees it; all other events pass through unchanged.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    navigator_.NavZoomSBMouseDown(static_cast<QMouseEvent*>(event)->button());
    return true;
  }

 private:
  TNavigator& navigator_;
};

}  // namespace

// ---- The loop ----

NavigationLoop::NavigationLoop(TAnimForm& form, platform::InputPump& pump, TDisplayMode mode)
    : form_(form), pump_(pump), mode_(mode) {}

// end() is guarded by began_, so a loop already ended explicitly does nothing a second time here.
NavigationLoop::~NavigationLoop() { end(); }

// The picture's screen origin is kept so that step() can turn screen cursor positions into picture
// coordinates; the cursor is then centred so the first pass starts in the middle zone.
void NavigationLoop::begin() {
  form_.keepBackground(true);
  platform::PaintBoxWidget& box = form_.animPaintBox();
  const QPoint origin = box.mapToGlobal(QPoint(0, 0));
  origin_ = {origin.x(), origin.y()};
  if ((OptionFlags & kOptionCaptureMouse) != 0)
    pump_.clipCursor(platform::ScreenRect{origin.x(), origin.y(), origin.x() + box.width(), origin.y() + box.height()});
  // The window lies over its screen from the screen's origin, and that screen need not be the first.
  const QSize screen = form_.screenSize();
  const QPoint centre = form_.mapToGlobal(QPoint(0, 0)) + QPoint(screen.width() / 2, screen.height() / 2);
  pump_.centreCursor({centre.x(), centre.y()});
  // The zones split the picture into thirds: cursor x below x2_ is the left zone, above x4_ the
  // right zone, and between them no horizontal move; y works the same way.
  x2_ = Zone(box.width(), 2);
  x4_ = Zone(box.width(), 4);
  y2_ = Zone(box.height(), 2);
  y4_ = Zone(box.height(), 4);
  // Both counters restart at zero so that idle time and frame counting cover only this loop.
  form_.session().IdleSeconds.store(0);
  form_.session().FrameCount.store(0);
  left_ = right_ = false;
  began_ = true;
  form_.infoPanel().SetTimer(true);
}

// NoteIdle(false) ends any idle stretch and records its pause if it lasted long enough; the rest
// undoes begin() and hands the final view to the window.
void NavigationLoop::end() {
  if (!began_) return;
  began_ = false;
  form_.navigator().NoteIdle(false);
  form_.infoPanel().SetTimer(false);
  if ((OptionFlags & kOptionCaptureMouse) != 0) pump_.clipCursor(std::nullopt);
  form_.TakeViewParams();
  form_.keepBackground(false);
}

// Maps one event onto the held-button state or the pass's flag words; held buttons persist across
// passes, flags do not.
void NavigationLoop::take(const platform::InputEvent& e) {
  using platform::InputKind;
  switch (e.kind) {
    case InputKind::MouseDown:
    case InputKind::DoubleClick:  // the second press of a double click
      if ((e.buttons & platform::kMouseLeft) != 0) left_ = true;
      if ((e.buttons & platform::kMouseRight) != 0) right_ = true;
      break;
    case InputKind::MouseUp:
      if ((e.buttons & platform::kMouseLeft) != 0) left_ = false;
      if ((e.buttons & platform::kMouseRight) != 0) right_ = false;
      break;
    case InputKind::Wheel:
      // A wheel event moves Steps by exactly one notch whatever its delta, and the steps flags are
      // set even for a zero delta, so the current steps still go out as a frame.
      if (e.delta != 0) nudge(*form_.navigator().StepsTB, e.delta > 0 ? 1 : -1);
      flags2D_ |= kNavSetSteps;
      flags3D_ |= kNavSetSteps3D;
      break;
    case InputKind::KeyDown:
      switch (e.key) {
        case platform::kKeyEscape:
          // Marks both buttons as held, which step() treats the same as pressing both mouse
          // buttons: the loop finishes.
          left_ = right_ = true;
          break;
        case kKeyLeft:
          if (mode_ == TDisplayMode::Plane) {
            nudge(*form_.navigator().ZoomQualityTB, -1);
            flags2D_ |= kNavSetQuality;
          }
          break;
        case kKeyRight:
          if (mode_ == TDisplayMode::Plane) {
            nudge(*form_.navigator().ZoomQualityTB, 1);
            flags2D_ |= kNavSetQuality;
          }
          break;
        case kKeyPageUp:
          // Shaded mode turns about X, the relief modes about Y.
          flags3D_ |= mode_ == TDisplayMode::Shaded ? kTurnXForward : kTurnYForward;
          break;
        case kKeyPageDown:
          flags3D_ |= mode_ == TDisplayMode::Shaded ? kTurnXBack : kTurnYBack;
          break;
        case platform::kKeyPlus:
          flags3D_ |= kNavReliefUp;
          break;
        case platform::kKeyMinus:
          flags3D_ |= kNavReliefDown;
          break;
        default:
          break;
      }
      break;
    default:
      break;  // taken and dropped
  }
}

// The flag words start empty each pass, so they describe only this pass's event, the buttons still
// held and the cursor's zone.
NavigationLoop::Pass NavigationLoop::step() {
  flags2D_ = 0;
  flags3D_ = 0;
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  if (event) take(*event);
  // Checked before any flags are built, so the finishing pass makes no frame.
  if (left_ && right_) return Pass::Finished;

  if (left_) {
    flags2D_ |= kNavZoomIn;
    flags3D_ |= kNavZoomIn;
  } else if (right_) {
    flags2D_ |= kNavZoomOut;
    flags3D_ |= kNavZoomOut;
  }
  const platform::ScreenPoint cursor = pump_.cursorPos();
  const std::int32_t x = cursor.x - origin_.x;
  const std::int32_t y = cursor.y - origin_.y;
  const bool shaded = mode_ == TDisplayMode::Shaded;
  // A corner zone sets two flags at once; for example x=100, y=50 in a 640×480 picture (x2_=213,
  // y2_=160) gives kNavLeft|kNavUp, and in shaded mode kTurnYBack|kTurnZForward.
  if (x < x2_) {
    flags2D_ |= kNavLeft;
    flags3D_ |= shaded ? kTurnYBack : kTurnZForward;
  }
  if (x > x4_) {
    flags2D_ |= kNavRight;
    flags3D_ |= shaded ? kTurnYForward : kTurnZBack;
  }
  if (y < y2_) {
    flags2D_ |= kNavUp;
    flags3D_ |= shaded ? kTurnZForward : kTurnXForward;
  }
  if (y > y4_) {
    flags2D_ |= kNavDown;
    flags3D_ |= shaded ? kTurnZBack : kTurnXBack;
  }

  // Only flags of the current mode make a frame: in Plane a PageUp sets only flags3D_, so nothing
  // is drawn; modes that are neither plane nor rendered never frame.
  const bool frame = (mode_ == TDisplayMode::Plane && flags2D_ != 0) || (IsRendered(mode_) && flags3D_ != 0);
  if (!frame) {
    // Idle only when both words are empty; Busy after a taken event so the caller keeps processing
    // without waiting.
    form_.navigator().NoteIdle(flags2D_ == 0 && flags3D_ == 0);
    return event ? Pass::Busy : Pass::Idle;
  }
  form_.navigator().NoteIdle(false);
  TFrameSteps& frames = form_.frames();
  if (mode_ == TDisplayMode::Plane) {
    // Moves go out together as one frame; steps and quality changes each become a separate frame
    // that carries its own value.
    const TNavFlags moves = flags2D_ & static_cast<TNavFlags>(~(kNavSetSteps | kNavSetQuality));
    if (moves != 0) frames.Frame2D(moves, frames.steps());
    if ((flags2D_ & kNavSetSteps) != 0) frames.Frame2D(kNavSetSteps, frames.steps());
    if ((flags2D_ & kNavSetQuality) != 0) frames.Frame2D(kNavSetQuality, frames.zoomQuality());
  }
  if (IsRendered(mode_)) {
    // Turns first, then each scaling and steps change as a frame of its own, so that a replay
    // of the recorded frames repeats them one by one.
    const TNavFlags own = kNavSetSteps3D | kNavReliefDown | kNavReliefUp | kNavZoomOut | kNavZoomIn;
    const TNavFlags turns = flags3D_ & static_cast<TNavFlags>(~own);
    if (turns != 0) frames.Frame3D(turns, frames.steps());
    if ((flags3D_ & kNavSetSteps3D) != 0) frames.Frame3D(kNavSetSteps3D, frames.steps());
    if ((flags3D_ & kNavZoomIn) != 0) frames.Frame3D(kNavZoomIn, frames.steps());
    if ((flags3D_ & kNavZoomOut) != 0) frames.Frame3D(kNavZoomOut, frames.steps());
    // Relief changes carry no step count.
    if ((flags3D_ & kNavReliefUp) != 0) frames.Frame3D(kNavReliefUp, 0);
    if ((flags3D_ & kNavReliefDown) != 0) frames.Frame3D(kNavReliefDown, 0);
  }
  // One repaint per pass, after all of its frames.
  form_.AnimPBPaint();
  return Pass::Busy;
}

// ---- The navigator ----

TNavigator::TNavigator(TAnimForm& form, TAnimSession& session, const TNavigatorControls& controls)
    : QObject(nullptr),
      form_(form),
      session_(session),
      NavigateBtn(controls.navigate),
      NavSB(controls.pad),
      NavZoomSB(controls.zoom),
      StepsTB(controls.steps),
      ZoomQualityTB(controls.zoomQuality),
      CyclingTB(controls.cycling) {
  // Each lambda keeps its own index, which selects the matching row of kNavButtonFlags.
  for (std::size_t i = 0; i < NavSB.size(); ++i)
    connect(NavSB[i], &QToolButton::clicked, this, [this, i] { NavButtonClick(static_cast<std::int32_t>(i)); });
  // "&5" has no clicked connection; its presses reach the navigator only through this filter.
  new ZoomButtonPress(NavZoomSB, *this);
  connect(NavigateBtn, &QPushButton::clicked, this, [this] { NavigateBtnClick(); });
  connect(StepsTB, &QSlider::valueChanged, this, [this] { StepsTBChange(); });
  connect(ZoomQualityTB, &QSlider::valueChanged, this, [this] { ZoomQualityTBChange(); });
  connect(CyclingTB, &QSlider::valueChanged, this, [this] { CyclingTBChange(); });
}

// Each value is set with signals blocked and its handler then called directly, so every handler
// runs exactly once even when the slider already held that value and would have signalled nothing.
void TNavigator::setDefaults(std::int32_t zoomQuality, std::int32_t steps) {
  {
    const QSignalBlocker quiet(ZoomQualityTB);
    ZoomQualityTB->setValue(zoomQuality);
  }
  ZoomQualityTBChange();
  {
    const QSignalBlocker quiet(CyclingTB);
    CyclingTB->setValue(0);
  }
  CyclingTBChange();
  CyclingTB->setEnabled(ScreenColorMode == 1);
  {
    const QSignalBlocker quiet(StepsTB);
    StepsTB->setValue(steps);
  }
  StepsTBChange();
}

// On leaving idle, a stretch of at least IdleMinimum seconds is recorded as a pause, capped at 127
// before the byte cast; 300 idle seconds records 127. The counter always restarts.
void TNavigator::NoteIdle(bool idle) {
  session_.IdleFlag.store(idle);
  if (idle) return;
  if (session_.IdleSeconds.load() >= session_.IdleMinimum) {
    session_.IdleSeconds.store(std::min(session_.IdleSeconds.load(), 127));
    session_.RecordSpecial(stPause, static_cast<std::uint8_t>(session_.IdleSeconds.load()));
  }
  session_.IdleSeconds.store(0);
}

// The QPointer notices if event processing destroys the window. Without a host pump, a Qt pump on
// the window lives only for this call.
void TNavigator::Navigate(TDisplayMode mode) {
  const QPointer<TAnimForm> self(&form_);
  std::optional<platform::QtInputPump> qtPump;
  platform::InputPump* pump = form_.hostInput();
  if (pump == nullptr) pump = &qtPump.emplace(&form_);
  NavigationLoop loop(form_, *pump, mode);
  // Wakes the wait below now and then: a cursor resting in a zone makes frames without events.
  QTimer wake;
  // Idle passes block in WaitForMoreEvents; this timer's events end that wait at least every 50
  // ms.
  wake.start(50);
  loop.begin();
  while (!form_.dismissed() && (qtPump ? !qtPump->windowGone() : true)) {
    const NavigationLoop::Pass pass = loop.step();
    if (pass == NavigationLoop::Pass::Finished) break;
    QCoreApplication::processEvents(pass == NavigationLoop::Pass::Idle ? QEventLoop::WaitForMoreEvents
                                                                       : QEventLoop::AllEvents);
    // The window is gone; nothing of it may be touched here.
    if (self.isNull()) return;
  }
  loop.end();
}

// The main panel is hidden and the picture repainted before the loop, so navigation shows the
// picture without it; the panel returns afterwards.
void TNavigator::NavigateBtnClick() {
  form_.showMainPanel(false);
  form_.AnimPBPaint();
  Navigate(form_.displayModes().displayMode());
  form_.showMainPanel(true);
}

// Plane and the relief modes use column 0, shaded mode column 1; other modes ignore the pad. Index
// 0 ("&7") in shaded mode turns kTurnZBack|kTurnYBack.
void TNavigator::NavButtonClick(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(kNavButtonFlags.size())) return;
  const std::array<TNavFlags, 2>& flags = kNavButtonFlags[static_cast<std::size_t>(index)];
  const TDisplayMode mode = form_.displayModes().displayMode();
  TFrameSteps& frames = form_.frames();
  if (mode == TDisplayMode::Plane) {
    frames.Frame2D(flags[0], frames.steps());
  } else if (IsRendered(mode)) {
    frames.Frame3D(mode == TDisplayMode::Shaded ? flags[1] : flags[0], frames.steps());
  } else {
    return;
  }
  form_.TakeViewParams();
  form_.AnimPBPaint();
}

// Presses of any other button do nothing.
void TNavigator::NavZoomSBMouseDown(Qt::MouseButton button) {
  TNavFlags flags = 0;
  if (button == Qt::LeftButton) flags = kNavZoomIn;
  if (button == Qt::RightButton) flags = kNavZoomOut;
  if (flags == 0) return;
  const TDisplayMode mode = form_.displayModes().displayMode();
  TFrameSteps& frames = form_.frames();
  if (mode == TDisplayMode::Plane) {
    frames.Frame2D(flags, frames.steps());
  } else if (IsRendered(mode)) {
    frames.Frame3D(flags, frames.steps());
  } else {
    return;
  }
  form_.TakeViewParams();
  form_.AnimPBPaint();
}

// In modes that are neither plane nor rendered, a steps change makes no frame.
void TNavigator::StepsTBChange() {
  const TDisplayMode mode = form_.displayModes().displayMode();
  if (mode == TDisplayMode::Plane) {
    form_.frames().Frame2D(kNavSetSteps, StepsTB->value());
  } else if (IsRendered(mode)) {
    form_.frames().Frame3D(kNavSetSteps3D, StepsTB->value());
  }
}

void TNavigator::ZoomQualityTBChange() {
  if (form_.displayModes().displayMode() == TDisplayMode::Plane) {
    form_.frames().Frame2D(kNavSetQuality, ZoomQualityTB->value());
  } else {
    // Away from the plane the quality is no frame, but the frame step keeps it for the plane.
    form_.frames().SetZoomQuality(ZoomQualityTB->value());
  }
}

// Cycling stops first and restarts only for a nonzero position in colour mode 1, from cycle
// position 0 with the info panel's timer running.
void TNavigator::CyclingTBChange() {
  session_.CyclingSpeed.store(0);
  if (ScreenColorMode != 1) return;
  const std::int32_t position = CyclingTB->value();
  // Stopping is a change of speed too: a replay must stop cycling where the recording did.
  session_.RecordSpecial(stCycling, static_cast<std::uint8_t>(position));
  if (position == 0) return;
  session_.CyclingSpeed.store(position);
  session_.CyclePosition.store(0);
  form_.infoPanel().SetTimer(true);
}

// These fire the change handlers when the value changes; the show* setters below set quietly and
// skip equal values.
void TNavigator::setStepsPosition(std::int32_t position) { StepsTB->setValue(position); }
void TNavigator::setZoomQualityPosition(std::int32_t position) { ZoomQualityTB->setValue(position); }
void TNavigator::setCyclingPosition(std::int32_t position) { CyclingTB->setValue(position); }
void TNavigator::showSteps(std::int32_t steps) {
  if (StepsTB->value() == steps) return;
  const QSignalBlocker quiet(StepsTB);
  StepsTB->setValue(steps);
}
void TNavigator::showZoomQuality(std::int32_t quality) {
  if (ZoomQualityTB->value() == quality) return;
  const QSignalBlocker quiet(ZoomQualityTB);
  ZoomQualityTB->setValue(quality);
}
std::int32_t TNavigator::cyclingPosition() const { return CyclingTB->value(); }
std::int32_t TNavigator::stepsPosition() const { return StepsTB->value(); }
std::int32_t TNavigator::zoomQualityPosition() const { return ZoomQualityTB->value(); }

}  // namespace qv32
