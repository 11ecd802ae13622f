/*
 * Fills the shared SysInfo record from platform queries: the processor class and text, the
 * processor count, and an operating-system text made from the kernel's name and version.
 * InitSystemInfo runs GetCPUType first and then GetWindowsVersion. The memory and disk queries
 * report UINT64_MAX when the platform gives nothing.
 */
#include "numerics/SysInfo.h"

#include <charconv>
#include <limits>
#include <string>

#include "numerics/Globals.h"
#include "platform/SystemQuery.h"

namespace qv32 {

namespace {
// Sixteen characters hold any int32 (at most 11, for -2147483648), so to_chars cannot run out of
// room here.
std::string decimal(std::int32_t v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return {buf, r.ptr};
}
}  // namespace

CpuClass ClassifyProcessor(std::int32_t processorType, std::int32_t processorLevel) {
  switch (processorType) {
    case 386:
      return {386, "386"};
    case 486:
      return {486, "486"};
    case 586:
      // Type 586 at level 6 becomes 686 and at level 7 becomes 786, so IsP6OrLater (type >= 686)
      // holds for both; any other level stays 586.
      if (processorLevel == 6) return {686, "Pentium II (686)"};
      if (processorLevel == 7) return {786, "Pentium III (786)"};
      return {586, "Pentium I (586)"};
    default:
      return {processorType, "Unknown"};
  }
}

std::int32_t GetCPUType() {
  const auto [type, level] = platform::processorTypeAndLevel(platform::queryCpuIdentity());
  const CpuClass cpu = ClassifyProcessor(type, level);
  SysInfo.CpuText = std::string(cpu.text);
  SysInfo.IsP6OrLater = cpu.type >= 686;
  SysInfo.AltPath1 = false;
  SysInfo.AltPath2 = false;
  SysInfo.ProcessorCount = platform::processorCount();
  return cpu.type;
}

void GetWindowsVersion(bool* isNT, bool* isWin95, std::string& text) {
  // The flags and text are reset first, so a failed kernel query leaves false, false and an empty
  // text.
  if (isNT != nullptr) *isNT = false;
  if (isWin95 != nullptr) *isWin95 = false;
  text.clear();
  const auto kernel = platform::queryKernelVersion();
  if (!kernel) return;
  // Linux has preemptive threads like the NT family: the worker threads are offered.
  if (isNT != nullptr) *isNT = true;
  text = kernel->system + " " + decimal(kernel->major) + "." + decimal(kernel->minor);
}

void InitSystemInfo() {
  SysInfo.CpuType = GetCPUType();
  bool isNT = false;
  bool isWin95 = false;
  GetWindowsVersion(&isNT, &isWin95, SysInfo.OsText);
  SysInfo.IsNT = isNT;
  SysInfo.IsWin95 = isWin95;
}

void GetMemoryStatus(std::uint64_t& total, std::uint64_t& available) {
  total = std::numeric_limits<std::uint64_t>::max();
  available = std::numeric_limits<std::uint64_t>::max();
  if (const auto memory = platform::queryMemory()) {
    total = memory->totalBytes;
    available = memory->availableBytes;
  }
}

std::uint64_t GetFreeDiskSpace(const std::filesystem::path& path) {
  return platform::freeDiskBytes(path).value_or(std::numeric_limits<std::uint64_t>::max());
}

}  // namespace qv32
