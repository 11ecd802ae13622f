#pragma once
// Signals that ask the program to end, turned into bytes on a socket that the event loop watches.
// A signal handler may do next to nothing safely, so it only writes the signal's number; reading
// it, and all the work of ending, happens on the event loop's thread.
#include <array>
#include <csignal>
#include <initializer_list>
#include <vector>

namespace qv32::platform {

class SignalPipe {
 public:
  // Catches each signal in `which` that the process was not started with ignored: a shell starts a
  // background job with SIGINT ignored and nohup a program with SIGHUP ignored, and both must
  // stay ignored. Without a socket pair (no descriptors left) nothing is caught and the signals
  // keep ending the program at once. Only one may exist at a time (std::logic_error).
  explicit SignalPipe(std::initializer_list<int> which);
  // The dispositions found at construction come back before the sockets close.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The end to watch for reading: non-blocking, closed on exec; -1 when nothing is caught.
  [[nodiscard]] int readEnd() const { return sockets_[0]; }
  [[nodiscard]] bool catches(int signal) const;
  // The signals received since the last call, oldest first; never blocks. When signals come
  // faster than they are taken the socket fills up and the later ones are dropped: one waiting
  // byte already wakes the loop.
  [[nodiscard]] std::vector<int> takeReceived();

 private:
  struct Caught {
    int signal;
    struct sigaction previous;
  };

  std::array<int, 2> sockets_{-1, -1};  // [0] read by the loop, [1] written by the handler
  std::vector<Caught> caught_;
};

// Ends the process the way `signal` does by default, so that the shell or service manager that
// sent it learns how the program ended (a shell stops a script whose command died of SIGINT).
[[noreturn]] void EndAsKilledBy(int signal);

}  // namespace qv32::platform
