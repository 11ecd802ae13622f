// The in-memory paint box: what a fractal drew must read back as the display would show it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/MemoryPaintBox.h"

namespace {

using qv32::platform::Bitmap;
using qv32::platform::ColorTable;
using qv32::platform::MemoryPaintBox;
using qv32::platform::Rect;

// Rect is x, y, width and height: Rect{-5, -5, 6, 6} covers columns and rows -5 to 0, so only
// pixel (0, 0) of the box changes.
TEST(MemoryPaintBox, StartsInTheBackgroundAndClipsFills) {
  MemoryPaintBox box(4, 3, 0x00102030);
  EXPECT_EQ(box.width(), 4);
  EXPECT_EQ(box.height(), 3);
  EXPECT_EQ(box.backgroundColor(), 0x00102030u);
  EXPECT_EQ(box.pixel(3, 2), 0x00102030u);
  box.fillRect(Rect{2, 1, 10, 10}, 0xFF00FF00);  // reaches past the edges; the top byte is dropped
  EXPECT_EQ(box.pixel(1, 1), 0x00102030u);
  EXPECT_EQ(box.pixel(2, 1), 0x0000FF00u);
  EXPECT_EQ(box.pixel(3, 2), 0x0000FF00u);
  box.fillRect(Rect{-5, -5, 6, 6}, 0x00ABCDEF);
  EXPECT_EQ(box.pixel(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(box.pixel(1, 1), 0x00102030u);
  // Reading outside the box gives 0, not the background colour.
  EXPECT_EQ(box.pixel(-1, 0), 0u);
  EXPECT_EQ(box.pixel(4, 0), 0u);
}

TEST(MemoryPaintBox, HugeFillsAreClippedWithoutOverflow) {
  MemoryPaintBox box(3, 2, 0);
  // 1 plus 2147483647 does not fit in a 32-bit int, so the right and bottom edges have to be
  // clipped without that sum overflowing.
  box.fillRect(Rect{1, 0, 2147483647, 2147483647}, 0x00112233);
  EXPECT_EQ(box.pixel(0, 0), 0u);
  EXPECT_EQ(box.pixel(2, 1), 0x00112233u);
  // The smallest int plus the largest int ends at -1, left of column 0, so nothing is drawn.
  box.fillRect(Rect{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, 0x00445566);
  EXPECT_EQ(box.pixel(0, 0), 0u) << "the rectangle ends just before the box";
  // A negative width is an empty rectangle, not a reversed one.
  box.fillRect(Rect{0, 0, -5, 2}, 0x00445566);
  EXPECT_EQ(box.pixel(0, 0), 0u);
}

TEST(MemoryPaintBox, ResizedBoxShowsTheBackground) {
  MemoryPaintBox box(2, 2, 0x00C0C0C0);
  box.resize(4, 3);
  EXPECT_EQ(box.width(), 4);
  EXPECT_EQ(box.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(box.pixel(x, y), 0x00C0C0C0u) << x << ',' << y;
}

TEST(MemoryPaintBox, KeepsTextsFlushesAndPalettes) {
  MemoryPaintBox box(2, 2);
  box.drawText(3, 4, "Calculating (50%)", 0x00FF0000);
  ASSERT_EQ(box.texts().size(), 1u);
  EXPECT_EQ(box.texts()[0].x, 3);
  EXPECT_EQ(box.texts()[0].y, 4);
  EXPECT_EQ(box.texts()[0].text, "Calculating (50%)");
  EXPECT_EQ(box.texts()[0].color, 0x00FF0000u);
  box.flush();
  box.flush();
  EXPECT_EQ(box.flushes(), 2);
  ColorTable colors{};
  colors[5] = 0x00AABBCC;
  box.realizePalette(colors);
  EXPECT_EQ(box.paletteRealisations(), 1);
  EXPECT_EQ(box.palette()[5], 0x00AABBCCu);
}

void put16(Bitmap& b, int x, int y, std::uint16_t v) {
  b.scanLine(y)[2 * x] = static_cast<std::uint8_t>(v);
  b.scanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(MemoryPaintBox, ReadsEveryBitmapDepthAsTheDisplayShowsIt) {
  MemoryPaintBox box(8, 2, 0);

  Bitmap indexed(2, 1, 8);
  indexed.colorTable()[1] = 0x00010203;
  // The top byte of a table entry is dropped, as it is for a fill colour, so 0xFF040506 reads back
  // as 0x00040506.
  indexed.colorTable()[2] = 0xFF040506;
  indexed.scanLine(0)[0] = 1;
  indexed.scanLine(0)[1] = 2;
  box.drawBitmap(0, 0, indexed);
  EXPECT_EQ(box.pixel(0, 0), 0x00010203u) << "before any palette, the bitmap's own table";
  EXPECT_EQ(box.pixel(1, 0), 0x00040506u);

  // High colour: red bits 11-15, green 6-10, bit 5 unused, blue 0-4.
  Bitmap high(3, 1, 16);
  // 0xFFDF has all five bits of each channel set and bit 5 clear; each 5-bit value of 31 becomes
  // 31 << 3 = 0xF8, with the low three bits left zero.
  put16(high, 0, 0, 0xFFDF);
  // Only the unused bit 5 is set, so the pixel is black.
  put16(high, 1, 0, 0x0020);
  // Bits 11, 6 and 0 give 1 in each channel, which becomes 1 << 3 = 0x08.
  put16(high, 2, 0, 0x0841);
  box.drawBitmap(2, 0, high);
  EXPECT_EQ(box.pixel(2, 0), 0x00F8F8F8u);
  EXPECT_EQ(box.pixel(3, 0), 0x00000000u);
  EXPECT_EQ(box.pixel(4, 0), 0x00080808u);

  Bitmap rgb(1, 1, 24);
  rgb.scanLine(0)[0] = 0x33;  // blue, green, red
  rgb.scanLine(0)[1] = 0x22;
  rgb.scanLine(0)[2] = 0x11;
  box.drawBitmap(5, 0, rgb);
  EXPECT_EQ(box.pixel(5, 0), 0x00112233u);

  Bitmap full(1, 1, 32);
  const std::uint32_t value = 0xFF445566;
  std::memcpy(full.scanLine(0), &value, 4);
  box.drawBitmap(6, 0, full);
  // The 0xFF top byte of the 32-bit pixel must not reach the displayed value.
  EXPECT_EQ(box.pixel(6, 0), 0x00445566u);

  ColorTable realised{};
  realised[1] = 0x00FFEEDD;
  box.realizePalette(realised);
  // Drawn after realizePalette, index 1 takes the realised entry instead of the bitmap's own
  // 0x00010203.
  box.drawBitmap(0, 1, indexed);
  EXPECT_EQ(box.pixel(0, 1), 0x00FFEEDDu) << "a realised palette decides the colours";
}

TEST(MemoryPaintBox, DrawingIsClippedToTheBox) {
  MemoryPaintBox box(2, 2, 0x00777777);
  Bitmap b(3, 3, 32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // Each source pixel holds 1 to 9 in row-major order, so a value read back names the pixel it
      // came from.
      const std::uint32_t v = static_cast<std::uint32_t>(y * 3 + x + 1);
      std::memcpy(b.scanLine(y) + 4 * x, &v, 4);
    }
  // At (-1, 1), source column 0 and source rows 1 and 2 fall outside the box; box (0, 1) gets
  // source (1, 0) = 2, and box (1, 1) gets source (2, 0) = 3.
  box.drawBitmap(-1, 1, b);
  EXPECT_EQ(box.pixel(0, 0), 0x00777777u);
  EXPECT_EQ(box.pixel(1, 0), 0x00777777u);
  EXPECT_EQ(box.pixel(0, 1), 2u);
  EXPECT_EQ(box.pixel(1, 1), 3u);
}

TEST(MemoryPaintBox, StretchPicksTheNearestSourcePixelBelow) {
  MemoryPaintBox box(5, 3, 0);
  Bitmap b(2, 1, 32);
  const std::uint32_t left = 0x00AA0000;
  const std::uint32_t right = 0x0000BB00;
  std::memcpy(b.scanLine(0), &left, 4);
  std::memcpy(b.scanLine(0) + 4, &right, 4);
  // Two source columns stretched over four target columns: target offsets 0 to 3 take source
  // column offset * 2 / 4 rounded down, which is 0, 0, 1, 1.
  box.stretchBitmap(Rect{1, 0, 4, 2}, b);
  const std::uint32_t expectedRow[5] = {0, left, left, right, right};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(box.pixel(x, y), expectedRow[x]) << x << ',' << y;
  EXPECT_EQ(box.pixel(1, 2), 0u);

  // A zero-width target and an empty default bitmap both draw nothing, so pixel (0, 0) stays 0.
  box.stretchBitmap(Rect{0, 0, 0, 3}, b);
  box.stretchBitmap(Rect{0, 0, 5, 3}, Bitmap());
  EXPECT_EQ(box.pixel(0, 0), 0u);
}

}  // namespace
