#pragma once
// What the features of the animation window share: the record buffer the recorder fills and the
// player, editor and composer read, and the counters of the animation timer. The timer runs on
// its own thread, so everything it reads or writes here is atomic.
#include <atomic>
#include <cstdint>

#include "animation/core/AnimRecord.h"

namespace qv32 {

struct TAnimSession {
  TAnimObj AnimRecord;
  bool RecordAvailable = false;
  std::atomic<bool> Recording{false};

  // Shared with the timer thread.
  std::atomic<std::int32_t> FrameCount{0};
  std::atomic<std::int32_t> IdleSeconds{0};
  std::atomic<std::int32_t> Seconds{0};
  std::atomic<std::int32_t> MsAccumulator{0};
  std::atomic<std::int32_t> TimerPeriod{0};
  std::atomic<std::int32_t> CyclingSpeed{0};
  std::atomic<std::int32_t> CyclePosition{0};
  std::atomic<bool> IdleFlag{false};
};

}  // namespace qv32
