#pragma once
// Milliseconds from a monotonic clock: differences stay right across midnight and clock changes.
#include <chrono>
#include <cstdint>

namespace qv32::platform {

using MonotonicTime = std::chrono::steady_clock::time_point;

inline MonotonicTime monotonicNow() { return std::chrono::steady_clock::now(); }

inline std::int32_t elapsedMs(MonotonicTime from, MonotonicTime to = monotonicNow()) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
  return static_cast<std::int32_t>(ms < 0 ? -ms : ms);
}

}  // namespace qv32::platform
