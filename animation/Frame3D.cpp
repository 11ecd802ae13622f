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

// Back into [-pi, pi]. A step count from an edited record can turn by more than a whole turn in
// one frame, so one correction is not always enough.
float Wrapped(float angle) {
  constexpr float kPi = std::numbers::pi_v<float>;
  while (angle > kPi) angle -= 2.0f * kPi;
  while (angle < -kPi) angle += 2.0f * kPi;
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
        t.Relief *= 1.05f;
        if (t.Relief >= 10.0f) t.Relief = kMaxReliefFactor;
      } else {
        t.Relief *= 0.95f;
      }
      ReliefME->setText(QString::fromStdString(FloatToPlainStr(t.Relief)));
      ReliefME->update();
    }
    if ((flags & (kNavZoomIn | kNavZoomOut)) != 0) {
      TVector4 step = t.GetViewStep();
      const float factor = (flags & kNavZoomIn) != 0 ? 0.05f : -0.05f;
      step.X += factor * step.X;
      step.Y += factor * step.Y;
      step.Z += factor * step.Z;
      // Refused beyond the length 5: the scale stops growing there.
      t.SetViewStep(step);
    }
    const auto s = static_cast<float>(
        static_cast<double>(std::pow(static_cast<long double>(param), 1.5L)) * kRotationUnit);
    TVector4 angles = t.GetAngles();
    if ((flags & 0x0008) != 0) {
      angles.Z = Wrapped(angles.Z + s);
    } else if ((flags & 0x0010) != 0) {
      angles.Z = Wrapped(angles.Z - s);
    }
    if ((flags & 0x0020) != 0) {
      angles.X = Wrapped(angles.X + s);
    } else if ((flags & 0x0040) != 0) {
      angles.X = Wrapped(angles.X - s);
    }
    if ((flags & 0x0080) != 0) {
      angles.Y = Wrapped(angles.Y - s);
    } else if ((flags & 0x0100) != 0) {
      angles.Y = Wrapped(angles.Y + s);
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
