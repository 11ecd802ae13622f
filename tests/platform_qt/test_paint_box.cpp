/*
 * Tests the widget that draws a fractal's bitmaps and text into an off-screen surface image.
 * putPixel writes bitmaps of 8, 16, 24 and 32 bits per pixel byte by byte, and the tests compare
 * the drawn pixels with the colours written, both in the surface and in a grab of the widget. High
 * colour may lose its low bits. Other tests cover: wrapBitmap sharing memory, opaque output that
 * leaves the bitmap's bytes untouched, a realised palette for 8-bit pictures, nearest-pixel
 * stretching, where text lands and whether it clears its background, resizing, and flush painting
 * at once.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/qt/BitmapImage.h"
#include "platform/qt/PaintBoxWidget.h"
#include "tests/support/TranslucentPixels.h"

namespace qv32::platform {
namespace {

// Its top byte is 0, so it equals a pixel read through surfacePixel's mask.
constexpr std::uint32_t kBackground = 0x00102030;

struct Rgb {
  int r, g, b;
};

// Splits 0x00RRGGBB into its channels; for example, kBackground gives {16, 32, 48}.
Rgb channels(std::uint32_t rgb) { return {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)}; }

// Drops the alpha byte so only the colour is compared.
std::uint32_t surfacePixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0x00FFFFFFu; }

// Writes one pixel in the byte layout of each depth, field by field.
void putPixel(Bitmap& bitmap, int x, int y, Rgb c, std::uint8_t index) {
  std::uint8_t* row = bitmap.scanLine(y);
  switch (bitmap.bitsPerPixel()) {
    case 8:
      // At 8 bits the pixel is an index into the colour table, not a colour.
      row[x] = index;
      break;
    case 16: {
      // red in bits 11-15, green in bits 6-10, bit 5 clear, blue in bits 0-4
      const unsigned word = (unsigned(c.r >> 3) << 11) | (unsigned(c.g >> 3) << 6) | unsigned(c.b >> 3);
      row[2 * x] = std::uint8_t(word & 0xFF);
      row[2 * x + 1] = std::uint8_t(word >> 8);
      break;
    }
    case 24:
      // 24 and 32 bits store blue, green, red in that order.
      row[3 * x] = std::uint8_t(c.b);
      row[3 * x + 1] = std::uint8_t(c.g);
      row[3 * x + 2] = std::uint8_t(c.r);
      break;
    case 32:
      row[4 * x] = std::uint8_t(c.b);
      row[4 * x + 1] = std::uint8_t(c.g);
      row[4 * x + 2] = std::uint8_t(c.r);
      row[4 * x + 3] = 0;
      break;
  }
}

// What a screen shows for a colour after the depth dropped its low bits: five bits per channel
// in high colour, spread back over 0..255.
Rgb shown(Rgb c, int bitsPerPixel) {
  // Only high colour loses bits; the other depths show the colour exactly.
  if (bitsPerPixel != 16) return c;
  // For example, 128 becomes 16 after >> 3, and 16 * 255 / 31 = 131, within the tolerance of 4.
  auto widen = [](int v) { return (v >> 3) * 255 / 31; };
  return {widen(c.r), widen(c.g), widen(c.b)};
}

// Each channel is checked on its own, so a failure names the channel and both values.
void expectNear(std::uint32_t actual, Rgb expected, int tolerance, const char* where) {
  const Rgb a = channels(actual);
  EXPECT_LE(std::abs(a.r - expected.r), tolerance) << where << " red " << a.r << " vs " << expected.r;
  EXPECT_LE(std::abs(a.g - expected.g), tolerance) << where << " green " << a.g << " vs " << expected.g;
  EXPECT_LE(std::abs(a.b - expected.b), tolerance) << where << " blue " << a.b << " vs " << expected.b;
}

// Six colours fill the 3 by 2 bitmap, one each: colour i goes to (i % 3, i / 3).
const std::vector<Rgb> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 32}, {8, 200, 96}, {255, 255, 255}};

class BitmapDepth : public ::testing::TestWithParam<int> {};

TEST_P(BitmapDepth, DrawnPixelsShowTheBitmapsColours) {
  const int bpp = GetParam();
  Bitmap bitmap(3, 2, bpp);
  for (std::size_t i = 0; i < kColours.size(); ++i) {
    const Rgb c = kColours[i];
    // The table entry matters only at 8 bits; i + 10 keeps the test from relying on indices 0 to
    // 5. For example, i = 4 goes to (1, 1) with index 14.
    bitmap.colorTable()[i + 10] = (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b);
    putPixel(bitmap, int(i % 3), int(i / 3), c, std::uint8_t(i + 10));
  }
  PaintBoxWidget widget(nullptr, kBackground);
  widget.setBoxSize(16, 12);
  // Drawn at (5, 4), the bitmap covers x 5..7 and y 4..5 of the 16 by 12 box.
  widget.paintBox().drawBitmap(5, 4, bitmap);

  // High colour keeps five bits per channel; a 5-5-5 reading of our words would be far off.
  const int tolerance = bpp == 16 ? 4 : 0;
  // The grab checks what painting shows, besides the surface memory.
  const QImage grabbed = widget.grab().toImage();
  for (std::size_t i = 0; i < kColours.size(); ++i) {
    const int x = 5 + int(i % 3);
    const int y = 4 + int(i / 3);
    expectNear(surfacePixel(widget.surface(), x, y), shown(kColours[i], bpp), tolerance, "surface");
    expectNear(surfacePixel(grabbed, x, y), shown(kColours[i], bpp), tolerance, "grab");
  }
  // These pixels lie just left of, right of and below the drawn area, so they must keep the
  // background.
  EXPECT_EQ(surfacePixel(widget.surface(), 4, 4), kBackground);
  EXPECT_EQ(surfacePixel(widget.surface(), 8, 5), kBackground);
  EXPECT_EQ(surfacePixel(widget.surface(), 5, 6), kBackground);
}

TEST_P(BitmapDepth, WrappedImageSharesTheBitmapsMemory) {
  Bitmap bitmap(5, 3, GetParam());
  bitmap.colorTable()[1] = 0x00ABCDEF;
  const QImage image = wrapBitmap(bitmap);
  ASSERT_FALSE(image.isNull());
  // Equal pointers show that the image reads the bitmap's own memory rather than a copy.
  EXPECT_EQ(image.constBits(), bitmap.bits());
  EXPECT_EQ(image.bytesPerLine(), bitmap.bytesPerLine());
  EXPECT_EQ(image.width(), 5);
  EXPECT_EQ(image.height(), 3);
}

// Every pixel the widget hands to the window system must be opaque: a compositor blends a
// transparent one with the desktop behind. The 32-bit pictures carry 0 in their top byte, and
// the files written from them must keep it, so the bitmap itself must not change either.
TEST_P(BitmapDepth, WhatTheWidgetShowsIsOpaqueAndTheBitmapKeepsItsBytes) {
  const int bpp = GetParam();
  Bitmap bitmap(6, 4, bpp);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) putPixel(bitmap, x, y, kColours[std::size_t(x + y) % kColours.size()], 1);
  // The bitmap's bytes are copied before drawing, to compare after each pass.
  const std::vector<std::uint8_t> before(bitmap.bits(), bitmap.bits() + bitmap.bytesPerLine() * bitmap.height());
  for (const bool stretched : {false, true}) {
    PaintBoxWidget widget(nullptr, kBackground);
    widget.setBoxSize(40, 30);
    if (stretched) {
      widget.paintBox().stretchBitmap({3, 2, 31, 25}, bitmap);
    } else {
      // Partly outside: only the visible part is drawn. Over the first and the last rows the
      // surface's memory ends, so a pass that is not clipped writes outside it.
      widget.paintBox().drawBitmap(-2, 1, bitmap);
      // This 6 by 4 bitmap starts above and left of the box; the one at 36, 27 runs past the 40 by
      // 30 box on the right and bottom.
      widget.paintBox().drawBitmap(-3, -2, bitmap);
      widget.paintBox().drawBitmap(36, 27, bitmap);
    }
    EXPECT_EQ(testing::translucentPixels(widget), 0) << (stretched ? "stretched" : "drawn");
    const std::vector<std::uint8_t> after(bitmap.bits(), bitmap.bits() + bitmap.bytesPerLine() * bitmap.height());
    EXPECT_EQ(after, before) << (stretched ? "stretched" : "drawn");
  }
}

// Runs each test of BitmapDepth at the four depths.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepth, ::testing::Values(8, 16, 24, 32));

TEST(PaintBoxWidgetTest, RealisedPaletteDecidesThe8BitColours) {
  Bitmap bitmap(2, 1, 8);
  // Pixels 0 and 1 hold indices 3 and 4, coloured red and green by the bitmap's table.
  bitmap.scanLine(0)[0] = 3;
  bitmap.scanLine(0)[1] = 4;
  bitmap.colorTable()[3] = 0x00FF0000;
  bitmap.colorTable()[4] = 0x0000FF00;
  PaintBoxWidget widget(nullptr, kBackground);
  widget.setBoxSize(4, 4);

  widget.paintBox().drawBitmap(0, 0, bitmap);
  EXPECT_EQ(surfacePixel(widget.surface(), 0, 0), 0x00FF0000u);
  EXPECT_EQ(surfacePixel(widget.surface(), 1, 0), 0x0000FF00u);

  ColorTable palette{};
  palette[3] = 0x00123456;
  palette[4] = 0x00654321;
  // Once realised, the palette, not the bitmap's table, gives the colours for the same indices, as
  // the redrawn pixels show.
  widget.paintBox().realizePalette(palette);
  widget.paintBox().drawBitmap(0, 0, bitmap);
  EXPECT_EQ(surfacePixel(widget.surface(), 0, 0), 0x00123456u);
  EXPECT_EQ(surfacePixel(widget.surface(), 1, 0), 0x00654321u);
}

TEST(PaintBoxWidgetTest, StretchTakesTheNearestPixelWithoutBlending) {
  Bitmap bitmap(2, 1, 32);
  putPixel(bitmap, 0, 0, {0, 0, 0}, 0);
  putPixel(bitmap, 1, 0, {255, 255, 255}, 0);
  PaintBoxWidget widget(nullptr, kBackground);
  widget.setBoxSize(8, 4);
  // The 2 by 1 bitmap fills 4 by 2 pixels at (2, 1), so each source pixel covers two columns: 2
  // and 3 black, 4 and 5 white, with no grey between.
  widget.paintBox().stretchBitmap({2, 1, 4, 2}, bitmap);
  for (int y = 1; y < 3; ++y) {
    EXPECT_EQ(surfacePixel(widget.surface(), 2, y), 0x000000u);
    EXPECT_EQ(surfacePixel(widget.surface(), 3, y), 0x000000u);
    EXPECT_EQ(surfacePixel(widget.surface(), 4, y), 0xFFFFFFu);
    EXPECT_EQ(surfacePixel(widget.surface(), 5, y), 0xFFFFFFu);
  }
  // Pixels just left of, right of and below the stretched area stay background.
  EXPECT_EQ(surfacePixel(widget.surface(), 1, 1), kBackground);
  EXPECT_EQ(surfacePixel(widget.surface(), 6, 1), kBackground);
  EXPECT_EQ(surfacePixel(widget.surface(), 2, 3), kBackground);
}

TEST(PaintBoxWidgetTest, TextIsDrawnInItsColourBelowAndRightOfItsCorner) {
  PaintBoxWidget widget(nullptr, kBackground);
  widget.setBoxSize(200, 60);
  // (10, 20) is the text's top-left corner: every red pixel must lie at or right of x 10 and at or
  // below y 20.
  widget.paintBox().drawText(10, 20, "Calculating ...", 0x00FF0000);
  const QImage& image = widget.surface();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (surfacePixel(image, x, y) != 0x00FF0000u) continue;
      ++red;
      EXPECT_GE(x, 10);
      EXPECT_GE(y, 20);
    }
  // More than 10 red pixels show the text was drawn at all, so the position checks were not met by
  // an empty box.
  EXPECT_GT(red, 10);
}

TEST(PaintBoxWidgetTest, TransparentTextLeavesThePictureBetweenItsLetters) {
  constexpr std::uint32_t kPicture = 0x0000C000;
  constexpr std::uint32_t kText = 0x00FF0000;
  for (const TextBackground background : {TextBackground::Opaque, TextBackground::Transparent}) {
    PaintBoxWidget widget(nullptr, kBackground);
    widget.setBoxSize(200, 60);
    // The whole box is first filled with the picture's colour, so pixels of kBackground can come
    // only from the text's own background.
    widget.paintBox().fillRect({0, 0, 200, 60}, kPicture);
    QFont font = widget.font();  // broad stems: pixels of the pure text colour inside them
    font.setPixelSize(32);
    font.setBold(true);
    widget.setFont(font);
    widget.paintBox().drawText(10, 10, "HH", kText, background);
    const QImage& image = widget.surface();
    int text = 0, cleared = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const std::uint32_t p = surfacePixel(image, x, y);
        if (p == kText) ++text;
        // cleared counts background pixels, which an opaque text paints behind its letters.
        if (p == kBackground) ++cleared;
      }
    EXPECT_GT(text, 5);
    if (background == TextBackground::Opaque) {
      EXPECT_GT(cleared, 0) << "an opaque text clears the box behind its letters";
    } else {
      EXPECT_EQ(cleared, 0) << "a transparent text leaves the picture showing";
    }
  }
}

TEST(PaintBoxWidgetTest, ResizingKeepsTheDrawingAndFillsTheRestWithBackground) {
  PaintBoxWidget widget(nullptr, kBackground);
  // A hidden widget: its size must count at once, a fractal draws before the window is shown.
  widget.setBoxSize(4, 4);
  EXPECT_EQ(widget.paintBox().width(), 4);
  widget.paintBox().fillRect({0, 0, 4, 4}, 0x00FF0000);
  // Growing from 4 by 4 to 8 by 6 keeps the red square; (7, 5) and (4, 0) lie in the added area.
  widget.setBoxSize(8, 6);
  EXPECT_EQ(widget.paintBox().width(), 8);
  EXPECT_EQ(widget.paintBox().height(), 6);
  EXPECT_EQ(surfacePixel(widget.surface(), 3, 3), 0x00FF0000u);
  EXPECT_EQ(surfacePixel(widget.surface(), 7, 5), kBackground);
  EXPECT_EQ(surfacePixel(widget.surface(), 4, 0), kBackground);
}

// Counts paint events reaching the watched widget, then passes each event on unchanged.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

TEST(PaintBoxWidgetTest, FlushPaintsBeforeReturning) {
  PaintBoxWidget widget(nullptr, kBackground);
  widget.setBoxSize(32, 32);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  PaintCounter counter;
  widget.installEventFilter(&counter);
  widget.paintBox().fillRect({0, 0, 8, 8}, 0x00FFFFFF);
  widget.paintBox().flush();  // no event processing in between: the calculation blocks the loop
  // At least one paint must have reached the widget during flush, since no loop ran after it.
  EXPECT_GE(counter.paints, 1);
  widget.removeEventFilter(&counter);
}

}  // namespace
}  // namespace qv32::platform
