// The program's end while the animation window replays: closing the animation window, the main
// window's "E&xit", or a signal that asks the program to end, ends the replay, the program's event
// loop returns and the settings are written.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "animation/AnimationEntry.h"
#include "animation/Recorder.h"
#include "mainwin/QV32Start.h"
#include "platform/qt/EndSignalNotifier.h"
#include "tests/mainwin/MainFormFixture.h"

namespace qv32::testing {
namespace {

enum class EndBy { CloseAnimationThenExit, ExitWhileReplaying, SignalWhileReplaying };

struct EndCase {
  const char* name;
  EndBy endBy;
};

class ProgramEndDuringReplay : public MainFormTest {
 public:
  static constexpr int kStartMs = 150;
  static constexpr int kFallbackMs = 8000;
  static constexpr int kMainFallbackStatus = 7;

  // Runs the whole program: the animation button opens the window, "&Rep" starts a replay
  // that only a key would end, and the case's steps end it.
  int runProgram(EndBy endBy) {
    AnimFormHost animHost;
    animHost.screenSize = [] { return QSize(800, 600); };
    animHost.input = &pump_;
    animHost.manualTimer = true;
    TMainForm* mainWindow = nullptr;
    auto handOver = std::make_shared<AnimationHandOver>(
        [this, endBy, &mainWindow](TAnimForm& anim) { visit(anim, *mainWindow, endBy); }, animHost);
    MainFormHost host;
    host.displayBitsPerPixel = [] { return 32; };
    host.screenSize = [] { return QSize(1024, 768); };
    host.environment = &environment_;
    host.animationWindow = [handOver, &mainWindow](TMainForm& main, Qt::MouseButton button) {
      mainWindow = &main;
      handOver->run(main, button);
    };
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TMainForm*>(w); main != nullptr && main->isVisible())
          main->options().AnimBtnMouseDown(Qt::LeftButton);
      }
    });
    // Ends a main window that runs on after its animation window went, failing the case.
    QTimer mainFallback;
    mainFallback.setSingleShot(true);
    QObject::connect(&mainFallback, &QTimer::timeout, [] { RequestProgramEnd(kMainFallbackStatus); });
    mainFallback.start(2 * kFallbackMs);
    // The program catches the end signals as long as its window runs.
    const auto previous = std::signal(SIGTERM, SIG_DFL);
    int status = 0;
    {
      platform::EndSignalNotifier endSignals;
      status = RunMainWindow(std::move(host), &endSignals);
    }
    std::signal(SIGTERM, previous);
    return status;
  }

  void visit(TAnimForm& anim, TMainForm& main, EndBy endBy) {
    visited_ = true;
    anim.recorder().RecAnimSBClick();
    anim.recorder().StopAnimSBClick();
    anim.session().AnimRecord.Instructions = {9, 0x02, 0x00};
    anim.session().RecordAvailable = true;
    QTimer::singleShot(0, &anim, [&anim] { QTest::mouseClick(FindNamed<QPushButton>(anim, "RepeatAnimSB"), Qt::LeftButton); });
    auto* exitButton = FindNamed<QPushButton>(main, "ExitBtn");
    switch (endBy) {
      case EndBy::CloseAnimationThenExit:
        QTimer::singleShot(kStartMs, &anim, [&anim] { anim.close(); });
        QTimer::singleShot(2 * kStartMs, exitButton, [exitButton] { exitButton->click(); });
        break;
      case EndBy::ExitWhileReplaying:
        QTimer::singleShot(kStartMs, exitButton, [exitButton] { exitButton->click(); });
        break;
      case EndBy::SignalWhileReplaying:
        QTimer::singleShot(kStartMs, &anim, [] { ::raise(SIGTERM); });
        break;
    }
    // Ends a replay and a window that run on, so that a fault fails the test instead of hanging it.
    auto* fallback = new QTimer(&anim);
    fallback->setInterval(200);
    QObject::connect(fallback, &QTimer::timeout, [this, &anim] {
      fallbackFired_ = true;
      pump_.push({platform::InputKind::KeyDown, platform::kKeyPause, 0, 0, 0, 0});
      anim.ExitBtnClick();
    });
    QTimer::singleShot(kFallbackMs, fallback, [fallback] { fallback->start(); });
    anim.ShowModal();
  }

  platform::ScriptedInputPump pump_;
  bool visited_ = false;
  bool fallbackFired_ = false;
};

TEST_F(ProgramEndDuringReplay, TheReplayEndsTheProgramExitsAndTheSettingsAreWritten) {
  const EndCase cases[] = {
      {"the animation window closed, then Exit", EndBy::CloseAnimationThenExit},
      {"Exit while the animation window replays", EndBy::ExitWhileReplaying},
      {"SIGTERM while the animation window replays", EndBy::SignalWhileReplaying},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramEndRequest();
    environment_.saves = 0;
    visited_ = false;
    fallbackFired_ = false;

    EXPECT_EQ(runProgram(c.endBy), 0);

    EXPECT_TRUE(visited_);
    EXPECT_FALSE(fallbackFired_) << "the replay ran on after the program was asked to end";
    EXPECT_TRUE(ProgramEndRequested());
    EXPECT_EQ(environment_.saves, 1);
    while (pump_.nextEvent()) {
    }
  }
}

}  // namespace
}  // namespace qv32::testing
