/*
 * Copies a fractal's parameters out through its getters and writes them back through its setters,
 * optionally with the raw pixel buffer. restoreSnapshot keeps a fixed order: the numeric type
 * comes first, so the stored values are read in that type. Size, flags, type, limit and area
 * follow, then the inputs of the automatic rules before the optim and the iterations. Pixels and
 * state come back last, and only together.
 */
#include "mainwin/FractalSnapshot.h"

#include <algorithm>
#include <cstring>

namespace qv32 {

FractalSnapshot takeSnapshot(const TFractal& fractal, bool withPicture) {
  FractalSnapshot s;
  s.numericType = fractal.GetNumericType();
  fractal.GetSize(s.size);
  s.flags = fractal.GetFlags();
  s.fractalType = fractal.GetFractalType();
  s.iterations = fractal.GetIterations();
  s.iterAddition = fractal.GetIterAddition();
  s.optimPercentage = fractal.GetOptimPercentage();
  std::string optimText;
  fractal.GetOptimStr(optimText);
  // Whether the optim is automatic is read from its text: a leading '-' means automatic, and an
  // empty text counts as not automatic.
  s.optimAutomatic = !optimText.empty() && optimText.front() == '-';
  fractal.GetLimitAndOptim(s.limit, s.optim);
  fractal.GetArea(s.area);
  fractal.GetJuliaConst(s.juliaRe, s.juliaIm);
  s.julia = fractal.GetJulia();
  s.state = fractal.GetState();
  s.palette = fractal.GetLogPalette();
  const std::uint8_t* buffer = fractal.GetBuffer();
  if (withPicture && buffer != nullptr && fractal.GetBufferSize() > 0)
    s.pixels.assign(buffer, buffer + fractal.GetBufferSize());
  return s;
}

void restoreSnapshot(TFractal& fractal, const FractalSnapshot& s) {
  // The stored cells are in the snapshot's numeric type: select it without converting anything.
  fractal.SelectNumericType(s.numericType);
  fractal.SetSizeNoCheck(s.size);
  fractal.SetFlagsPacked(s.flags);
  fractal.SetFractalType(s.fractalType);
  fractal.SetLimit(s.limit);
  fractal.SetArea(s.area);
  // The automatic rules read the addition and the percentage: restore them first.
  fractal.SetIterAddition(s.iterAddition);
  fractal.SetOptimPercentage(s.optimPercentage);
  // An automatic optim is put back by passing the empty optim string instead of the stored optim
  // value.
  if (s.optimAutomatic) {
    fractal.SetOptimStr("");
  } else {
    fractal.SetOptim(s.optim);
  }
  fractal.SetIterations(s.iterations);
  fractal.SetJuliaConst(s.juliaRe, s.juliaIm);
  fractal.SetJulia(s.julia);
  fractal.SetOptimPercentage(s.optimPercentage);

  std::uint8_t* buffer = fractal.GetBuffer();
  if (!s.pixels.empty() && buffer != nullptr &&
      static_cast<std::size_t>(std::max(fractal.GetBufferSize(), 0)) == s.pixels.size()) {
    std::memcpy(buffer, s.pixels.data(), s.pixels.size());
    fractal.SetState(s.state);
  }
}

}  // namespace qv32
