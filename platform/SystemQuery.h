#pragma once
// The Linux system queries behind the system information: processor identity from
// /proc/cpuinfo, the kernel from uname(2), memory from sysinfo(2), disk space from statvfs(3).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv32::platform {

struct CpuIdentity {
  std::int32_t family = -1;  // -1: not reported
  std::int32_t model = -1;
};

// The first processor's "cpu family" and "model" lines of a /proc/cpuinfo text.
CpuIdentity parseCpuInfo(std::string_view text);
// The same from the running system (family -1 when unreadable).
CpuIdentity queryCpuIdentity();

// The processor type number and level in the scheme the system information classifies: 386 and
// 486 for those families; 586 for the Pentium and everything after, with the level 5, 6 (P6) or
// 7 (P6 model 7 and later, and any later family from model 7 on). An x86-64 processor whose
// family cannot be read counts as level 6: it is at least a Pentium Pro successor.
struct ProcessorTypeLevel {
  std::int32_t type = 0;
  std::int32_t level = 0;
};
ProcessorTypeLevel processorTypeAndLevel(const CpuIdentity& cpu);

// The machine's logical processors, at least 1.
std::int32_t processorCount();

// The logical processors this process may run on (its CPU affinity, as nproc counts them), at
// least 1: what a pool of threads should be sized by. Below processorCount() in a container
// limited to some CPUs or under taskset.
std::int32_t usableProcessorCount();

struct KernelVersion {
  std::string system;  // "Linux"
  std::int32_t major = 0;
  std::int32_t minor = 0;
};
// Major and minor from a release text such as "6.1.0-18-amd64".
KernelVersion parseKernelRelease(std::string_view system, std::string_view release);
std::optional<KernelVersion> queryKernelVersion();

struct MemoryFigures {
  std::uint64_t totalBytes = 0;
  std::uint64_t availableBytes = 0;
};
std::optional<MemoryFigures> queryMemory();

std::optional<std::uint64_t> freeDiskBytes(const std::filesystem::path& path);

}  // namespace qv32::platform
