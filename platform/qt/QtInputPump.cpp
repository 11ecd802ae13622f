#include "platform/qt/QtInputPump.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>

#include "platform/qt/WindowSystem.h"

namespace qv32::platform {

void sleepInEventLoop(std::optional<MonotonicTime> deadline) {
  // The timer only has to wake the loop: its event alone makes processEvents return.
  QTimer alarm;
  if (deadline) {
    // Rounded up, so that the wake comes at the deadline, not a fraction of a millisecond before.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - monotonicNow());
    if (left.count() <= 0) return;
    alarm.setTimerType(Qt::PreciseTimer);
    alarm.setSingleShot(true);
    alarm.start(left);
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A window system that leaves the windows' places to its compositor leaves the pointer to the
// user as well.
bool pointerPlaceableOn(QStringView platformName) {
  return windowPlacementOf(platformName) == WindowPlacement::ByProgram;
}

bool pointerPlaceable() { return pointerPlaceableOn(QGuiApplication::platformName()); }

void placePointer(QPoint global) {
  if (pointerPlaceable()) QCursor::setPos(global);
}

std::int32_t virtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z' share their codes
  if (key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad) return key;
  switch (key) {
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Space:
      return kKeySpace;
    case Qt::Key_Pause:
      return kKeyPause;
    // The key that carries both '=' and '+' on the main keyboard.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return keypad ? 0 : kKeyPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return keypad ? 0 : kKeyMinus;
    // Enter of the keypad shares the code of Return.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyReturn;
    case Qt::Key_PageUp:
      return kKeyPageUp;
    case Qt::Key_PageDown:
      return kKeyPageDown;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    default:
      return 0;
  }
}

std::int32_t mouseButtonCode(Qt::MouseButtons buttons) {
  std::int32_t code = 0;
  if (buttons & Qt::LeftButton) code |= kMouseLeft;
  if (buttons & Qt::RightButton) code |= kMouseRight;
  if (buttons & Qt::MiddleButton) code |= kMouseMiddle;
  return code;
}

QtInputPump::QtInputPump(QWidget* window) : window_(window) {
  // On the application, because the events go to the widget under the cursor or with the focus,
  // not to the window itself.
  QCoreApplication::instance()->installEventFilter(this);
}

QtInputPump::~QtInputPump() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

std::optional<InputEvent> QtInputPump::nextEvent() {
  if (queue_.empty()) return std::nullopt;
  const InputEvent e = queue_.front();
  queue_.pop_front();
  return e;
}

// The window's input comes through the event filter, so a sleep in the event loop wakes for it.
void QtInputPump::waitForInput(std::optional<MonotonicTime> deadline) { sleepInEventLoop(deadline); }

ScreenPoint QtInputPump::clamped(ScreenPoint p, const ScreenRect& r) {
  // Right and bottom are exclusive; an empty rectangle pins the cursor to its corner.
  return {std::clamp(p.x, r.left, std::max(r.left, r.right - 1)),
          std::clamp(p.y, r.top, std::max(r.top, r.bottom - 1))};
}

ScreenPoint QtInputPump::cursorPos() const {
  const QPoint q = QCursor::pos();
  const ScreenPoint shift = shift_.value_or(ScreenPoint{});
  const ScreenPoint p{q.x() + shift.x, q.y() + shift.y};
  if (!clip_) return p;
  const ScreenPoint inside = clamped(p, *clip_);
  if (!(inside == p)) putBack(p, inside);
  return inside;
}

void QtInputPump::putBack(ScreenPoint read, ScreenPoint inside) const {
  if (pointerPlaceable_) {
    QCursor::setPos(inside.x, inside.y);
  } else if (shift_) {
    shift_ = ScreenPoint{shift_->x + inside.x - read.x, shift_->y + inside.y - read.y};
  }
}

void QtInputPump::setCursorPos(ScreenPoint position) {
  shift_.reset();
  if (!pointerPlaceable_) return;
  const ScreenPoint p = clip_ ? clamped(position, *clip_) : position;
  QCursor::setPos(p.x, p.y);
}

void QtInputPump::centreCursor(ScreenPoint centre) {
  setCursorPos(centre);
  if (pointerPlaceable_) return;
  const ScreenPoint target = clip_ ? clamped(centre, *clip_) : centre;
  const QPoint at = QCursor::pos();
  shift_ = ScreenPoint{target.x - at.x(), target.y - at.y()};
}

void QtInputPump::clipCursor(std::optional<ScreenRect> area) {
  clip_ = area;
  if (clip_) (void)cursorPos();  // moves a cursor outside the new rectangle into it, where it may
}

bool QtInputPump::addressedToWindow(QObject* watched) const {
  if (window_.isNull() || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  return widget == window_ || window_->isAncestorOf(widget);
}

void QtInputPump::recordMouse(InputKind kind, const QMouseEvent& event) {
  const QPoint p = window_->mapFromGlobal(event.globalPosition().toPoint());
  const std::int32_t buttons =
      kind == InputKind::MouseMove ? mouseButtonCode(event.buttons()) : mouseButtonCode(event.button());
  queue_.push_back({kind, 0, p.x(), p.y(), buttons, 0});
}

bool endsWindowLoops(const QEvent& event) {
  switch (event.type()) {
    case QEvent::Close:
    case QEvent::Destroy:
      return true;
    case QEvent::Hide:
      return !event.spontaneous();  // a minimise hides the window spontaneously
    default:
      return false;
  }
}

bool QtInputPump::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.data() && endsWindowLoops(*event)) gone_ = true;
  if (!addressedToWindow(watched)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      recordMouse(InputKind::MouseDown, *static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonDblClick:
      recordMouse(InputKind::DoubleClick, *static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      recordMouse(InputKind::MouseUp, *static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      recordMouse(InputKind::MouseMove, *static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto& key = *static_cast<QKeyEvent*>(event);
      queue_.push_back({event->type() == QEvent::KeyPress ? InputKind::KeyDown : InputKind::KeyUp, virtualKeyOf(key),
                        0, 0, 0, 0});
      return true;
    }
    case QEvent::Wheel: {
      const auto& wheel = *static_cast<QWheelEvent*>(event);
      queue_.push_back({InputKind::Wheel, 0, 0, 0, 0, wheel.angleDelta().y() / 120});
      return true;
    }
    // Accepted, so that the key comes as a key press instead of firing a shortcut.
    case QEvent::ShortcutOverride:
      event->accept();
      return true;
    // Context menus would act on the window behind the loop's back.
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace qv32::platform
