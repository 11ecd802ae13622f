#pragma once
// What the features of the animation window share: the record buffer the recorder fills and the
// player, editor and composer read, and the counters of the animation timer. The timer runs on
// its own thread, so everything it reads or writes here is atomic.
#include <atomic>
#include <cstdint>

#include "animation/core/AnimRecord.h"

namespace qv32 {

struct TAnimSession {
  // While recording, the frame steps and the special events append their raw instructions;
  // otherwise these do nothing. `flags` is the navigation flag word of the frame.
  void RecordFrame2D(std::uint16_t flags, std::int32_t param) {
    if (Recording.load()) AnimRecord.AppendFrame2D(flags, static_cast<std::uint8_t>(param));
  }
  void RecordFrame3D(std::uint16_t flags, std::int32_t param) {
    if (Recording.load()) AnimRecord.AppendFrame3D(flags, static_cast<std::uint8_t>(param));
  }
  void RecordSpecial(std::uint8_t type, std::uint8_t param) {
    if (Recording.load()) AnimRecord.AppendSpecial(type, param);
  }

  TAnimObj AnimRecord;
  bool RecordAvailable = false;
  std::atomic<bool> Recording{false};
  // "Idle record minim.:": idle seconds below it are not recorded as a pause.
  std::int32_t IdleMinimum = 5;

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
