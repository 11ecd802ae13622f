/*
 * Converts number cells between the five numeric types, picks a numeric type for a pixel extent,
 * loads, stores and compares floating cells, and parses decimal text. A conversion moves one type
 * at a time: ConvertNumber chains ConvertNumberStep over each type in between. Steps among the
 * floating types are casts, while steps that cross into or within the fixed-point types go through
 * decimal text (FloatToPlainStr, Int128ToStr, Int256ToStr and their readers). Because the
 * fixed-point readers leave 0 for a refused text, those steps report success even when the value
 * did not fit.
 */
#include "engine/FracNumber.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/TypeDefaults.h"
#include "numerics/Conv256.h"
#include "numerics/NumberText.h"

namespace qv32 {
namespace {

// Fixed-point text readers keep 0 for a text they refuse; the conversion still succeeds.
TInt128 TextToInt128(std::string_view text) {
  TInt128 value{};
  StrToInt128(text, value);
  return value;
}

TInt256 TextToInt256(std::string_view text) {
  TInt256 value{};
  StrToInt256(text, value);
  return value;
}

// Widens the cell by exactly one type. Int256 has no type above it, so that step falls to the
// default and returns false with the cell unchanged.
bool ConvertUp(TNumericType fromType, TFracNumber& cell) {
  switch (fromType) {
    case ntSingle:
      cell.set(static_cast<double>(cell.get<float>()));
      return true;
    case ntDouble:
      cell.set(static_cast<long double>(cell.get<double>()));
      return true;
    case ntExtended:
      cell.setInt128(TextToInt128(FloatToPlainStr(cell.get<long double>())));
      return true;
    case ntInt128:
      cell.setInt256(TextToInt256(Int128ToStr(cell.getInt128())));
      return true;
    default:
      return false;
  }
}

// Narrows the cell by exactly one type. Int256 goes to Int128 and Int128 goes to Extended, both
// through decimal text. A Single cell is returned unchanged with true.
bool ConvertDown(TNumericType fromType, TFracNumber& cell) {
  switch (fromType) {
    case ntSingle:
      return true;
    case ntDouble:
      cell.set(static_cast<float>(cell.get<double>()));
      return true;
    case ntExtended:
      cell.set(static_cast<double>(cell.get<long double>()));
      return true;
    case ntInt128: {
      // Int128ToStr always writes a plain decimal number, which the float reader accepts.
      long double value = 0.0L;
      // The Extended width is used for the check, so only a value that is not finite as a long
      // double is refused.
      ParseFloatText(Int128ToStr(cell.getInt128()), ntExtended, value);
      cell.set(value);
      return true;
    }
    case ntInt256:
      cell.setInt128(TextToInt128(Int256ToStr(cell.getInt256())));
      return true;
    default:
      return false;
  }
}

// Only the space character is stripped, so tabs or newlines make ParseFloatText refuse the text.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A value too large for the narrower type becomes infinity when cast. For example, 1e39 cast to
// float is infinite, so it does not fit Single but does fit Double. Extended and the fixed types
// check the long double itself.
bool FitsWidth(long double value, TNumericType type) {
  switch (type) {
    case ntSingle:
      return std::isfinite(static_cast<float>(value));
    case ntDouble:
      return std::isfinite(static_cast<double>(value));
    default:
      return std::isfinite(value);
  }
}

}  // namespace

void MakeArea(const TFracNumber& xl, const TFracNumber& xr, const TFracNumber& yt, const TFracNumber& yb,
              TFracArea& area) {
  area.XL = xl;
  area.XR = xr;
  area.YT = yt;
  area.YB = yb;
}

bool ConvertNumberStep(TNumericType fromType, bool down, TFracNumber& cell) {
  return down ? ConvertDown(fromType, cell) : ConvertUp(fromType, cell);
}

// The direction sets which step is used, and each loop passes the type being left. From Double (1)
// to Int256 (4), steps run from types 1, 2 and 3. From 4 down to 1, they run from 4, 3 and 2. With
// equal types, no step runs and the result is true.
bool ConvertNumber(TNumericType from, TNumericType to, TFracNumber& cell) {
  if (to > from) {
    for (TNumericType t = from; t < to; ++t)
      if (!ConvertNumberStep(t, false, cell)) return false;
  } else {
    for (TNumericType t = from; t > to; --t)
      if (!ConvertNumberStep(t, true, cell)) return false;
  }
  return true;
}

// Scans in order from Single to Int256 and returns the first type whose minimum is strictly below
// the extent. An extent equal to a minimum skips that type.
TNumericType NumericTypeForExtent(const TInt256& extent) {
  const auto& minima = NumericTypeMinExtent();
  for (TNumericType t = ntSingle; t <= ntInt256; ++t)
    if (Int256Compare(extent, minima[static_cast<std::size_t>(t)]) > 0) return t;
  return ntNone;
}

long double LoadFloatCell(const TFracNumber& cell, TNumericType type) {
  switch (type) {
    case ntSingle:
      return cell.get<float>();
    case ntDouble:
      return cell.get<double>();
    default:
      return cell.get<long double>();
  }
}

void StoreFloatCell(TFracNumber& cell, TNumericType type, long double value) {
  switch (type) {
    case ntSingle:
      cell.set(static_cast<float>(value));
      break;
    case ntDouble:
      cell.set(static_cast<double>(value));
      break;
    default:
      cell.set(value);
      break;
  }
}

// A NaN compares as 0 against anything, because neither < nor > holds.
std::int32_t CompareCells(TNumericType type, const TFracNumber& a, const TFracNumber& b) {
  const auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (type) {
    case ntSingle:
      return order(a.get<float>(), b.get<float>());
    case ntDouble:
      return order(a.get<double>(), b.get<double>());
    case ntExtended:
      return order(a.get<long double>(), b.get<long double>());
    case ntInt128:
      return Int128Compare(a.getInt128(), b.getInt128());
    case ntInt256:
      return Int256Compare(a.getInt256(), b.getInt256());
    default:
      return 0;
  }
}

// On any failure, value is left untouched.
bool ParseFloatText(std::string_view text, TNumericType type, long double& value) {
  text = TrimSpaces(text);
  // std::from_chars accepts no leading '+', so one is stripped here. A second sign after it
  // ("+-1", "++1") is refused.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
  }
  if (text.empty()) return false;
  long double parsed = 0.0L;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::general);
  // ptr != end refuses trailing text such as "1.5x". FitsWidth refuses values such as "1e300" for
  // Single, even though they parse as long double.
  if (ec != std::errc{} || ptr != end || !FitsWidth(parsed, type)) return false;
  value = parsed;
  return true;
}

}  // namespace qv32
