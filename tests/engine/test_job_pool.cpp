// The pool of threads behind the fast block mode: every job runs once, on the threads allowed,
// and runs from two threads at once both complete.
#include "engine/kernels/JobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace qv32::kernels
