/*
 * Implements TurnViewLoop, the loop the 3D and 4D views share, as one pass per step call. step
 * takes at most one event from the pump, and handle feeds it to the held buttons, the arrow keys,
 * the page keys, Space or the subclass's otherKey. A held button then zooms through the subclass,
 * turnByCursor turns by the cursor's zone, and a single render call shows whatever changed.
 * angles_, offset_ and angleStep_ persist between passes, and begin must run before the first step
 * so the angles start from the renderer's.
 */
#include "mainwin/ViewLoop.h"

#include <utility>

#include "mainwin/ThreeDView.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// One slow step is pi/128, so the cursor held in a turning zone for 128 passes turns the view half
// a turn.
constexpr float kSlowTurn = kThreeDPi / 128.0f;
// Twice the slow step, used at the box's edge.
constexpr float kFastTurn = kThreeDPi / 64.0f;
// Within this many pixels of the box's edge the cursor turns at the fast rate.
constexpr std::int32_t kEdgeWidth = 3;

}  // namespace

TurnViewLoop::TurnViewLoop(platform::InputPump& pump, TTransform& renderer, TurnViewBox box, TurnViewRules rules,
                           Render render, std::function<void()> fullSize)
    : ViewLoop(pump),
      renderer_(renderer),
      box_(box),
      rules_(rules),
      render_(std::move(render)),
      fullSize_(std::move(fullSize)),
      angleStep_(kSlowTurn) {}

void TurnViewLoop::begin() {
  held_ = {};
  offset_ = Vector4(0.0f, 0.0f, 0.0f);
  angles_ = renderer_.GetAngles();
  angleStep_ = kSlowTurn;
  frames_ = 0;
}

bool TurnViewLoop::handle(const platform::InputEvent& e) {
  using platform::InputKind;
  // A button event is fully handled here and draws no frame of its own; the held state it leaves
  // makes step zoom in the same pass.
  if (held_.follow(e)) return false;
  // With this rule, the double click's second press counts as a held button, so the zoom goes on
  // until the release.
  if (rules_.doubleClickHolds && e.kind == InputKind::DoubleClick) held_.press(e.buttons);
  if (e.kind != InputKind::KeyDown) return false;
  if (MoveByArrowKey(e.key, offset_)) return true;
  switch (e.key) {
    case platform::kKeyPageUp:
      // The step of the previous pass.
      angles_.*rules_.pageAxis = TurnAngleUp(angles_.*rules_.pageAxis, angleStep_);
      return true;
    case platform::kKeyPageDown:
      angles_.*rules_.pageAxis = TurnAngleDown(angles_.*rules_.pageAxis, angleStep_);
      return true;
    case platform::kKeySpace:
      if (fullSize_) fullSize_();
      // Space draws no frame of the loop's own, because the full-size picture comes from
      // fullSize_.
      return false;
    default:
      return otherKey(e.key);
  }
}

bool TurnViewLoop::turnByCursor() {
  const platform::ScreenPoint p = cursorIn(box_.origin);
  // For a 256-wide box the fast rate applies where x is below 3 or above 253, and the same for y.
  const bool edge =
      p.x < kEdgeWidth || p.x > box_.width - kEdgeWidth || p.y < kEdgeWidth || p.y > box_.height - kEdgeWidth;
  angleStep_ = edge ? kFastTurn : kSlowTurn;
  float& row = angles_.*rules_.rowAxis;
  float& column = angles_.*rules_.columnAxis;
  // The rule flips the sign, so the left and right zones turn the column axis in opposite
  // directions, whichever way is forward.
  const float leftTurn = rules_.leftTurnsForward ? angleStep_ : -angleStep_;
  const bool above = p.y < rules_.zoneLow.y;
  const bool below = p.y > rules_.zoneHigh.y;
  const bool left = p.x < rules_.zoneLow.x;
  const bool right = p.x > rules_.zoneHigh.x;
  // Since zoneLow lies below zoneHigh, above and below never both hold, and neither do left and
  // right; a corner turns both axes in one pass.
  if (above) row = TurnAngle(row, angleStep_);
  if (below) row = TurnAngle(row, -angleStep_);
  if (left) column = TurnAngle(column, leftTurn);
  if (right) column = TurnAngle(column, -leftTurn);
  return above || below || left || right;
}

TurnViewLoop::Pass TurnViewLoop::step() {
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  // Without an event, pending starts false, and only a zoom or a cursor turn can make this pass
  // render.
  bool pending = event && handle(*event);
  // Both held buttons end the loop before any zoom or frame of this pass.
  if (held_.both()) return Pass::Finished;
  if (held_.left) {
    zoom(true);
    pending = true;
  } else if (held_.right) {
    zoom(false);
    pending = true;
  }
  // turnByCursor comes first so that it runs on every pass; with pending first, the || would skip
  // it whenever an event or zoom already asked for a frame.
  pending = turnByCursor() || pending;

  if (pending) {
    if (render_) render_(angles_, offset_);
    ++frames_;
  }
  // A taken event keeps the pass Busy even when it changed nothing, so the caller goes on reading
  // input before it waits.
  return event || pending ? Pass::Busy : Pass::Idle;
}

}  // namespace qv32
