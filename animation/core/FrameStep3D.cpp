// The flag word turns, scales and raises the relief; the angles and the relief factor are held
// in single precision, each change worked out in extended precision and stored once.
#include "animation/core/FrameStep3D.h"

#include <cmath>
#include <numbers>

#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// pi/1024 is held as a double; the power is taken in extended precision first.
constexpr double kRotationUnit = std::numbers::pi / 1024.0;
constexpr long double kScaleChange = 0.05L;
constexpr long double kReliefUp = 1.05L;
constexpr long double kReliefDown = 0.95L;
constexpr float kReliefCeiling = 10.0f;
// The relief factor never reaches 10: "+" stops just below.
constexpr float kMaxReliefFactor = 9.999f;

// An angle stored beyond pi goes back by 2 pi. A step count from an edited record can turn by
// more than a whole turn in one frame, so one correction is not always enough.
float Turned(float angle, long double by) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  angle = static_cast<float>(angle + by);
  while (angle > kPi) angle = static_cast<float>(angle - 2.0L * kPi);
  while (angle < -kPi) angle = static_cast<float>(angle + 2.0L * kPi);
  return angle;
}

// The first bit of a pair turns by `by`, the second, only without the first, back by it.
float TurnedBy(float angle, TNavFlags flags, TNavFlags first, TNavFlags second, long double by) {
  if ((flags & first) != 0) return Turned(angle, by);
  if ((flags & second) != 0) return Turned(angle, -by);
  return angle;
}

}  // namespace

bool FrameStep3D(TTransform& t, Frame3DKind kind, TNavFlags flags, std::int32_t param) {
  const bool raise = (flags & (kNavReliefUp | kNavReliefDown)) != 0;
  if (raise) {
    if ((flags & kNavReliefUp) != 0) {
      t.Relief = static_cast<float>(t.Relief * kReliefUp);
      if (t.Relief >= kReliefCeiling) t.Relief = kMaxReliefFactor;
    } else {
      t.Relief = static_cast<float>(t.Relief * kReliefDown);
    }
  }
  if ((flags & (kNavZoomIn | kNavZoomOut)) != 0) {
    TVector4 step = t.GetViewStep();
    const long double factor = (flags & kNavZoomIn) != 0 ? kScaleChange : -kScaleChange;
    step.X = static_cast<float>(step.X + factor * step.X);
    step.Y = static_cast<float>(step.Y + factor * step.Y);
    step.Z = static_cast<float>(step.Z + factor * step.Z);
    // Refused beyond the length 5: the scale stops growing there.
    t.SetViewStep(step);
  }
  const long double s = std::pow(static_cast<long double>(param), 1.5L) * kRotationUnit;
  TVector4 angles = t.GetAngles();
  angles.Z = TurnedBy(angles.Z, flags, kTurnZForward, kTurnZBack, s);
  angles.X = TurnedBy(angles.X, flags, kTurnXForward, kTurnXBack, s);
  angles.Y = TurnedBy(angles.Y, flags, kTurnYBack, kTurnYForward, -s);
  t.SetRotation(angles);
  if (kind == Frame3DKind::Relief) {
    t.Calculate();
  } else {
    t.RedisplayBuffer(true);
  }
  return raise;
}

}  // namespace qv32
