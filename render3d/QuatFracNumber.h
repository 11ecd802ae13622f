#pragma once
// The number slot of the quaternion engine: one real value in the object's numeric type (0 Single,
// 1 Double, 2 Extended) in the first 4, 8 or 10 bytes of 16.
#include <array>
#include <cstdint>

namespace qv32 {

inline constexpr std::int32_t kQuatSingle = 0;
inline constexpr std::int32_t kQuatDouble = 1;
inline constexpr std::int32_t kQuatExtended = 2;

constexpr bool IsQuatNumericType(std::int32_t t) { return t >= kQuatSingle && t <= kQuatExtended; }

struct TQuatNumber {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const TQuatNumber&, const TQuatNumber&) = default;
};

// Widened exactly to extended; a type outside 0..2 reads 0.
long double QuatNumberToFloat(const TQuatNumber& slot, std::int32_t numericType);
// Rounds to the type's width; a value that overflows while narrowing becomes the type's largest
// value (always positive), so a box never collapses to infinities. A type outside 0..2 stores 0.
TQuatNumber QuatFloatToNumber(long double value, std::int32_t numericType);

// The slot's value in a native width, for the kernels and scans.
template <typename T>
T QuatLoad(const TQuatNumber& slot);
template <typename T>
void QuatStore(TQuatNumber& slot, T value);

// XL, XR, YT, YB, ZF, ZB, W.
struct TQuatArea {
  TQuatNumber XL, XR, YT, YB, ZF, ZB, W;
  friend bool operator==(const TQuatArea&, const TQuatArea&) = default;
};

}  // namespace qv32
