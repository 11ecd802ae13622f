#pragma once
// Milliseconds from a monotonic clock: differences stay right across midnight and clock changes.
#include <chrono>
#include <cstdint>
#include <limits>

namespace qv32::platform {

using MonotonicTime = std::chrono::steady_clock::time_point;

inline MonotonicTime monotonicNow() { return std::chrono::steady_clock::now(); }

inline std::int32_t elapsedMs(MonotonicTime from, MonotonicTime to = monotonicNow()) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
  const auto magnitude = ms < 0 ? -ms : ms;
  // Saturate rather than wrap to a negative span after 24.8 days.
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  return magnitude > kMax ? kMax : static_cast<std::int32_t>(magnitude);
}

}  // namespace qv32::platform
