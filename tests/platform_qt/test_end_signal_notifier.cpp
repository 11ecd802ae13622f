// The signals that ask the program to end are handed to it on the event loop, also one that came
// before anything was ready to take it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <array>
#include <functional>
#include <vector>

#include "platform/qt/EndSignalNotifier.h"
#include "tests/support/NonBlockingSignals.h"

namespace qv32::platform {
namespace {

constexpr int kPatienceMs = 10000;

// Turns the event loop until `done` holds; false when the patience ran out.
bool loopUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(kPatienceMs);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

class EndSignalNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runner started in the background hands its tests SIGINT ignored; these want it caught.
    for (const int signal : kEndSignals) previous_.push_back(std::signal(signal, SIG_DFL));
    ASSERT_TRUE(qv32::testing::SignalPipesDoNotBlock());
  }
  void TearDown() override {
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) std::signal(kEndSignals[i], previous_[i]);
  }

  static constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGHUP, SIGINT};
  std::vector<void (*)(int)> previous_;
};

TEST_F(EndSignalNotifierTest, EachSignalReachesTheHandlerOnTheEventLoop) {
  std::vector<int> received;
  {
    EndSignalNotifier notifier;
    bool inHandler = false;
    notifier.setHandler([&](int signal) {
      EXPECT_FALSE(inHandler);
      received.push_back(signal);
    });
    for (const int signal : kEndSignals) {
      ASSERT_TRUE(notifier.catches(signal));
      inHandler = true;
      ASSERT_EQ(::raise(signal), 0);
      inHandler = false;
      EXPECT_TRUE(loopUntil([&] { return received.size() == 1; })) << signal;
      EXPECT_EQ(received, std::vector<int>{signal});
      received.clear();
    }
    EXPECT_EQ(notifier.firstSignal(), SIGTERM);
  }
  // Gone with the notifier: the signals end the program at once again.
  for (const int signal : kEndSignals) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
  }
}

// The program's window is made after the signals are caught; a signal that came meanwhile, or
// while the window was being destroyed, is kept for the handler set next or only remembered.
TEST_F(EndSignalNotifierTest, ASignalWithoutAHandlerWaitsForTheNextOne) {
  EndSignalNotifier notifier;
  EXPECT_EQ(notifier.firstSignal(), 0);
  ASSERT_EQ(::raise(SIGHUP), 0);
  ASSERT_TRUE(loopUntil([&] { return notifier.firstSignal() != 0; }));
  EXPECT_EQ(notifier.firstSignal(), SIGHUP);

  std::vector<int> received;
  notifier.setHandler([&](int signal) { received.push_back(signal); });
  EXPECT_EQ(received, std::vector<int>{SIGHUP}) << "handed on when the handler is set";

  // Not yet turned by the loop: the byte is still in the socket when the handler is set.
  notifier.setHandler({});
  ASSERT_EQ(::raise(SIGTERM), 0);
  notifier.setHandler([&](int signal) { received.push_back(signal); });
  EXPECT_EQ(received, (std::vector<int>{SIGHUP, SIGTERM}));
  EXPECT_EQ(notifier.firstSignal(), SIGHUP);
}

}  // namespace
}  // namespace qv32::platform
