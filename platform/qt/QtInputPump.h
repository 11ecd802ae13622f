#pragma once
// The Qt side of InputPump. While it exists it filters the application's events and takes every
// input event addressed to its window or a widget inside it off the normal delivery: the event
// is queued for the polling loop and never reaches a widget. Paint, resize and close events pass.
// Qt has no cursor confinement: the position the loop reads is clamped into the clip rectangle
// and, where the platform lets a program place the pointer, the real cursor is put back there.
// Where it does not, the pump never moves the pointer: a loop that asks for the pointer at its
// centre steers by the pointer's moves from where it was at the start instead.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringView>
#include <QWidget>
#include <deque>
#include <optional>

#include "platform/Input.h"

class QKeyEvent;
class QMouseEvent;

namespace qv32::platform {

// Whether `event`, delivered to a window, ends the loops running in it: the window was closed,
// destroyed or hidden by the program. A hide the window system made (a minimise) does not: the
// window comes back with its loop.
[[nodiscard]] bool endsWindowLoops(const QEvent& event);

// Sleeps in the thread's event loop until it has delivered something or the deadline has passed.
void sleepInEventLoop(std::optional<MonotonicTime> deadline);

// Whether a program may place the pointer on the named Qt platform. Wayland leaves the pointer
// to the user alone: there the program reads it and never moves it.
[[nodiscard]] bool pointerPlaceableOn(QStringView platformName);
// The same for the platform this program runs on.
[[nodiscard]] bool pointerPlaceable();
// Puts the pointer at a global point where the platform allows it; elsewhere it stays put.
void placePointer(QPoint global);

// The virtual key code of a Qt key event; 0 for keys the program has no code for.
[[nodiscard]] std::int32_t virtualKeyOf(const QKeyEvent& event);
[[nodiscard]] std::int32_t mouseButtonCode(Qt::MouseButtons buttons);

class QtInputPump final : public QObject, public InputPump {
 public:
  explicit QtInputPump(QWidget* window);
  ~QtInputPump() override;  // frees the cursor and stops filtering
  QtInputPump(const QtInputPump&) = delete;
  QtInputPump& operator=(const QtInputPump&) = delete;

  std::optional<InputEvent> nextEvent() override;
  void waitForInput(std::optional<MonotonicTime> deadline) override;
  [[nodiscard]] ScreenPoint cursorPos() const override;
  void setCursorPos(ScreenPoint position) override;
  void centreCursor(ScreenPoint centre) override;
  void clipCursor(std::optional<ScreenRect> area) override;

  // Whether the pump moves the pointer; by default what the platform allows. A test sets it to
  // try either way on any platform.
  void setPointerPlaceable(bool placeable) { pointerPlaceable_ = placeable; }

  // True once an event ended the window's loops (endsWindowLoops): the loop must end.
  [[nodiscard]] bool windowGone() const { return window_.isNull() || gone_; }
  [[nodiscard]] std::size_t pending() const { return queue_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] bool addressedToWindow(QObject* watched) const;
  void recordMouse(InputKind kind, const QMouseEvent& event);
  [[nodiscard]] static ScreenPoint clamped(ScreenPoint p, const ScreenRect& r);
  // Takes a cursor read outside the clip rectangle back to `inside` where the pump may.
  void putBack(ScreenPoint read, ScreenPoint inside) const;

  QPointer<QWidget> window_;
  std::deque<InputEvent> queue_;
  std::optional<ScreenRect> clip_;
  bool pointerPlaceable_ = pointerPlaceable();
  // Where the pointer cannot be placed and a loop asked for its centre: what is added to the
  // pointer's place to report it as moved from that centre. A read that clamps it takes the
  // overshoot off, as putting a placed pointer back does, so that a move back inward counts from
  // the edge. Without one the pointer is read where it is.
  mutable std::optional<ScreenPoint> shift_;
  bool gone_ = false;
};

}  // namespace qv32::platform
