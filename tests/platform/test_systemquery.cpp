// The Linux queries behind the system information.
#include <gtest/gtest.h>

#include <thread>

#include "platform/SystemQuery.h"

namespace {

using namespace qv32::platform;

TEST(CpuInfo, TakesTheFirstProcessorsFamilyAndModel) {
  const char* text =
      "processor\t: 0\n"
      "vendor_id\t: GenuineIntel\n"
      "cpu family\t: 6\n"
      "model\t\t: 167\n"
      "model name\t: Some Processor model 9\n"
      "\n"
      "processor\t: 1\n"
      "cpu family\t: 15\n"
      "model\t\t: 2\n";
  // Only the first processor's block counts, so family 6 and model 167 win over the second block's
  // 15 and 2.
  const CpuIdentity cpu = parseCpuInfo(text);
  EXPECT_EQ(cpu.family, 6);
  EXPECT_EQ(cpu.model, 167) << "\"model name\" is a different field";

  const CpuIdentity missing = parseCpuInfo("processor : 0\nvendor_id : Other\n");
  EXPECT_EQ(missing.family, -1);
  EXPECT_EQ(missing.model, -1);
  // A non-numeric value and a negative value are both treated as unreadable, which leaves -1.
  const CpuIdentity garbage = parseCpuInfo("cpu family : six\nmodel : -3\n");
  EXPECT_EQ(garbage.family, -1);
  EXPECT_EQ(garbage.model, -1);
  EXPECT_EQ(parseCpuInfo("").family, -1);
}

TEST(CpuInfo, TypeAndLevelByFamilyAndModel) {
  struct Case {
    std::int32_t family, model, type, level;
  };
  // Families 6 and above report level 7 once the model reaches 7 and level 6 below that; family 2
  // gives 0 for both type and level.
  const Case cases[] = {
      {3, 0, 386, 3},   {4, 8, 486, 4},   {5, 2, 586, 5},   {6, 1, 586, 6},   {6, 6, 586, 6},
      {6, 7, 586, 7},   {6, 167, 586, 7}, {15, 2, 586, 6},  {15, 7, 586, 7},  {25, 33, 586, 7},
      {6, -1, 586, 6},  {2, 0, 0, 0},
#if defined(__x86_64__)
      {-1, -1, 586, 6},  // unreadable on x86-64: at least a P6 successor
#endif
  };
  for (const Case& c : cases) {
    const ProcessorTypeLevel t = processorTypeAndLevel({c.family, c.model});
    EXPECT_EQ(t.type, c.type) << c.family << '/' << c.model;
    EXPECT_EQ(t.level, c.level) << c.family << '/' << c.model;
  }
}

TEST(Kernel, MajorAndMinorFromTheRelease) {
  struct Case {
    const char* release;
    std::int32_t major, minor;
  };
  // Only the leading major and minor numbers are read; a missing or non-numeric part counts as 0,
  // as in "4.x" and "abc".
  const Case cases[] = {{"6.1.0-18-amd64", 6, 1}, {"6.18.44-fc-v1607", 6, 18}, {"5", 5, 0},
                        {"4.x", 4, 0},             {"abc", 0, 0},               {"", 0, 0}};
  for (const Case& c : cases) {
    const KernelVersion v = parseKernelRelease("Linux", c.release);
    EXPECT_EQ(v.system, "Linux");
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
  }
}

TEST(LiveSystem, ReportsPlausibleFigures) {
  const auto kernel = queryKernelVersion();
  ASSERT_TRUE(kernel.has_value());
  EXPECT_EQ(kernel->system, "Linux");
  EXPECT_GE(kernel->major, 3);

  const unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when it cannot tell, and processorCount is expected to report 1
  // in that case.
  EXPECT_EQ(processorCount(), hardware == 0 ? 1 : static_cast<std::int32_t>(hardware));

  const auto memory = queryMemory();
  ASSERT_TRUE(memory.has_value());
  // 1 << 24 bytes is 16 MiB, a low floor for total memory.
  EXPECT_GT(memory->totalBytes, std::uint64_t{1} << 24);
  EXPECT_LE(memory->availableBytes, memory->totalBytes);

  EXPECT_TRUE(freeDiskBytes("/").has_value());
  // A path that does not exist gives no value rather than a figure.
  EXPECT_FALSE(freeDiskBytes("/no/such/place").has_value());
  EXPECT_GE(queryCpuIdentity().family, 0);
}

}  // namespace
