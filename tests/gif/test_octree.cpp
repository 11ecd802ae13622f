// The octree quantiser and the reduction methods 7 and 8 built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "gif/ColorReduction.h"
#include "gif/GifError.h"
#include "gif/GifPicture.h"
#include "gif/Octree.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::NoiseRgb;
using testing::To24;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }

std::vector<std::uint32_t> Quantize(int maxColors, const std::vector<std::uint32_t>& pixels) {
  TColorQuantizer quantizer(maxColors, 8);
  for (const std::uint32_t p : pixels)
    quantizer.AddPixel(static_cast<int>(p >> 16), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF));
  EXPECT_EQ(quantizer.LeafCount(), static_cast<int>(quantizer.GetColorTable().size()));
  return quantizer.GetColorTable();
}

std::vector<std::uint32_t> TableOf(const platform::Bitmap& bitmap) {
  return {bitmap.colorTable().begin(), bitmap.colorTable().end()};
}

TEST(ColorQuantizer, HandWorkedTrees) {
  const std::uint32_t corners[] = {Rgb(0, 0, 0),   Rgb(0, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 255, 255),
                                   Rgb(255, 0, 0), Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 255, 255)};
  const struct {
    const char* name;
    int maxColors;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      // Room for all: each colour its own leaf, ordered by the interleaved bits red, green, blue
      // from the top bit down.
      {"few colours",
       8,
       {Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 255, 0), Rgb(10, 20, 30), Rgb(0, 0, 255)},
       {Rgb(10, 20, 30), Rgb(0, 0, 255), Rgb(0, 255, 0), Rgb(255, 0, 0)}},
      // The third colour overflows the limit of 2. Level 7 is reduced first: its newest node (the
      // chain of (200, 100, 50)) has one child and frees nothing, the next one merges the two
      // colours that differ in the lowest bit; the average truncates: 43/4, 83/4, 123/4.
      {"lowest bit merged first",
       2,
       {Rgb(10, 20, 30), Rgb(11, 21, 31), Rgb(11, 21, 31), Rgb(11, 21, 31), Rgb(200, 100, 50)},
       {Rgb(10, 20, 30), Rgb(200, 100, 50)}},
      // Five corners of the cube under a limit of 4: every chain is single down to the root, so
      // the reduction pops levels 7 to 1 without gain and finally merges the root into one leaf
      // that also takes the last three corners: 4 x 255 / 8 = 127.
      {"corners collapse into the root",
       4,
       {corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6], corners[7]},
       {Rgb(127, 127, 127)}},
      // A limit of one keeps one leaf from the second colour on.
      {"one colour", 1, {Rgb(9, 9, 9), Rgb(1, 2, 3), Rgb(200, 0, 0)}, {Rgb(70, 3, 4)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Quantize(c.maxColors, c.pixels), c.expected) << c.name;
}

TEST(ColorQuantizer, RefusesLimitsWithoutRoomOrDepth) {
  const struct {
    int maxColors, colorBits;
    const char* message;
  } cases[] = {{0, 8, "Invalid color count"}, {-1, 8, "Invalid color count"}, {257, 8, "Invalid color count"},
               {4, 0, "Invalid color depth"}, {4, 9, "Invalid color depth"}, {4, -2, "Invalid color depth"}};
  for (const auto& c : cases) {
    try {
      TColorQuantizer quantizer(c.maxColors, c.colorBits);
      ADD_FAILURE() << c.maxColors << " colours at depth " << c.colorBits << " accepted";
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  const platform::Bitmap picture = To24(2, 2, NoiseRgb(2, 2, 3));
  EXPECT_THROW(static_cast<void>(QuantizeBitmap(picture, 237, 8, true)), EGifError);
  EXPECT_THROW(static_cast<void>(QuantizeBitmap(picture, 0, 8, false)), EGifError);
}

TEST(ColorQuantizer, ShallowTreeStopsAtItsDepth) {
  // Depth 2 keeps the top two bits only: 0x40 and 0x7F share a leaf, 0x80 does not.
  TColorQuantizer quantizer(8, 2);
  quantizer.AddPixel(0x40, 0x40, 0x40);
  quantizer.AddPixel(0x7F, 0x7F, 0x7F);
  quantizer.AddPixel(0x80, 0x80, 0x80);
  EXPECT_EQ(quantizer.GetColorTable(), (std::vector<std::uint32_t>{Rgb(0x5F, 0x5F, 0x5F), Rgb(0x80, 0x80, 0x80)}));
}

TEST(ColorQuantizer, SumsDoNotWrapOnHugePictures) {
  // 17 million white pixels: 255 x that count overflows 32 bits.
  TColorQuantizer quantizer(2, 8);
  for (int i = 0; i < 17'000'000; ++i) quantizer.AddPixel(255, 255, 255);
  EXPECT_EQ(quantizer.GetColorTable(), (std::vector<std::uint32_t>{Rgb(255, 255, 255)}));
}

TEST(ColorQuantizer, RandomPicturesStayWithinTheLimit) {
  for (const int limit : {1, 2, 3, 16, 100, 236, 256}) {
    const std::vector<std::uint32_t> pixels = NoiseRgb(61, 37, static_cast<std::uint32_t>(limit));
    TColorQuantizer quantizer(limit, 8);
    int most = 0;
    for (const std::uint32_t p : pixels) {
      quantizer.AddPixel(static_cast<int>(p >> 16), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF));
      most = std::max(most, quantizer.LeafCount());
    }
    EXPECT_LE(most, limit);
    const std::vector<std::uint32_t> table = quantizer.GetColorTable();
    EXPECT_EQ(static_cast<int>(table.size()), quantizer.LeafCount());
    EXPECT_GE(table.size(), 1u);
  }
}

// Distinct colours far enough apart that no two share a 15-bit lookup cell.
std::vector<std::uint32_t> SpacedColours(int count) {
  std::vector<std::uint32_t> colours;
  std::set<std::uint32_t> cells;
  for (std::uint32_t i = 0; static_cast<int>(colours.size()) < count; ++i) {
    const std::uint32_t c = Rgb((i * 37 + 5) % 256, (i * 91 + 17) % 256, (i * 53 + 29) % 256);
    if (cells.insert(c >> 3 & 0x1F1F1F).second && c != 0) colours.push_back(c);
  }
  return colours;
}

TEST(ReduceColors, OctreeMethodsKeepFewColoursExactly) {
  for (const int bits : {1, 3, 8}) {
    const int count = 1 << bits;
    for (const int ditherMode : {0, 1, 4}) {
      const std::vector<std::uint32_t> colours = SpacedColours(count);
      std::vector<std::uint32_t> pixels;
      for (int i = 0; i < 300; ++i) pixels.push_back(colours[static_cast<std::size_t>(i * 7 % count)]);
      const platform::Bitmap reduced = ReduceColors(To24(20, 15, pixels), 7, ditherMode, bits);
      ASSERT_EQ(reduced.bitsPerPixel(), 8);
      for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
          const std::uint8_t index = reduced.scanLine(y)[x];
          ASSERT_LT(index, count) << bits;
          // Exact colours leave no error, so even the diffusing modes reproduce the picture.
          EXPECT_EQ(reduced.colorTable()[index], pixels[static_cast<std::size_t>(y * 20 + x)])
              << "bits " << bits << " mode " << ditherMode << " at " << x << "," << y;
        }
    }
  }
}

TEST(ReduceColors, OctreeMethodsOnNoise) {
  const std::vector<std::uint32_t> pixels = NoiseRgb(47, 31, 77);
  for (const int bits : {1, 2, 5, 8})
    for (const int ditherMode : {0, 1, 2, 5}) {
      const platform::Bitmap reduced = ReduceColors(To24(47, 31, pixels), 7, ditherMode, bits);
      const int count = 1 << bits;
      for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 47; ++x) ASSERT_LT(reduced.scanLine(y)[x], count) << bits << " " << ditherMode;
      for (std::size_t i = static_cast<std::size_t>(count); i < 256; ++i) ASSERT_EQ(reduced.colorTable()[i], 0u);
    }
}

TEST(ReduceColors, MethodEightFramesItsColoursWithTheStaticOnes) {
  const std::vector<std::uint32_t> pixels = {Rgb(200, 100, 50), Rgb(10, 20, 30), Rgb(90, 180, 60), Rgb(10, 20, 30)};
  const platform::Bitmap reduced = ReduceColors(To24(2, 2, pixels), 8, 0, 8);
  std::vector<std::uint32_t> expected = {Rgb(0, 0, 0),     Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),
                                         Rgb(0, 0, 128),   Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192),
                                         Rgb(192, 220, 192), Rgb(166, 202, 240),
                                         // the quantised colours in tree order
                                         Rgb(10, 20, 30), Rgb(90, 180, 60), Rgb(200, 100, 50)};
  expected.resize(246, 0);
  for (const std::uint32_t c : {Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128), Rgb(255, 0, 0),
                                Rgb(0, 255, 0), Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(0, 255, 255),
                                Rgb(255, 255, 255)})
    expected.push_back(c);
  EXPECT_EQ(TableOf(reduced), expected);
  EXPECT_EQ(std::vector<std::uint8_t>(reduced.scanLine(0), reduced.scanLine(0) + 2), (std::vector<std::uint8_t>{12, 10}));
  EXPECT_EQ(std::vector<std::uint8_t>(reduced.scanLine(1), reduced.scanLine(1) + 2), (std::vector<std::uint8_t>{11, 10}));

  // Any picture keeps the ten static colours at both ends.
  const platform::Bitmap noisy = ReduceColors(To24(40, 30, NoiseRgb(40, 30, 12)), 8, 1, 8);
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 10, noisy.colorTable().begin()));
  EXPECT_TRUE(std::equal(expected.end() - 10, expected.end(), noisy.colorTable().end() - 10));
}

TEST(ReduceColors, OctreeReductionThroughTheImageReachesTheFile) {
  TGifPicture image;
  image.ColorReduction = 7;
  image.ReductionBits = 2;
  const std::vector<std::uint32_t> pixels = {Rgb(200, 100, 50), Rgb(10, 20, 30), Rgb(90, 180, 60),
                                             Rgb(10, 20, 30), Rgb(250, 250, 250), Rgb(90, 180, 60)};
  image.Assign(To24(3, 2, pixels));
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto decoded = testing::DecodeWithGiflib(out.Bytes());
  ASSERT_EQ(decoded.frames.size(), 1u);
  const auto& frame = decoded.frames[0];
  ASSERT_EQ(frame.pixels.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto& c = frame.colors.at(frame.pixels[i]);
    EXPECT_EQ(Rgb(c[0], c[1], c[2]), pixels[i]) << i;
    EXPECT_LT(frame.pixels[i], 4) << i;
  }
}

}  // namespace
}  // namespace qv32::gif
