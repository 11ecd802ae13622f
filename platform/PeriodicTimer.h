#pragma once
// A periodic timer whose callback runs on a thread of its own, at a fixed rate: the next tick
// is due one period after the previous one was due, not after the callback returned, so a slow
// callback does not stretch the rate. The callback must be short and must not touch state the
// owner guards with anything but atomics.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace qv32::platform {

class PeriodicTimer {
 public:
  // Starts at once; periods below 1 ms are raised to 1 ms.
  PeriodicTimer(std::int32_t periodMs, std::function<void()> callback);
  ~PeriodicTimer();
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Ends the ticks and joins the thread; no callback runs after it returns. Idempotent.
  void stop();
  [[nodiscard]] std::int32_t periodMs() const { return periodMs_; }

 private:
  void run();

  const std::int32_t periodMs_;
  const std::function<void()> callback_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts after every other member exists
};

}  // namespace qv32::platform
