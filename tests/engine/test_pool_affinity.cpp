// The pool is sized by the CPUs the process may use: a copy of this program started on one or
// two of the allowed CPUs (as taskset or a container's CPU limit does) counts them, and its pool
// gets as many threads, the caller included.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/kernels/JobPool.h"
#include "platform/SystemQuery.h"

extern char** environ;

namespace qv32::kernels {
namespace {

constexpr const char* kExpectedVariable = "QV32_EXPECTED_CPUS";
constexpr const char* kChildFilter = "--gtest_filter=PoolAffinity.DISABLED_ChildCountsTheCpusItMayUse";

// Run only as the child of the test below, with the count it was narrowed to.
TEST(PoolAffinity, DISABLED_ChildCountsTheCpusItMayUse) {
  const char* expected = std::getenv(kExpectedVariable);
  ASSERT_NE(expected, nullptr) << "started without " << kExpectedVariable;
  const std::int32_t cpus = std::stoi(expected);
  EXPECT_EQ(platform::usableProcessorCount(), cpus);
  EXPECT_EQ(AvailableThreads(), cpus);
  EXPECT_EQ(JobPool::Shared().Helpers(), cpus - 1);
  // The System sheet still shows the machine's processors.
  EXPECT_GE(platform::processorCount(), cpus);
}

std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// The exit status of this program run on `cpus` only, with the child test alone.
int RunChildOn(const std::vector<int>& cpus) {
  cpu_set_t narrowed;
  CPU_ZERO(&narrowed);
  for (const int cpu : cpus) CPU_SET(cpu, &narrowed);
  // Everything the child needs is made before the fork: after it, only system calls.
  std::string self = "/proc/self/exe", filter = kChildFilter, disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv{self.data(), filter.data(), disabled.data(), nullptr};
  std::string expected = std::string(kExpectedVariable).append("=").append(std::to_string(cpus.size()));
  std::vector<char*> env{expected.data()};
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::sched_setaffinity(0, sizeof(narrowed), &narrowed) == 0) ::execve(argv[0], argv.data(), env.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PoolAffinity, AChildNarrowedToFewerCpusSizesItsPoolByThem) {
  const std::vector<int> allowed = AllowedCpus();
  ASSERT_FALSE(allowed.empty());
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}}) {
    if (count > allowed.size()) continue;
    SCOPED_TRACE(::testing::Message() << count << " CPU(s)");
    EXPECT_EQ(RunChildOn({allowed.begin(), allowed.begin() + static_cast<std::ptrdiff_t>(count)}), 0);
  }
}

}  // namespace
}  // namespace qv32::kernels
