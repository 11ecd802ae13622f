// What the window system leaves to the program: the platforms that place windows themselves, and
// a fixed-size window's maximise turned into a command, at once where the program places its
// windows and only after the state has gone back where a compositor decides. The offscreen
// platform answers a state request as a compositor does: it applies its own size, whatever the
// window's fixed size, then reports the state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/QtMessageSink.h"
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

TEST(MaximiseCommandTest, TheSizeTheCommandGivesIsTheOneThatStays) {
  // As the main window's: each maximise steps to another fixed size.
  const QSize sizes[] = {QSize(300, 200), QSize(360, 240)};
  for (const MaximiseCase& c : kMaximiseCases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setFixedSize(sizes[0]);
    std::size_t step = 0;
    new MaximiseCommand(window, c.placement, [&] { window.setFixedSize(sizes[++step % 2]); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (std::size_t round = 1; round <= 2; ++round) {
      c.request(window);
      ASSERT_TRUE(QTest::qWaitFor([&] { return step == round; }, kPatienceMs));
      QTest::qWait(50);
      const QSize expected = sizes[round % 2];
      EXPECT_EQ(window.size(), expected);
      EXPECT_EQ(window.minimumSize(), expected);
      EXPECT_EQ(window.maximumSize(), expected);
    }
  }
}

TEST(MaximiseCommandTest, AWindowNotFixedInSizeIsMaximisedAsAsked) {
  for (const MaximiseCase& c : kMaximiseCases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setMinimumSize(200, 100);
    window.resize(300, 200);
    int commands = 0;
    new MaximiseCommand(window, c.placement, [&] { ++commands; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    c.request(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.width() > 300; }, kPatienceMs));
    QTest::qWait(50);
    EXPECT_TRUE(window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(window.minimumSize(), QSize(200, 100));
  }
}

// What a window was once a maximise of the title bar's button had been answered.
struct Answered {
  bool maximised = true;
  QSize size;
  QSize minimum;
  QSize maximum;
};

// Maximises `window` by its title bar's button and waits until the state has settled.
Answered maximiseByTitleBar(QWidget& window) {
  window.windowHandle()->setWindowStates(Qt::WindowMaximized);
  // Maximised, then given back: long enough for both reports of the offscreen platform.
  static_cast<void>(QTest::qWaitFor(
      [&] { return !window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized); }, 500));
  QTest::qWait(50);
  return {window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized), window.size(), window.minimumSize(),
          window.maximumSize()};
}

class MaximiseAnswersTest : public ::testing::Test {
 protected:
  void expectKeptItsSize(const Answered& answered, QSize fixed) {
    EXPECT_FALSE(answered.maximised);
    EXPECT_EQ(answered.size, fixed);
    EXPECT_EQ(answered.minimum, fixed);
    EXPECT_EQ(answered.maximum, fixed);
  }

  QObject owner_;
};

TEST_F(MaximiseAnswersTest, EveryFixedSizeWindowKeepsItsSizeWhereTheCompositorPlaces) {
  new MaximiseAnswers(WindowPlacement::ByCompositor, &owner_);
  const QSize fixed(320, 240);
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  } kinds[] = {
      {"a window", [] { return std::make_unique<QWidget>(); }},
      {"a dialog", [] { return std::make_unique<QDialog>(); }},
      {"a dialog over a window", [] {
         auto owner = std::make_unique<QWidget>();
         new QDialog(owner.get());
         return owner;
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::unique_ptr<QWidget> made = kind.make();
    QWidget* window = made.get();
    if (auto* dialog = made->findChild<QDialog*>(); dialog != nullptr) {
      made->show();
      window = dialog;
    }
    window->setFixedSize(fixed);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int round = 0; round < 2; ++round) expectKeptItsSize(maximiseByTitleBar(*window), fixed);
  }
}

TEST_F(MaximiseAnswersTest, AMessageBoxKeepsTheSizeItTakesWhenShown) {
  new MaximiseAnswers(WindowPlacement::ByCompositor, &owner_);
  std::vector<Answered> answers;
  QSize shown;
  const auto look = std::make_unique<QTimer>();
  look->setSingleShot(true);
  QObject::connect(look.get(), &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !QTest::qWaitForWindowExposed(box)) {
      ADD_FAILURE() << "no box was shown";
      return;
    }
    shown = box->size();
    answers.push_back(maximiseByTitleBar(*box));
    QTest::keyClick(box, Qt::Key_Return);
  });
  look->start(0);
  QtMessageSink::showMessageBox(MessageKind::Error, "Invalid number.");
  ASSERT_EQ(answers.size(), 1u);
  expectKeptItsSize(answers.front(), shown);
}

TEST_F(MaximiseAnswersTest, AWindowWithACommandOfItsOwnKeepsOnlyThatOne) {
  new MaximiseAnswers(WindowPlacement::ByCompositor, &owner_);
  QWidget window;
  window.setFixedSize(300, 200);
  int commands = 0;
  new MaximiseCommand(window, WindowPlacement::ByCompositor, [&] { ++commands; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  expectKeptItsSize(maximiseByTitleBar(window), QSize(300, 200));
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(window.findChildren<MaximiseCommand*>().size(), 1);
}

TEST_F(MaximiseAnswersTest, AResizableWindowIsMaximisedAsAsked) {
  new MaximiseAnswers(WindowPlacement::ByCompositor, &owner_);
  QWidget resizable;
  resizable.resize(300, 200);
  resizable.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&resizable));
  const Answered answered = maximiseByTitleBar(resizable);
  EXPECT_TRUE(answered.maximised);
  EXPECT_GT(answered.size.width(), 300);
}

// Under X the window manager honours a fixed size: the window system's state is left as it comes.
TEST_F(MaximiseAnswersTest, WhereTheProgramPlacesNothingChanges) {
  new MaximiseAnswers(WindowPlacement::ByProgram, &owner_);
  QDialog dialog;
  dialog.setFixedSize(320, 240);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(maximiseByTitleBar(dialog).maximised);
}

}  // namespace
}  // namespace qv32::platform
