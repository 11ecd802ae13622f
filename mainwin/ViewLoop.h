#pragma once
// What the interactive view loops of the main window share (3D view, 4D view, slice views,
// search view): the input taken from a pump one event per pass, the two buttons held from press to
// release whose both held end a loop, and a pass result that tells the caller whether to wait.
// The 3D and 4D views turn a rendered relief the same way and are one loop with two rule sets.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Input.h"
#include "render3d/ReliefTypes.h"

namespace qv32 {

class TTransform;

class ViewLoop {
 public:
  // Busy: something was taken or changed; Idle: the caller may wait for input; Finished: both
  // buttons are held.
  enum class Pass { Busy, Idle, Finished };

  ViewLoop(const ViewLoop&) = delete;
  ViewLoop& operator=(const ViewLoop&) = delete;

  [[nodiscard]] bool leftHeld() const { return held_.left; }
  [[nodiscard]] bool rightHeld() const { return held_.right; }

 protected:
  explicit ViewLoop(platform::InputPump& pump) : pump_(pump) {}
  ~ViewLoop() = default;

  // The cursor in the client coordinates of the box whose screen origin is given.
  [[nodiscard]] platform::ScreenPoint cursorIn(platform::ScreenPoint boxOrigin) const {
    const platform::ScreenPoint p = pump_.cursorPos();
    return {p.x - boxOrigin.x, p.y - boxOrigin.y};
  }

  platform::InputPump& pump_;
  platform::HeldButtons held_;
};

// How one turning view maps the cursor, the keys and the mouse to its angles.
struct TurnViewRules {
  // The cursor left of / above the low limits or right of / below the high ones turns the view.
  platform::ScreenPoint zoneLow;
  platform::ScreenPoint zoneHigh;
  float TVector4::*rowAxis;     // turned forward by the cursor above the middle, back below it
  float TVector4::*columnAxis;  // turned by the cursor left or right of the middle
  bool leftTurnsForward;        // the column axis turns forward left of the middle
  float TVector4::*pageAxis;    // turned by Page Up and Page Down
  bool doubleClickHolds;        // the second press of a double click holds its button
};

struct TurnViewBox {
  platform::ScreenPoint origin{};  // screen position of the box's client origin
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A rendered relief that the cursor in the outer thirds of its box turns (twice as fast within 3
// pixels of the edge), the arrow keys move, the page keys turn about a third axis and the held
// left or right button zooms in or out; Space asks for the full-size picture. Holding both
// buttons ends it. One pass renders at most one frame.
class TurnViewLoop : public ViewLoop {
 public:
  using Render = std::function<void(const TVector4& angles, const TVector4& offset)>;

  // Buttons released, offset 0, angles from the renderer, the slow angle step.
  void begin();
  // One pass: at most one input event, the zoom of a held button, the turn of the cursor zone,
  // and one frame when anything changed. Idle when nothing was taken or changed.
  Pass step();
  void end() {}

  [[nodiscard]] const TVector4& angles() const { return angles_; }
  [[nodiscard]] const TVector4& offset() const { return offset_; }
  [[nodiscard]] float angleStep() const { return angleStep_; }
  [[nodiscard]] std::int32_t frames() const { return frames_; }

 protected:
  TurnViewLoop(platform::InputPump& pump, TTransform& renderer, TurnViewBox box, TurnViewRules rules, Render render,
               std::function<void()> fullSize);
  ~TurnViewLoop() = default;

  virtual void zoom(bool in) = 0;
  // A key the common ones leave; true when it changed what the frame shows.
  virtual bool otherKey(std::int32_t key) = 0;

  TTransform& renderer_;

 private:
  // True when the event changed what the frame shows.
  bool handle(const platform::InputEvent& event);
  // Turns by the cursor's zone; true when the cursor lies outside the middle third.
  bool turnByCursor();

  const TurnViewBox box_;
  const TurnViewRules rules_;
  Render render_;
  std::function<void()> fullSize_;
  TVector4 angles_{};
  TVector4 offset_{};
  float angleStep_;
  std::int32_t frames_ = 0;
};

}  // namespace qv32
