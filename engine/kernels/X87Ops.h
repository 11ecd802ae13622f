#pragma once
// x87 operations whose exact behaviour the colour set modes depend on. The C library's versions
// differ at the corners (out-of-range conversions, huge sine arguments, one-step remainders), so
// these go straight to the unit's instructions. They round as the current control word says.
#include <cstdint>

namespace qv32::kernels {

// Converts with the current rounding; NaN, infinities and values outside the 32-bit range give
// the integer indefinite 0x80000000.
inline std::int32_t X87ToInt32(long double v) {
  std::int32_t result;
  asm volatile("fistpl %0" : "=m"(result) : "t"(v) : "st");
  return result;
}

// Rounds to an integer value with the current rounding, staying extended.
inline long double X87RoundInt(long double v) {
  long double result;
  asm volatile("frndint" : "=t"(result) : "0"(v));
  return result;
}

// One step of the partial remainder (quotient truncated toward zero). Exact while the exponents
// of a and b differ by less than 64; b = 0 or a non-finite a gives a NaN.
inline long double X87PartialRemainder(long double a, long double b) {
  long double result;
  asm volatile("fprem" : "=t"(result) : "0"(a), "u"(b));
  return result;
}

// Sine and cosine leave an argument of magnitude 2^63 or more unchanged.
inline long double X87Sin(long double v) {
  long double result;
  asm volatile("fsin" : "=t"(result) : "0"(v));
  return result;
}

inline long double X87Cos(long double v) {
  long double result;
  asm volatile("fcos" : "=t"(result) : "0"(v));
  return result;
}

inline long double X87Sqrt(long double v) {
  long double result;
  asm volatile("fsqrt" : "=t"(result) : "0"(v));
  return result;
}

// y * log2(x) as one operation, rounded once.
inline long double X87YLog2X(long double y, long double x) {
  long double result;
  asm volatile("fyl2x" : "=t"(result) : "0"(x), "u"(y) : "st(1)");
  return result;
}

// Ties a value to this point of the program: the compiler neither computes it later nor reads
// it earlier (the rounding switch of the colour set modes).
inline long double PinValue(long double v) {
  asm volatile("" : "+m"(v));
  return v;
}

}  // namespace qv32::kernels
