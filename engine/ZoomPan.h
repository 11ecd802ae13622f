#pragma once
// Zooming into a pixel rectangle and panning by whole pixels. Both keep the numeric type suited
// to the pixel step, stepping it by at most one type per call.
#include <cstdint>

#include "platform/PaintBox.h"

namespace qv32 {

class TFractal;

// Direction bits of ScrollBy.
inline constexpr std::uint32_t kScrollLeft = 1;
inline constexpr std::uint32_t kScrollRight = 2;
inline constexpr std::uint32_t kScrollUp = 4;
inline constexpr std::uint32_t kScrollDown = 8;
inline constexpr std::uint32_t kScrollZoomIn = 16;
inline constexpr std::uint32_t kScrollZoomOut = 32;

// Makes the pixel rectangle (Left = x, Top = y, Right = x + width, Bottom = y + height) the new
// window; a rectangle reaching beyond the image zooms out. Marks the fractal changed and
// calculates nothing. True when the numeric type afterwards is Int128 or Int256; false, with
// nothing changed, for an empty or inverted rectangle, one whose window the numeric type cannot
// hold (a step of zero, edges outside the fixed-point range) and a zoom below the finest step.
bool ZoomToRect(TFractal& fractal, const platform::Rect& rect);

// Pans by `pixels` (bits 1 left, 2 right, 4 up, 8 down; at most one of each pair), keeping the
// pixels that stay visible and calculating only the uncovered strips through Aux3; or shrinks
// (16) or widens (32) the window by `pixels` on every side and recalculates; with no bit the
// whole image is recalculated. A pan beyond the type's default window, or outside
// 1 <= pixels < Width, Height, is ignored. Always true.
bool ScrollBy(TFractal& fractal, std::uint32_t directions, std::uint16_t pixels);

}  // namespace qv32
