#pragma once
// What the program reports of the processor, the operating system, memory and disk space.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv32 {

struct TSysInfo {
  std::string CpuText;               // "386" ... "Pentium III (786)" or "Unknown"
  std::int32_t ProcessorCount = 0;
  std::int32_t CpuType = 0;          // the same value as the global CpuType
  bool IsP6OrLater = false;
  bool AltPath1 = false;             // always false: the relief renderer's standard path
  bool AltPath2 = false;
  std::string OsText;                // "Linux 6.1" style
  bool IsNT = false;                 // worker threads are available
  bool IsWin95 = false;
};

// The processor class from a processor type number (386, 486, 586) and, for 586, its level.
struct CpuClass {
  std::int32_t type = 0;
  std::string_view text;
};
CpuClass ClassifyProcessor(std::int32_t processorType, std::int32_t processorLevel);

// Identifies the processor, fills the processor fields of SysInfo and returns the type
// (the caller stores it in CpuType).
std::int32_t GetCPUType();

// Operating-system flags and text; either flag pointer may be null.
void GetWindowsVersion(bool* isNT, bool* isWin95, std::string& text);

// SysInfo.CpuType := GetCPUType(), then the operating-system fields.
void InitSystemInfo();

// Installed and available physical memory in bytes. Widened to 64 bits because today's machines
// exceed what 32 bits hold; both stay at UINT64_MAX when the system does not report them.
void GetMemoryStatus(std::uint64_t& total, std::uint64_t& available);

// Free bytes for an unprivileged user on the file system holding the path; UINT64_MAX when unknown.
std::uint64_t GetFreeDiskSpace(const std::filesystem::path& path);

}  // namespace qv32
