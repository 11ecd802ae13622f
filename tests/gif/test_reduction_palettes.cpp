// The reduction palettes besides the cube, the three other colour lookups, and ReduceColors
// choosing palette and lookup by method.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/ColorReduction.h"
#include "gif/GifError.h"
#include "gif/ReductionPalettes.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::NoiseRgb;
using testing::To24;

// Packs channels as 0x00RRGGBB, the layout the palette entries use.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }
constexpr std::uint32_t Grey(std::uint32_t v) { return Rgb(v, v, v); }

// Twenty colours in order; DefaultPalette must hold exactly these, and HalftoneEntries splits them
// after the tenth.
const std::vector<std::uint32_t> StaticColors = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),   Rgb(0, 0, 128),
    Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192), Rgb(192, 220, 192), Rgb(166, 202, 240),
    Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(0, 255, 0),
    Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255)};

// Only the first count entries belong to the palette; the rest of the 256 slots are checked
// separately.
std::vector<std::uint32_t> Entries(const TReductionPalette& palette) {
  return {palette.entries.begin(), palette.entries.begin() + palette.count};
}

// Same flattening as in the reduction tests: width bytes per row, padding dropped.
std::vector<std::uint8_t> Indexes(const platform::Bitmap& bitmap) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < bitmap.height(); ++y) out.insert(out.end(), bitmap.scanLine(y), bitmap.scanLine(y) + bitmap.width());
  return out;
}

// Builds 10 static + 216 cube + 20 greys + 10 static = 256 entries, so the cube occupies 10..225,
// the greys 226..245, and grey 134, the eleventh grey, lands at 226 + 10 = 236.
std::vector<std::uint32_t> HalftoneEntries() {
  std::vector<std::uint32_t> expected(StaticColors.begin(), StaticColors.begin() + 10);
  for (std::uint32_t r = 0; r < 6; ++r)
    for (std::uint32_t g = 0; g < 6; ++g)
      for (std::uint32_t b = 0; b < 6; ++b) expected.push_back(Rgb(51 * r, 51 * g, 51 * b));
  for (const std::uint32_t v : {12, 24, 36, 49, 61, 73, 85, 97, 109, 121, 134, 146, 158, 170, 182, 194, 206, 219, 231, 243})
    expected.push_back(Grey(v));
  expected.insert(expected.end(), StaticColors.begin() + 10, StaticColors.end());
  return expected;
}

// Every palette must list its expected entries first and leave each slot after them at zero up to
// 256.
TEST(ReductionPalettes, HoldTheirEntriesAndBlackBehind) {
  std::vector<std::uint32_t> greys;
  for (std::uint32_t i = 0; i < 256; ++i) greys.push_back(Grey(i));
  const struct {
    const char* name;
    const TReductionPalette& palette;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"static colours", DefaultPalette(), StaticColors},
      {"halftone", HalftonePalette(), HalftoneEntries()},
      {"four greys", FourGreyPalette(), {Grey(0), Grey(128), Grey(192), Grey(255)}},
      {"black and white", MonochromePalette(), {0, 0xFFFFFF}},
      {"256 greys", GreyScalePalette(), greys},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Entries(c.palette), c.expected) << c.name;
    for (std::size_t i = c.expected.size(); i < 256; ++i) EXPECT_EQ(c.palette.entries[i], 0u) << c.name << " " << i;
  }
}

// The weights sum to 256 and the cases fit dividing the weighted sum by 256 with truncation: 150 *
// 255 = 38250 gives 149, and 128 in every channel gives 128.
TEST(GrayScaleLookup, WeighsRedGreenBlue77To150To29) {
  const struct {
    int r, g, b, index;
  } cases[] = {{128, 128, 128, 128}, {0, 255, 0, 149}, {255, 0, 0, 76}, {0, 0, 255, 28}, {255, 255, 255, 255}, {0, 0, 0, 0}};
  TGrayScaleLookup lookup;
  EXPECT_EQ(lookup.Count, 256);
  for (const auto& c : cases) {
    int R = -1, G = -1, B = -1;
    EXPECT_EQ(lookup.Lookup(c.r, c.g, c.b, R, G, B), c.index) << c.r << "," << c.g << "," << c.b;
    // The returned index doubles as the grey level written to every channel.
    EXPECT_EQ(R, c.index);
    EXPECT_EQ(G, c.index);
    EXPECT_EQ(B, c.index);
  }
}

// 32512 is 127 * 256; a sum equal to it still gives black, and one more gives white.
TEST(MonochromeLookup, WhiteOnlyAbove32512) {
  const struct {
    int r, g, b, index;
  } cases[] = {{0, 192, 128, 0},   // 77·0 + 150·192 + 29·128 = 32512
               {0, 169, 247, 1},   // 32513
               {0, 255, 0, 1},     // 38250
               {255, 0, 0, 0},     // 19635
               {255, 255, 255, 1}, {0, 0, 0, 0}};
  TMonochromeLookup lookup;
  EXPECT_EQ(lookup.Count, 2);
  for (const auto& c : cases) {
    int R = -1, G = -1, B = -1;
    EXPECT_EQ(lookup.Lookup(c.r, c.g, c.b, R, G, B), c.index) << c.r << "," << c.g << "," << c.b;
    // Index 1 is white, so each output channel is 255; index 0 gives 0.
    const int level = c.index == 1 ? 255 : 0;
    EXPECT_EQ(R, level);
    EXPECT_EQ(G, level);
    EXPECT_EQ(B, level);
  }
}

// Unlisted entries stay zero from the value-initialised table.
platform::ColorTable Table(const std::vector<std::uint32_t>& colors) {
  platform::ColorTable table{};
  for (std::size_t i = 0; i < colors.size(); ++i) table[i] = colors[i];
  return table;
}

// Distance is the sum of absolute channel differences; on a tie the lower index is returned.
TEST(FastColorLookup, NearestBySumOfDistancesFirstOfEqualsWins) {
  TFastColorLookup lookup(FourGreyPalette().entries, 4);
  EXPECT_EQ(lookup.Count, 4);
  const struct {
    int r, g, b, index;
  } cases[] = {{100, 100, 100, 1},  // 84 from 128, 300 from 0
               {64, 64, 64, 0},     // 192 from both 0 and 128: the first wins
               {250, 180, 200, 2},  // 78 from 192, 135 from 255
               {255, 255, 240, 3}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    int R = -1, G = -1, B = -1;
    EXPECT_EQ(lookup.Lookup(c.r, c.g, c.b, R, G, B), c.index) << c.r << "," << c.g << "," << c.b;
    // The output channels must equal the chosen palette entry, not the input.
    const std::uint32_t chosen = FourGreyPalette().entries[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(static_cast<std::uint32_t>(Rgb(static_cast<std::uint32_t>(R), static_cast<std::uint32_t>(G),
                                             static_cast<std::uint32_t>(B))),
              chosen);
  }
}

// The cases fit cells eight values wide per channel: 17 and 23 both fall in 16..23, and 8, 9 and
// 15 in 8..15.
TEST(FastColorLookup, AnswersPerFifteenBitCell) {
  int R = 0, G = 0, B = 0;
  // (17, 17, 17) and (23, 23, 23) share a cell: the first lookup's answer holds for both,
  // although (23, 23, 23) is nearer (40, 40, 40).
  {
    // A fresh lookup for each block, so no cell is filled by an earlier search.
    TFastColorLookup lookup(Table({Grey(0), Grey(40)}), 2);
    EXPECT_EQ(lookup.Lookup(17, 17, 17, R, G, B), 0);
    EXPECT_EQ(lookup.Lookup(23, 23, 23, R, G, B), 0);
  }
  {
    TFastColorLookup lookup(Table({Grey(0), Grey(40)}), 2);
    EXPECT_EQ(lookup.Lookup(23, 23, 23, R, G, B), 1);
    EXPECT_EQ(lookup.Lookup(17, 17, 17, R, G, B), 1);
  }
  // A palette colour's own cell is preset to the first entry inside it, even for an exact match
  // of a later entry.
  {
    // Grey(15) comes before Grey(9) and shares its cell, so the cell answers entry 1 for both.
    TFastColorLookup lookup(Table({Grey(0), Grey(15), Grey(9)}), 3);
    EXPECT_EQ(lookup.Lookup(9, 9, 9, R, G, B), 1);
    // The output is entry 1's colour, 15, not the input 9.
    EXPECT_EQ(R, 15);
    EXPECT_EQ(lookup.Lookup(8, 8, 8, R, G, B), 1);
  }
}

// Count is clamped to 0..256.
TEST(FastColorLookup, CountAndChannelsStayInRange) {
  const platform::ColorTable table = Table({Grey(7), Grey(200)});
  EXPECT_EQ(TFastColorLookup(table, -4).Count, 0);
  EXPECT_EQ(TFastColorLookup(table, 300).Count, 256);
  TFastColorLookup lookup(table, 2);
  int R = 0, G = 0, B = 0;
  // Channels outside 0..255 must still yield an entry index below Count.
  EXPECT_EQ(lookup.Lookup(-50, 300, 999, R, G, B), 1);
  EXPECT_EQ(lookup.Lookup(-1, -1, -1, R, G, B), 0);
}

// Method numbers map to palettes: 1 static colours, 2 halftone, 3 four greys, 4 black and white, 5
// 256 greys, 9 the caller's table.
TEST(ReduceColors, EachMethodUsesItsPaletteAndLookup) {
  // One pixel per case, nearest colour, so every answer is a fresh search (or a preset cell).
  const std::vector<std::uint32_t> colours = {Rgb(250, 5, 5), Rgb(130, 130, 130), Rgb(51, 102, 153), Rgb(255, 255, 255),
                                              Rgb(0, 192, 128)};
  const platform::ColorTable caller = Table({Rgb(10, 10, 10), Rgb(250, 0, 0), Rgb(0, 0, 250)});
  const struct {
    int method;
    std::vector<std::uint8_t> expected;
    std::vector<std::uint32_t> table;
  } cases[] = {
      // (250, 5, 5) red; 130 grey next to 128 grey (12); (51, 102, 153): (0, 128, 128) at 128
      // beats (0, 0, 128) at 152; white; (0, 192, 128): (0, 128, 128) at 64.
      {1, {13, 12, 6, 19, 6}, StaticColors},
      // The cube sits at entries 10..225 and presets the cells of red and white before the
      // static colours behind it; grey 134 (entry 236) presets the cell of 128..135; (0, 192,
      // 128) is 37 from the cube's (0, 204, 153), entry 10 + 27.
      {2, {10 + 180, 236, 10 + 51, 10 + 215, 10 + 27}, HalftoneEntries()},
      // (250, 5, 5) is 260 from black but 368 from grey 128.
      {3, {0, 1, 1, 3, 1}, {Grey(0), Grey(128), Grey(192), Grey(255)}},
      // Luminance sums 20145, 33280, 23664, 65280, 32512.
      {4, {0, 1, 0, 1, 0}, {0, 0xFFFFFF}},
      {5, {78, 130, 92, 255, 127}, Entries(GreyScalePalette())},
      // White is 515 from both red and blue: the first wins; (0, 192, 128) is 310 from (10, 10,
      // 10) and 314 from blue.
      {9, {1, 0, 2, 1, 0}, {Rgb(10, 10, 10), Rgb(250, 0, 0), Rgb(0, 0, 250)}},
  };
  // For method 5 the index is the weighted sum over 256, truncated: 20145 gives 78, 23664 gives 92
  // and 32512 gives 127.
  for (const auto& c : cases) {
    // One row of five pixels, dither mode 0, 8 bits; the three-entry caller table is passed to
    // every method, but only method 9 takes it, as the expected tables show.
    const platform::Bitmap reduced =
        ReduceColors(To24(static_cast<int>(colours.size()), 1, colours), c.method, 0, 8, &caller, 3);
    ASSERT_EQ(reduced.bitsPerPixel(), 8);
    EXPECT_EQ(Indexes(reduced), c.expected) << "method " << c.method;
    std::vector<std::uint32_t> table = c.table;
    // The reduced table is compared over all 256 slots, so the expected entries are padded with
    // zeros.
    table.resize(256, 0);
    EXPECT_EQ(std::vector<std::uint32_t>(reduced.colorTable().begin(), reduced.colorTable().end()), table)
        << "method " << c.method;
  }
}

// Method 7 is refused for bit depths 0, 9, -1 and 31; method 9 is refused when the caller's table
// is null, even with a count of 256, or its count is zero or below.
TEST(ReduceColors, RefusesPalettesItCannotBuild) {
  const platform::Bitmap source = To24(3, 2, NoiseRgb(3, 2, 5));
  const platform::ColorTable caller = Table({Grey(1)});
  const struct {
    int method;
    int bits;
    const platform::ColorTable* palette;
    int count;
    const char* message;
  } cases[] = {{7, 0, nullptr, 0, "Invalid color depth"},   {7, 9, nullptr, 0, "Invalid color depth"},
               {7, -1, nullptr, 0, "Invalid color depth"},  {7, 31, nullptr, 0, "Invalid color depth"},
               {9, 8, nullptr, 256, "Color table is empty"}, {9, 8, &caller, 0, "Color table is empty"},
               {9, 8, &caller, -5, "Color table is empty"}};
  for (const auto& c : cases) {
    try {
      const platform::Bitmap result = ReduceColors(source, c.method, 0, c.bits, c.palette, c.count);
      ADD_FAILURE() << "method " << c.method << " bits " << c.bits << " count " << c.count << " gave "
                    << result.width() << "x" << result.height();
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace qv32::gif
