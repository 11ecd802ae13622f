#pragma once
// The processor time of the whole process, every thread together: tests that a waiting program
// sleeps compare it with the time on the clock.
#include <time.h>

#include <chrono>

namespace qv32::testing {

inline std::chrono::nanoseconds processCpuTime() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace qv32::testing
