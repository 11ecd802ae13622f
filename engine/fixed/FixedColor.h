#pragma once
// Colour indexes of the fixed-point kernels. They see the escaping iterate only through its
// extended view (integer part and 48 fraction bits), round into 64-bit integers and reduce the
// low 32 bits with a signed remainder, so an index may be negative or, in mode 29, equal the
// colour count; the pixel writer keeps its low 8 bits.
#include <cstdint>

namespace qv32::fixed {

// The escape as the colour rules see it, every value already converted to extended.
struct FixedEscape {
  std::int32_t n = 0;
  long double x = 0;
  long double y = 0;
  long double XX = 0;
  long double YY = 0;
  long double R = 0;  // the converted fixed-point modulus, not XX + YY
};

struct FixedColorParams {
  std::int32_t ColorCount = 1;  // 1..235
  std::int32_t MaxIter = 0;
  double MinModulus = 0.001;
  double Epsilon = 0.00001;
};

inline constexpr std::uint8_t kFixedColorModes = 30;

// The index of colour set mode 0..29; the caller keeps its previous index for larger modes.
// Runs under the calculation control word (round to nearest, exceptions masked).
std::int32_t FixedColorIndex(std::uint8_t mode, const FixedEscape& e, const FixedColorParams& p);

}  // namespace qv32::fixed
