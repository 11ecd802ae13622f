#pragma once
// Decimal text of the fixed-point numbers of Calc256 (module Conv256), and
// their quick extended view. The text conversions never use floating point and never depend
// on the locale: they work on decimal digit strings with the table Pow2FracDigits.
//
// All functions are re-entrant; the table is built on first use (function-local static).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/Calc256.h"

namespace qv32 {

// True when s is a decimal number: an optional '+' or '-', at least one digit, an optional '.'
// followed by digits (maybe none); the integer digits' value is at most 32767.
// Accepted: "12", "-0.5", "+3.", "007.25", "32767.999". Refused: "", "-", ".5", "1e5",
// "1.2.3", " 1", "1,5", "32768", "-32768".
bool IsDecimalNumber(std::string_view s);

// Text to number (truncating toward zero; 75 fraction digits for TInt256, 37 for TInt128 are
// read, further digits ignored). "" and "." give 0 and true; ".5" is read as "0.5".
// Returns false and sets r to 0 for an invalid text.
bool StrToInt256(std::string_view s, TInt256& r);
bool StrToInt128(std::string_view s, TInt128& r);

// Number to text (always true): the integer part, then at most 70 (TInt256) or 32 (TInt128)
// fraction digits without trailing zeros and without a trailing point; "-" for negative
// numbers. 15 units of the last bit are added to the magnitude first, so a text converted by
// StrToInt256/StrToInt128 (at most 70 / 32 fraction digits) comes back unchanged.
// The 15 units of the last bit added to the magnitude before it is written.
inline constexpr TInt256 Int256ToStrNudge{0, 0, 0, 0, 0, 0, 0, 15};
inline constexpr TInt128 Int128ToStrNudge{0, 0, 0, 15};
bool Int256ToStr(const TInt256& a, std::string& s);
bool Int128ToStr(const TInt128& a, std::string& s);
std::string Int256ToStr(const TInt256& a);
std::string Int128ToStr(const TInt128& a);

// The value from the two most significant words only: sign, 15 integer bits and 48 fraction
// bits of the magnitude of the first four words (exact in extended). -32768 gives (-)0.
long double Int256ToExtended(const TInt256& a) noexcept;
long double Int256ToExtended(const TInt128& a) noexcept;

// Digit strings: "d1d2d3..." stands for 0.d1d2d3...; the shorter operand is extended with '0'
// on the right; "" is 0.
// r := a + b; a carry out of the first digit puts "1" in front; trailing '0's are removed.
void DecStrAdd(const std::string& a, const std::string& b, std::string& r);
std::string DecStrAdd(const std::string& a, const std::string& b);
// r := a - b; a borrow out of the first digit puts "-" in front; trailing '0's are removed and
// an empty result becomes "0".
void DecStrSub(const std::string& a, const std::string& b, std::string& r);
std::string DecStrSub(const std::string& a, const std::string& b);
// -1, 0 or 1 by character codes after extending the shorter string.
std::int32_t DecStrCompare(const std::string& a, const std::string& b);

// Pow2FracDigits()[k], k = 1..256: the first min(k, 80) digits after the point of 2^-k, cut,
// not rounded ([0] is empty). Built on first use.
const std::array<std::string, 257>& Pow2FracDigits();

}  // namespace qv32
