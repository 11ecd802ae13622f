#include "animation/core/ReliefSource.h"

#include <algorithm>
#include <cmath>

#include "numerics/NumberText.h"
#include "numerics/Utilities.h"

namespace qv32 {

std::string RatioNumberText(std::string_view ratioText) {
  std::string number = RemoveBlanks(ratioText);
  if (!number.empty() && number.back() == '%') number.pop_back();
  return number;
}

std::optional<std::int32_t> ReliefRatioPercent(std::string_view ratioText) {
  const std::string number = RatioNumberText(ratioText);
  if (number.empty()) return kReliefRatioDefault;
  const std::optional<long double> typed = TypedDecimal(number);
  if (!typed) return std::nullopt;
  // Held to the range before rounding, so that no typed size overflows the integer.
  const long double held = std::clamp(std::fabs(*typed), static_cast<long double>(kReliefRatioMinimum),
                                      static_cast<long double>(kReliefRatioMaximum));
  return static_cast<std::int32_t>(std::lround(held));
}

TSize ReliefSourceAtPercent(std::int32_t width, std::int32_t height, std::int32_t percent) {
  // Worked out in double and kept in single precision, as the renderer's own factors are.
  const float r = static_cast<float>(percent * 0.01);
  return TSize{static_cast<std::int32_t>(std::nearbyint(width * r)), static_cast<std::int32_t>(std::nearbyint(height * r))};
}

}  // namespace qv32
