#pragma once
// What the animation window shows. The values are those an animation record stores as its kind,
// so a record made in a mode names that mode.
#include <cstdint>

#include "animation/core/AnimRecord.h"

namespace qv32 {

enum class TDisplayMode : std::uint8_t {
  Plane = ak2D,         // the 2D fractal, navigated by the 2D frame step
  Relief = ak3DRelief,  // a plateau or a sphere rendered from the 2D fractal
  Shaded = ak3DShaded,  // a loaded 3D/4D buffer, turned by the renderer
  Picture = akPicture,  // a play's picture item, only while it is shown
};

// The modes whose picture comes from the relief renderer.
[[nodiscard]] constexpr bool IsRendered(TDisplayMode mode) {
  return mode == TDisplayMode::Relief || mode == TDisplayMode::Shaded;
}

// The record kind of an animation made in `mode`.
[[nodiscard]] constexpr std::uint8_t RecordKindOf(TDisplayMode mode) { return static_cast<std::uint8_t>(mode); }

}  // namespace qv32
