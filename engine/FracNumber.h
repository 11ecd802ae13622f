#pragma once
// Number cells of a fractal. Every coordinate, step, bailout value, tolerance and Julia constant
// of a TFractal is a 32-byte cell whose value lies in its first 4, 8, 10, 16 or 32 bytes in the
// fractal's numeric type; the bytes after the value carry no meaning and are kept zero. The cell
// operations that depend on the fractal (its numeric type, size) are members of TFractal
// (FractalNumbers.cpp); the type-independent ones are here (FracNumber.cpp).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "numerics/Calc256.h"

namespace qv32 {

// 0 Single, 1 Double, 2 Extended, 3 Int128, 4 Int256; -1 after a refused area text until the
// caller selects a type again.
using TNumericType = std::int32_t;
inline constexpr TNumericType ntSingle = 0;
inline constexpr TNumericType ntDouble = 1;
inline constexpr TNumericType ntExtended = 2;
inline constexpr TNumericType ntInt128 = 3;
inline constexpr TNumericType ntInt256 = 4;
inline constexpr TNumericType ntNone = -1;

inline constexpr std::array<std::string_view, 5> NumericTypeNames{"Single", "Double", "Extended", "Int128",
                                                                  "Int256"};

[[nodiscard]] constexpr bool IsValidNumericType(TNumericType type) { return type >= ntSingle && type <= ntInt256; }
[[nodiscard]] constexpr bool IsFloatType(TNumericType type) { return type >= ntSingle && type <= ntExtended; }
[[nodiscard]] constexpr bool IsFixedType(TNumericType type) { return type == ntInt128 || type == ntInt256; }

struct alignas(16) TFracNumber {
  unsigned char Bytes[32] = {};

  // Floating-point view: float, double or long double (10 value bytes).
  template <typename T>
  [[nodiscard]] T get() const {
    static_assert(std::is_floating_point_v<T>);
    T value{};
    std::memcpy(&value, Bytes, ValueBytes<T>());
    return value;
  }
  // Stores the value and clears the rest of the cell.
  template <typename T>
  void set(T value) {
    static_assert(std::is_floating_point_v<T>);
    std::memset(Bytes, 0, sizeof Bytes);
    std::memcpy(Bytes, &value, ValueBytes<T>());
  }

  [[nodiscard]] TInt128 getInt128() const {
    TInt128 value{};
    std::memcpy(value.data(), Bytes, sizeof value);
    return value;
  }
  [[nodiscard]] TInt256 getInt256() const {
    TInt256 value{};
    std::memcpy(value.data(), Bytes, sizeof value);
    return value;
  }
  void setInt128(const TInt128& value) {
    std::memset(Bytes, 0, sizeof Bytes);
    std::memcpy(Bytes, value.data(), sizeof value);
  }
  void setInt256(const TInt256& value) { std::memcpy(Bytes, value.data(), sizeof value); }

  friend bool operator==(const TFracNumber& a, const TFracNumber& b) {
    return std::memcmp(a.Bytes, b.Bytes, sizeof a.Bytes) == 0;
  }

 private:
  template <typename T>
  static constexpr std::size_t ValueBytes() {
    return std::is_same_v<T, long double> ? 10 : sizeof(T);
  }
};
static_assert(sizeof(TFracNumber) == 32);

// The window in the complex plane: left, right, top, bottom.
struct TFracArea {
  TFracNumber XL;
  TFracNumber XR;
  TFracNumber YT;
  TFracNumber YB;
  friend bool operator==(const TFracArea&, const TFracArea&) = default;
};

void MakeArea(const TFracNumber& xl, const TFracNumber& xr, const TFracNumber& yt, const TFracNumber& yb,
              TFracArea& area);

// Converts a cell one numeric type up (towards Int256) or down; false (cell unchanged) for a
// step that does not exist. A value outside the fixed-point range becomes 0 and still succeeds.
bool ConvertNumberStep(TNumericType fromType, bool down, TFracNumber& cell);
// Converts a cell through every type in between; false after the first failing step.
bool ConvertNumber(TNumericType from, TNumericType to, TFracNumber& cell);

// The numeric type that serves a pixel extent: the first whose minimum extent the extent
// exceeds, or -1.
TNumericType NumericTypeForExtent(const TInt256& extent);

// The value of a floating cell (Single, Double or Extended) widened to extended.
[[nodiscard]] long double LoadFloatCell(const TFracNumber& cell, TNumericType type);
// Stores the value rounded once to the width of the floating type.
void StoreFloatCell(TFracNumber& cell, TNumericType type, long double value);

// -1, 0 or 1 comparing two cells of the given type; 0 for a type outside 0..4.
std::int32_t CompareCells(TNumericType type, const TFracNumber& a, const TFracNumber& b);

// Locale-independent decimal text (a sign, digits, '.', an exponent) to the value; false for
// anything else, for infinities, NaNs and values that overflow the type's width.
bool ParseFloatText(std::string_view text, TNumericType type, long double& value);

}  // namespace qv32
