// The animation timer: its period from the cycling speed, the information box once a second
// with the frames of that second, idle seconds, and the palette turning on every tick.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>

#include "tests/animation/AnimFixture.h"

namespace qv32::testing {
namespace {

class TimerTest : public AnimFormTest {
 public:
  static void settle() { QCoreApplication::processEvents(); }
  QString label(const char* name) { return find<QLabel>(name)->text(); }
  // Entry i of the colours the record realises, turned by `position`.
  std::uint32_t turned(std::int32_t i, std::int32_t position) {
    const std::int32_t n = form_->view().GetColorCount();
    const platform::ColorTable table = *CreatePalette(form_->view().GetLogPalette());
    return table[static_cast<std::size_t>((i + position) % n)];
  }
};

TEST_F(TimerTest, PeriodFollowsTheCyclingSpeedInPaletteModeOnly) {
  TAnimForm& form = create(1);
  EXPECT_TRUE(find<QSlider>("CyclingTB")->isEnabled());
  for (const std::int32_t speed : {1, -2, 3, -4}) {
    form.navigator().setCyclingPosition(speed);
    EXPECT_EQ(form.session().CyclingSpeed.load(), speed);
    EXPECT_EQ(form.session().TimerPeriod.load(), 500 - 100 * std::abs(speed));
    EXPECT_TRUE(form.infoPanel().timerRunning());
  }
  // Position 0 stops the turning; the timer keeps running.
  form.navigator().setCyclingPosition(0);
  EXPECT_EQ(form.session().CyclingSpeed.load(), 0);
  EXPECT_TRUE(form.infoPanel().timerRunning());
  form_.reset();

  TAnimForm& trueColour = create(4);
  EXPECT_FALSE(find<QSlider>("CyclingTB")->isEnabled());
  trueColour.navigator().setCyclingPosition(3);
  EXPECT_EQ(trueColour.session().CyclingSpeed.load(), 0);
  EXPECT_FALSE(trueColour.infoPanel().timerRunning());
  trueColour.infoPanel().AnimTimerTick();
  settle();
  EXPECT_FALSE(trueColour.colourCycling().shownPalette().has_value());
}

TEST_F(TimerTest, EveryTickTurnsThePaletteRelativeToTheRecord) {
  TAnimForm& form = create(1);
  const std::int32_t n = form.view().GetColorCount();
  ASSERT_GT(n, 2);
  form.navigator().setCyclingPosition(3);
  form.infoPanel().AnimTimerTick();
  settle();
  EXPECT_EQ(form.session().CyclePosition.load(), n - 1);
  ASSERT_TRUE(form.colourCycling().shownPalette().has_value());
  for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ((*form.colourCycling().shownPalette())[i], turned(i, n - 1)) << i;
  form.infoPanel().AnimTimerTick();
  settle();
  EXPECT_EQ(form.session().CyclePosition.load(), n - 2);
  EXPECT_EQ((*form.colourCycling().shownPalette())[0], turned(0, n - 2));
  // The other way round starts again from the record's colours.
  form.navigator().setCyclingPosition(-2);
  form.infoPanel().AnimTimerTick();
  settle();
  EXPECT_EQ(form.session().CyclePosition.load(), 1);
  for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ((*form.colourCycling().shownPalette())[i], turned(i, 1)) << i;
  // Entries beyond the colour count stay.
  const platform::ColorTable record = *CreatePalette(form.view().GetLogPalette());
  EXPECT_EQ((*form.colourCycling().shownPalette())[255], record[255]);
  // Stopped: the colours stay as the last tick left them.
  form.navigator().setCyclingPosition(0);
  form.infoPanel().AnimTimerTick();
  settle();
  EXPECT_EQ(form.session().CyclePosition.load(), 1);
  EXPECT_EQ((*form.colourCycling().shownPalette())[0], turned(0, 1));
}

TEST_F(TimerTest, InformationOnceASecondWithTheFramesOfThatSecond) {
  TAnimForm& form = create(1);
  form.navigator().setCyclingPosition(3);  // 200 ms
  ASSERT_EQ(form.session().TimerPeriod.load(), 200);
  const std::int32_t framesAtStart = form.session().FrameCount.load();
  for (int frame = 0; frame < 12 - framesAtStart; ++frame) form.frames().Frame2D(kNavSetSteps, 1);
  ASSERT_EQ(form.session().FrameCount.load(), 12);
  for (int tick = 0; tick < 4; ++tick) form.infoPanel().AnimTimerTick();
  EXPECT_EQ(form.session().Seconds.load(), 0);
  form.infoPanel().AnimTimerTick();  // 1000 ms
  settle();
  EXPECT_EQ(form.session().Seconds.load(), 1);
  EXPECT_EQ(label("FramesCntLab").toStdString(), "12   ");
  EXPECT_EQ(label("NumTypeLab").toStdString(), "Single   ");
  EXPECT_EQ(label("IterLab").toStdString(), std::to_string(std::abs(form.view().GetIterations())) + "   ");
  EXPECT_EQ(form.session().FrameCount.load(), 0);

  // 300 ms a tick: the second is passed at 1200 ms and the overshoot keeps its share.
  form.navigator().setCyclingPosition(-2);
  for (int frame = 0; frame < 12; ++frame) form.frames().Frame2D(kNavSetSteps, 1);
  for (int tick = 0; tick < 4; ++tick) form.infoPanel().AnimTimerTick();
  settle();
  EXPECT_EQ(form.session().Seconds.load(), 2);
  EXPECT_EQ(form.session().FrameCount.load(), 2);  // 12 - round(1000 / 1200 x 12)
}

TEST_F(TimerTest, IdleWhileRecordingShowsTheIdleSeconds) {
  TAnimForm& form = create(4);
  form.session().Recording.store(true);
  form.navigator().NoteIdle(true);
  form.infoPanel().SetTimer(true);
  ASSERT_EQ(form.session().TimerPeriod.load(), 500);
  while (form.session().FrameCount.load() < 7) form.frames().Frame2D(kNavSetSteps, 1);
  form.infoPanel().AnimTimerTick();
  form.infoPanel().AnimTimerTick();  // 1000 ms: the clock shows the 7 frames, then they are taken off
  settle();
  EXPECT_EQ(label("StatusLab").toStdString(), "Idle 1 sec     ");
  // The idle refresh comes after that and shows the frames left over.
  EXPECT_EQ(label("FramesCntLab").toStdString(), "0   ");
  EXPECT_EQ(form.session().FrameCount.load(), 0);
  form.infoPanel().ShowStatus("Calculating ...");
  EXPECT_EQ(label("StatusLab").toStdString(), "Calculating ...   ");
  form.infoPanel().ShowStatus("");
  EXPECT_EQ(label("StatusLab").toStdString(), std::string(20, ' '));
}

TEST_F(TimerTest, TheTimerThreadTurnsThePalette) {
  ScreenColorMode = 1;
  AnimFormHost host;
  host.screenSize = [] { return QSize(800, 600); };
  host.input = &pump_;
  form_ = std::make_unique<TAnimForm>(host);
  TAnimForm& form = *form_;
  const std::int32_t n = form.view().GetColorCount();
  form.navigator().setCyclingPosition(4);  // 100 ms
  QElapsedTimer clock;
  clock.start();
  // Each tick turns one step back. One pass of the event loop may take the turns of several
  // ticks when the window's thread is slow (a loaded machine, ThreadSanitizer), so the test
  // waits for at least three and checks that none came faster than its tick.
  const auto turns = [&] { return (n - form.session().CyclePosition.load()) % n; };
  while (turns() < 3 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const std::int32_t turned = turns();
  ASSERT_GE(turned, 3);
  EXPECT_GE(clock.elapsed(), 100 * turned - 50);  // a tick per 100 ms; the timer starts just before the clock
  form.infoPanel().SetTimer(false);
  settle();
  const std::int32_t stopped = form.session().CyclePosition.load();
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 250) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(form.session().CyclePosition.load(), stopped);
}

}  // namespace
}  // namespace qv32::testing
