#pragma once
// Locale-independent number text of the edit fields and the bridge from floating-point
// coordinates to the fixed-point decimal texts. '.' is always the decimal separator.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv32 {

inline constexpr char DecimalSeparator = '.';

// The value in decimal without an exponent: 18 significant digits; whole numbers of 1e18 and
// more end in ".0"; magnitudes below 1e-75 give "0.0".
std::string FloatToPlainStr(long double value);

// The text with every character of code 0..32 removed, read as a decimal number; the default
// when what remains is not one.
long double StrToFloatNoBlanks(std::string_view text, long double defaultValue);

// The integer of the trimmed text before the first '%' (all of it when there is none); the
// default when that is not an integer.
std::int32_t StrToIntBeforePercent(std::string_view text, std::int32_t defaultValue);

}  // namespace qv32
