// The player: compressed code replayed frame by frame, its specials and the keys that end or
// pause a replay; pictures shown in their own proportions.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSlider>
#include <chrono>
#include <optional>

#include "tests/animation/RecorderFixture.h"
#include "tests/support/LaterShot.h"
#include "tests/support/ProcessCpuTime.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Player : public RecorderTest {
 public:
  // The window's record buffer with a start captured by "Re&c" and the given code.
  TAnimObj& recordWith(const Bytes& code, std::int32_t pause = 0) {
    form_->recorder().RecAnimSBClick();
    form_->recorder().StopAnimSBClick();
    TAnimObj& record = form_->session().AnimRecord;
    record.Instructions = code;
    record.Pars.Pause = pause;
    form_->session().RecordAvailable = true;
    return record;
  }
  QString infoStatus() { return find<QLabel>("StatusLab")->text(); }

  // Wakes a wait that its own alarm never ended, so that such a fault fails the test at once
  // instead of leaving it asleep; the waits of these tests end well before.
  static constexpr int kFallbackMs = 5000;
  static constexpr const char* kFellBack = "only the fallback ended the wait: its alarm never rang";
  std::unique_ptr<QTimer> fallback() {
    fellBack_ = false;
    return later(kFallbackMs, [this] { fellBack_ = true; });
  }
  bool fellBack_ = false;
};

TEST_F(Player, CountAndParameterBytesDriveTheFrames) {
  struct Case {
    const char* name;
    Bytes code;
    std::int32_t frames;
    std::int32_t steps;  // after the replay
  };
  const std::vector<Case> cases{
      {"a run of count 2 is three frames", {2, 0x02, 0x00}, 3, 1},
      {"a steps frame sets the steps used by the frames after it", {0, 0x80, 0x00, 5, 1, 0x08, 0x00}, 3, 5},
      {"a quality frame carries its byte and leaves the steps", {0, 0x00, 0x01, 3, 0, 0x10, 0x00}, 2, 1},
      {"a cut-off parameter ends the code", {0, 0x02, 0x00, 0, 0x80, 0x00}, 1, 1},
      {"empty code plays no frame", {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    form_->navigator().setStepsPosition(1);
    TAnimObj& record = recordWith(c.code);
    shown_ = 0;
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    EXPECT_EQ(shown_, c.frames);
    EXPECT_EQ(form_->frames().steps(), c.steps);
    if (c.code.size() > 3 && c.code[2] == 0x01) {
      EXPECT_EQ(form_->frames().zoomQuality(), 3);
    }
  }
}

TEST_F(Player, ACachedImageIsShownAsItIsAndOneOfAnotherSizeIsCalculated) {
  open();
  find<QCheckBox>("CacheInitialImageCB")->setChecked(true);
  const Bytes start = Pixels(form_->view());
  TAnimObj& record = recordWith({0, 0x02, 0x00});
  ASSERT_EQ(record.Pars.Image, start);
  // A marked cached image: shown as it is, not calculated over.
  for (std::uint8_t& byte : record.Pars.Image) byte ^= 0x5A;
  keepFrames_ = false;
  Bytes first;
  onFrame_ = [&] { first = Pixels(form_->view()); };
  form_->SetStartParams(WithArea(form_->view(), -0.5L, 0.5L, 0.5L, -0.5L), true);
  form_->player().PlayRecord(record);
  Bytes marked = first;
  // The wrong size: the start is calculated, the frame is the unmarked one.
  record.Pars.Image.resize(record.Pars.Image.size() / 2);
  form_->player().PlayRecord(record);
  EXPECT_NE(marked, first);
  record.Pars.Image.clear();
  Bytes calculatedFirst;
  onFrame_ = [&] { calculatedFirst = Pixels(form_->view()); };
  form_->player().PlayRecord(record);
  EXPECT_EQ(first, calculatedFirst);
}

TEST_F(Player, EscapeEndsTheFramesAtOnceButThePauseIsStillWaited) {
  open();
  TAnimObj& record = recordWith({9, 0x02, 0x00}, -1);  // the pause waits for Escape
  key(platform::kKeyEscape);
  key(platform::kKeyEscape);
  EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Escaped);
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(pump_.pending(), 0U);  // the second Escape ended the pause
}

TEST_F(Player, ThePauseKeyEndsTheReplayWithTwo) {
  open();
  TAnimObj& record = recordWith({9, 0x02, 0x00});
  onFrame_ = [this] {
    if (shown_ == 4) key(platform::kKeyPause);
  };
  EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Stopped);
  EXPECT_EQ(shown_, 4);
}

TEST_F(Player, SpacePausesUntilTheNextSpaceAndDropsEscapeAndPauseMeanwhile) {
  open();
  TAnimObj& record = recordWith({2, 0x02, 0x00});
  form_->infoPanel().SetTimer(true);
  const std::int32_t period = form_->session().TimerPeriod.load();
  QString whilePaused;
  onFrame_ = [&] {
    if (shown_ != 1) return;
    key(platform::kKeySpace);
    key(platform::kKeyEscape);
    key(platform::kKeyPause);
    key(platform::kKeySpace);
  };
  EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
  EXPECT_EQ(shown_, 3);
  EXPECT_EQ(infoStatus(), "Paused   ");
  EXPECT_EQ(form_->session().TimerPeriod.load(), period);
  form_->infoPanel().SetTimer(false);
}

// Counts the thread's sleeps in the event loop while it lives, and wakes each one at once: a
// sleep that nothing would end does not hang the test.
class SleepCounter {
 public:
  SleepCounter()
      : connection_(QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] {
                                       ++sleeps_;
                                       QAbstractEventDispatcher::instance()->wakeUp();
                                     })) {}
  ~SleepCounter() { QObject::disconnect(connection_); }
  SleepCounter(const SleepCounter&) = delete;
  SleepCounter& operator=(const SleepCounter&) = delete;
  [[nodiscard]] int sleeps() const { return sleeps_; }

 private:
  int sleeps_ = 0;
  QMetaObject::Connection connection_;
};

// While paused the replay sleeps only when nothing is queued: other input in front of the
// resuming Space is taken, and the Space right after it.
TEST_F(Player, APausedReplayTakesTheQueuedSpaceWithoutSleeping) {
  using platform::InputKind;
  const struct {
    const char* what;
    platform::InputEvent inFront;
  } cases[] = {
      {"the pausing Space's key-up", {InputKind::KeyUp, platform::kKeySpace}},
      {"a mouse move", {InputKind::MouseMove, 0, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    TAnimObj& record = recordWith({2, 0x02, 0x00});
    shown_ = 0;
    std::optional<SleepCounter> whilePaused;
    std::optional<int> sleeps;
    onFrame_ = [&] {
      if (shown_ == 1) {
        key(platform::kKeySpace);
        pump_.push(c.inFront);
        key(platform::kKeySpace);
        whilePaused.emplace();
      } else if (whilePaused) {
        sleeps = whilePaused->sleeps();
        whilePaused.reset();
      }
    };
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    EXPECT_EQ(shown_, 3);
    EXPECT_EQ(pump_.pending(), 0U);
    EXPECT_EQ(sleeps, 0) << "the paused replay slept with its Space queued";
  }
}

// What a stretch of a replay cost: the polls of the window's input and the processor's time
// against the time on the clock.
class WaitMeter {
 public:
  explicit WaitMeter(const platform::ScriptedInputPump& pump) : pump_(pump) {}
  void start() {
    polls_ = pump_.polls();
    cpu_ = processCpuTime();
    wall_ = std::chrono::steady_clock::now();
  }
  void stop() {
    if (stopped_) return;
    stopped_ = true;
    polls_ = pump_.polls() - polls_;
    cpu_ = processCpuTime() - cpu_;
    wallMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count();
  }
  [[nodiscard]] std::int64_t polls() const { return polls_; }
  [[nodiscard]] double cpuShare() const { return std::chrono::duration<double, std::milli>(cpu_).count() / wallMs_; }
  [[nodiscard]] double wallMs() const { return wallMs_; }

 private:
  const platform::ScriptedInputPump& pump_;
  std::int64_t polls_ = 0;
  std::chrono::nanoseconds cpu_{};
  std::chrono::steady_clock::time_point wall_;
  double wallMs_ = 0;
  bool stopped_ = false;
};

// A replay waiting for a key (paused, or its pause waiting for Escape) or for its time sleeps
// until something happens. A wait that polled every millisecond would poll hundreds of times
// meanwhile and keep a few percent of a core busy; a sleeping one takes a tenth of a percent.
TEST_F(Player, AWaitingReplaySleepsUntilItsKeyOrItsTime) {
  struct Case {
    const char* name;
    std::int32_t pause;       // of the record, in seconds
    std::int32_t pausingKey;  // pressed at the first frame; 0: none
    std::int32_t endingKey;   // pressed kWaitMs later; 0: the wait ends by its time
  };
  constexpr int kWaitMs = 400;
  const Case cases[] = {
      {"paused by Space until the next Space", 0, platform::kKeySpace, platform::kKeySpace},
      {"the pause after the frames waits for Escape", -1, 0, platform::kKeyEscape},
      {"a pause of a second", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    TAnimObj& record = recordWith({0, 0x02, 0x00}, c.pause);
    shown_ = 0;
    WaitMeter meter(pump_);
    const std::unique_ptr<QTimer> wake = fallback();
    std::unique_ptr<QTimer> ending;
    onFrame_ = [&] {
      if (shown_ != 1) return;
      meter.start();
      if (c.pausingKey != 0) key(c.pausingKey);
      if (c.endingKey != 0) ending = later(kWaitMs, [&] {
        meter.stop();
        key(c.endingKey);
      });
    };
    form_->player().PlayRecord(record);
    meter.stop();
    onFrame_ = nullptr;
    EXPECT_EQ(pump_.pending(), 0U);
    if (c.endingKey == 0) {
      EXPECT_GE(meter.wallMs(), 1000.0);
    }
    EXPECT_LT(meter.polls(), 40) << "the wait polls instead of sleeping";
    EXPECT_LT(meter.cpuShare(), 0.02) << "the wait keeps the processor busy";
    EXPECT_FALSE(fellBack_) << kFellBack;
  }
}

TEST_F(Player, APauseSpecialCountsDownAndAddsItsSeconds) {
  open();
  recordWith({0, 0, 0, 0, 3, 0, 1, 0, 0x02, 0x00});
  const std::unique_ptr<QTimer> wake = fallback();
  form_->player().PlayAnimSBClick();
  EXPECT_FALSE(fellBack_) << kFellBack;
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(infoStatus(), "Pause 0 sec     ");
  EXPECT_EQ(status(), "Replayed (1 sec)   ");
}

TEST_F(Player, TheInformationTimerRunsOnAfterAPause) {
  open();
  // A pause special of two seconds, then five frames.
  recordWith({0, 0, 0, 0, 3, 0, 2, 4, 0x02, 0x00});
  // Escape ends a second of the pause without waiting it out.
  key(platform::kKeyEscape);
  key(platform::kKeyEscape);
  form_->session().MsAccumulator.store(0);
  std::vector<std::int32_t> periods;
  onFrame_ = [&] {
    EXPECT_TRUE(form_->infoPanel().timerRunning());
    periods.push_back(form_->session().TimerPeriod.load());
    form_->infoPanel().AnimTimerTick();
  };
  form_->player().PlayAnimSBClick();
  ASSERT_EQ(shown_, 5);
  // No cycling: a tick every 500 ms, in each frame after the pause as before it.
  EXPECT_EQ(periods, std::vector<std::int32_t>(5, 500));
  // Five ticks after the pause's two seconds are two seconds more; the box last showed the
  // clock with the two frames of the fourth tick's second, not the pause's countdown.
  EXPECT_EQ(status().toStdString(), "Replayed (4 sec)   ");
  const QRegularExpression clock("^\\d\\d:\\d\\d:\\d\\d     $");
  EXPECT_TRUE(clock.match(infoStatus()).hasMatch()) << infoStatus().toStdString();
  EXPECT_EQ(find<QLabel>("FramesCntLab")->text().toStdString(), "2   ");
}

TEST_F(Player, RepeatRunsUntilAKeyEndsAReplay) {
  open();
  recordWith({0, 0x02, 0x00});
  onFrame_ = [this] {
    if (shown_ == 5) key(platform::kKeyEscape);
  };
  form_->player().RepeatAnimSBClick();
  EXPECT_EQ(shown_, 5);
  EXPECT_EQ(status(), "Replayed     ");
}

TEST_F(Player, RepeatOfARecordWithoutFramesPlaysItOnce) {
  // A zero flag word is a special even behind a count byte: such code has no frame either.
  for (const Bytes& code : {Bytes{0, 0, 0, 0, 3, 0, 0}, Bytes{5, 0, 0, 0, 3, 0, 0}}) {
    open();
    recordWith(code);
    form_->player().RepeatAnimSBClick();  // would never return if it kept repeating
    EXPECT_EQ(status(), "Replayed     ");
  }
}

TEST_F(Player, APictureIsShownInItsOwnProportionsAndTheWindowIsRestored) {
  struct Case {
    std::int32_t width, height;
    bool fourByThree;
  };
  for (const Case c : {Case{160, 120, true}, Case{128, 128, false}}) {
    SCOPED_TRACE(c.width);
    open();
    TAnimObj picture;
    picture.Kind = akPicture;
    picture.Pars.Params = records_.make(-2, 2, 1.5L, -1.5L, c.width, c.height, ntSingle, 32);
    picture.Pars.Palette = *picture.Pars.Params.Palette;
    picture.RepointPalette();
    const Bytes expected = Calculated(picture.Pars.Params);
    std::optional<bool> shown4x3;
    std::optional<TDisplayMode> shownMode;
    QImage surface;
    onFrame_ = [&] {
      shown4x3 = form_->displayModes().is4x3();
      shownMode = form_->displayModes().displayMode();
      surface = form_->animPaintBox().surface().copy();
    };
    const bool before = form_->displayModes().is4x3();
    EXPECT_EQ(form_->player().PlayRecord(picture), TPlayEnd::Finished);
    EXPECT_EQ(shown4x3, c.fourByThree);
    EXPECT_EQ(shownMode, TDisplayMode::Picture);
    EXPECT_EQ(form_->displayModes().displayMode(), TDisplayMode::Plane);
    EXPECT_EQ(form_->displayModes().is4x3(), before);
    const QImage calculated = surface;
    EXPECT_NE(calculated.pixel(calculated.width() / 2, calculated.height() / 2), calculated.pixel(0, 0));
    // With the pixels in the record they are shown as they are: the same picture.
    picture.Pars.Image = expected;
    EXPECT_EQ(form_->player().PlayRecord(picture), TPlayEnd::Finished);
    EXPECT_EQ(surface, calculated);
    // Pixels that do not fit the picture's size are not used: it is calculated.
    picture.Pars.Image.assign(16, 0xFF);
    EXPECT_EQ(form_->player().PlayRecord(picture), TPlayEnd::Finished);
    EXPECT_EQ(surface, calculated);
  }
}

// A flight made in navigation, with pans, zooms both ways and changes of steps and quality,
// replayed through the player: every recorded frame is shown and the last one is the recorded
// picture.
TEST_F(Player, ARecordedFlightReplaysEveryFrameToTheRecordedPicture) {
  open();
  form_->navigator().setStepsPosition(2);
  form_->recorder().RecAnimSBClick();
  std::int32_t frames = 0;
  {
    NavigationLoop loop(*form_, pump_, TDisplayMode::Plane);
    loop.begin();
    const struct {
      double fx, fy;
      platform::InputEvent event;
      std::int32_t passes;
    } legs[] = {
        {0.1, 0.1, {platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft}, 12},
        {0.5, 0.9, {platform::InputKind::Wheel, 0, 0, 0, 0, 1}, 10},
        {0.9, 0.5, {platform::InputKind::KeyDown, platform::kKeyRight}, 8},
        {0.5, 0.5, {platform::InputKind::MouseUp, 0, 0, 0, platform::kMouseLeft}, 1},
        {0.5, 0.5, {platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseRight}, 6},
    };
    for (const auto& leg : legs) {
      pump_.setCursorPos(at(leg.fx, leg.fy));
      pump_.push(leg.event);
      for (std::int32_t pass = 0; pass < leg.passes; ++pass) loop.step();
    }
    frames = form_->session().FrameCount.load();
    loop.end();
  }
  ASSERT_GT(frames, 30);
  ASSERT_EQ(form_->frames().steps(), 3);
  const Bytes recorded = Pixels(form_->view());
  form_->recorder().StopAnimSBClick();

  played_.clear();
  shown_ = 0;
  form_->player().PlayAnimSBClick();
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(shown_, frames);
  ASSERT_FALSE(played_.empty());
  EXPECT_EQ(played_.back(), recorded);
}

// A flight recorded down to Extended and played back: the start is Single again, while the line
// fractals still hold the deep area. Nothing valid may be refused on the way, and the replay
// ends on the recorded picture.
TEST_F(Player, AFlightRecordedIntoExtendedPlaysBackWithoutAnEngineMessage) {
  open();
  // Outside the set every pixel escapes at once, so a deep flight costs little.
  ASSERT_TRUE(form_->SetStartParams(records_.make(-2.6L, -2.4L, 0.1L, -0.1L, kSize, kSize, ntSingle, 48), true));
  form_->navigator().setStepsPosition(12);
  form_->recorder().RecAnimSBClick();
  {
    NavigationLoop loop(*form_, pump_, TDisplayMode::Plane);
    loop.begin();
    pump_.setCursorPos(at(0.5, 0.5));
    press(platform::kMouseLeft);
    for (std::int32_t frame = 0; frame < 400 && form_->frames().frameStep().numType() != ntExtended; ++frame) loop.step();
    loop.end();
  }
  ASSERT_EQ(form_->frames().frameStep().numType(), ntExtended);
  const Bytes recorded = Pixels(form_->view());
  form_->recorder().StopAnimSBClick();
  recorder_->clear();

  played_.clear();
  form_->player().PlayAnimSBClick();
  EXPECT_EQ(messages(), std::vector<std::string>{});
  ASSERT_FALSE(played_.empty());
  EXPECT_EQ(played_.back(), recorded);
  EXPECT_EQ(form_->frames().frameStep().numType(), ntExtended);
}

}  // namespace
}  // namespace qv32::testing
