// The windows on a real Wayland compositor, where the offscreen platform cannot judge them: the
// compositor decides sizes and places and ends a client that breaks its protocol. Run only by
// run_on_weston.sh, on weston's headless backend with a full-HD output. A protocol error ends
// this program at once ("The Wayland connection experienced a fatal error"), which fails the run.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "animation/AnimationEntry.h"
#include "animation/Navigator.h"
#include "mainwin/files/Environment.h"
#include "platform/FileIO.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/Screen.h"
#include "tests/mainwin/MainFormFixture.h"
#include "tests/support/LaterShot.h"
#include "tests/support/ProcStatus.h"
#include "tests/wayland/AnimationVisit.h"
#include "tests/wayland/CompositorSupport.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;

using OnTheCompositor = AnimationWindowOnTheCompositor;

TEST_F(OnTheCompositor, AMaximiseStepsTheSizeModeAndTheProgramGoesOn) {
  MainFormHost host;
  host.environment = &environment_;
  TMainForm form(host);
  ASSERT_TRUE(form.created());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  settle();
  const QSize screen = platform::primaryScreenSize();
  const struct {
    const char* name;
    std::function<void()> maximise;
  } requests[] = {
      {"the program's request", [&] { form.showMaximized(); }},
      {"the title bar's button", [&] { form.windowHandle()->setWindowStates(Qt::WindowMaximized); }},
  };
  // On the full-HD output: from the largest mode it holds down one, then up again.
  for (const auto& request : requests) {
    SCOPED_TRACE(request.name);
    const std::int32_t expected = maximiseStep(form.sizeMode(), screen.width(), screen.height());
    request.maximise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.sizeMode() == expected && !form.isMaximized(); }, kPatienceMs));
    form.repaint();
    settle();
    EXPECT_EQ(form.sizeMode(), expected);
    EXPECT_FALSE(form.windowHandle()->windowStates().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(form.minimumSize(), form.size());
    EXPECT_EQ(form.maximumSize(), form.size());
  }
  EXPECT_EQ(messages_->count(), 0u) << messages_->lastText();
}

TEST_F(OnTheCompositor, TheAnimationWindowCoversTheScreenWithItsPanelsWhole) {
  struct Seen {
    int differing = -1;
    QSize window;
  };
  std::vector<Seen> visits;
  // A second visit shows a new window again.
  visitTheAnimationWindow(2, [&](TAnimForm& anim) {
    settle();
    const QImage shot = compositorScreenshot();
    const QImage own = anim.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The picture's own pixels are left to the opacity check; the black around it and every
    // panel over it are the window's and must lie where the window drew them.
    QRegion where(own.rect());
    where -= anim.animPaintBox().geometry();
    for (const char* panel : {"MainPanel", "InfoPanel", "CtrlPanel"}) {
      const auto* widget = FindNamed<QWidget>(anim, panel);
      if (widget != nullptr && widget->isVisible()) where += widget->geometry();
    }
    Seen seen;
    seen.window = own.size();
    if (!shot.isNull() && shot.size() == own.size()) seen.differing = differingPixels(shot, own, where);
    visits.push_back(seen);
  });

  const QSize screen = platform::primaryScreenSize();
  ASSERT_EQ(visits.size(), 2u);
  for (const Seen& seen : visits) {
    EXPECT_EQ(seen.window, screen);
    EXPECT_EQ(seen.differing, 0);
  }
}

// Counts Qt's warnings that the pointer cannot be placed, and passes every message on.
class PointerWarnings {
 public:
  PointerWarnings() : previous_(qInstallMessageHandler(&PointerWarnings::handle)) {
    count_ = 0;
    next_ = previous_;
  }
  ~PointerWarnings() { qInstallMessageHandler(previous_); }
  PointerWarnings(const PointerWarnings&) = delete;
  PointerWarnings& operator=(const PointerWarnings&) = delete;

  [[nodiscard]] int count() const { return count_; }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("Setting cursor position")) ++count_;
    if (next_ != nullptr) next_(type, context, text);
  }

  // A message handler is a plain function: what it needs lives with the class.
  static inline std::atomic<int> count_ = 0;
  static inline QtMessageHandler next_ = nullptr;
  QtMessageHandler previous_;
};

// A compositor does not let a client place the pointer: the window steers from where it is.
TEST_F(OnTheCompositor, TheAnimationWindowAndItsNavigationLeaveThePointerWhereItIs) {
  const PointerWarnings warnings;
  visitTheAnimationWindow(1, [](TAnimForm& anim) {
    // A few frames of zoom, then Escape.
    QTimer::singleShot(kRepaintMs, &anim, [&anim] { QTest::keyClick(&anim, Qt::Key_Escape); });
    anim.navigator().NavigateBtnClick();
  });
  EXPECT_EQ(warnings.count(), 0);
}

// The program itself, started as a desktop starts it, with settings folders of its own.
class TheProgramOnTheCompositor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* sub : {"home", "config", "data"}) fs::create_directories(path(sub));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(path("home").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
    program_.setProcessEnvironment(environment);
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(kPatienceMs);
    }
  }

  fs::path path(const char* sub) const { return fs::path(dir_.path().toStdString()) / sub; }

  // Started and idle: its end signals are caught and its event loop waits.
  bool startAndWaitUntilIdle() {
    program_.start(QV32_PROGRAM, {});
    if (!program_.waitForStarted(kPatienceMs)) return false;
    const auto pid = static_cast<pid_t>(program_.processId());
    return QTest::qWaitFor(
        [&] {
          return program_.state() == QProcess::Running && inMask(signalMask(pid, "SigCgt"), SIGTERM) &&
                 waitsForEvents(pid);
        },
        kPatienceMs);
  }

  QTemporaryDir dir_;
  QProcess program_;
};

TEST_F(TheProgramOnTheCompositor, StartsShowsOnlyOpaquePixelsAndWritesItsSettingsAtSigterm) {
  const QImage desktop = compositorScreenshot();
  ASSERT_TRUE(startAndWaitUntilIdle()) << program_.readAllStandardError().toStdString();
  settle();
  const QImage shot = compositorScreenshot();
  ASSERT_FALSE(shot.isNull());
  ASSERT_EQ(shot.size(), desktop.size());
  EXPECT_EQ(shot.size(), platform::primaryScreenSize());
  // The window is on the screen: more than its picture differs from the bare desktop.
  EXPECT_GT(differingPixels(shot, desktop, QRegion(shot.rect())), 512 * 512);
  // A pixel with less than full alpha lets the desktop through, and leaves a hole in every screenshot.
  EXPECT_EQ(transparentPixels(shot), 0);

  program_.terminate();
  ASSERT_TRUE(program_.waitForFinished(kPatienceMs));
  EXPECT_EQ(program_.exitStatus(), QProcess::CrashExit) << "the program ends as SIGTERM ends it";
  const QString errors = QString::fromLocal8Bit(program_.readAllStandardError());
  // What Qt says before it ends a client that broke the protocol, or lost its compositor.
  EXPECT_FALSE(errors.contains("The Wayland connection")) << errors.toStdString();
  const auto bytes = platform::readWholeFile(path("config") / "qv32" / "QV32.QVE");
  ASSERT_TRUE(bytes.has_value()) << "no settings written";
  EXPECT_EQ(DecodeEnvironment(*bytes, EnvironmentRecord{}).status, EnvReadStatus::Restored);
}

}  // namespace
}  // namespace qv32::testing
