#pragma once
// One iteration step of each formula, in the order of operations that fixes its roundings. The
// iterate and every intermediate stay extended; a factor 2 or 4 is an exact self-addition.
namespace qv32::kernels {

using Ext = long double;

// Types t and t + 4 share a step.
template <int Type>
inline void FormulaStep(Ext& x, Ext& y, Ext XX, Ext YY, Ext cx, Ext cy, Ext five) {
  constexpr int power = (Type - 1) % 4 + 2;
  if constexpr (power == 2) {
    const Ext m = x * y;
    const Ext nx = (XX - YY) + cx;
    y = (m + m) + cy;
    x = nx;
    (void)five;
  } else if constexpr (power == 3) {
    const Ext d = XX - YY;
    const Ext nx = (((d - YY) - YY) * x) + cx;
    y = (((d + XX) + XX) * y) + cy;
    x = nx;
    (void)five;
  } else if constexpr (power == 4) {
    const Ext a = XX - YY;
    const Ext m = x * y;
    const Ext b = m + m;
    x = ((a * a) - (b * b)) + cx;
    y = ((b + b) * a) + cy;
    (void)five;
  } else {
    const Ext d = XX - YY;
    const Ext p = YY * XX;
    const Ext p2 = p + p;
    const Ext f = p2 + p2;
    const Ext A = d * XX;
    const Ext B = d * YY;
    const Ext nx = (((A - B * five) - f) * x) + cx;
    y = (((A * five - B) - f) * y) + cy;
    x = nx;
  }
}

}  // namespace qv32::kernels
