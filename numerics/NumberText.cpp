#include "numerics/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <iterator>
#include <system_error>
#include <vector>

#include "numerics/Utilities.h"

namespace qv32 {

namespace {

// The value rounded to 18 significant digits in the shortest general form: fixed notation for
// 1e-4 <= |x| < 1e18, otherwise a mantissa and an exponent.
std::string generalFormat18(long double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 18);
  return {buf, r.ptr};
}

std::string expandPositiveExponent(std::string_view sign, std::string digits, int exponent) {
  const auto wanted = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
  return std::string(sign) + digits + ".0";
}

std::string expandNegativeExponent(std::string_view sign, const std::string& digits, int exponent) {
  // -e zeros in front of the digits, the point behind the first of them.
  return std::string(sign) + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

}  // namespace

std::string FloatToPlainStr(long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // also for -0
  const std::string text = generalFormat18(value);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;

  int exponent = 0;
  const char* expBegin = text.data() + e + 1;
  if (*expBegin == '+') ++expBegin;
  std::from_chars(expBegin, text.data() + text.size(), exponent);
  if (exponent < -75) return "0.0";

  const std::string_view mantissa(text.data(), e);
  const std::string_view sign = mantissa.front() == '-' ? mantissa.substr(0, 1) : std::string_view{};
  std::string digits;
  for (const char c : mantissa.substr(sign.size()))
    if (c != '.') digits.push_back(c);
  return exponent >= 0 ? expandPositiveExponent(sign, std::move(digits), exponent)
                       : expandNegativeExponent(sign, digits, exponent);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits off one leading sign; the rest must start with a digit (or a point when allowed), so
// that forms from_chars would also take ("inf", "nan", a second sign) are refused.
bool takeSign(std::string_view& s, bool& negative, bool allowPoint) {
  negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  return !s.empty() && (isDigit(s.front()) || (allowPoint && s.front() == '.'));
}

}  // namespace

std::optional<long double> TypedDecimal(std::string_view text) {
  const std::string compact = RemoveBlanks(text);
  std::string_view s = compact;
  bool negative = false;
  if (!takeSign(s, negative, true)) return std::nullopt;
  long double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

long double StrToFloatNoBlanks(std::string_view text, long double defaultValue) {
  return TypedDecimal(text).value_or(defaultValue);
}

std::string_view DecimalCommaHint(std::span<const std::string> typed) {
  const bool comma = std::ranges::any_of(typed, [](const std::string& t) { return t.find(',') != t.npos; });
  return comma ? "\nUse a point as the decimal separator." : "";
}

std::optional<std::string_view> DecimalRefusal(std::span<const std::string> typed) {
  std::vector<std::string> unread;
  std::ranges::copy_if(typed, std::back_inserter(unread), [](const std::string& t) {
    return !TypedDecimal(t) && !RemoveBlanks(t).empty();
  });
  if (unread.empty()) return std::nullopt;
  return DecimalCommaHint(unread);
}

std::int32_t StrToIntBeforePercent(std::string_view text, std::int32_t defaultValue) {
  // Blanks among the digits are dropped as in a decimal: "1 024" is the number typed.
  const std::string compact = RemoveBlanks(text.substr(0, text.find('%')));
  std::string_view s = compact;
  bool negative = false;
  if (!takeSign(s, negative, false)) return defaultValue;
  // Read the magnitude wider so that -2147483648 is accepted.
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || end != s.data() + s.size()) return defaultValue;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return defaultValue;
  return static_cast<std::int32_t>(value);
}

}  // namespace qv32
