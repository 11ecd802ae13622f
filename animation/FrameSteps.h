#pragma once
// The window's side of the frame steps: the step count and zoom quality the navigator's trackbars
// show, the 2D step with its tables and buffers, and what every frame of either step does besides
// moving the picture: it is recorded and counted. The steps themselves are Qt-free
// (core/FrameStep2D, core/FrameStep3D through TDisplay3D).
#include <cstdint>

#include "animation/core/FrameStep2D.h"
#include "animation/core/NavFlags.h"

namespace qv32 {

class TAnimForm;
class TFractal;
struct TAnimSession;

class TFrameSteps {
 public:
  // The 2D step works on `view`, which must outlive it.
  TFrameSteps(TAnimForm& form, TAnimSession& session, TFractal& view);

  void Frame2D(TNavFlags flags, std::int32_t param);
  void Frame3D(TNavFlags flags, std::int32_t param);
  void SetSteps(std::int32_t n);
  void SetZoomQuality(std::int32_t quality);

  // The 2D step holds the step count and quality; the trackbars show them.
  [[nodiscard]] std::int32_t steps() const { return Frames.steps(); }
  [[nodiscard]] std::int32_t zoomQuality() const { return Frames.zoomQuality(); }
  [[nodiscard]] std::uint8_t zoomMethod() const { return static_cast<std::uint8_t>(Frames.zoomMethod()); }
  [[nodiscard]] FrameStep2D& frameStep() { return Frames; }

 private:
  TAnimForm& form_;
  TAnimSession& session_;
  FrameStep2D Frames;
};

}  // namespace qv32
