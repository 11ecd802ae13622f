// The live navigation loop, the navigator buttons and the steps and zoom-quality trackbars.
#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "animation/Animation.h"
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

std::int32_t Zone(std::int32_t size, std::int32_t sixths) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(size) * sixths / 6.0));
}

// Flags of the navigator buttons "&7" "&8" "&9" "&4" "&6" "&1" "&2" "&3": 2D/3D relief, 3D/4D shaded.
constexpr std::array<std::array<TNavFlags, 2>, 8> kNavButtonFlags{{{0x28, 0x90},
                                                                   {0x20, 0x10},
                                                                   {0x30, 0x110},
                                                                   {0x08, 0x80},
                                                                   {0x10, 0x100},
                                                                   {0x48, 0x88},
                                                                   {0x40, 0x08},
                                                                   {0x50, 0x108}}};

}  // namespace

// ---- The loop ----

NavigationLoop::NavigationLoop(TAnimForm& form, platform::InputPump& pump, std::uint8_t mode)
    : form_(form), pump_(pump), mode_(mode) {}

NavigationLoop::~NavigationLoop() { end(); }

void NavigationLoop::begin() {
  form_.EraseEnabled = false;
  platform::PaintBoxWidget& box = *form_.AnimPB;
  const QPoint origin = box.mapToGlobal(QPoint(0, 0));
  origin_ = {origin.x(), origin.y()};
  const QSize screen = form_.screenSize();
  if ((OptionFlags & kOptionCaptureMouse) != 0)
    pump_.clipCursor(platform::ScreenRect{origin.x(), origin.y(), origin.x() + box.width(), origin.y() + box.height()});
  pump_.setCursorPos({screen.width() / 2, screen.height() / 2});
  x2_ = Zone(box.width(), 2);
  x4_ = Zone(box.width(), 4);
  y2_ = Zone(box.height(), 2);
  y4_ = Zone(box.height(), 4);
  form_.IdleSeconds.store(0);
  form_.FrameCount.store(0);
  left_ = right_ = false;
  began_ = true;
  form_.SetTimer(true);
}

void NavigationLoop::end() {
  if (!began_) return;
  began_ = false;
  form_.NoteIdle(false);
  form_.SetTimer(false);
  if ((OptionFlags & kOptionCaptureMouse) != 0) pump_.clipCursor(std::nullopt);
  form_.View->GetParams(form_.CurParams);
  form_.CurPalette = form_.View->GetLogPalette();
  form_.CurParams.Palette = &form_.CurPalette;
  form_.EraseEnabled = true;
}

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
      if (e.delta > 0 && form_.StepsTB->value() < form_.StepsTB->maximum()) form_.StepsTB->setValue(form_.StepsTB->value() + 1);
      if (e.delta < 0 && form_.StepsTB->value() > form_.StepsTB->minimum()) form_.StepsTB->setValue(form_.StepsTB->value() - 1);
      flags2D_ |= kNavSetSteps;
      flags3D_ |= kNavSetSteps3D;
      break;
    case InputKind::KeyDown:
      switch (e.key) {
        case platform::kKeyEscape:
          left_ = right_ = true;
          break;
        case kKeyLeft:
          if (mode_ == 1) {
            if (form_.ZoomQualityTB->value() > form_.ZoomQualityTB->minimum())
              form_.ZoomQualityTB->setValue(form_.ZoomQualityTB->value() - 1);
            flags2D_ |= kNavSetQuality;
          }
          break;
        case kKeyRight:
          if (mode_ == 1) {
            if (form_.ZoomQualityTB->value() < form_.ZoomQualityTB->maximum())
              form_.ZoomQualityTB->setValue(form_.ZoomQualityTB->value() + 1);
            flags2D_ |= kNavSetQuality;
          }
          break;
        case kKeyPageUp:
          flags3D_ |= mode_ == 3 ? 0x20 : 0x100;
          break;
        case kKeyPageDown:
          flags3D_ |= mode_ == 3 ? 0x40 : 0x80;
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

NavigationLoop::Pass NavigationLoop::step() {
  flags2D_ = 0;
  flags3D_ = 0;
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  if (event) take(*event);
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
  const bool shaded = mode_ == 3;
  if (x < x2_) {
    flags2D_ |= kNavLeft;
    flags3D_ |= shaded ? 0x80 : 0x08;
  }
  if (x > x4_) {
    flags2D_ |= kNavRight;
    flags3D_ |= shaded ? 0x100 : 0x10;
  }
  if (y < y2_) {
    flags2D_ |= kNavUp;
    flags3D_ |= shaded ? 0x08 : 0x20;
  }
  if (y > y4_) {
    flags2D_ |= kNavDown;
    flags3D_ |= shaded ? 0x10 : 0x40;
  }

  const bool frame = (mode_ == 1 && flags2D_ != 0) || ((mode_ == 2 || mode_ == 3) && flags3D_ != 0);
  if (!frame) {
    form_.NoteIdle(flags2D_ == 0 && flags3D_ == 0);
    return event ? Pass::Busy : Pass::Idle;
  }
  form_.NoteIdle(false);
  if (mode_ == 1) {
    const TNavFlags moves = flags2D_ & static_cast<TNavFlags>(~(kNavSetSteps | kNavSetQuality));
    if (moves != 0) form_.Frame2D(moves, form_.Steps);
    if ((flags2D_ & kNavSetSteps) != 0) form_.Frame2D(kNavSetSteps, form_.Steps);
    if ((flags2D_ & kNavSetQuality) != 0) form_.Frame2D(kNavSetQuality, form_.ZoomQuality);
  }
  if (mode_ == 2 || mode_ == 3) {
    // Turns first, then each scaling and steps change as a frame of its own, so that a replay
    // of the recorded frames repeats them one by one.
    const TNavFlags own = kNavSetSteps3D | kNavReliefDown | kNavReliefUp | kNavZoomOut | kNavZoomIn;
    const TNavFlags turns = flags3D_ & static_cast<TNavFlags>(~own);
    if (turns != 0) form_.Frame3D(turns, form_.Steps);
    if ((flags3D_ & kNavSetSteps3D) != 0) form_.Frame3D(kNavSetSteps3D, form_.Steps);
    if ((flags3D_ & kNavZoomIn) != 0) form_.Frame3D(kNavZoomIn, form_.Steps);
    if ((flags3D_ & kNavZoomOut) != 0) form_.Frame3D(kNavZoomOut, form_.Steps);
    if ((flags3D_ & kNavReliefUp) != 0) form_.Frame3D(kNavReliefUp, 0);
    if ((flags3D_ & kNavReliefDown) != 0) form_.Frame3D(kNavReliefDown, 0);
  }
  form_.AnimPBPaint();
  return Pass::Busy;
}

// ---- The window's side ----

void TAnimForm::NoteIdle(bool idle) {
  IdleFlag.store(idle);
  if (idle) return;
  if (IdleSeconds.load() >= IdleMinimum) {
    IdleSeconds.store(std::min(IdleSeconds.load(), 127));
    RecordSpecial(stPause, static_cast<std::uint8_t>(IdleSeconds.load()));
  }
  IdleSeconds.store(0);
}

void TAnimForm::Navigate(std::uint8_t mode) {
  const QPointer<TAnimForm> self(this);
  std::optional<platform::QtInputPump> qtPump;
  platform::InputPump* pump = host_.input;
  if (pump == nullptr) pump = &qtPump.emplace(this);
  NavigationLoop loop(*this, *pump, mode);
  // Wakes the wait below now and then: a cursor resting in a zone makes frames without events.
  QTimer wake;
  wake.start(50);
  loop.begin();
  while (qtPump ? !qtPump->windowGone() : true) {
    const NavigationLoop::Pass pass = loop.step();
    if (pass == NavigationLoop::Pass::Finished) break;
    QCoreApplication::processEvents(pass == NavigationLoop::Pass::Idle ? QEventLoop::WaitForMoreEvents
                                                                       : QEventLoop::AllEvents);
    if (self.isNull()) return;
  }
  loop.end();
}

void TAnimForm::NavigateBtnClick() {
  MainPanel->hide();
  AnimPBPaint();
  Navigate(DisplayMode);
  MainPanel->show();
}

void TAnimForm::NavButtonClick(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(kNavButtonFlags.size())) return;
  const std::array<TNavFlags, 2>& flags = kNavButtonFlags[static_cast<std::size_t>(index)];
  if (DisplayMode == 1) {
    Frame2D(flags[0], Steps);
  } else if (DisplayMode == 2 || DisplayMode == 3) {
    Frame3D(DisplayMode == 3 ? flags[1] : flags[0], Steps);
  } else {
    return;
  }
  View->GetParams(CurParams);
  CurPalette = View->GetLogPalette();
  CurParams.Palette = &CurPalette;
  AnimPBPaint();
}

void TAnimForm::NavZoomSBMouseDown(Qt::MouseButton button) {
  TNavFlags flags = 0;
  if (button == Qt::LeftButton) flags = kNavZoomIn;
  if (button == Qt::RightButton) flags = kNavZoomOut;
  if (flags == 0) return;
  if (DisplayMode == 1) {
    Frame2D(flags, Steps);
  } else if (DisplayMode == 2 || DisplayMode == 3) {
    Frame3D(flags, Steps);
  } else {
    return;
  }
  View->GetParams(CurParams);
  CurPalette = View->GetLogPalette();
  CurParams.Palette = &CurPalette;
  AnimPBPaint();
}

void TAnimForm::StepsTBChange() {
  if (DisplayMode == 1) {
    Frame2D(kNavSetSteps, StepsTB->value());
  } else if (DisplayMode == 2 || DisplayMode == 3) {
    Frame3D(kNavSetSteps3D, StepsTB->value());
  }
}

void TAnimForm::ZoomQualityTBChange() {
  if (DisplayMode == 1) Frame2D(kNavSetQuality, ZoomQualityTB->value());
}

void TAnimForm::setStepsPosition(std::int32_t position) { StepsTB->setValue(position); }
void TAnimForm::setZoomQualityPosition(std::int32_t position) { ZoomQualityTB->setValue(position); }
void TAnimForm::setCyclingPosition(std::int32_t position) { CyclingTB->setValue(position); }
std::int32_t TAnimForm::stepsPosition() const { return StepsTB->value(); }
std::int32_t TAnimForm::zoomQualityPosition() const { return ZoomQualityTB->value(); }

}  // namespace qv32
