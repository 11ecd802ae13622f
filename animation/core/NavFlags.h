#pragma once
// The navigation flag word: what one frame of the animation window does, with the limits of its
// parameter. The 2D meanings are given; the 3D frame step reads the same bits as rotations and
// scalings.
#include <cstdint>

namespace qv32 {

using TNavFlags = std::uint16_t;
inline constexpr TNavFlags kNavZoomIn = 0x0002;
inline constexpr TNavFlags kNavZoomOut = 0x0004;
inline constexpr TNavFlags kNavLeft = 0x0008;
inline constexpr TNavFlags kNavRight = 0x0010;
inline constexpr TNavFlags kNavUp = 0x0020;
inline constexpr TNavFlags kNavDown = 0x0040;
inline constexpr TNavFlags kNavSetSteps = 0x0080;    // 2D: parameter = steps
inline constexpr TNavFlags kNavSetQuality = 0x0100;  // 2D: parameter = zoom quality
inline constexpr TNavFlags kNavReliefUp = 0x0200;    // 3D only
inline constexpr TNavFlags kNavReliefDown = 0x0400;  // 3D only
inline constexpr TNavFlags kNavSetSteps3D = 0x0800;  // 3D: parameter = steps

// The 3D meanings of the move bits: turns, in pairs whose first member wins.
inline constexpr TNavFlags kTurnZForward = kNavLeft;
inline constexpr TNavFlags kTurnZBack = kNavRight;
inline constexpr TNavFlags kTurnXForward = kNavUp;
inline constexpr TNavFlags kTurnXBack = kNavDown;
inline constexpr TNavFlags kTurnYBack = kNavSetSteps;
inline constexpr TNavFlags kTurnYForward = kNavSetQuality;

inline constexpr std::int32_t kMinSteps = 1;
inline constexpr std::int32_t kMaxSteps = 12;
inline constexpr std::int32_t kMaxZoomQuality = 8;  // "Details": every zoom recalculates the whole image

// Zoom line count of a reuse zoom for quality 0..7 (8 means full recalculation).
[[nodiscard]] std::int32_t ZoomLineCount(std::int32_t quality, std::int32_t steps, std::int32_t width,
                                         std::int32_t height);

}  // namespace qv32
