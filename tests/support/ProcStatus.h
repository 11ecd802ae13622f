#pragma once
// What /proc tells of a child process: the signals it catches or ignores, and whether its main
// thread waits for events.
#include <sys/syscall.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qv32::testing {

// A file of /proc/<pid>/; empty when it cannot be read.
inline std::string procFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The signal mask of one "SigXxx:" line of /proc/<pid>/status.
inline std::uint64_t signalMask(pid_t pid, const std::string& field) {
  std::istringstream status(procFile(pid, "status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  return 0;
}

inline bool inMask(std::uint64_t mask, int signal) { return ((mask >> (signal - 1)) & 1) != 0; }

// The main thread waits in poll: the event loop runs and has nothing to do. Where the kernel does
// not say (no /proc/<pid>/syscall), caught signals are all that can be waited for.
inline bool waitsForEvents(pid_t pid) {
  const std::string syscall = procFile(pid, "syscall");
  if (syscall.empty()) return true;
  const long number = std::strtol(syscall.c_str(), nullptr, 10);
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

}  // namespace qv32::testing
