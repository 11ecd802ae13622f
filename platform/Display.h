#pragma once
// What the program knows of the display before any window exists.
#include <cstdint>

namespace qv32::platform {

// Bits per pixel of the display. A Linux desktop composes in 32 bits; QV32_DISPLAY_BPP (8, 16,
// 24 or 32) selects another depth so palette and high-colour mode stay reachable. An unreadable
// value gives 0, which the program refuses like any unsupported depth.
std::int32_t displayBitsPerPixel();

}  // namespace qv32::platform
