#pragma once
// The signals that ask the program to end, SIGTERM (a service manager, kill), SIGHUP (a closed
// terminal, a logout) and SIGINT (Ctrl+C), delivered on the event loop's thread: there the
// program may do what a signal handler must not, such as saving its settings.
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <vector>

#include "platform/SignalPipe.h"

namespace qv32::platform {

class EndSignalNotifier {
 public:
  using Handler = std::function<void(int signal)>;

  // Catches the three signals, each unless the process was started with it ignored. Needs the
  // application object, whose event loop it is watched on.
  EndSignalNotifier();
  // The signals end the program at once again.
  ~EndSignalNotifier();
  EndSignalNotifier(const EndSignalNotifier&) = delete;
  EndSignalNotifier& operator=(const EndSignalNotifier&) = delete;

  // Runs `onSignal` on the event loop for each signal received from now on, and at once for
  // those that came while no handler was set. An empty function sets none: signals are then
  // only remembered.
  void setHandler(Handler onSignal);
  // The first signal received, 0 while none came.
  [[nodiscard]] int firstSignal() const { return first_; }
  [[nodiscard]] bool catches(int signal) const { return pipe_.catches(signal); }

 private:
  // Takes what the socket holds and hands it on.
  void deliver();

  SignalPipe pipe_;
  std::unique_ptr<QSocketNotifier> notifier_;  // after the pipe: stops watching before it closes
  Handler onSignal_;
  std::vector<int> waiting_;  // received while no handler was set
  int first_ = 0;
};

}  // namespace qv32::platform
