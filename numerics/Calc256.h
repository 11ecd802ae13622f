#pragma once
// Signed fixed-point numbers of 256 and 128 bits (module Calc256).
//
//   TInt256: 8 words, word 0 most significant; two's complement N, value N / 2^240.
//   TInt128: 4 words, word 0 most significant; two's complement N, value N / 2^112.
// Both hold 16 integer bits (sign included): -32768 <= value < 32768. In memory the words lie
// in index order, word 0 first, each word little-endian (the raw 32-byte number cells).
//
// Every operation works in place on caller-supplied numbers taken by reference; for operations
// on two numbers the first argument receives the result and the second may be the very same
// variable. Nothing allocates, nothing keeps state, everything is re-entrant. Results beyond the
// range wrap: the product keeps bits 240..495 (112..239) of
// the product of the magnitudes, the quotient floor(|A| * 2^240 / |B|) mod 2^256 (2^112, 2^128),
// both truncated toward zero; a zero divisor gives the all-ones pattern for A >= 0 and its
// negation (+1 unit) for A < 0.
//
// The hot operations (copy, add, subtract, compare, multiply, square, negate, abs, shifts) are
// inline (Calc256Inline.h) so the kernels can inline them; division is in Calc256.cpp.
#include <array>
#include <cstdint>

namespace qv32 {

using TInt256 = std::array<std::uint32_t, 8>;
using TInt128 = std::array<std::uint32_t, 4>;

// The shared zero of both types (a TInt128 reads its first four words). Constant-initialised:
// never depends on the order of global constructors.
inline constexpr TInt256 Int256Zero{};
// The same zero typed as a TInt128, for calls such as Int128Compare(x, Int128Zero).
inline constexpr TInt128 Int128Zero{};

// ---- Processor path ----------------------------------------------------------------------
// The 256-bit product runs on MULX/ADX where the processor has them, else on plain MUL/ADC; both
// give the same bits. The start-up routines (QV32GlobInitialize, FractalEngineInitialize) choose
// the processor's path; the tests may force either.
inline bool Calc256ProcessorHasMulxAdx() noexcept;
inline void Calc256SelectProductPath() noexcept;                 // the processor's path
inline void Calc256SelectProductPath(bool useMulxAdx) noexcept;  // a forced path
inline bool Calc256UsesMulxAdx() noexcept;

// ---- TInt256 ----------------------------------------------------------------------------
inline void Int256Copy(TInt256& dest, const TInt256& src) noexcept;
inline void Int256Clear(TInt256& a) noexcept;                  // a := 0
inline void Int256Neg(TInt256& a) noexcept;                    // a := -a (mod 2^256)
inline void Int256Add(TInt256& a, const TInt256& b) noexcept;  // a := a + b (mod 2^256)
inline void Int256Sub(TInt256& a, const TInt256& b) noexcept;  // a := a - b (mod 2^256)
inline void Int256Shl1(TInt256& a) noexcept;                   // a := 2a, top bit dropped
inline void Int256Sar1(TInt256& a) noexcept;                   // a := a / 2 toward -inf
inline void Int256ShlN(TInt256& a, std::int32_t n) noexcept;   // a <<= (n mod 32)
inline void Int256Mul(TInt256& a, const TInt256& b) noexcept;  // a := a * b
inline void Int256Sqr(TInt256& a) noexcept;                    // a := a * a
void Int256Div(TInt256& a, const TInt256& b) noexcept;         // a := a / b
// 1 if a > b, -1 if a < b, 0 if equal; every bit takes part (word 0 signed, the rest unsigned).
inline std::int32_t Int256Compare(const TInt256& a, const TInt256& b) noexcept;
inline void Int256Abs(TInt256& a) noexcept;  // -32768 stays -32768

// ---- TInt128 ----------------------------------------------------------------------------
inline void Int128Copy(TInt128& dest, const TInt128& src) noexcept;
inline void Int128Neg(TInt128& a) noexcept;
inline void Int128Add(TInt128& a, const TInt128& b) noexcept;
inline void Int128Sub(TInt128& a, const TInt128& b) noexcept;
inline void Int128Shl1(TInt128& a) noexcept;
inline void Int128Sar1(TInt128& a) noexcept;
inline void Int128ShlN(TInt128& a, std::int32_t n) noexcept;
inline void Int128Mul(TInt128& a, const TInt128& b) noexcept;
inline void Int128Sqr(TInt128& a) noexcept;
void Int128Div(TInt128& a, const TInt128& b) noexcept;
inline std::int32_t Int128Compare(const TInt128& a, const TInt128& b) noexcept;
inline void Int128Abs(TInt128& a) noexcept;
// 1, 0 or -1: the sign of a.
inline std::int32_t Int128Sign(const TInt128& a) noexcept;

}  // namespace qv32

#include "numerics/Calc256Inline.h"
