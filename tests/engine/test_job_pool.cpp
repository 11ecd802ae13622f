// The program's pool of threads: every job runs once, on the threads allowed, a job after a
// barrier waits for every job before it, runs from two threads at once both complete, a limit of
// one thread keeps everything in order on the caller, runs started inside a job stay on its
// thread, the reversed order for tests reaches every way into the pool, and an idle pool's
// threads sleep.
#include "engine/kernels/JobPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ProcessCpuTime.h"

namespace qv32::kernels {
namespace {

TEST(JobPool, EveryJobRunsExactlyOnceOnAtMostTheThreadsAllowed) {
  JobPool pool(3);
  ASSERT_EQ(pool.Helpers(), 3);
  const struct {
    std::int32_t count, helpers;
    std::size_t maxThreads;
  } cases[] = {{0, 3, 1}, {1, 3, 1}, {2, 3, 4}, {100, 0, 1}, {100, 1, 2}, {100, 3, 4}, {100, 9, 4}, {5000, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " jobs, " << c.helpers << " helpers");
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
    std::mutex m;
    std::set<std::thread::id> threads;
    pool.Run(c.count, c.helpers, [&](std::int32_t i) {
      runs[static_cast<std::size_t>(i)]++;
      const std::lock_guard lock(m);
      threads.insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
    EXPECT_LE(threads.size(), c.maxThreads);
  }
}

// The jobs just before a barrier take longest, so threads that have run out of the phase's other
// jobs would start the next phase early if they did not wait.
TEST(JobPool, AJobAfterABarrierStartsOnlyOnceEveryJobBeforeItHasEnded) {
  JobPool pool(3);
  const struct {
    const char* name;
    std::int32_t count;
    std::vector<std::int32_t> barriers;
  } cases[] = {
      {"two barriers", 40, {12, 30}},
      {"a barrier after every job", 8, {1, 2, 3, 4, 5, 6, 7}},
      {"a barrier at the first and past the last job", 10, {0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
    std::atomic<std::int32_t> ended{0}, early{0};
    const auto phaseStart = [&](std::int32_t i) {
      std::int32_t start = 0;
      for (const std::int32_t b : c.barriers) start = b <= i ? b : start;
      return start;
    };
    pool.Run(
        c.count, 3,
        [&](std::int32_t i) {
          if (ended.load() < phaseStart(i)) ++early;
          if (std::ranges::find(c.barriers, i + 1) != c.barriers.end())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          runs[static_cast<std::size_t>(i)]++;
          ++ended;
        },
        c.barriers);
    EXPECT_EQ(early.load(), 0);
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
  }
}

TEST(JobPool, RunsFromTwoThreadsAtOnceBothComplete) {
  JobPool pool(2);
  std::atomic<std::int64_t> sums[2] = {0, 0};
  const auto run = [&](int which) {
    for (int round = 0; round < 50; ++round) {
      pool.Run(200, 2, [&](std::int32_t i) { sums[which] += i; });
    }
  };
  std::thread other(run, 1);
  run(0);
  other.join();
  const std::int64_t expected = 50 * (199 * 200 / 2);
  EXPECT_EQ(sums[0].load(), expected);
  EXPECT_EQ(sums[1].load(), expected);
}

TEST(JobPool, ThreadLimitOfOneRunsEveryJobInOrderOnTheCallingThread) {
  const ThreadLimit sequential(1);
  ASSERT_EQ(AvailableThreads(), 1);
  std::vector<std::int32_t> order;
  const auto caller = std::this_thread::get_id();
  RunJobs(50, AvailableThreads(), [&](std::int32_t i) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    order.push_back(i);
  });
  std::vector<std::int32_t> expected(50);
  for (std::int32_t i = 0; i < 50; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(order, expected);
  std::vector<std::pair<std::int32_t, std::int32_t>> bands;
  RunRowBands(3, 40, [&](std::int32_t first, std::int32_t end) { bands.emplace_back(first, end); });
  EXPECT_EQ(bands, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 40}}));
}

TEST(JobPool, RowBandsCoverTheRowsOnceInConsecutiveRuns) {
  for (const std::int32_t rows : {0, 1, 7, 500}) {
    SCOPED_TRACE(rows);
    std::mutex m;
    std::vector<std::pair<std::int32_t, std::int32_t>> bands;
    RunRowBands(10, 10 + rows, [&](std::int32_t first, std::int32_t end) {
      const std::lock_guard lock(m);
      bands.emplace_back(first, end);
    });
    std::sort(bands.begin(), bands.end());
    std::int32_t next = 10;
    for (const auto& [first, end] : bands) {
      EXPECT_EQ(first, next);
      EXPECT_LT(first, end);
      next = end;
    }
    EXPECT_EQ(next, 10 + rows);
  }
}

TEST(JobPool, RunsStartedInsideAJobStayOnItsThread) {
  if (AvailableThreads() < 2) GTEST_SKIP() << "one core: every run stays on its thread anyway";
  std::atomic<int> nestedElsewhere{0}, nestedLimits{0};
  RunJobs(8, AvailableThreads(), [&](std::int32_t) {
    const auto outer = std::this_thread::get_id();
    if (AvailableThreads() != 1) ++nestedLimits;
    RunJobs(8, 8, [&](std::int32_t) {
      if (std::this_thread::get_id() != outer) ++nestedElsewhere;
    });
  });
  EXPECT_EQ(nestedLimits.load(), 0);
  EXPECT_EQ(nestedElsewhere.load(), 0);
}

// Every way into the pool, under ReversedJobOrder: each phase runs whole, from its last job to its
// first, on the calling thread, and the phases in order. The jobs of a run meant for several
// threads see one thread, as they would on the pool; the others see what the caller sees.
TEST(JobPool, UnderReversedJobOrderEveryRunTakesEachPhaseBackwardsOnTheCallingThread) {
  JobPool pool(3);
  const std::int32_t callerThreads = AvailableThreads();
  using Job = std::function<void(std::int32_t)>;
  using Barriers = std::vector<std::int32_t>;
  const struct {
    const char* name;
    std::function<void(const Job&, const Barriers&)> run;
    std::int32_t threadsInAJob;
  } entries[] = {
      {"JobPool::Run", [&](const Job& job, const Barriers& b) { pool.Run(10, 3, job, b); }, callerThreads},
      {"RunJobs on four threads", [](const Job& job, const Barriers& b) { RunJobs(10, 4, job, b); }, 1},
      {"RunJobs on one thread", [](const Job& job, const Barriers& b) { RunJobs(10, 1, job, b); }, callerThreads},
      {"RunJobs inside ThreadLimit(1)",
       [](const Job& job, const Barriers& b) {
         const ThreadLimit sequential(1);
         RunJobs(10, AvailableThreads(), job, b);
       },
       1},
  };
  const struct {
    const char* name;
    Barriers barriers;
    std::vector<std::int32_t> order;
  } phases[] = {
      {"two barriers", {4, 7}, {3, 2, 1, 0, 6, 5, 4, 9, 8, 7}},
      {"a barrier after every job but the last", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"a barrier at the first and past the last job", {0, 12}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"no barrier", {}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
  };
  const auto caller = std::this_thread::get_id();
  const ReversedJobOrder reversed;
  for (const auto& entry : entries) {
    for (const auto& phase : phases) {
      SCOPED_TRACE(::testing::Message() << entry.name << ", " << phase.name);
      // Guarded all the same: a run that reached the pool must fail the test, not corrupt it.
      std::mutex m;
      std::vector<std::int32_t> order;
      std::int32_t elsewhere = 0, wrongThreads = 0;
      entry.run(
          [&](std::int32_t i) {
            const std::lock_guard lock(m);
            order.push_back(i);
            if (std::this_thread::get_id() != caller) ++elsewhere;
            if (AvailableThreads() != entry.threadsInAJob) ++wrongThreads;
          },
          phase.barriers);
      EXPECT_EQ(order, phase.order);
      EXPECT_EQ(elsewhere, 0);
      EXPECT_EQ(wrongThreads, 0);
    }
  }
}

// Row bands under ReversedJobOrder: the bands still cover the rows once, cut as for the threads
// available, and run from the last to the first on the calling thread; inside ThreadLimit(1) the
// one band is the whole range. Once the scope ends, the order is the pool's again.
TEST(JobPool, UnderReversedJobOrderRowBandsRunFromTheLastToTheFirst) {
  using Bands = std::vector<std::pair<std::int32_t, std::int32_t>>;
  const auto caller = std::this_thread::get_id();
  const auto bandsOf = [&](std::int32_t first, std::int32_t end) {
    std::mutex m;
    Bands bands;
    RunRowBands(first, end, [&](std::int32_t bandFirst, std::int32_t bandEnd) {
      const std::lock_guard lock(m);
      EXPECT_EQ(std::this_thread::get_id(), caller);
      bands.emplace_back(bandFirst, bandEnd);
    });
    return bands;
  };
  const ThreadLimit sequential(1);
  {
    const ReversedJobOrder reversed;
    EXPECT_EQ(bandsOf(3, 40), (Bands{{3, 40}}));
    const ThreadLimit all(64);
    const Bands bands = bandsOf(10, 510);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.size() > 1, AvailableThreads() > 1);
    EXPECT_EQ(bands.front().second, 510);
    EXPECT_EQ(bands.back().first, 10);
    for (std::size_t b = 1; b < bands.size(); ++b) EXPECT_EQ(bands[b].second, bands[b - 1].first) << "band " << b;
  }
  std::vector<std::int32_t> order;
  RunJobs(3, AvailableThreads(), [&](std::int32_t i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1, 2}));
}

// After a run the pool's threads wait awake for the next only a fraction of a millisecond, then
// asleep. Over a sleep of the test's thread a thousand times longer, the whole process uses only
// a small part of one core; four threads that never stop waiting awake would keep at least one
// core busy, even on a loaded machine and under ThreadSanitizer.
TEST(JobPool, AnIdlePoolsThreadsSleep) {
  constexpr std::int32_t kHelpers = 4;
  constexpr auto kIdle = std::chrono::milliseconds(400);
  JobPool pool(kHelpers);
  std::atomic<std::int32_t> ran{0};
  pool.Run(64, kHelpers, [&](std::int32_t) { ++ran; });
  ASSERT_EQ(ran.load(), 64);

  const auto cpuBefore = qv32::testing::processCpuTime();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kIdle);
  const auto cpu = qv32::testing::processCpuTime() - cpuBefore;
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  EXPECT_LT(cpu, wall / 2) << "CPU time " << std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count()
                           << " ms over " << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()
                           << " ms idle";
}

}  // namespace
}  // namespace qv32::kernels
