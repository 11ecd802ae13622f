// The number-cell operations of a fractal: each dispatches on the fractal's numeric type. The
// floating types compute in extended precision and round once into the cell's width.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Fractal.h"
#include "numerics/Conv256.h"
#include "numerics/NumberText.h"

namespace qv32 {
namespace {

// A fixed-point reader keeps 0 for a text it refuses.
void StoreFixedText(TFracNumber& cell, TNumericType type, std::string_view text) {
  // Any fixed type other than ntInt128 is stored in the 256-bit form. The callers reach this only
  // after IsFixedType or an ntInt128 test.
  if (type == ntInt128) {
    TInt128 value{};
    StrToInt128(text, value);
    cell.setInt128(value);
  } else {
    TInt256 value{};
    StrToInt256(text, value);
    cell.setInt256(value);
  }
}

// Works on a in place. Floating types load both cells as long double, apply floatOp and round once
// on the store. ntInt128 and ntInt256 copy a out, let the operation change the copy and write it
// back. Any other numeric type leaves a as it was.
template <typename Float, typename Op128, typename Op256>
void Binary(TNumericType type, TFracNumber& a, const TFracNumber& b, Float floatOp, Op128 op128, Op256 op256) {
  if (IsFloatType(type)) {
    StoreFloatCell(a, type, floatOp(LoadFloatCell(a, type), LoadFloatCell(b, type)));
  } else if (type == ntInt128) {
    TInt128 x = a.getInt128();
    op128(x, b.getInt128());
    a.setInt128(x);
  } else if (type == ntInt256) {
    TInt256 x = a.getInt256();
    op256(x, b.getInt256());
    a.setInt256(x);
  }
}

// The one-operand form of Binary, with the same dispatch: an unknown numeric type leaves the cell
// untouched.
template <typename Float, typename Op128, typename Op256>
void Unary(TNumericType type, TFracNumber& a, Float floatOp, Op128 op128, Op256 op256) {
  if (IsFloatType(type)) {
    StoreFloatCell(a, type, floatOp(LoadFloatCell(a, type)));
  } else if (type == ntInt128) {
    TInt128 x = a.getInt128();
    op128(x);
    a.setInt128(x);
  } else if (type == ntInt256) {
    TInt256 x = a.getInt256();
    op256(x);
    a.setInt256(x);
  }
}

}  // namespace

// Computes re = XL + x*StepX and im = YT - y*StepY in the cell type, so y grows downward while the
// imaginary part falls. With XL -2, StepX 0.01 and x 50, re is -1.5. With YT 1.5, StepY 0.01 and y
// 100, im is 0.5.
void TFractal::PixelToCoord(std::int32_t x, std::int32_t y, TFracNumber& re, TFracNumber& im) const {
  re = XL;
  im = YT;
  TFracNumber t;
  IntToNumber(x, t);
  NumMul(t, StepX);
  NumAdd(re, t);
  IntToNumber(y, t);
  NumMul(t, StepY);
  NumSub(im, t);
}

// A numeric type that is neither floating nor one of the two fixed widths yields an empty text.
void TFractal::NumberToStr(const TFracNumber& cell, std::string& text) const {
  if (IsFloatType(NumericType))
    text = FloatToPlainStr(LoadFloatCell(cell, NumericType));
  else if (NumericType == ntInt128)
    text = Int128ToStr(cell.getInt128());
  else if (NumericType == ntInt256)
    text = Int256ToStr(cell.getInt256());
  else
    text.clear();
}

// Only the floating parse can return false, and then the cell is left as it was. A fixed-point
// text always succeeds: a refused text stores 0. An unknown type stores the all-zero cell.
bool TFractal::StrToNumber(std::string_view text, TFracNumber& cell) const {
  if (IsFloatType(NumericType)) {
    long double value = 0.0L;
    if (!ParseFloatText(text, NumericType, value)) return false;
    StoreFloatCell(cell, NumericType, value);
  } else if (IsFixedType(NumericType)) {
    StoreFixedText(cell, NumericType, text);
  } else {
    cell = TFracNumber{};
  }
  return true;
}

// Fixed types take the value through its decimal text, so the stored number is what
// FloatToPlainStr prints for it.
void TFractal::FloatToNumber(TFracNumber& cell, long double value) const {
  if (IsFloatType(NumericType))
    StoreFloatCell(cell, NumericType, value);
  else if (IsFixedType(NumericType))
    StoreFixedText(cell, NumericType, FloatToPlainStr(value));
  else
    cell = TFracNumber{};
}

// An unknown numeric type reads as 0.
long double TFractal::NumberToFloat(const TFracNumber& cell) const {
  if (IsFloatType(NumericType)) return LoadFloatCell(cell, NumericType);
  if (NumericType == ntInt128) return Int256ToExtended(cell.getInt128());
  if (NumericType == ntInt256) return Int256ToExtended(cell.getInt256());
  return 0.0L;
}

// Fixed types go through the decimal text, so 640 is read back from "640".
void TFractal::IntToNumber(std::int32_t value, TFracNumber& cell) const {
  if (IsFloatType(NumericType))
    StoreFloatCell(cell, NumericType, static_cast<long double>(value));
  else if (IsFixedType(NumericType))
    StoreFixedText(cell, NumericType, std::to_string(value));
  else
    cell = TFracNumber{};
}

void TFractal::NumAdd(TFracNumber& a, const TFracNumber& b) const {
  Binary(
      NumericType, a, b, [](long double x, long double y) { return x + y; },
      [](TInt128& x, const TInt128& y) { Int128Add(x, y); }, [](TInt256& x, const TInt256& y) { Int256Add(x, y); });
}

void TFractal::NumSub(TFracNumber& a, const TFracNumber& b) const {
  Binary(
      NumericType, a, b, [](long double x, long double y) { return x - y; },
      [](TInt128& x, const TInt128& y) { Int128Sub(x, y); }, [](TInt256& x, const TInt256& y) { Int256Sub(x, y); });
}

void TFractal::NumMul(TFracNumber& a, const TFracNumber& b) const {
  Binary(
      NumericType, a, b, [](long double x, long double y) { return x * y; },
      [](TInt128& x, const TInt128& y) { Int128Mul(x, y); }, [](TInt256& x, const TInt256& y) { Int256Mul(x, y); });
}

void TFractal::NumDiv(TFracNumber& a, const TFracNumber& b) const {
  Binary(
      NumericType, a, b, [](long double x, long double y) { return x / y; },
      [](TInt128& x, const TInt128& y) { Int128Div(x, y); }, [](TInt256& x, const TInt256& y) { Int256Div(x, y); });
}

void TFractal::NumHalf(TFracNumber& a) const {
  Unary(
      NumericType, a, [](long double x) { return x / 2.0L; }, [](TInt128& x) { Int128Sar1(x); },
      [](TInt256& x) { Int256Sar1(x); });
}

void TFractal::NumAbs(TFracNumber& a) const {
  // fabs clears the sign bit, so -0.0 becomes +0.0 as well.
  Unary(
      NumericType, a, [](long double x) { return std::fabs(x); }, [](TInt128& x) { Int128Abs(x); },
      [](TInt256& x) { Int256Abs(x); });
}

void TFractal::NumNeg(TFracNumber& a) const {
  Unary(
      NumericType, a, [](long double x) { return -x; }, [](TInt128& x) { Int128Neg(x); },
      [](TInt256& x) { Int256Neg(x); });
}

void TFractal::NumZero(TFracNumber& cell) const {
  cell = TFracNumber{};  // +0.0 of every width and the fixed-point zero are all zero bytes
}

// The callers treat the result as a sign: negative when a is smaller, 0 when equal, positive when
// larger.
std::int32_t TFractal::NumCompare(const TFracNumber& a, const TFracNumber& b) const {
  return CompareCells(NumericType, a, b);
}

// Converts the eleven cells in order and stops at the first failure. The cells before the failing
// one are already in the new type, and the rest are still in the old one.
bool TFractal::ConvertAllNumbers(TNumericType from, TNumericType to) {
  for (TFracNumber* cell : {&StepX, &StepY, &LimitSqr, &OptimTolerance, &JuliaRe, &JuliaIm, &XL, &XR, &YT, &YB, &Limit})
    if (!ConvertNumber(from, to, *cell)) return false;
  return true;
}

bool TFractal::ConvertSteps(TNumericType from, TNumericType to) {
  // The && stops early, so StepY is not touched when StepX fails.
  return ConvertNumber(from, to, StepX) && ConvertNumber(from, to, StepY);
}

bool TFractal::ConvertArea(TNumericType from, TNumericType to, TFracArea& area) const {
  return ConvertNumber(from, to, area.XL) && ConvertNumber(from, to, area.XR) && ConvertNumber(from, to, area.YT) &&
         ConvertNumber(from, to, area.YB);
}

// The texts are read straight as 256-bit fixed point, whatever NumericType is. Each step is (high
// - low) / pixels, and the smaller of the two steps is kept. With xl "-2", xr "2" and Width 400,
// dx is 4/400, which is 0.01.
void TFractal::ExtentFromStr(std::string_view xl, std::string_view xr, std::string_view yt, std::string_view yb,
                             TInt256& extent) const {
  const auto read = [](std::string_view text) {
    TInt256 value{};
    StrToInt256(text, value);
    return value;
  };
  const auto step = [&read](std::string_view low, std::string_view high, std::int32_t pixels) {
    TInt256 difference = read(high);
    Int256Sub(difference, read(low));
    Int256Div(difference, read(std::to_string(pixels)));
    return difference;
  };
  const TInt256 dx = step(xl, xr, Width);
  // An empty or "*" bottom reuses the horizontal step. The vertical step is top minus bottom, so a
  // top above the bottom gives a positive step.
  const TInt256 dy = (yb.empty() || yb == "*") ? dx : step(yb, yt, Height);
  extent = Int256Compare(dx, dy) < 0 ? dx : dy;
}

// Does the same as ExtentFromStr in the fractal's own numeric type. Only the smaller step is
// converted to 256-bit fixed point.
void TFractal::ExtentOfArea(const TFracArea& area, TInt256& extent) const {
  TFracNumber dx = area.XR;
  TFracNumber dy = area.YT;
  TFracNumber pixels;
  NumSub(dx, area.XL);
  IntToNumber(Width, pixels);
  NumDiv(dx, pixels);
  NumSub(dy, area.YB);
  IntToNumber(Height, pixels);
  NumDiv(dy, pixels);
  TFracNumber smaller = NumCompare(dx, dy) < 0 ? dx : dy;
  ConvertNumber(NumericType, ntInt256, smaller);
  extent = smaller.getInt256();
}

}  // namespace qv32
