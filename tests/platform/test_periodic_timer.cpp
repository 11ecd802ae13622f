// The periodic timer: it ticks on its own thread, stops promptly and never calls back after stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/PeriodicTimer.h"

namespace {

using qv32::platform::PeriodicTimer;
using namespace std::chrono_literals;

// Polls until the counter reaches the target or a generous deadline passes.
bool waitForCount(const std::atomic<int>& count, int target) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (count.load() < target) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(PeriodicTimer, TicksRepeatedlyOnAnotherThread) {
  std::atomic<int> ticks{0};
  std::atomic<bool> onCallerThread{false};
  const auto caller = std::this_thread::get_id();
  PeriodicTimer timer(2, [&] {
    if (std::this_thread::get_id() == caller) onCallerThread = true;
    ++ticks;
  });
  EXPECT_TRUE(waitForCount(ticks, 5));
  timer.stop();
  EXPECT_FALSE(onCallerThread.load());
}

TEST(PeriodicTimer, NoCallbackRunsAfterStop) {
  std::atomic<int> ticks{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> overlapped{false};
  PeriodicTimer timer(1, [&] {
    inside = true;
    std::this_thread::sleep_for(200us);  // widens the window in which stop could race a tick
    ++ticks;
    inside = false;
  });
  ASSERT_TRUE(waitForCount(ticks, 3));
  timer.stop();
  if (inside.load()) overlapped = true;
  const int atStop = ticks.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(ticks.load(), atStop);
}

TEST(PeriodicTimer, DestructionStopsAndStopTwiceIsHarmless) {
  std::atomic<int> ticks{0};
  {
    PeriodicTimer timer(1, [&] { ++ticks; });
    ASSERT_TRUE(waitForCount(ticks, 2));
    timer.stop();
    timer.stop();
  }
  {
    PeriodicTimer timer(1, [&] { ++ticks; });
    ASSERT_TRUE(waitForCount(ticks, 4));
  }  // destroyed while running
  const int afterScope = ticks.load();
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ticks.load(), afterScope);
}

TEST(PeriodicTimer, StopDoesNotWaitForTheNextTick) {
  std::atomic<int> ticks{0};
  PeriodicTimer timer(3'600'000, [&] { ++ticks; });  // an hour
  const auto start = std::chrono::steady_clock::now();
  timer.stop();
  // A stop that waited for the period would block for an hour.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_EQ(ticks.load(), 0);
}

TEST(PeriodicTimer, PeriodsBelowOneMillisecondAreRaised) {
  struct Case {
    std::int32_t requested, effective;
  };
  for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{25, 25}}) {
    std::atomic<int> ticks{0};
    PeriodicTimer timer(c.requested, [&] { ++ticks; });
    EXPECT_EQ(timer.periodMs(), c.effective) << c.requested;
    if (c.effective == 1) {
      EXPECT_TRUE(waitForCount(ticks, 2)) << c.requested;
    }
  }
}

}  // namespace
