/*
 * Linux queries for the system information, each reduced to plain figures. The text parsers are
 * kept apart from the calls that read the system, so they work on any given text. Failures come
 * back as -1, 0, an empty optional or a fallback count rather than as errors. Byte products
 * saturate at the largest 64-bit value.
 */
#include "platform/SystemQuery.h"

#include <sched.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

namespace qv32::platform {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Gives -1 unless the whole text is a non-negative int32: "", "6a" and "-3" all give -1.
std::int32_t parseNonNegative(std::string_view s) {
  std::int32_t v = -1;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0) return -1;
  return v;
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  // Clamps instead of wrapping; a zero factor gives 0.
  if (b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace

CpuIdentity parseCpuInfo(std::string_view text) {
  CpuIdentity cpu;
  bool seenProcessor = false;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    const std::size_t colon = line.find(':');
    // Only lines with a colon count. The key is everything before the first colon, trimmed, so
    // "model name" never matches "model".
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (key == "processor") {
      if (seenProcessor) break;  // only the first processor's block
      seenProcessor = true;
    } else if (key == "cpu family") {
      cpu.family = parseNonNegative(value);
    } else if (key == "model") {
      cpu.model = parseNonNegative(value);
    }
  }
  return cpu;
}

CpuIdentity queryCpuIdentity() {
  std::ifstream in("/proc/cpuinfo");
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseCpuInfo(text);
}

ProcessorTypeLevel processorTypeAndLevel(const CpuIdentity& cpu) {
  std::int32_t family = cpu.family;
#if defined(__x86_64__)
  if (family < 0) family = 6;  // unreadable: every x86-64 processor is a P6 successor
#endif
  if (family == 3) return {386, 3};
  if (family == 4) return {486, 4};
  if (family == 5) return {586, 5};
  // Family 6 model 158 gives {586, 7} and model 5 gives {586, 6}; family 15 likewise counts as
  // 586. Families 0..2, and an unread family off x86-64, give {0, 0}.
  if (family >= 6) return {586, cpu.model >= 7 ? 7 : 6};
  return {0, 0};
}

std::int32_t processorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency reports 0 when it cannot tell.
  return n == 0 ? 1 : static_cast<std::int32_t>(n);
}

std::int32_t usableProcessorCount() {
  // The kernel refuses a set smaller than its own CPU mask (EINVAL), so the set grows until it
  // fits, as for machines with more than the 1024 CPUs of one cpu_set_t.
  constexpr std::size_t kMostSets = 1024;  // a million CPUs
  // Tries 1, 2, 4 ... 1024 sets, eleven attempts in all. A zero count, or any error other than
  // EINVAL, falls back to processorCount().
  for (std::size_t sets = 1; sets <= kMostSets; sets *= 2) {
    std::vector<cpu_set_t> allowed(sets);
    const std::size_t bytes = sets * sizeof(cpu_set_t);
    if (::sched_getaffinity(0, bytes, allowed.data()) == 0) {
      const int count = CPU_COUNT_S(bytes, allowed.data());
      if (count > 0) return count;
      break;
    }
    if (errno != EINVAL) break;
  }
  return processorCount();
}

KernelVersion parseKernelRelease(std::string_view system, std::string_view release) {
  KernelVersion v;
  v.system = std::string(system);
  const char* p = release.data();
  const char* const end = release.data() + release.size();
  auto r = std::from_chars(p, end, v.major);
  if (r.ec != std::errc()) {
    v.major = 0;
    return v;
  }
  // "6.1.0-18-amd64" gives 6, and the digits after the dot give 1. "6" keeps minor 0, and a text
  // without a leading number leaves both at 0.
  if (r.ptr != end && *r.ptr == '.') {
    r = std::from_chars(r.ptr + 1, end, v.minor);
    if (r.ec != std::errc()) v.minor = 0;
  }
  return v;
}

std::optional<KernelVersion> queryKernelVersion() {
  utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return parseKernelRelease(names.sysname, names.release);
}

std::optional<MemoryFigures> queryMemory() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return std::nullopt;
  // A unit of 0 is taken as 1 so that the figures are not all zero. The sum is widened to 64 bits
  // before it is multiplied.
  const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  // Free plus buffer memory: what a program can have without the system swapping.
  return MemoryFigures{saturatingProduct(info.totalram, unit),
                       saturatingProduct(std::uint64_t{info.freeram} + info.bufferram, unit)};
}

std::optional<std::uint64_t> freeDiskBytes(const std::filesystem::path& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  // Blocks free to unprivileged users, times the fragment size.
  return saturatingProduct(fs.f_bavail, fs.f_frsize);
}

}  // namespace qv32::platform
