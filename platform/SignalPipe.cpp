#include "platform/SignalPipe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qv32::platform {

namespace {

// The handler finds the socket here: a handler gets nothing but the signal's number. Lock-free,
// so reading it inside a handler is safe.
std::atomic<int> handlerWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void writeSignalNumber(int signal) {
  // The interrupted code may be about to read errno.
  const int savedErrno = errno;
  const int fd = handlerWriteEnd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal);
    // A full socket already holds a byte that wakes the loop: the failure needs no answer.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

bool ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> which) {
  if (handlerWriteEnd.load() != -1) throw std::logic_error("a second SignalPipe");
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_.data()) != 0) {
    sockets_ = {-1, -1};
    return;
  }
  handlerWriteEnd.store(sockets_[1]);
  struct sigaction action {};
  action.sa_handler = &writeSignalNumber;
  sigemptyset(&action.sa_mask);
  // The event loop's own system calls go on as if nothing had happened.
  action.sa_flags = SA_RESTART;
  for (const int signal : which) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || ignored(previous)) continue;
    if (::sigaction(signal, &action, nullptr) == 0) caught_.push_back({signal, previous});
  }
}

SignalPipe::~SignalPipe() {
  for (const Caught& c : caught_) ::sigaction(c.signal, &c.previous, nullptr);
  if (sockets_[0] < 0) return;
  handlerWriteEnd.store(-1);
  ::close(sockets_[0]);
  ::close(sockets_[1]);
}

bool SignalPipe::catches(int signal) const {
  for (const Caught& c : caught_)
    if (c.signal == signal) return true;
  return false;
}

std::vector<int> SignalPipe::takeReceived() {
  std::vector<int> received;
  if (sockets_[0] < 0) return received;
  std::array<unsigned char, 64> bytes{};
  for (;;) {
    const ssize_t n = ::read(sockets_[0], bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.insert(received.end(), bytes.begin(), bytes.begin() + n);
  }
  return received;
}

void EndAsKilledBy(int signal) {
  // Dying of a signal skips what exit() would do for the streams.
  std::fflush(nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // A signal whose default is not to end (none of those caught here) ends as a shell reports one.
  std::_Exit(128 + signal);
}

}  // namespace qv32::platform
