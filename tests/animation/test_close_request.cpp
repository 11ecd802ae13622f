// A close request or a hide while the window runs one of its loops (navigation, a repeated
// replay, running or paused, the composer's wait for Escape): the loop ends as Escape ends it,
// the window closes and works again once it is shown again. A minimise is neither: the loop
// goes on, and on after the window is restored.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/animation/RecorderFixture.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Dismissal { Close, Hide };
enum class Loop { Navigate, RepeatReplay, PausedReplay, ComposerEscWait };

struct DismissCase {
  const char* name;
  Loop loop;
  Dismissal dismissal;
};

class CloseRequest : public RecorderTest {
 public:
  // Ends whatever still runs long after the dismissal should have ended it, so that a fault
  // fails the test instead of hanging it: the window is shown again, since a window that is gone
  // presses Escape, which a paused replay drops, and only the keys of a shown window reach it.
  void armFallback() {
    fallbackFired_ = false;
    fallback_ = std::make_unique<QTimer>();
    fallback_->setInterval(200);
    QObject::connect(fallback_.get(), &QTimer::timeout, [this] {
      fallbackFired_ = true;
      if (!form_->isVisible()) form_->show();
      if (paused()) key(platform::kKeySpace);
      key(platform::kKeyPause);
      key(platform::kKeyEscape);
    });
    QTimer::singleShot(kFallbackMs, fallback_.get(), [this] { fallback_->start(); });
  }

  [[nodiscard]] bool paused() { return find<QLabel>("StatusLab")->text().startsWith("Paused"); }

  void dismiss(Dismissal dismissal) {
    dismissedWhileRunning_ = true;
    pausedAtDismissal_ = paused();
    if (dismissal == Dismissal::Close) {
      form_->close();
    } else {
      form_->hide();
    }
  }

  // A paused replay is dismissed while it waits for Space: the first frame pauses it.
  void dismissLater(Loop loop, Dismissal dismissal) {
    if (loop != Loop::PausedReplay) {
      QTimer::singleShot(kDismissMs, form_.get(), [this, dismissal] { dismiss(dismissal); });
      return;
    }
    onFrame_ = [this, dismissal] {
      onFrame_ = nullptr;
      key(platform::kKeySpace);
      QTimer::singleShot(kDismissMs, form_.get(), [this, dismissal] { dismiss(dismissal); });
    };
  }

  // A 2D animation of a few zoom-in frames over the window's start, waiting for Escape after it.
  TAnimObj escWaitItem() {
    TAnimObj item;
    item.Kind = ak2D;
    item.Name = "wait.qva";
    item.InfoCorner = -1;
    item.ResolIndex = -1;
    item.Pars.Params = records_.make(-2, 1, 1.5L, -1.5L, kSize, kSize, ntSingle, 32);
    item.Pars.Palette = *item.Pars.Params.Palette;
    item.RepointPalette();
    item.Pars.Steps = 1;
    item.Pars.ZoomQuality = 4;
    item.Pars.Pause = -1;
    item.Instructions = {2, 0x02, 0x00};
    return item;
  }

  void recordAnimation(const Bytes& code) {
    form_->recorder().RecAnimSBClick();
    form_->recorder().StopAnimSBClick();
    form_->session().AnimRecord.Instructions = code;
    form_->session().AnimRecord.Pars.Pause = 0;
    form_->session().RecordAvailable = true;
  }

  void run(Loop loop) {
    switch (loop) {
      case Loop::Navigate:
        QTest::mouseClick(find<QPushButton>("NavigateBtn"), Qt::LeftButton);
        break;
      case Loop::RepeatReplay:
      case Loop::PausedReplay:
        recordAnimation({9, 0x02, 0x00});
        QTest::mouseClick(find<QPushButton>("RepeatAnimSB"), Qt::LeftButton);
        break;
      case Loop::ComposerEscWait:
        form_->composer().InsertAtSelection(TPlayList{escWaitItem()});
        QTest::mouseClick(find<QPushButton>("PlayPlayListBtn"), Qt::LeftButton);
        break;
    }
  }

  static constexpr int kDismissMs = 150;
  static constexpr int kFallbackMs = 8000;
  std::unique_ptr<QTimer> fallback_;
  bool fallbackFired_ = false;
  bool dismissedWhileRunning_ = false;
  bool pausedAtDismissal_ = false;
};

TEST_F(CloseRequest, EndsEveryLoopAsEscapeDoesAndTheWindowWorksOnceShownAgain) {
  const DismissCase cases[] = {
      {"navigation, closed", Loop::Navigate, Dismissal::Close},
      {"navigation, hidden", Loop::Navigate, Dismissal::Hide},
      {"repeated replay, closed", Loop::RepeatReplay, Dismissal::Close},
      {"repeated replay, hidden", Loop::RepeatReplay, Dismissal::Hide},
      {"paused replay, closed", Loop::PausedReplay, Dismissal::Close},
      {"paused replay, hidden", Loop::PausedReplay, Dismissal::Hide},
      {"composer's wait for Escape, closed", Loop::ComposerEscWait, Dismissal::Close},
      {"composer's wait for Escape, hidden", Loop::ComposerEscWait, Dismissal::Hide},
  };
  for (const DismissCase& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    dismissedWhileRunning_ = false;
    armFallback();
    dismissLater(c.loop, c.dismissal);

    run(c.loop);

    EXPECT_TRUE(dismissedWhileRunning_);
    EXPECT_EQ(pausedAtDismissal_, c.loop == Loop::PausedReplay);
    EXPECT_FALSE(fallbackFired_) << "the loop ran on after the window was gone";
    fallback_.reset();
    while (pump_.nextEvent()) {
    }
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->infoPanel().timerRunning());
    EXPECT_TRUE(find<QFrame>("MainPanel")->isVisibleTo(form_.get()));

    // Shown again (a kept window): the loops run as before and a close request is honoured.
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    recordAnimation({2, 0x02, 0x00});
    shown_ = 0;
    QTest::mouseClick(find<QPushButton>("PlayAnimSB"), Qt::LeftButton);
    EXPECT_EQ(shown_, 3);
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(form_->isVisible());
  }
}

// Minimised during a loop, the window keeps it: the loop still reads its input while minimised
// and after the window is restored, and a close then ends it as before.
TEST_F(CloseRequest, AMinimisedWindowKeepsItsLoopThroughTheRestoreUntilItIsClosed) {
  for (const Loop loop : {Loop::Navigate, Loop::RepeatReplay}) {
    SCOPED_TRACE(loop == Loop::Navigate ? "navigation" : "repeated replay");
    open();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    armFallback();
    bool running = true;
    bool ranMinimised = false;
    bool ranRestored = false;
    std::int64_t polls = 0;
    QTimer::singleShot(kDismissMs, form_.get(), [this, &polls] {
      form_->showMinimized();
      polls = pump_.polls();
    });
    QTimer::singleShot(2 * kDismissMs, form_.get(), [this, &running, &ranMinimised, &polls] {
      ranMinimised = running && form_->isMinimized() && pump_.polls() > polls;
      form_->showNormal();
      polls = pump_.polls();
    });
    QTimer::singleShot(3 * kDismissMs, form_.get(), [this, &running, &ranRestored, &polls] {
      ranRestored = running && !form_->isMinimized() && pump_.polls() > polls;
      form_->close();
    });

    run(loop);
    running = false;

    EXPECT_TRUE(ranMinimised) << "the loop ended when the window was minimised";
    EXPECT_TRUE(ranRestored) << "the loop did not go on after the restore";
    EXPECT_FALSE(fallbackFired_) << "the loop ran on after the window was closed";
    fallback_.reset();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->infoPanel().timerRunning());
  }
}

}  // namespace
}  // namespace qv32::testing
