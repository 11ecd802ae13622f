#pragma once
// What the interactive polling loops need of the window system: the next input event of their
// own window (taken off the queue, never dispatched), a sleep until something happens, and the
// cursor's position and confinement. The Qt side queues the window's input through an event
// filter; tests script it.
#include <cstdint>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace qv32::platform {

// Virtual key codes of the keys the loops react to (the codes the rest of the program uses).
inline constexpr std::int32_t kKeyEscape = 27;
inline constexpr std::int32_t kKeySpace = 0x20;
inline constexpr std::int32_t kKeyPause = 0x13;
inline constexpr std::int32_t kKeyPlus = 0xBB;   // plus key of the main keyboard
inline constexpr std::int32_t kKeyMinus = 0xBD;  // minus key of the main keyboard
inline constexpr std::int32_t kKeyReturn = 0x0D;
inline constexpr std::int32_t kKeyPageUp = 0x21;
inline constexpr std::int32_t kKeyPageDown = 0x22;
inline constexpr std::int32_t kKeyLeft = 0x25;
inline constexpr std::int32_t kKeyUp = 0x26;
inline constexpr std::int32_t kKeyRight = 0x27;
inline constexpr std::int32_t kKeyDown = 0x28;

// A double click comes as MouseDown, MouseUp, DoubleClick, MouseUp: the second press is
// reported only as the double click, as the window system does.
enum class InputKind { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Wheel, DoubleClick, Other };

// InputEvent::buttons of mouse events: the button that changed (moves: every button held).
inline constexpr std::int32_t kMouseLeft = 1;
inline constexpr std::int32_t kMouseRight = 2;
inline constexpr std::int32_t kMouseMiddle = 16;

struct InputEvent {
  InputKind kind = InputKind::Other;
  std::int32_t key = 0;  // virtual key code for key events (kKeyEscape, ...)
  std::int32_t x = 0;    // client coordinates for mouse events
  std::int32_t y = 0;
  std::int32_t buttons = 0;
  std::int32_t delta = 0;  // wheel steps
};

// The two buttons the polling loops watch, each held from its press to its release; both held
// together ends a loop.
struct HeldButtons {
  bool left = false;
  bool right = false;

  void press(std::int32_t buttons) { set(buttons, true); }
  void release(std::int32_t buttons) { set(buttons, false); }
  // Follows a press or release; answers whether the event was one.
  bool follow(const InputEvent& e) {
    if (e.kind == InputKind::MouseDown) press(e.buttons);
    if (e.kind == InputKind::MouseUp) release(e.buttons);
    return e.kind == InputKind::MouseDown || e.kind == InputKind::MouseUp;
  }
  [[nodiscard]] bool both() const { return left && right; }

 private:
  void set(std::int32_t buttons, bool down) {
    if ((buttons & kMouseLeft) != 0) left = down;
    if ((buttons & kMouseRight) != 0) right = down;
  }
};

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Screen rectangle by its edges (right and bottom exclusive).
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class InputPump {
 public:
  virtual ~InputPump() = default;
  // Takes the next pending input event of the loop's window off the queue; none when empty.
  virtual std::optional<InputEvent> nextEvent() = 0;
  // Sleeps until the window system has delivered something (input, or anything else the thread
  // handles) or the deadline has passed; without a deadline only something delivered ends it.
  // Input queued before the call does not end it: loops take that before they sleep. Any
  // delivery ends the sleep, so callers test their own end again after each return.
  virtual void waitForInput(std::optional<MonotonicTime> deadline) = 0;
  [[nodiscard]] virtual ScreenPoint cursorPos() const = 0;
  virtual void setCursorPos(ScreenPoint position) = 0;
  // Gives a loop that steers by where the cursor lies from `centre` its start there. A pump that
  // can move the pointer puts it there. One that cannot leaves the pointer where the user has it
  // and from then on reports it as moved from `centre` by as much as the user moves it, so that a
  // pointer at rest steers nowhere; setCursorPos ends that.
  virtual void centreCursor(ScreenPoint centre) { setCursorPos(centre); }
  // Keeps the cursor inside the rectangle; nullopt frees it.
  virtual void clipCursor(std::optional<ScreenRect> area) = 0;
};

// A pump that plays back a script of events and records what was done to the cursor and how
// often the loop slept. Events pushed are pending at once; events that arrive come one per sleep.
class ScriptedInputPump final : public InputPump {
 public:
  void push(const InputEvent& event) { events_.push_back(event); }
  void pushArriving(const InputEvent& event) { arriving_.push_back(event); }

  std::optional<InputEvent> nextEvent() override {
    ++polls_;
    if (events_.empty()) return std::nullopt;
    const InputEvent e = events_.front();
    events_.pop_front();
    return e;
  }
  // The next arriving event ends the sleep at once. With none left, the sleep lasts until the
  // deadline; without a deadline nothing could ever end it, so it returns at once and the count
  // of sleeps shows the caller's loop.
  void waitForInput(std::optional<MonotonicTime> deadline) override {
    ++waits_;
    if (!arriving_.empty()) {
      events_.push_back(arriving_.front());
      arriving_.pop_front();
    } else if (deadline) {
      std::this_thread::sleep_until(*deadline);
    }
  }
  [[nodiscard]] ScreenPoint cursorPos() const override { return cursor_; }
  void setCursorPos(ScreenPoint position) override { cursor_ = position; }
  void clipCursor(std::optional<ScreenRect> area) override {
    clip_ = area;
    clipCalls_.push_back(area);
  }

  [[nodiscard]] std::size_t pending() const { return events_.size(); }
  [[nodiscard]] std::int64_t polls() const { return polls_; }
  [[nodiscard]] std::int64_t waits() const { return waits_; }
  [[nodiscard]] const std::optional<ScreenRect>& clip() const { return clip_; }
  [[nodiscard]] const std::vector<std::optional<ScreenRect>>& clipCalls() const { return clipCalls_; }

 private:
  std::deque<InputEvent> events_;
  std::deque<InputEvent> arriving_;
  ScreenPoint cursor_{};
  std::optional<ScreenRect> clip_;
  std::vector<std::optional<ScreenRect>> clipCalls_;
  std::int64_t polls_ = 0;
  std::int64_t waits_ = 0;
};

}  // namespace qv32::platform
