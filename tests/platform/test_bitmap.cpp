// Bitmap row layout and scan-line bounds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Bitmap.h"

namespace {

using qv32::platform::Bitmap;

// A row takes width × bpp / 8 bytes, rounded up to a multiple of 4. For example 5 × 24 / 8 = 15
// becomes 16, and 3 × 16 / 8 = 6 becomes 8. A width of zero or below gives 0. byteCount is the row
// length times the height.
TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Case {
    std::int32_t width, bpp, bytesPerLine;
  };
  const Case cases[] = {{1, 8, 4},   {4, 8, 4},   {5, 8, 8},   {1, 16, 4},  {3, 16, 8},  {3, 24, 12},
                        {5, 24, 16}, {7, 32, 28}, {0, 32, 0},  {-3, 8, 0},  {4096, 24, 12288}};
  for (const Case& c : cases) {
    EXPECT_EQ(Bitmap::bytesPerLineFor(c.width, c.bpp), c.bytesPerLine) << c.width << 'x' << c.bpp;
    if (c.width > 0) {
      const Bitmap b(c.width, 2, c.bpp);
      EXPECT_EQ(b.bytesPerLine(), c.bytesPerLine);
      EXPECT_EQ(b.byteCount(), static_cast<std::size_t>(c.bytesPerLine) * 2);
    }
  }
}

TEST(Bitmap, ScanLinesLieTopDownAndStopAtTheEdges) {
  Bitmap b(5, 3, 8);
  for (std::int32_t y = 0; y < 3; ++y) {
    ASSERT_NE(b.scanLine(y), nullptr);
    // Row y starts y × bytesPerLine bytes after bits(): 8 bytes per row here, with row 0 first.
    EXPECT_EQ(b.scanLine(y) - b.bits(), y * 8);
  }
  // A row outside 0..height-1, or any row of a bitmap with zero width or zero height, gives
  // nullptr, in both the const and the non-const overload.
  EXPECT_EQ(b.scanLine(-1), nullptr);
  EXPECT_EQ(b.scanLine(3), nullptr);
  const Bitmap& constant = b;
  EXPECT_EQ(constant.scanLine(2), b.bits() + 16);
  EXPECT_EQ(constant.scanLine(3), nullptr);

  const Bitmap empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.scanLine(0), nullptr);
  Bitmap flat(4, 0, 32);
  EXPECT_TRUE(flat.empty());
  EXPECT_EQ(flat.scanLine(0), nullptr);
}

TEST(Bitmap, FormatAndSizeChangesClearThePixelsButKeepTheColourTable) {
  Bitmap b(2, 2, 32);
  b.colorTable()[7] = 0x00123456;
  b.bits()[0] = 0xFF;
  b.setPixelFormat(32);  // unchanged format: pixels stay
  EXPECT_EQ(b.bits()[0], 0xFF);
  // Changing the depth recomputes the rows, 2 × 8 / 8 = 2 rounded up to 4, and zeroes the pixels.
  // The colour table is left untouched.
  b.setPixelFormat(8);
  EXPECT_EQ(b.bitsPerPixel(), 8);
  EXPECT_EQ(b.bytesPerLine(), 4);
  EXPECT_EQ(b.bits()[0], 0);
  EXPECT_EQ(b.colorTable()[7], 0x00123456u);
  // A negative width empties the bitmap. Setting 3 × 1 at 8 bpp then gives 3 bytes rounded up to
  // 4.
  b.setSize(-4, 3);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.byteCount(), 0u);
  b.setSize(3, 1);
  EXPECT_EQ(b.byteCount(), 4u);
}

// Depths of 15 and 1 throw invalid_argument, and the failed change leaves the format at 16.
TEST(Bitmap, RefusesUnsupportedDepths) {
  EXPECT_THROW(Bitmap(2, 2, 15), std::invalid_argument);
  Bitmap b(2, 2, 16);
  EXPECT_THROW(b.setPixelFormat(1), std::invalid_argument);
  EXPECT_EQ(b.bitsPerPixel(), 16);
}

}  // namespace
