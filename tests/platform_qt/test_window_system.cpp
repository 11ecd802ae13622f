// What the window system leaves to the program: the platforms that place windows themselves, and
// a fixed-size window's maximise turned into a command, at once where the program places its
// windows and only after the state has gone back where a compositor decides. The offscreen
// platform answers a state request as a compositor does: it applies its own size, then reports
// the state.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

#include "platform/qt/WindowSystem.h"
#include "tests/support/QtPrinters.h"

namespace qv32::platform {
namespace {

constexpr int kPatienceMs = 10000;

TEST(WindowPlacementTest, OnlyWaylandLeavesThePlacementToTheCompositor) {
  const struct {
    const char* platform;
    WindowPlacement placement;
  } cases[] = {
      {"xcb", WindowPlacement::ByProgram},        {"offscreen", WindowPlacement::ByProgram},
      {"wayland", WindowPlacement::ByCompositor}, {"wayland-egl", WindowPlacement::ByCompositor},
      {"", WindowPlacement::ByProgram},
  };
  for (const auto& c : cases) EXPECT_EQ(windowPlacementOf(QString(c.platform)), c.placement) << c.platform;
}

struct MaximiseCase {
  const char* name;
  WindowPlacement placement;
  std::function<void(QWidget&)> request;
};

// Where the program places its windows, the window manager's maximise is the one that comes.
const MaximiseCase kMaximiseCases[] = {
    {"the title bar's button, placed by the program", WindowPlacement::ByProgram,
     [](QWidget& w) { w.windowHandle()->setWindowStates(Qt::WindowMaximized); }},
    {"the program's request, placed by the compositor", WindowPlacement::ByCompositor,
     [](QWidget& w) { w.showMaximized(); }},
    {"the title bar's button, placed by the compositor", WindowPlacement::ByCompositor,
     [](QWidget& w) { w.windowHandle()->setWindowStates(Qt::WindowMaximized); }},
};

// What the window was when the command ran.
struct Seen {
  Qt::WindowStates reported;
  QSize size;
};

TEST(MaximiseCommandTest, EachMaximiseRunsTheCommandOnceTheWindowIsNoLongerMaximised) {
  const QSize fixed(300, 200);
  for (const MaximiseCase& c : kMaximiseCases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setFixedSize(fixed);
    std::vector<Seen> commands;
    new MaximiseCommand(window, c.placement, [&] {
      commands.push_back({window.windowHandle()->windowStates(), window.size()});
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (std::size_t round = 1; round <= 2; ++round) {
      c.request(window);
      // A compositor has granted nothing yet: the window waits for its answer.
      if (c.placement == WindowPlacement::ByCompositor) {
        EXPECT_LT(commands.size(), round);
      }
      ASSERT_TRUE(QTest::qWaitFor([&] { return commands.size() == round; }, kPatienceMs));
      EXPECT_FALSE(commands.back().reported.testFlag(Qt::WindowMaximized));
      // The compositor has put the window back to its size before the command gives it another.
      if (c.placement == WindowPlacement::ByCompositor) {
        EXPECT_EQ(commands.back().size, fixed);
      }
      // Nothing more comes of one maximise, and the window keeps its fixed size.
      QTest::qWait(50);
      EXPECT_EQ(commands.size(), round);
      EXPECT_FALSE(window.isMaximized());
      EXPECT_FALSE(window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized));
      EXPECT_EQ(window.size(), fixed);
      EXPECT_EQ(window.minimumSize(), fixed);
      EXPECT_EQ(window.maximumSize(), fixed);
    }
  }
}

}  // namespace
}  // namespace qv32::platform
