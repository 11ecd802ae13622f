// Colour set modes 25 and 26 compute part of their value with rounding toward zero. This unit is
// compiled with -frounding-math, and every value formed after the switch is pinned behind it, so
// nothing is folded or hoisted across the change of the control word.
#include <cmath>

#include "engine/kernels/ColorSet.h"
#include "engine/kernels/X87Ops.h"
#include "platform/X87.h"

namespace qv32::kernels {

std::int32_t ColorSetNotches(const EscapeState& e, const ColorSetParams& p) {
  const long double r = e.YY + e.XX;
  const long double rLogR = X87YLog2X(r, r);
  std::int32_t k = 0;
  {
    const platform::X87RoundingScope towardZero(platform::kRoundTowardZero);
    const long double x = PinValue(e.x);
    const long double y = PinValue(e.y);
    const long double fracX = x - X87RoundInt(x);
    const long double fracY = y - X87RoundInt(y);
    const long double v = std::fabs((PinValue(rLogR) * fracX) * fracY);
    k = X87ToInt32(v);
  }
  return Mod16(k, p.ColorCount);
}

std::int32_t ColorSetGrain(const EscapeState& e, const ColorSetParams& p) {
  const long double rNearest = PinValue(e.YY + e.XX);
  std::int32_t k = 0;
  {
    const platform::X87RoundingScope towardZero(platform::kRoundTowardZero);
    const long double r = PinValue(rNearest);
    const long double t = X87RoundInt(r);
    k = X87ToInt32(t * (r - t));
  }
  return Mod16(k, p.ColorCount);
}

}  // namespace qv32::kernels
