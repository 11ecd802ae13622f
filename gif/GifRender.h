#pragma once
// What frame rendering shares with the rest of the library: the screen kind it adapts to and
// the rounding multiply-divide of scaled rectangles.
#include <cstdint>

namespace qv32::gif {

class TGifFrame;
class TGifColorMap;

// Whether the screen shows at most 256 colours; set once when the library starts.
[[nodiscard]] bool PaletteDevice();
void SetPaletteDevice(bool paletteDevice);

// a * b / c rounded half away from zero; -1 when c is 0.
[[nodiscard]] int MulDiv(int a, int b, int c);

// The frame's local map when it has colours, else the image's global map.
[[nodiscard]] TGifColorMap& ActiveColorMap(TGifFrame& frame);

}  // namespace qv32::gif
