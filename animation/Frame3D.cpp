// The 3D frame step: one frame of the relief (mode 2) or the shaded buffer (mode 3). The flag
// word turns, scales and raises the relief; mode 2 then transforms the source again, mode 3 only
// draws the stored buffer with the new angles and scale, which keeps it interactive.
#include <QLineEdit>
#include <cmath>
#include <numbers>

#include "animation/Animation.h"
#include "numerics/NumberText.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// pi/1024 is held as a double; the power is taken in extended precision first.
constexpr double kRotationUnit = std::numbers::pi / 1024.0;

// The angles are held in single precision; each change is worked out in extended precision
// and stored. An angle stored beyond pi goes back by 2 pi. A step count from an edited record
// can turn by more than a whole turn in one frame, so one correction is not always enough.
float Turned(float angle, long double by) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  angle = static_cast<float>(angle + by);
  while (angle > kPi) angle = static_cast<float>(angle - 2.0L * kPi);
  while (angle < -kPi) angle = static_cast<float>(angle + 2.0L * kPi);
  return angle;
}

}  // namespace

void TAnimForm::Frame3D(TNavFlags flags, std::int32_t param) {
  RecordFrame3D(flags, param);
  if ((flags & kNavSetSteps3D) != 0) SetSteps(param);
  if (Transform) {
    TTransform& t = *Transform;
    if ((flags & (kNavReliefUp | kNavReliefDown)) != 0) {
      if ((flags & kNavReliefUp) != 0) {
        // The factor is exact in extended precision; only the result is rounded to single.
        t.Relief = static_cast<float>(t.Relief * 1.05L);
        if (t.Relief >= 10.0f) t.Relief = kMaxReliefFactor;
      } else {
        t.Relief = static_cast<float>(t.Relief * 0.95L);
      }
      ReliefME->setText(QString::fromStdString(FloatToPlainStr(t.Relief)));
      ReliefME->update();
    }
    if ((flags & (kNavZoomIn | kNavZoomOut)) != 0) {
      TVector4 step = t.GetViewStep();
      const long double factor = (flags & kNavZoomIn) != 0 ? 0.05L : -0.05L;
      step.X = static_cast<float>(step.X + factor * step.X);
      step.Y = static_cast<float>(step.Y + factor * step.Y);
      step.Z = static_cast<float>(step.Z + factor * step.Z);
      // Refused beyond the length 5: the scale stops growing there.
      t.SetViewStep(step);
    }
    const long double s = std::pow(static_cast<long double>(param), 1.5L) * kRotationUnit;
    TVector4 angles = t.GetAngles();
    if ((flags & 0x0008) != 0) {
      angles.Z = Turned(angles.Z, s);
    } else if ((flags & 0x0010) != 0) {
      angles.Z = Turned(angles.Z, -s);
    }
    if ((flags & 0x0020) != 0) {
      angles.X = Turned(angles.X, s);
    } else if ((flags & 0x0040) != 0) {
      angles.X = Turned(angles.X, -s);
    }
    if ((flags & 0x0080) != 0) {
      angles.Y = Turned(angles.Y, -s);
    } else if ((flags & 0x0100) != 0) {
      angles.Y = Turned(angles.Y, s);
    }
    t.SetRotation(angles);
    if (DisplayMode == 2) {
      t.Calculate();
    } else if (DisplayMode == 3) {
      t.RedisplayBuffer(true);
    }
  }
  FrameCount.fetch_add(1);
}

}  // namespace qv32
