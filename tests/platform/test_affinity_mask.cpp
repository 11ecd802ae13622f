// The processors a process may use, on machines whose kernel keeps a CPU mask wider than the
// 1024 CPUs of one cpu_set_t: the kernel refuses a smaller set with EINVAL, and the count must
// grow its set until the mask fits. No machine at hand has such a kernel, so this program
// supplies its own sched_getaffinity, which the library's call links against in place of the C
// library's: it answers as such a kernel would, and passes through to the real one outside a
// case.
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/SystemQuery.h"

namespace {

// What the pretended kernel answers.
struct PretendedKernel {
  std::size_t maskCpus;   // sets smaller than its mask are refused with EINVAL
  int error;              // another error for every set, or 0
  std::vector<int> cpus;  // the CPUs the process may use
};

// The pretended kernel of the running case, none outside a case. Only the test's thread calls.
std::optional<PretendedKernel> pretended;

}  // namespace

// As the C library's wrapper: 0 on success, the set cleared past what the kernel filled.
extern "C" int sched_getaffinity(pid_t pid, std::size_t setBytes, cpu_set_t* set) noexcept {
  if (!pretended) {
    const long filled = ::syscall(SYS_sched_getaffinity, pid, setBytes, set);
    if (filled < 0) return -1;
    std::memset(reinterpret_cast<char*>(set) + filled, 0, setBytes - static_cast<std::size_t>(filled));
    return 0;
  }
  if (pretended->error != 0) {
    errno = pretended->error;
    return -1;
  }
  if (setBytes < CPU_ALLOC_SIZE(pretended->maskCpus)) {
    errno = EINVAL;
    return -1;
  }
  CPU_ZERO_S(setBytes, set);
  for (const int cpu : pretended->cpus) CPU_SET_S(static_cast<std::size_t>(cpu), setBytes, set);
  return 0;
}

namespace qv32::platform {
namespace {

// `count` CPUs spread from `first` to the mask's last CPU.
std::vector<int> SpreadCpus(int count, int first, int maskCpus) {
  std::vector<int> cpus;
  const int step = count > 1 ? (maskCpus - 1 - first) / (count - 1) : 1;
  for (int k = 0; k < count; ++k) cpus.push_back(k + 1 == count ? maskCpus - 1 : first + k * step);
  return cpus;
}

TEST(AffinityMask, TheSetGrowsUntilTheKernelsMaskFitsAndFailuresFallBackOnTheMachinesCount) {
  // A count the fallback never gives, so that a set that did not grow cannot pass.
  const std::int32_t machine = processorCount();
  const int usable = machine + 2;
  constexpr std::size_t kOneSet = 1024, kBeyondEverySetTried = std::size_t{1} << 21;
  const struct {
    const char* name;
    PretendedKernel kernel;
    std::int32_t expected;
  } cases[] = {
      {"a mask of 4096 CPUs, the usable ones past the first 1024", {4096, 0, SpreadCpus(usable, 1024, 4096)},
       usable},
      {"a mask of 2048 CPUs, usable ones on both sides of 1024", {2048, 0, SpreadCpus(usable, 0, 2048)}, usable},
      {"a mask of one set's 1024 CPUs", {kOneSet, 0, SpreadCpus(usable, 0, kOneSet)}, usable},
      {"a mask wider than every set tried", {kBeyondEverySetTried, 0, {0, 1}}, machine},
      {"an error other than EINVAL", {kOneSet, ESRCH, {0, 1}}, machine},
      {"no usable CPU reported", {4096, 0, {}}, machine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pretended = c.kernel;
    const std::int32_t counted = usableProcessorCount();
    pretended.reset();
    EXPECT_EQ(counted, c.expected);
  }
}

}  // namespace
}  // namespace qv32::platform
