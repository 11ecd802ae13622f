#pragma once
// The 3D frame step of the animation window without the window: one frame turns, scales and
// raises the relief renderer, then draws it again (relief) or redisplays its stored buffer
// (shaded).
#include <cstdint>

#include "animation/core/NavFlags.h"

namespace qv32 {

class TTransform;

enum class Frame3DKind : std::uint8_t {
  Relief,  // the source is transformed again
  Shaded,  // only the stored buffer is drawn with the new angles and scale
};

// True when the frame changed the relief factor, which the window shows in its field.
bool FrameStep3D(TTransform& renderer, Frame3DKind kind, TNavFlags flags, std::int32_t param);

}  // namespace qv32
