// The window's side of the 3D frame step: the recording, the relief field and the frame
// counter; the frame itself is animation/core/FrameStep3D.
#include <QLineEdit>

#include "animation/Animation.h"
#include "animation/core/FrameStep3D.h"
#include "numerics/NumberText.h"
#include "render3d/Transformation.h"

namespace qv32 {

bool TAnimForm::Has3DPicture() const {
  if (!Transform) return false;
  if (DisplayMode == 2) return true;
  // A shaded view whose buffer could not be loaded keeps an empty renderer: nothing to turn.
  return DisplayMode == 3 && Transform->GetDestDataSize() > 0;
}

void TAnimForm::Frame3D(TNavFlags flags, std::int32_t param) {
  RecordFrame3D(flags, param);
  if ((flags & kNavSetSteps3D) != 0) SetSteps(param);
  if (Has3DPicture()) {
    const Frame3DKind kind = DisplayMode == 2 ? Frame3DKind::Relief : Frame3DKind::Shaded;
    if (FrameStep3D(*Transform, kind, flags, param)) {
      ReliefME->setText(QString::fromStdString(FloatToPlainStr(Transform->Relief)));
      ReliefME->update();
    }
  }
  FrameCount.fetch_add(1);
}

}  // namespace qv32
