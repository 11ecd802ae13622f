#pragma once
// The x87 unit's control word. Calculations run with extended precision, rounding to nearest and
// every exception masked (0x037F), and restore the caller's setting afterwards.
#include <cstdint>

namespace qv32::platform {

inline constexpr std::uint16_t kCalcControlWord = 0x037F;
inline constexpr std::uint16_t kRoundingMask = 0x0C00;
inline constexpr std::uint16_t kRoundDown = 0x0400;
inline constexpr std::uint16_t kRoundUp = 0x0800;
inline constexpr std::uint16_t kRoundTowardZero = 0x0C00;

inline std::uint16_t x87ControlWord() {
  std::uint16_t cw = 0;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

inline void setX87ControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

// Resets the unit to the calculation state: clears pending exceptions and the register stack's
// tags, then loads the calculation control word. Emptying the stack discards whatever the
// compiler holds in its registers, so every one of them is declared clobbered: otherwise a value
// loaded before the reset (Clang does this) is read back afterwards as NaN.
inline void resetX87() {
  asm volatile("fninit" ::: "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  setX87ControlWord(kCalcControlWord);
}

// Puts the unit into the calculation state for a scope and gives the caller's control word back.
class X87CalcScope {
 public:
  X87CalcScope() : saved_(x87ControlWord()) { resetX87(); }
  ~X87CalcScope() {
    asm volatile("fnclex" ::: "memory");
    setX87ControlWord(saved_);
  }
  X87CalcScope(const X87CalcScope&) = delete;
  X87CalcScope& operator=(const X87CalcScope&) = delete;

 private:
  std::uint16_t saved_;
};

// Sets the rounding field for a scope (the colour set modes that round down or toward zero).
class X87RoundingScope {
 public:
  explicit X87RoundingScope(std::uint16_t rounding) : saved_(x87ControlWord()) {
    setX87ControlWord(static_cast<std::uint16_t>((saved_ & ~kRoundingMask) | (rounding & kRoundingMask)));
  }
  ~X87RoundingScope() { setX87ControlWord(saved_); }
  X87RoundingScope(const X87RoundingScope&) = delete;
  X87RoundingScope& operator=(const X87RoundingScope&) = delete;

 private:
  std::uint16_t saved_;
};

}  // namespace qv32::platform
