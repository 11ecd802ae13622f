#pragma once
// Everything the Calculate road may change in a fractal before it finds a bad value, taken
// through the engine's getters and put back through its setters, so that a refused input leaves
// the image and the parameters the user saw.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Fractal.h"

namespace qv32 {

struct FractalSnapshot {
  TNumericType numericType = ntSingle;
  TSize size;
  std::uint32_t flags = 0;
  TFractalType fractalType = 1;
  std::int32_t iterations = 0;  // negative: automatic
  std::int32_t iterAddition = 0;
  std::int32_t optimPercentage = 0;
  bool optimAutomatic = true;
  TFracNumber limit;
  TFracNumber optim;
  TFracArea area;
  TFracNumber juliaRe;
  TFracNumber juliaIm;
  std::int32_t julia = 0;
  TFractalState state = fsNotInitialized;
  TPalette256 palette;
  std::vector<std::uint8_t> pixels;  // empty unless taken with the picture
};

// withPicture also copies the pixel buffer (the history does without it).
FractalSnapshot takeSnapshot(const TFractal& fractal, bool withPicture);

// Puts the parameters back; with a picture in the snapshot and a buffer of the same size, the
// pixels and the state too, so the image can be shown again without calculating.
void restoreSnapshot(TFractal& fractal, const FractalSnapshot& snapshot);

}  // namespace qv32
