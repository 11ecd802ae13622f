#pragma once
// A fractal's window as plain numbers, for comparing views before and after a move, and a
// fractal's record over a window given as plain numbers.
#include "engine/FracParams.h"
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

// The view's record with the window edges replaced.
inline TFracParams WithArea(TFractal& view, long double xl, long double xr, long double yt, long double yb) {
  TFracParams record;
  view.GetParams(record);
  view.FloatToNumber(record.XL, xl);
  view.FloatToNumber(record.XR, xr);
  view.FloatToNumber(record.YT, yt);
  view.FloatToNumber(record.YB, yb);
  return record;
}

}  // namespace qv32::testing
