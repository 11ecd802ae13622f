// The loops' sleep in the event loop: it lasts until the window's input, a close or the deadline
// comes, and no longer; whatever woke it is there for the loop to see.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/qt/QtInputPump.h"

namespace qv32::platform {
namespace {

using std::chrono::milliseconds;

TEST(QtInputPumpSleep, LastsUntilInputACloseOrTheDeadline) {
  constexpr milliseconds kLater{30};
  constexpr milliseconds kFar{5000};
  struct Case {
    const char* name;
    std::optional<milliseconds> deadline;
    std::function<void(QWidget&)> later;  // what happens kLater after the sleep began; none: nothing
    bool byDeadline;                       // the deadline, not what happened, ended the sleep
    std::size_t queued;                    // input queued for the loop afterwards
    bool gone;
  };
  const Case cases[] = {
      {"nothing comes", milliseconds{100}, nullptr, true, 0, false},
      {"a key before the deadline", kFar, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false, 2, false},
      {"a key without a deadline", std::nullopt, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Space); }, false, 2,
       false},
      {"a close without a deadline", std::nullopt, [](QWidget& w) { w.close(); }, false, 0, true},
      {"a deadline already past", milliseconds{-5}, nullptr, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(100, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();  // what showing the window left to deliver would end the sleep
    QtInputPump pump(&window);
    // Taken before the timers start: on a busy machine the thread may lose the processor between
    // them, and a time taken after would make the sleep look shorter than it was.
    const MonotonicTime start = monotonicNow();
    QTimer happening;
    happening.setSingleShot(true);
    if (c.later) {
      QObject::connect(&happening, &QTimer::timeout, [&] { c.later(window); });
      happening.start(kLater);
    }
    // Wakes a sleep that would otherwise never end, so that the fault fails the test.
    QTimer fallback;
    fallback.setSingleShot(true);
    fallback.start(kFar + milliseconds{1000});
    pump.waitForInput(c.deadline ? std::optional(start + *c.deadline) : std::nullopt);
    const auto slept = std::chrono::duration_cast<milliseconds>(monotonicNow() - start);

    if (c.byDeadline) {
      EXPECT_GE(slept, *c.deadline);
    } else {
      EXPECT_GE(slept, kLater - milliseconds{5}) << "woke before anything happened";  // a coarse timer
    }
    EXPECT_LT(slept, kFar) << "slept on after the end";
    EXPECT_EQ(pump.pending(), c.queued);
    EXPECT_EQ(pump.windowGone(), c.gone);
  }
}

}  // namespace
}  // namespace qv32::platform
