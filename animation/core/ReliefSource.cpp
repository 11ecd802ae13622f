#include "animation/core/ReliefSource.h"

#include <climits>
#include <cmath>

#include "numerics/NumberText.h"

namespace qv32 {

TSize ReliefSourceAtRatio(std::int32_t width, std::int32_t height, std::string_view ratioText) {
  constexpr std::int32_t kUnreadable = INT_MIN;
  const std::int32_t percent = StrToIntBeforePercent(ratioText, kUnreadable);
  // Worked out in double and kept in single precision, as the renderer's own factors are.
  const float r = percent == kUnreadable ? 1.0f : std::fabs(static_cast<float>(percent * 0.01));
  return TSize{static_cast<std::int32_t>(std::nearbyint(width * r)), static_cast<std::int32_t>(std::nearbyint(height * r))};
}

}  // namespace qv32
