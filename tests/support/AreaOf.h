#pragma once
// A fractal's window as plain numbers, for comparing views before and after a move.
#include "engine/Fractal.h"

namespace qv32::testing {

struct FloatArea {
  long double xl, xr, yt, yb;
};

inline FloatArea AreaOf(const TFractal& f) {
  TFracArea a;
  f.GetArea(a);
  return {f.NumberToFloat(a.XL), f.NumberToFloat(a.XR), f.NumberToFloat(a.YT), f.NumberToFloat(a.YB)};
}

}  // namespace qv32::testing
