// Frames rendered to bitmaps with masks and palettes, and drawn onto canvases: every pixel is
// compared with what the frame's indexes, colour map and transparency say it must show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"
#include "gif/GifRender.h"
#include "gif/RasterOps.h"
#include "test_render_support.h"

namespace qv32::gif {
namespace {

using testing::AddFrame;
using testing::FrameLayout;
using testing::Rgb;
using testing::SetGlobalColors;
using testing::ToRgb;

// Index 0 black, 1 red, 2 green, 3 blue: the global map for most tests.
const std::vector<Rgb> kColors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// A background no frame colour matches, so any canvas pixel still holding it was left untouched.
constexpr std::uint32_t kCanvas = 0x00123456;

// Fills the whole canvas with kCanvas; 32 bits per pixel unless asked otherwise.
platform::Bitmap Canvas(int width, int height, int bpp = 32) {
  platform::Bitmap canvas(width, height, bpp);
  FillRect(canvas, {0, 0, width, height}, kCanvas);
  return canvas;
}

// The frame's bitmap must be 8-bit, hold each index as given, take its table from the global map
// in 0x00RRGGBB form and have no mask when no index is transparent.
TEST(GifRender, PlainRenderingKeepsIndexesAndTheColourMap) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  TGifFrame& frame = AddFrame(image, 0, 0, 3, 2, {0, 1, 2, 3, 2, 1});
  const platform::Bitmap* bitmap = frame.GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->bitsPerPixel(), 8);
  ASSERT_EQ(bitmap->width(), 3);
  ASSERT_EQ(bitmap->height(), 2);
  const std::uint8_t expected[2][3] = {{0, 1, 2}, {3, 2, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap->scanLine(y)[x], expected[y][x]) << x << "," << y;
  EXPECT_EQ(bitmap->colorTable()[1], 0x00FF0000u);
  EXPECT_EQ(bitmap->colorTable()[3], 0x000000FFu);
  EXPECT_FALSE(frame.HasMask());
}

TEST(GifRender, ALocalMapColoursTheFrameInsteadOfTheGlobalOne) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  TGifFrame& frame = AddFrame(image, 0, 0, 1, 1, {1}, {}, 0, 0, {{9, 9, 9}, {10, 20, 30}});
  // Local entry 1 is (10, 20, 30), i.e. 0x0A141E.
  EXPECT_EQ(frame.GetBitmap()->colorTable()[1], 0x000A141Eu);
  // The picture's palette still answers from the global map.
  EXPECT_EQ(image.GetPalette().at(1), 0x00FF0000u);
}

struct MaskCase {
  std::string name;
  int width, height;
  std::vector<std::uint8_t> pixels;
  int transparent;
  std::vector<std::uint8_t> maskBytes;  // rows of (width + 15) / 16 * 2 bytes; empty: no mask
};

class GifMask : public ::testing::TestWithParam<MaskCase> {};

// Bits are set for the transparent index only, most significant bit first, each row padded to
// whole 16-bit words: row {2, 0, 2} with index 2 transparent gives 101 in the top bits, 0xA0.
TEST_P(GifMask, SetsOneBitPerTransparentPixelMostSignificantFirst) {
  const MaskCase& c = GetParam();
  TGifPicture image;
  SetGlobalColors(image, kColors);
  TGifFrame& frame = AddFrame(image, 0, 0, c.width, c.height, c.pixels, c.transparent);
  // A mask exists only when the transparent index occurs in the frame; ColourNeverUsed names index
  // 3 but never uses it.
  ASSERT_EQ(frame.HasMask(), !c.maskBytes.empty());
  if (c.maskBytes.empty()) return;
  // (width + 15) / 16 * 2 bytes per row: 18 pixels need 4.
  EXPECT_EQ(frame.Mask()->BytesPerLine(), (c.width + 15) / 16 * 2);
  EXPECT_EQ(frame.Mask()->Bits(), c.maskBytes);
}

// Columns 0 and 7 give 0x81 in byte 0, column 8 the top bit of byte 1 (0x80), and column 17 bit 6
// of byte 2 (0x40).
std::vector<std::uint8_t> Pixels18() {
  // One row of 18: transparent (2) at columns 0, 7, 8 and 17.
  std::vector<std::uint8_t> row(18, 1);
  row[0] = row[7] = row[8] = row[17] = 2;
  return row;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GifMask,
    ::testing::Values(
        MaskCase{"TwoRows", 3, 2, {2, 0, 2, 0, 2, 0}, 2, {0xA0, 0x00, 0x40, 0x00}},
        // 18 pixels need two 16-bit words per row.
        MaskCase{"WordAligned", 18, 1, Pixels18(), 2, {0x81, 0x80, 0x40, 0x00}},
        MaskCase{"ColourNeverUsed", 2, 2, {0, 1, 1, 0}, 3, {}},
        MaskCase{"EveryPixel", 2, 1, {3, 3}, 3, {0xC0, 0x00}}),
    [](const auto& param) { return param.param.name; });

TEST(GifRender, TransparentDrawingKeepsTheCanvasUnderTransparentPixels) {
  // Screen 4 x 3, a 2 x 2 frame at (1, 1) whose index 0 is transparent; drawn at scale 2 into a
  // canvas offset by (1, 2), so frame pixel (fx, fy) covers canvas pixels
  // x = 1 + 2 * (1 + fx) .. +1 and y = 2 + 2 * (1 + fy) .. +1.
  for (const int bpp : {24, 32, 8}) {
    // Tags each failure with the canvas depth.
    SCOPED_TRACE(bpp);
    TGifPicture image;
    SetGlobalColors(image, kColors);
    image.Header().Width = 4;
    image.Header().Height = 3;
    const std::uint8_t pixels[2][2] = {{0, 1}, {2, 0}};
    TGifFrame& frame = AddFrame(image, 1, 1, 2, 2, {0, 1, 2, 0}, 0);
    platform::Bitmap canvas = Canvas(10, 9, bpp);
    // An 8-bit canvas is filled with index 9 so its background reads as kCanvas through the table.
    if (bpp == 8) {
      // A palette canvas holds the frame's colours and the background at index 9.
      for (std::size_t i = 0; i < kColors.size(); ++i) canvas.colorTable()[i] = ToRgb(kColors[i]);
      canvas.colorTable()[9] = kCanvas;
      FillRect(canvas, {0, 0, 10, 9}, 9);
    }
    // Draws into the 8 x 6 rectangle at (1, 2) with transparency on and tiling off, so the 4 x 3
    // screen is scaled by 2.
    frame.Draw(canvas, {1, 2, 8, 6}, true, false);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 10; ++x) {
        std::uint32_t expected = kCanvas;
        // The frame coordinates are used only inside x 3..6 and y 4..7; x = 6 gives 5 / 2 - 1 = 1.
        const int fx = (x - 1) / 2 - 1, fy = (y - 2) / 2 - 1;
        // Pixels at frame index 0 must keep the canvas.
        if (x >= 3 && x < 7 && y >= 4 && y < 8 && pixels[fy][fx] != 0) expected = ToRgb(kColors[pixels[fy][fx]]);
        EXPECT_EQ(PixelColor(canvas, x, y), expected) << x << "," << y;
      }
  }
}

TEST(GifRender, OpaqueDrawingPaintsTheTransparentIndexToo) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  TGifFrame& frame = AddFrame(image, 0, 0, 2, 1, {0, 1}, 0);
  platform::Bitmap canvas = Canvas(2, 1);
  // Transparency off, so index 0 paints black over the canvas.
  frame.Draw(canvas, {0, 0, 2, 1}, false, false);
  EXPECT_EQ(PixelColor(canvas, 0, 0), 0u);
  EXPECT_EQ(PixelColor(canvas, 1, 0), 0x00FF0000u);
}

TEST(GifRender, TilingRepeatsTheFrameAtScreenStepsAndStopsAtTheRectangle) {
  // Screen 3 x 2 with a 2 x 1 frame at (1, 0): tiles at x = 1, 4, 7 (cut at 8) and y = 0, 2, 4.
  TGifPicture image;
  SetGlobalColors(image, kColors);
  image.Header().Width = 3;
  image.Header().Height = 2;
  TGifFrame& frame = AddFrame(image, 1, 0, 2, 1, {1, 2});
  platform::Bitmap canvas = Canvas(10, 6);
  // With tiling on, the frame repeats every 3 columns and 2 rows of the 8 x 5 rectangle without
  // being scaled to it.
  frame.Draw(canvas, {0, 0, 8, 5}, false, true);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      std::uint32_t expected = kCanvas;
      // Columns with x % 3 == 0 and odd rows lie outside the frame on the screen and keep the
      // canvas; x % 3 == 1 shows the frame's red, 2 its green.
      if (x < 8 && y < 5 && y % 2 == 0 && x % 3 != 0) expected = ToRgb(kColors[x % 3 == 1 ? 1 : 2]);
      EXPECT_EQ(PixelColor(canvas, x, y), expected) << x << "," << y;
    }
}

// Left and right edges are scaled separately and the width is their difference: left 3 maps to 5 +
// 5 = 10, right 7 to 5 + 11 = 16, giving width 6.
TEST(GifRender, ScaledRectMapsTheFrameWithRoundedMultiplyDivide) {
  struct Case {
    int left, top, width, height;
    platform::Rect rect, expected;
  };
  // Screen 10 x 10. 3 * 15 / 10 = 4.5 rounds away from zero to 5; 7 * 15 / 10 = 10.5 to 11.
  const Case cases[] = {
      {3, 3, 4, 4, {5, 7, 15, 15}, {10, 12, 6, 6}},
      {0, 0, 10, 10, {2, 3, 20, 5}, {2, 3, 20, 5}},
      {1, 2, 3, 4, {0, 0, 10, 10}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    TGifPicture image;
    image.Header().Width = 10;
    image.Header().Height = 10;
    SetGlobalColors(image, kColors);
    TGifFrame& frame = AddFrame(image, c.left, c.top, c.width, c.height,
                                        std::vector<std::uint8_t>(static_cast<std::size_t>(c.width * c.height), 1));
    const platform::Rect r = frame.ScaledRect(c.rect);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
  // Negative halves also round away from zero: -45 / 10 gives -5.
  EXPECT_EQ(MulDiv(-3, 15, 10), -5);
  // A zero divisor gives -1.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(GifRender, CubeRenderingDithersThroughTheCubeAndPrefillsTransparentPixels) {
  TGifPicture image;
  // Colours on the cube's grid leave no error to spread: (51, 102, 153) is entry 36 + 12 + 3.
  SetGlobalColors(image, {{51, 102, 153}, {255, 255, 255}, {0, 51, 0}});
  // Bit 0x0200 selects the cube palette.
  image.DrawOptions = 0x0200;
  // Index 2, (0, 51, 0), is transparent.
  TGifFrame& frame = AddFrame(image, 0, 0, 3, 2, {0, 1, 2, 2, 0, 1}, 2);
  ASSERT_TRUE(frame.HasMask());
  const platform::Bitmap* bitmap = frame.GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  const std::uint8_t transparentCube = 6;  // (0, 51, 0)
  // (51, 102, 153) is entry 36 + 12 + 3 = 51 and white entry 215; transparent pixels hold 6, the
  // cube entry of the transparent colour itself.
  const std::uint8_t expected[2][3] = {{51, 215, transparentCube}, {transparentCube, 51, 215}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap->scanLine(y)[x], expected[y][x]) << x << "," << y;
  EXPECT_EQ(bitmap->colorTable()[51], 0x00336699u);
  // Row 0 has index 2 at column 2, bit 0x20; row 1 at column 0, bit 0x80.
  EXPECT_EQ(frame.Mask()->Bits(), (std::vector<std::uint8_t>{0x20, 0x00, 0x80, 0x00}));
}

// With both 0x0200 and 0x0400 set, the cube is used only on a palette device; 0x0200 alone uses it
// on true colour too.
TEST(GifRender, CubeOptionOnTrueColourScreensNeedsBit0400Clear) {
  TGifPicture image;
  image.DrawOptions = 0x0600;
  // The device setting is shared state, so the test sets it before each check and ends with it
  // false.
  SetPaletteDevice(false);
  EXPECT_FALSE(image.UseCubePalette());
  SetPaletteDevice(true);
  EXPECT_TRUE(image.UseCubePalette());
  SetPaletteDevice(false);
  image.DrawOptions = 0x0200;
  EXPECT_TRUE(image.UseCubePalette());
}

// GetPalette must throw EGifError when neither a global nor a local map exists.
TEST(GifRender, APaletteRequestWithoutAnyColourTableFailsInsteadOfRecursing) {
  TGifPicture image;
  AddFrame(image, 0, 0, 1, 1, {0});
  try {
    (void)image.GetPalette();
    FAIL() << "expected an error";
  } catch (const EGifError& e) {
    EXPECT_STREQ(e.what(), "No global or local color table defined");
  }
  // The failed request leaves the image able to answer once a table exists.
  SetGlobalColors(image, kColors);
  // Afterwards the global map's four entries are returned.
  EXPECT_EQ(image.GetPalette().size(), 4u);
}

TEST(GifRender, ADifferentPaletteDiscardsTheCachedBitmap) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  int changes = 0;
  // Counts change notifications.
  image.OnChange = [&] { ++changes; };
  TGifFrame& frame = AddFrame(image, 0, 0, 1, 1, {1});
  ASSERT_EQ(frame.GetBitmap()->colorTable()[1], 0x00FF0000u);
  // Setting the palette the frame already has fires no notification.
  frame.SetPalette(frame.GetPalette());
  EXPECT_EQ(changes, 0);
  // A different palette fires one notification, marks the picture's palette modified, and the next
  // GetBitmap uses the new table.
  frame.SetPalette({0x00000000, 0x00ABCDEF});
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(image.PaletteModified);
  EXPECT_EQ(frame.GetBitmap()->colorTable()[1], 0x00ABCDEFu);
}

// Screen 3 x 2 with a 2 x 1 frame at (1, 1): blue then green on row 1, and every other pixel reads
// 0.
TEST(GifRender, TheCompositeShowsASmallerFrameAtItsPlaceOnTheScreen) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  image.Header().Width = 3;
  image.Header().Height = 2;
  AddFrame(image, 1, 1, 2, 1, {3, 2});
  const platform::Bitmap* composite = image.GetBitmap();
  ASSERT_NE(composite, nullptr);
  ASSERT_EQ(composite->width(), 3);
  ASSERT_EQ(composite->height(), 2);
  const std::uint32_t expected[2][3] = {{0, 0, 0}, {0, 0x0000FF, 0x00FF00}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelColor(*composite, x, y), expected[y][x]) << x << "," << y;
}

TEST(GifRender, RenderingReportsProgressWithTheFrameAsSender) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  TGifFrame& frame = AddFrame(image, 0, 0, 1, 70, std::vector<std::uint8_t>(70, 1));
  // Five reports: two of 0, then 32 * 100 / 70 and 64 * 100 / 70 truncated to 45 and 91, then 100.
  std::vector<int> percents;
  // The sender must be the frame being rendered and the text "Rendering..." each time.
  image.OnProgress = [&](const void* sender, TProgressStage, int percent, bool, std::string_view text) {
    EXPECT_EQ(sender, &frame);
    EXPECT_EQ(text, "Rendering...");
    percents.push_back(percent);
  };
  (void)frame.GetBitmap();
  // Rows 0, 32 and 64 of 70.
  EXPECT_EQ(percents, (std::vector<int>{0, 0, 45, 91, 100}));
}

TEST(RasterOps, StretchingPicksTheNearestSourcePixelAndClipsToTheTarget) {
  platform::Bitmap source(2, 1, 24);
  SetPixelValue(source, 0, 0, 0x00112233);
  SetPixelValue(source, 1, 0, 0x00445566);
  platform::Bitmap dest = Canvas(4, 2);
  // The target rectangle starts at column -1 and is 5 wide; column -1 falls outside dest and is
  // clipped.
  StretchBlt(dest, {-1, 0, 5, 1}, source, {0, 0, 2, 1}, TRop::SrcCopy);
  // Target columns -1..3 take source columns 0, 0, 0, 1, 1 (dx * 2 / 5).
  EXPECT_EQ(PixelValue(dest, 0, 0), 0x00112233u);
  EXPECT_EQ(PixelValue(dest, 1, 0), 0x00112233u);
  EXPECT_EQ(PixelValue(dest, 2, 0), 0x00445566u);
  EXPECT_EQ(PixelValue(dest, 3, 0), 0x00445566u);
  // Row 1 lies outside the target rectangle and keeps the canvas.
  EXPECT_EQ(PixelValue(dest, 0, 1), kCanvas);
}

// NotSrcCopy inverts the source's colour bits: ~0x00F0F00F gives 0x000F0FF0 in the expected value,
// with the top byte left at 0.
TEST(RasterOps, AndOrAndInvertCombineWithTheTarget) {
  platform::Bitmap source(1, 1, 32);
  SetPixelValue(source, 0, 0, 0x00F0F00F);
  struct Case {
    TRop rop;
    std::uint32_t expected;
  };
  for (const Case& c : {Case{TRop::SrcAnd, 0x00F0F00Fu & 0x00123456u}, Case{TRop::SrcPaint, 0x00F0F00Fu | 0x00123456u},
                        Case{TRop::NotSrcCopy, 0x000F0FF0u}, Case{TRop::SrcCopy, 0x00F0F00Fu}}) {
    platform::Bitmap dest = Canvas(1, 1);
    StretchBlt(dest, {0, 0, 1, 1}, source, {0, 0, 1, 1}, c.rop);
    EXPECT_EQ(PixelValue(dest, 0, 0), c.expected);
  }
}

}  // namespace
}  // namespace qv32::gif
