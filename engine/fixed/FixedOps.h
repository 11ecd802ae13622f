/*
 * Gives every fixed-point operation one overloaded name for TInt128 and TInt256. Overload
 * resolution on the argument type picks the width at compile time, so a kernel template needs no
 * run-time dispatch. Arithmetic, negation, magnitude and the shifts overwrite their first
 * argument, while Compare, FromText and ToExtended return their result. The wrappers hold no state
 * and need no call order.
 */
#pragma once
// One name per fixed-point operation for both widths, so the kernels are written once as
// templates over the number type. Each forwards to the in-place Calc256 operation of its width.
#include <cstdint>
#include <string_view>

#include "numerics/Calc256.h"
#include "numerics/Conv256.h"

namespace qv32::fixed {

// Forces inlining through the GCC attribute, so each wrapper adds no call of its own. The macro is
// undefined at the end of the header so the name does not reach files that include it.
#define QV32_FIXED_INLINE [[gnu::always_inline]] inline

QV32_FIXED_INLINE void Add(TInt128& a, const TInt128& b) noexcept { Int128Add(a, b); }
QV32_FIXED_INLINE void Add(TInt256& a, const TInt256& b) noexcept { Int256Add(a, b); }
QV32_FIXED_INLINE void Sub(TInt128& a, const TInt128& b) noexcept { Int128Sub(a, b); }
QV32_FIXED_INLINE void Sub(TInt256& a, const TInt256& b) noexcept { Int256Sub(a, b); }
QV32_FIXED_INLINE void Mul(TInt128& a, const TInt128& b) noexcept { Int128Mul(a, b); }
QV32_FIXED_INLINE void Mul(TInt256& a, const TInt256& b) noexcept { Int256Mul(a, b); }
QV32_FIXED_INLINE void Sqr(TInt128& a) noexcept { Int128Sqr(a); }
QV32_FIXED_INLINE void Sqr(TInt256& a) noexcept { Int256Sqr(a); }
QV32_FIXED_INLINE void Div(TInt128& a, const TInt128& b) noexcept { Int128Div(a, b); }
QV32_FIXED_INLINE void Div(TInt256& a, const TInt256& b) noexcept { Int256Div(a, b); }
QV32_FIXED_INLINE void Neg(TInt128& a) noexcept { Int128Neg(a); }
QV32_FIXED_INLINE void Neg(TInt256& a) noexcept { Int256Neg(a); }
QV32_FIXED_INLINE void Abs(TInt128& a) noexcept { Int128Abs(a); }
QV32_FIXED_INLINE void Abs(TInt256& a) noexcept { Int256Abs(a); }
QV32_FIXED_INLINE void Shl1(TInt128& a) noexcept { Int128Shl1(a); }
QV32_FIXED_INLINE void Shl1(TInt256& a) noexcept { Int256Shl1(a); }
QV32_FIXED_INLINE void ShlN(TInt128& a, std::int32_t n) noexcept { Int128ShlN(a, n); }
QV32_FIXED_INLINE void ShlN(TInt256& a, std::int32_t n) noexcept { Int256ShlN(a, n); }
QV32_FIXED_INLINE std::int32_t Compare(const TInt128& a, const TInt128& b) noexcept { return Int128Compare(a, b); }
QV32_FIXED_INLINE std::int32_t Compare(const TInt256& a, const TInt256& b) noexcept { return Int256Compare(a, b); }
// FromText writes into r and passes on the conversion's bool; unlike the arithmetic wrappers it is
// not noexcept.
QV32_FIXED_INLINE bool FromText(std::string_view text, TInt128& r) { return StrToInt128(text, r); }
QV32_FIXED_INLINE bool FromText(std::string_view text, TInt256& r) { return StrToInt256(text, r); }
QV32_FIXED_INLINE long double ToExtended(const TInt128& a) noexcept { return Int256ToExtended(a); }
QV32_FIXED_INLINE long double ToExtended(const TInt256& a) noexcept { return Int256ToExtended(a); }

#undef QV32_FIXED_INLINE

}  // namespace qv32::fixed
