#pragma once
// Colour set modes: turn the escape of a pixel into a colour index (a 32-bit value of which the
// pixel uses the low 8 bits).
#include <cstdint>

namespace qv32::kernels {

// What the escape test saw when it failed: the count and the escaping iterate with its squares.
struct EscapeState {
  std::int32_t n = 0;
  long double x = 0;
  long double y = 0;
  long double XX = 0;
  long double YY = 0;
};

struct ColorSetParams {
  std::int32_t ColorCount = 1;  // NC, 1..235
  std::int32_t MaxIter = 0;
  double MinModulus = 0.001;
  double Epsilon = 0.00001;
};

inline constexpr int kColorSetModeCount = 30;

using ColorSetRule = std::int32_t (*)(const EscapeState&, const ColorSetParams&);

// Modes outside 0..29 have no rule of their own and colour like mode 0, so the table is never
// read outside its entries. Must run with the calculation control word in force.
std::int32_t ColorIndex(std::uint8_t mode, const EscapeState& e, const ColorSetParams& p);

// The two modes that switch to rounding toward zero; they live in a unit compiled so that the
// compiler honours the switch.
std::int32_t ColorSetNotches(const EscapeState& e, const ColorSetParams& p);
std::int32_t ColorSetGrain(const EscapeState& e, const ColorSetParams& p);

// Low 16 bits of k as an unsigned number, modulo NC.
inline std::int32_t Mod16(std::int32_t k, std::int32_t nc) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(k) & 0xFFFFu) % static_cast<std::uint32_t>(nc));
}

// Two's-complement magnitude that wraps at the smallest integer instead of overflowing.
inline std::int32_t WrapAbs(std::int32_t k) {
  const auto u = static_cast<std::uint32_t>(k);
  return static_cast<std::int32_t>(k < 0 ? 0u - u : u);
}

inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace qv32::kernels
