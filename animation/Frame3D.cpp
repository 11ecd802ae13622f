// The window's side of the 3D frame step: the recording and the frame counter; the picture is
// turned by the 3D display (TDisplay3D::Step, the frame itself in animation/core/FrameStep3D).
#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/Display3D.h"
#include "animation/FrameSteps.h"

namespace qv32 {

void TFrameSteps::Frame3D(TNavFlags flags, std::int32_t param) {
  session_.RecordFrame3D(flags, param);
  if ((flags & kNavSetSteps3D) != 0) SetSteps(param);
  form_.display3D().Step(flags, param);
  session_.FrameCount.fetch_add(1);
}

}  // namespace qv32
