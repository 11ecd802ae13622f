#pragma once
// Locale-independent number text of the edit fields and the bridge from floating-point
// coordinates to the fixed-point decimal texts. '.' is always the decimal separator.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv32 {

inline constexpr char DecimalSeparator = '.';

// The value in decimal without an exponent: 18 significant digits; whole numbers of 1e18 and
// more end in ".0"; magnitudes below 1e-75 give "0.0".
std::string FloatToPlainStr(long double value);

// The text with every character of code 0..32 removed, read as a decimal number; nothing when
// what remains is not one. A decimal comma is not a point here, in any language: "1,5" may just
// as well be a list or a thousand and a half.
std::optional<long double> TypedDecimal(std::string_view text);

// TypedDecimal, or the default when the text is not a decimal number.
long double StrToFloatNoBlanks(std::string_view text, long double defaultValue);

// What the message refusing typed number texts adds to its own text: a line that asks for a point
// when one of the texts holds a comma (a desktop in German or French writes decimals so), else
// nothing.
std::string_view DecimalCommaHint(std::span<const std::string> typed);

// The texts of number fields that one action reads together: nothing when each is a decimal
// number or blank (an empty field stands for the field's default), else what the action's refusal
// adds to its message (the DecimalCommaHint of the texts that are no number).
std::optional<std::string_view> DecimalRefusal(std::span<const std::string> typed);

// The integer of the text before the first '%' (all of it when there is none) with every
// character of code 0..32 removed; the default when that is not an integer.
std::int32_t StrToIntBeforePercent(std::string_view text, std::int32_t defaultValue);

}  // namespace qv32
