// Colour reduction to the 216-colour cube, Floyd-Steinberg diffusion and the row access to
// bitmaps beneath them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gif/ColorReduction.h"
#include "gif/Dib.h"
#include "gif/GifError.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::NoiseRgb;
using testing::PutRgb;
using testing::ReferenceFloydSteinberg;
using testing::SeenRgb;
using testing::To24;

// Concatenates the first width bytes of each row in scanLine order, so any row padding is dropped;
// on an 8-bit bitmap these bytes are the palette indexes the tests compare.
std::vector<std::uint8_t> Indexes(const platform::Bitmap& bitmap) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < bitmap.height(); ++y) out.insert(out.end(), bitmap.scanLine(y), bitmap.scanLine(y) + bitmap.width());
  return out;
}

// The cases sit on both sides of each boundary: 47 + 3 = 50 stays at level 0 while 48 + 3 = 51
// reaches level 1, and 255 + 3 = 258 still gives level 5, the top.
TEST(NetscapeLookup, LevelsFollowPlusThreeDivFiftyOne) {
  // The level boundaries sit where v + 3 reaches a multiple of 51.
  const struct {
    int value;
    int level;
  } cases[] = {{0, 0},   {25, 0},  {47, 0},  {48, 1},  {74, 1},  {98, 1},  {99, 2},
               {149, 2}, {150, 3}, {200, 3}, {201, 4}, {251, 4}, {252, 5}, {255, 5}};
  TNetscapeColorLookup lookup;
  // Six levels per channel give 6 * 6 * 6 = 216 cube entries.
  EXPECT_EQ(lookup.Count, 216);
  for (const auto& c : cases) {
    int R = -1, G = -1, B = -1;
    // Each channel on its own, so a mix-up of the index weights shows.
    EXPECT_EQ(lookup.Lookup(c.value, 0, 0, R, G, B), 36 * c.level) << c.value;
    EXPECT_EQ(lookup.Lookup(0, c.value, 0, R, G, B), 6 * c.level) << c.value;
    EXPECT_EQ(lookup.Lookup(0, 0, c.value, R, G, B), c.level) << c.value;
    // R, G and B hold the outputs of the last call, the blue-only one, so B is the level scaled
    // back by 51 (level 3 gives 153) and R stays 0 because red was 0.
    EXPECT_EQ(B, 51 * c.level);
    EXPECT_EQ(R, 0);
  }
}

// Entry r * 36 + g * 6 + b must hold 0x00RRGGBB with each channel at 51 times its level, so entry
// 215 is 0xFFFFFF; the 40 entries after the cube must be zero.
TEST(CubePalette, HoldsTheCubeThenBlack) {
  const platform::ColorTable& table = CubePalette();
  for (std::uint32_t r = 0; r < 6; ++r)
    for (std::uint32_t g = 0; g < 6; ++g)
      for (std::uint32_t b = 0; b < 6; ++b)
        EXPECT_EQ(table[r * 36 + g * 6 + b], (r * 51) << 16 | (g * 51) << 8 | (b * 51));
  for (std::size_t i = 216; i < 256; ++i) EXPECT_EQ(table[i], 0u);
}

// Passes every colour on to the cube and remembers the corrected values it was asked for.
class RecordingLookup final : public TColorLookup {
 public:
  // Count matches the 216 of the cube that answers every call.
  RecordingLookup() { Count = 216; }
  // Records the corrected channels before forwarding, three ints per call in red, green, blue
  // order, so n pixels leave 3n values in asked.
  int Lookup(int red, int green, int blue, int& R, int& G, int& B) override {
    asked.push_back(red);
    asked.push_back(green);
    asked.push_back(blue);
    return cube.Lookup(red, green, blue, R, G, B);
  }
  std::vector<int> asked;
  TNetscapeColorLookup cube;
};

TEST(FloydSteinberg, CarriesSevenSixteenthsAlongTheRow) {
  struct Case {
    const char* name;
    int level;
    std::vector<int> corrected;  // what the lookup sees for the first pixels of row 0
  };
  const Case cases[] = {
      // 25 maps to 0, so 7 x 25 = 175 sixteenths reach pixel 2: 25 + (175 + 8) div 16 = 36,
      // then 25 + (252 + 8) div 16 = 41.
      {"level_25", 25, {25, 36, 41}},
      // 48 maps to 51: -21 sixteenths; (-21 + 8) div 16 truncates to 0, a shift would give -1.
      {"level_48", 48, {48, 48, 48}},
      // 51 k carries nothing.
      {"level_153", 153, {153, 153, 153}},
  };
  for (const Case& c : cases) {
    RecordingLookup lookup;
    // Width 8 keeps the row long enough that the three pixels fed never reach its end.
    TFloydSteinbergDitherer ditherer(8, lookup);
    int R = 0, G = 0, B = 0;
    // Every call gets the same grey; in row 0 only the error carried from the pixel on the left
    // can change what the lookup sees.
    for (std::size_t i = 0; i < c.corrected.size(); ++i) ditherer.Dither(c.level, c.level, c.level, R, G, B);
    std::vector<int> expected;
    // Grey input with the same error in each channel means each pixel's recorded triple is v, v,
    // v.
    for (const int v : c.corrected) expected.insert(expected.end(), {v, v, v});
    EXPECT_EQ(lookup.asked, expected) << c.name;
  }
}

// Three rows of width 3 show the direction of travel reversing on each new row.
TEST(FloydSteinberg, ColumnsRunSerpentine) {
  RecordingLookup lookup;
  TFloydSteinbergDitherer ditherer(3, lookup);
  int R = 0, G = 0, B = 0;
  std::vector<int> columns;
  for (int row = 0; row < 3; ++row) {
    // Dither moves Column one step in the row's current direction; the loop stops once Column
    // leaves 0..Width-1, which catches the row's end whichever way it runs.
    while (ditherer.Column >= 0 && ditherer.Column < ditherer.Width) {
      columns.push_back(ditherer.Column);
      ditherer.Dither(0, 0, 0, R, G, B);
    }
    // NextLine starts the next row at the end where the last one stopped, as the expected 0, 1, 2,
    // 2, 1, 0 order shows.
    ditherer.NextLine();
  }
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2}));
}

struct ReduceCase {
  const char* name;
  int width;
  int height;
  // Source depth; the cases use 24, 32 and 16 bits.
  int bitsPerPixel;
  std::uint32_t seed;  // 0: a smooth gradient instead of noise
};

// Test names and failure messages show the case by its name.
void PrintTo(const ReduceCase& c, std::ostream* os) { *os << c.name; }

class ReduceToCube : public ::testing::TestWithParam<ReduceCase> {};

// Runs ReduceColors with method 6 and dither mode 1 and compares its indexes with
// ReferenceFloydSteinberg run on the colours as the source depth stores them.
TEST_P(ReduceToCube, MatchesTextbookFloydSteinberg) {
  const ReduceCase& c = GetParam();
  std::vector<std::uint32_t> rgb = NoiseRgb(c.width, c.height, c.seed);
  // Seed 0 replaces the noise with a gradient: red rises with x, green with y, and blue steps by 7
  // along diagonals; at x = 6 of width 13, red is 6 * 255 / 13 = 117.
  if (c.seed == 0) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        rgb[static_cast<std::size_t>(y * c.width + x)] =
            static_cast<std::uint32_t>((x * 255 / c.width) << 16 | (y * 255 / c.height) << 8 | ((x + y) * 7 % 256));
  }
  platform::Bitmap source(c.width, c.height, c.bitsPerPixel);
  std::vector<std::uint32_t> seen(rgb.size());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * c.width + x);
      PutRgb(source, x, y, rgb[i]);
      // SeenRgb gives the colour as the source depth holds it, so a 16-bit source is compared
      // against its coarser channels rather than the requested ones.
      seen[i] = SeenRgb(c.bitsPerPixel, rgb[i]);
    }
  // Snapshot of the raw source bytes, compared after the reduction to show ReduceColors leaves its
  // input unchanged.
  const std::vector<std::uint8_t> before(source.bits(), source.bits() + source.byteCount());

  const platform::Bitmap reduced = ReduceColors(source, 6, 1, 8);
  ASSERT_EQ(reduced.bitsPerPixel(), 8);
  ASSERT_EQ(reduced.width(), c.width);
  ASSERT_EQ(reduced.height(), c.height);
  // The reference works on a 24-bit copy of the seen colours, so a difference can only come from
  // the reduction, not from reading the source depth.
  EXPECT_EQ(Indexes(reduced), ReferenceFloydSteinberg(To24(c.width, c.height, seen)));
  EXPECT_EQ(reduced.colorTable(), CubePalette());
  EXPECT_EQ(std::vector<std::uint8_t>(source.bits(), source.bits() + source.byteCount()), before)
      << "the source must stay as it was";
}

// Cases cover a single pixel, a single column, odd sizes, 32- and 16-bit sources and 1001 * 500 =
// 500500 pixels.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ReduceToCube,
    ::testing::Values(ReduceCase{"one_pixel", 1, 1, 24, 5}, ReduceCase{"width_one", 1, 9, 24, 6},
                      ReduceCase{"noise_7x5", 7, 5, 24, 7}, ReduceCase{"gradient_13x11", 13, 11, 24, 0},
                      ReduceCase{"noise_32_bits", 29, 17, 32, 8}, ReduceCase{"noise_16_bits", 21, 19, 16, 9},
                      ReduceCase{"gradient_16_bits", 40, 30, 16, 0},
                      ReduceCase{"over_half_a_million_pixels", 1001, 500, 24, 0}),
    [](const ::testing::TestParamInfo<ReduceCase>& param) { return std::string(param.param.name); });

TEST(ReduceColors, FlatGreysOnTheCubeNeedNoDiffusion) {
  for (std::uint32_t k = 0; k < 6; ++k) {
    // Multiplying by 0x010101 copies 51 k into all three channels, so each pixel sits exactly on
    // cube level k.
    const std::uint32_t grey = 51 * k * 0x010101;
    const platform::Bitmap reduced = ReduceColors(To24(6, 5, std::vector<std::uint32_t>(30, grey)), 6, 1, 8);
    // Level k in every channel is entry 36 k + 6 k + k = 43 k; k = 5 gives 215, white.
    EXPECT_EQ(Indexes(reduced), std::vector<std::uint8_t>(30, static_cast<std::uint8_t>(43 * k))) << k;
  }
}

// Dither mode 0 maps each pixel by its own channels, so the expected indexes come per pixel from
// the (c + 3) / 51 level rule with no carried error.
TEST(ReduceColors, NearestModeMapsEachPixelOnItsOwn) {
  const auto rgb = NoiseRgb(9, 7, 21);
  const platform::Bitmap reduced = ReduceColors(To24(9, 7, rgb), 6, 0, 8);
  std::vector<std::uint8_t> expected;
  for (const std::uint32_t v : rgb) {
    // Masks the shifted channel to its low byte before applying the level rule.
    const auto level = [](std::uint32_t c) { return static_cast<int>((c & 0xFF) + 3) / 51; };
    expected.push_back(static_cast<std::uint8_t>(36 * level(v >> 16) + 6 * level(v >> 8) + level(v)));
  }
  EXPECT_EQ(Indexes(reduced), expected);
}

// Method 0 must return a 24-bit copy of the 32-bit source holding the same colours.
TEST(ReduceColors, MethodZeroGivesAnUnchangedTrueColourCopy) {
  const auto rgb = NoiseRgb(5, 3, 4);
  platform::Bitmap source(5, 3, 32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) PutRgb(source, x, y, rgb[static_cast<std::size_t>(y * 5 + x)]);
  const platform::Bitmap copy = ReduceColors(source, 0, 1, 8);
  ASSERT_EQ(copy.bitsPerPixel(), 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* p = copy.scanLine(y) + 3 * x;
      // The copy stores each pixel as blue, green, red bytes, so p[2] is red and p[0] blue.
      EXPECT_EQ(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0], rgb[static_cast<std::size_t>(y * 5 + x)]);
    }
}

// Each case must throw EGifError with its message; a returned bitmap counts as a failure and is
// reported by its size.
TEST(ReduceColors, UnavailableMethodsAndModesFailInsteadOfReturningNothing) {
  const platform::Bitmap source = To24(4, 4, NoiseRgb(4, 4, 1));
  const struct {
    int method;
    int ditherMode;
    const char* message;
  } cases[] = {{10, 1, "Unsupported color reduction method"}, {255, 0, "Unsupported color reduction method"},
               {-1, 0, "Unsupported color reduction method"}, {6, 7, "Unsupported dither mode"},
               {6, -1, "Unsupported dither mode"}};
  for (const auto& c : cases) {
    try {
      const platform::Bitmap result = ReduceColors(source, c.method, c.ditherMode, 8);
      ADD_FAILURE() << "method " << c.method << " mode " << c.ditherMode << " returned a " << result.width() << "x"
                    << result.height() << " bitmap";
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// The writer accepts neither 16-, 32- nor 1-bit targets, nor a width or height of zero or below;
// the constructor itself throws.
TEST(DIBWriter, RefusesFormatsAndSizesItCannotBuild) {
  const struct {
    int format, width, height;
    const char* message;
  } cases[] = {{16, 4, 4, "Unsupported PixelFormat"}, {32, 4, 4, "Unsupported PixelFormat"},
               {1, 4, 4, "Unsupported PixelFormat"},  {8, 0, 4, "Invalid image dimensions"},
               {24, 4, 0, "Invalid image dimensions"}, {8, -3, 4, "Invalid image dimensions"}};
  for (const auto& c : cases) {
    platform::Bitmap target;
    try {
      TDIBWriter writer(target, c.format, c.width, c.height);
      ADD_FAILURE() << c.format << " bits " << c.width << "x" << c.height << " accepted";
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(DIBWriter, StoresRowsAndAFullColourTable) {
  platform::Bitmap target;
  {
    // An 8-bit 3 x 2 target with the 216 cube colours as its table.
    TDIBWriter writer(target, 8, 3, 2, &CubePalette(), 216);
    writer.ScanLine(0)[0] = 7;
    writer.ScanLine(1)[2] = 9;
    // Rows outside 0..1 of the two-row target throw instead of returning a pointer.
    EXPECT_THROW(writer.ScanLine(2), EGifError);
    EXPECT_THROW(writer.ScanLine(-1), EGifError);
  }
  // Checked after the writer's scope has closed; the rows written through it are then found in
  // target.
  ASSERT_EQ(target.width(), 3);
  // Three one-byte pixels fill 3 bytes, padded to a multiple of 4.
  EXPECT_EQ(target.bytesPerLine(), 4);
  EXPECT_EQ(target.scanLine(0)[0], 7);
  EXPECT_EQ(target.scanLine(1)[2], 9);
  for (std::size_t i = 0; i < 216; ++i) EXPECT_EQ(target.colorTable()[i], CubePalette()[i]);
  // Entries beyond the 216 passed must be zero.
  for (std::size_t i = 216; i < 256; ++i) EXPECT_EQ(target.colorTable()[i], 0u);

  platform::Bitmap wide;
  {
    // One row is asked for, since a writer asked for no row leaves its bitmap as it was, as the
    // test below shows.
    TDIBWriter writer(wide, 24, 3, 1);
    (void)writer.ScanLine(0);
  }
  // Three 24-bit pixels take 9 bytes, padded to 12.
  EXPECT_EQ(wide.bytesPerLine(), 12);
}

// The target keeps its 32-bit depth, its size and its bytes even though the writer was given 8
// bits, 7 x 7 and a palette.
TEST(DIBWriter, LeavesTheBitmapAloneWhenNoRowWasAskedFor) {
  platform::Bitmap target(2, 2, 32);
  target.scanLine(1)[5] = 0x5A;
  { TDIBWriter writer(target, 8, 7, 7, &CubePalette(), 216); }
  EXPECT_EQ(target.bitsPerPixel(), 32);
  EXPECT_EQ(target.width(), 2);
  EXPECT_EQ(target.scanLine(1)[5], 0x5A);
}

TEST(DIBReader, ConvertsEveryDepthToBlueGreenRedWithoutTouchingTheSource) {
  const std::uint32_t colors[] = {0x000000, 0xFFFFFF, 0x123456, 0xF80408, 0x07FC81};
  for (const int depth : {8, 16, 24, 32}) {
    platform::Bitmap source(5, 1, depth);
    for (int x = 0; x < 5; ++x) {
      if (depth == 8) {
        // The 8-bit source uses palette entries 10 to 14, so the reader must resolve colours
        // through the table rather than reading the indexes as values.
        source.colorTable()[static_cast<std::size_t>(10 + x)] = colors[x];
        source.scanLine(0)[x] = static_cast<std::uint8_t>(10 + x);
      } else {
        PutRgb(source, x, 0, colors[x]);
      }
    }
    const std::vector<std::uint8_t> before(source.bits(), source.bits() + source.byteCount());
    const TDIBReader reader(source, 24);
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* p = reader.ScanLine(0) + 3 * x;
      // True-colour depths are compared with what each depth can hold, 8-bit pixels with the exact
      // table colour.
      const std::uint32_t expected = depth == 8 ? colors[x] : SeenRgb(depth, colors[x]);
      EXPECT_EQ(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0], expected) << depth << " bits, pixel " << x;
    }
    // A one-row source has no row 1.
    EXPECT_THROW((void)reader.ScanLine(1), EGifError);
    EXPECT_EQ(source.bitsPerPixel(), depth);
    EXPECT_EQ(std::vector<std::uint8_t>(source.bits(), source.bits() + source.byteCount()), before);
  }
  // A reader asked for 8-bit output throws.
  EXPECT_THROW(TDIBReader(platform::Bitmap(2, 2, 24), 8), EGifError);
}

// The cases fit widening each 5-bit channel by shifting it left 3 and repeating its top 2 bits: 31
// gives 248 + 7 = 255, 16 gives 128 + 4 = 132 (0x84), and 1 gives 8.
TEST(DIBReader, SixteenBitChannelsWidenToTheFullRange) {
  // Red 11-15, green 6-10, bit 5 unused, blue 0-4.
  const struct {
    std::uint16_t word;
    std::uint32_t rgb;
  } cases[] = {{0xF800, 0xFF0000}, {0x07C0, 0x00FF00}, {0x001F, 0x0000FF}, {0x0020, 0x000000},
               {0x0841, 0x080808}, {0x8000, 0x840000}, {0x0400, 0x008400}};
  for (const auto& c : cases) {
    platform::Bitmap source(1, 1, 16);
    // The 16-bit word is stored low byte first.
    source.scanLine(0)[0] = static_cast<std::uint8_t>(c.word);
    source.scanLine(0)[1] = static_cast<std::uint8_t>(c.word >> 8);
    const TDIBReader reader(source, 24);
    const std::uint8_t* p = reader.ScanLine(0);
    EXPECT_EQ(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0], c.rgb) << std::hex << c.word;
  }
}

}  // namespace
}  // namespace qv32::gif
