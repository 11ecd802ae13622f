// Colour cycling in palette mode: the shown colours turn, the picture's indexes stay.
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <vector>

#include "MainFormFixture.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/Controls.h"

namespace qv32::testing {
namespace {

class CyclingTest : public MainFormTest {
 public:
  // Builds the main form at the given bit depth; 8 gives palette mode, and 16 and 32 do not.
  TMainForm& start(std::int32_t bitsPerPixel) {
    TMainForm& form = create(bitsPerPixel);
    EXPECT_TRUE(form.created());
    return form;
  }
  // Copies the fractal's index bytes so that later ticks can be checked to leave them unchanged.
  static std::vector<std::uint8_t> bufferOf(const TFractal& f) {
    return {f.GetBuffer(), f.GetBuffer() + f.GetBufferSize()};
  }
};

// Packs an entry as 0xRRGGBB, the layout of a QImage pixel once its alpha byte is masked off.
std::uint32_t rgbOf(const TPaletteEntry& e) { return (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b; }

// Entry k of the palette after `ticks` turns of its first n entries: towards lower indexes each
// entry takes its upper neighbour's colour, towards higher its lower neighbour's.
TPaletteEntry turned(const TPalette256& start, std::int32_t n, std::int32_t ticks, bool towardsLower, std::int32_t k) {
  // Entries at n and above lie outside the cycled range and keep their colour.
  if (k >= n) return start.entries[static_cast<std::size_t>(k)];
  const std::int32_t shift = towardsLower ? ticks : -ticks;
  // The double modulo keeps a negative shift in range: with n 5, one tick towards higher and k 0,
  // the shift is -1 and ((0 - 1) % 5 + 5) % 5 gives 4, so entry 0 shows entry 4's colour.
  return start.entries[static_cast<std::size_t>(((k + shift) % n + n) % n)];
}

// Pixels of the main paint box whose colour is not the turned palette's colour of their index.
int wrongColours(const QImage& shown, const TFractal& f, const TPalette256& start, std::int32_t ticks, bool towardsLower) {
  const std::uint8_t* buffer = f.GetBuffer();
  // Each buffer row is padded to a multiple of four bytes, so a width of 321 takes 324 bytes per
  // row.
  const std::int32_t rowBytes = (f.GetWidth() + 3) / 4 * 4;
  int wrong = 0;
  for (std::int32_t y = 0; y < f.GetHeight(); ++y)
    for (std::int32_t x = 0; x < f.GetWidth(); ++x) {
      const std::uint8_t index = buffer[static_cast<std::ptrdiff_t>(y) * rowBytes + x];
      const TPaletteEntry expected = turned(start, f.GetColorCount(), ticks, towardsLower, index);
      // The mask drops the alpha byte so that only the colour is compared.
      if ((shown.pixel(x, y) & 0xFFFFFFu) != rgbOf(expected)) ++wrong;
    }
  return wrong;
}

TEST_F(CyclingTest, TrackBarSetsSpeedAndDirection) {
  TMainForm& form = start(8);
  QSlider* bar = find<QSlider>("CycleDirSpeedTB");
  EXPECT_EQ(bar->value(), 10);
  EXPECT_EQ(form.palettes().paletteTimer().interval(), 50);
  // The bar's two halves mirror each other: the interval is 25 ms times the distance from the
  // nearer end, running from 25 at position 1 to 125 at 5, then from 125 at 6 back to 25 at 10.
  // Positions 1 to 5 turn towards lower indexes.
  const struct {
    int position, interval;
    bool towardsLower;
  } cases[] = {{1, 25, true},   {2, 50, true},   {3, 75, true},  {4, 100, true}, {5, 125, true},
               {6, 125, false}, {7, 100, false}, {8, 75, false}, {9, 50, false}, {10, 25, false}};
  for (const auto& c : cases) {
    setTrackBarPosition(*bar, c.position);
    EXPECT_EQ(form.palettes().paletteTimer().interval(), c.interval) << c.position;
    EXPECT_EQ(form.palettes().cycleDirection(), c.towardsLower) << c.position;
  }
}

TEST_F(CyclingTest, OnlyPaletteModeCycles) {
  // Outside palette mode both controls are disabled, and even a direct click on the button starts
  // neither cycling nor the timer.
  for (const std::int32_t depth : {16, 32}) {
    TMainForm& form = start(depth);
    EXPECT_FALSE(find<QPushButton>("CycleBtn")->isEnabled()) << depth;
    EXPECT_FALSE(find<QSlider>("CycleDirSpeedTB")->isEnabled()) << depth;
    form.palettes().CycleBtnClick();
    EXPECT_FALSE(form.palettes().cycling()) << depth;
    EXPECT_FALSE(form.palettes().paletteTimer().isActive()) << depth;
  }
  start(8);
  EXPECT_TRUE(find<QPushButton>("CycleBtn")->isEnabled());
  EXPECT_TRUE(find<QSlider>("CycleDirSpeedTB")->isEnabled());
}

TEST_F(CyclingTest, EachTickTurnsTheShownColoursButNotThePixels) {
  TMainForm& form = start(8);
  TFractal& f = form.mainFractal();
  ASSERT_EQ(f.GetColorMode(), 1);
  const std::vector<std::uint8_t> pixels = bufferOf(f);
  const TPalette256 original = f.GetLogPalette();
  const std::int32_t n = f.GetColorCount();
  ASSERT_GT(n, 2);
  const QImage& shown = form.mainPaintBox().surface();
  // Before any tick, every pixel must show its index's untouched colour.
  ASSERT_EQ(wrongColours(shown, f, original, 0, false), 0);

  form.palettes().CycleBtnClick();
  EXPECT_TRUE(form.palettes().cycling());
  EXPECT_TRUE(form.palettes().paletteTimer().isActive());
  EXPECT_EQ(find<QPushButton>("CycleBtn")->text(), "Stop");
  EXPECT_EQ(form.palettes().paletteTimer().interval(), 25);  // the bar's start position 10
  // Ticks are driven by direct calls rather than the timer, which makes each step exact; position
  // 10 turns towards higher indexes.
  for (std::int32_t tick = 1; tick <= 3; ++tick) {
    form.palettes().PalTimerTimer();
    EXPECT_EQ(wrongColours(shown, f, original, tick, false), 0) << tick;
    // All 256 entries are compared, including those at n and above, which must stay as they were.
    for (std::int32_t k = 0; k < 256; ++k)
      ASSERT_EQ(form.palettes().cyclePalette().entries[static_cast<std::size_t>(k)], turned(original, n, tick, false, k)) << k;
  }
  EXPECT_EQ(bufferOf(f), pixels);
  EXPECT_EQ(f.GetLogPalette(), original);  // the fractal's own palette waits for Stop

  // The other half of the bar turns the other way: back to where it started.
  setTrackBarPosition(*find<QSlider>("CycleDirSpeedTB"), 1);
  // Three ticks towards lower undo the three made towards higher, so the colours are back at the
  // start; one more tick gives a single turn towards lower.
  for (int tick = 0; tick < 3; ++tick) form.palettes().PalTimerTimer();
  EXPECT_EQ(wrongColours(shown, f, original, 0, false), 0);
  form.palettes().PalTimerTimer();
  EXPECT_EQ(wrongColours(shown, f, original, 1, true), 0);
  EXPECT_EQ(bufferOf(f), pixels);

  // Stop keeps the colours as they turned, with the same count.
  form.palettes().CycleBtnClick();
  EXPECT_FALSE(form.palettes().cycling());
  EXPECT_FALSE(form.palettes().paletteTimer().isActive());
  EXPECT_EQ(find<QPushButton>("CycleBtn")->text(), "Cycle");
  EXPECT_EQ(f.GetColorCount(), n);
  // Stop writes the turned colours into the fractal's own palette.
  for (std::int32_t k = 0; k < 256; ++k)
    EXPECT_EQ(f.GetLogPalette().entries[static_cast<std::size_t>(k)], turned(original, n, 1, true, k)) << k;
  EXPECT_EQ(bufferOf(f), pixels);
}

TEST_F(CyclingTest, SetCyclingStopsWithoutKeepingTheTurnedColours) {
  TMainForm& form = start(8);
  TFractal& f = form.mainFractal();
  const TPalette256 original = f.GetLogPalette();
  form.palettes().CycleBtnClick();
  form.palettes().PalTimerTimer();
  // Unlike the button, SetCycling(false) leaves the fractal's palette as it was, so a repaint
  // shows the original colours.
  form.palettes().SetCycling(false);
  EXPECT_FALSE(form.palettes().paletteTimer().isActive());
  EXPECT_EQ(find<QPushButton>("CycleBtn")->text(), "Cycle");
  EXPECT_EQ(f.GetLogPalette(), original);
  form.MainPBPaint();
  EXPECT_EQ(wrongColours(form.mainPaintBox().surface(), f, original, 0, false), 0);
}

TEST_F(CyclingTest, TheTimerDrivesTheTicksAndACalculationEndsThem) {
  TMainForm& form = start(8);
  const TPalette256 original = form.mainFractal().GetLogPalette();
  form.palettes().CycleBtnClick();
  // The real timer runs here; the test waits up to two seconds for its first tick to change the
  // cycle palette.
  QTRY_VERIFY_WITH_TIMEOUT(form.palettes().cyclePalette() != original, 2000);

  // The calculation drops the cycling flag; the timer must not go on turning colours.
  clickCalculate();
  EXPECT_FALSE(form.palettes().cycling());
  // The timer may stop only after the event loop has run, so the check is retried.
  QTRY_VERIFY_WITH_TIMEOUT(!form.palettes().paletteTimer().isActive(), 2000);
  const TPalette256 afterCalculation = form.palettes().cyclePalette();
  // Once cycling has stopped, a late tick must leave the cycle palette unchanged.
  form.palettes().PalTimerTimer();
  EXPECT_EQ(form.palettes().cyclePalette(), afterCalculation);
}

}  // namespace
}  // namespace qv32::testing
