#include "animation/core/ReliefSource.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "numerics/NumberText.h"

namespace qv32 {

std::int32_t ReliefRatioPercent(std::string_view ratioText) {
  constexpr std::int32_t kUnreadable = INT_MIN;
  const std::int32_t percent = StrToIntBeforePercent(ratioText, kUnreadable);
  return percent == kUnreadable ? 100 : std::abs(percent);
}

TSize ReliefSourceAtPercent(std::int32_t width, std::int32_t height, std::int32_t percent) {
  // Worked out in double and kept in single precision, as the renderer's own factors are.
  const float r = static_cast<float>(percent * 0.01);
  return TSize{static_cast<std::int32_t>(std::nearbyint(width * r)), static_cast<std::int32_t>(std::nearbyint(height * r))};
}

}  // namespace qv32
