// The window's side of the 2D frame step: the step count and quality it shows on its trackbars,
// the recording and the frame counter; the frame itself is animation/core/FrameStep2D.
#include <algorithm>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/FrameSteps.h"
#include "animation/Navigator.h"

namespace qv32 {

TFrameSteps::TFrameSteps(TAnimForm& form, TAnimSession& session, TFractal& view)
    : form_(form), session_(session), Frames(view) {}

void TFrameSteps::SetSteps(std::int32_t n) {
  if (std::clamp(n, kMinSteps, kMaxSteps) == Frames.steps()) return;
  // The zoom line count follows the step count and the quality the step holds.
  Frames.SetSteps(n);
  Frames.SetZoomQuality(Frames.zoomQuality());
  form_.navigator().showSteps(Frames.steps());
}

void TFrameSteps::SetZoomQuality(std::int32_t quality) {
  Frames.SetZoomQuality(quality);
  form_.navigator().showZoomQuality(Frames.zoomQuality());
}

void TFrameSteps::Frame2D(TNavFlags flags, std::int32_t param) {
  session_.RecordFrame2D(flags, param);
  if ((flags & kNavSetSteps) != 0) SetSteps(param);
  if ((flags & kNavSetQuality) != 0) SetZoomQuality(param);
  Frames.Step(flags, param);
  session_.FrameCount.fetch_add(1);
}

}  // namespace qv32
