// The signals that ask the program to end reach it as bytes on a socket, never as work done
// inside a handler; what the program was started with ignored stays ignored.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <vector>

#include "platform/SignalPipe.h"
#include "tests/support/NonBlockingSignals.h"

namespace {

using qv32::platform::EndAsKilledBy;
using qv32::platform::SignalPipe;
using qv32::testing::NonBlocking;

struct sigaction dispositionOf(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current;
}

// Sets a signal's disposition for one scope.
class ScopedDisposition {
 public:
  ScopedDisposition(int signal, void (*handler)(int)) : signal_(signal), previous_(dispositionOf(signal)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_, &action, nullptr);
  }
  ~ScopedDisposition() { ::sigaction(signal_, &previous_, nullptr); }
  ScopedDisposition(const ScopedDisposition&) = delete;
  ScopedDisposition& operator=(const ScopedDisposition&) = delete;

 private:
  int signal_;
  struct sigaction previous_;
};

TEST(SignalPipe, EachCaughtSignalArrivesAsItsNumberAndItsDefaultComesBack) {
  // A test runner started in the background may hand this process SIGINT ignored.
  const ScopedDisposition hup(SIGHUP, SIG_DFL), interrupt(SIGINT, SIG_DFL), term(SIGTERM, SIG_DFL);
  {
    SignalPipe pipe({SIGTERM, SIGHUP, SIGINT});
    ASSERT_GE(pipe.readEnd(), 0);
    ASSERT_TRUE(NonBlocking(pipe));
    EXPECT_TRUE(pipe.takeReceived().empty()) << "nothing came yet, and taking does not wait";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      EXPECT_TRUE(pipe.catches(signal)) << signal;
      ASSERT_EQ(::raise(signal), 0);
    }
    EXPECT_FALSE(pipe.catches(SIGUSR1));
    EXPECT_EQ(pipe.takeReceived(), (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
    EXPECT_TRUE(pipe.takeReceived().empty());
    // The socket must not reach programs the user starts from here (the help browser).
    EXPECT_NE(::fcntl(pipe.readEnd(), F_GETFD) & FD_CLOEXEC, 0);
  }
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) EXPECT_EQ(dispositionOf(signal).sa_handler, SIG_DFL) << signal;
}

TEST(SignalPipe, ASignalIgnoredAtTheStartStaysIgnored) {
  const ScopedDisposition interrupt(SIGINT, SIG_IGN), term(SIGTERM, SIG_DFL);
  {
    SignalPipe pipe({SIGTERM, SIGINT});
    ASSERT_TRUE(NonBlocking(pipe));
    EXPECT_FALSE(pipe.catches(SIGINT));
    EXPECT_TRUE(pipe.catches(SIGTERM));
    EXPECT_EQ(dispositionOf(SIGINT).sa_handler, SIG_IGN);
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(pipe.takeReceived().empty());
  }
  EXPECT_EQ(dispositionOf(SIGINT).sa_handler, SIG_IGN);
}

// Signals faster than the loop takes them fill the socket: the handler neither blocks nor leaves
// the interrupted code a changed errno, and once the loop took them signals arrive again.
TEST(SignalPipe, AFloodOfSignalsNeitherBlocksNorTouchesErrno) {
  const ScopedDisposition term(SIGTERM, SIG_DFL);
  SignalPipe pipe({SIGTERM});
  ASSERT_TRUE(NonBlocking(pipe));
  constexpr int kFlood = 20000;
  constexpr int kMarker = 12345;
  for (int i = 0; i < kFlood; ++i) {
    errno = kMarker;
    ::raise(SIGTERM);
    ASSERT_EQ(errno, kMarker) << "after signal " << i;
  }
  const std::vector<int> flood = pipe.takeReceived();
  EXPECT_GT(flood.size(), 0u);
  EXPECT_LT(flood.size(), static_cast<std::size_t>(kFlood)) << "the socket never filled: the case was not tested";
  ::raise(SIGTERM);
  EXPECT_EQ(pipe.takeReceived(), std::vector<int>{SIGTERM});
}

TEST(SignalPipe, OnlyOneExistsAtATime) {
  const ScopedDisposition term(SIGTERM, SIG_DFL);
  const SignalPipe first({SIGTERM});
  EXPECT_THROW(SignalPipe({SIGTERM}), std::logic_error);
  EXPECT_TRUE(first.catches(SIGTERM));
}

// After the program saved its settings it ends as the signal would have ended it, also where the
// signal is still caught and blocked.
TEST(SignalPipe, TheEndLooksLikeTheSignalsOwn) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          const SignalPipe pipe({signal});
          sigset_t only;
          sigemptyset(&only);
          sigaddset(&only, signal);
          ::pthread_sigmask(SIG_BLOCK, &only, nullptr);
          EndAsKilledBy(signal);
        },
        ::testing::KilledBySignal(signal), "")
        << signal;
  }
}

}  // namespace
