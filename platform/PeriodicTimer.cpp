/*
 * Calls a callback on its own thread once per period until stop or destruction. The callback runs
 * without the lock held, so stop can set the flag meanwhile and joins once that call returns.
 */
#include "platform/PeriodicTimer.h"

#include <algorithm>
#include <utility>

namespace qv32::platform {

PeriodicTimer::PeriodicTimer(std::int32_t periodMs, std::function<void()> callback)
    : periodMs_(std::max<std::int32_t>(periodMs, 1)), callback_(std::move(callback)), thread_([this] { run(); }) {}

PeriodicTimer::~PeriodicTimer() { stop(); }

void PeriodicTimer::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PeriodicTimer::run() {
  const std::chrono::milliseconds period(periodMs_);
  auto due = std::chrono::steady_clock::now() + period;
  std::unique_lock lock(mutex_);
  // The wait returns true only when stopping is set, which ends the loop; a timeout returns false
  // and fires one tick.
  while (!wake_.wait_until(lock, due, [this] { return stopping_; })) {
    lock.unlock();
    if (callback_) callback_();
    lock.lock();
    // Ticks keep a fixed schedule, so a slow callback does not shift later ones: with 100 ms the
    // due times are 100, 200, 300.
    due += period;
    // After a long stall (a suspended machine) tick once, not a burst of missed ticks.
    const auto now = std::chrono::steady_clock::now();
    if (due < now) due = now + period;
  }
}

}  // namespace qv32::platform
