// The run-length encoder: single pixels and run codes in GIF's LZW format, decoded by giflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifPicture.h"
#include "gif/GifStream.h"
#include "gif/RunLengthEncoder.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::DecodeWithGiflib;

std::vector<std::uint8_t> EncodeRle(const std::vector<std::uint8_t>& pixels, int width, int height, int dataBits,
                                    int colorCount, bool interlaced = false) {
  TGifMemoryOutput out;
  TRLEEncoder encoder;
  encoder.Compress(out, dataBits, colorCount, pixels.empty() ? nullptr : pixels.data(), interlaced, height, width);
  return out.Take();
}

// A whole GIF file around one frame's image data: a global table of 2^bits greys.
std::vector<std::uint8_t> WrapInGif(const std::vector<std::uint8_t>& imageData, int width, int height, int bits,
                                    bool interlaced) {
  std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '7', 'a'};
  const auto u16 = [&](int v) {
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  u16(width);
  u16(height);
  file.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));
  file.push_back(0);
  file.push_back(0);
  for (int i = 0; i < (1 << bits); ++i) file.insert(file.end(), 3, static_cast<std::uint8_t>(i));
  file.push_back(',');
  u16(0);
  u16(0);
  u16(width);
  u16(height);
  file.push_back(interlaced ? 0x40 : 0x00);
  file.insert(file.end(), imageData.begin(), imageData.end());
  file.push_back(';');
  return file;
}

struct Code {
  int value;
  int width;
  bool operator==(const Code&) const = default;
};
void PrintTo(const Code& c, std::ostream* os) { *os << c.value << "/" << c.width; }

// The codes and their widths as any GIF decoder reads them: the width restarts after a clear
// code and grows when the next table entry would need another bit; each code but the first
// after a clear makes one entry.
std::vector<Code> ReadCodes(const std::vector<std::uint8_t>& imageData) {
  std::size_t pos = 0;
  const int minCodeSize = imageData.at(pos++);
  std::vector<std::uint8_t> data;
  for (int length = imageData.at(pos++); length != 0; length = imageData.at(pos++))
    for (int i = 0; i < length; ++i) data.push_back(imageData.at(pos++));
  if (pos != imageData.size()) throw std::runtime_error("bytes after the terminator");
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1;
  int next = clear + 2;
  bool first = true;
  std::size_t bit = 0;
  std::vector<Code> codes;
  for (;;) {
    int value = 0;
    for (int i = 0; i < width; ++i, ++bit) {
      if (bit / 8 >= data.size()) throw std::runtime_error("no end code");
      value |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    }
    codes.push_back({value, width});
    if (value == clear + 1) return codes;
    if (value == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (value > next || (first && value >= clear)) throw std::runtime_error("code not in the table");
    if (!first && next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    first = false;
  }
}

// Rows in interlace pass order: 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
std::vector<std::uint8_t> InPassOrder(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> out;
  const int first[] = {0, 4, 2, 1};
  const int step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = first[pass]; y < height; y += step[pass])
      out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  return out;
}

TEST(RleEncoder, OneColourIsSentAsGrowingRuns) {
  // Two colours: clear 4, end 5, first run code 6. Ten pixels of colour 1 go out as 1, then runs
  // of 2, 3 and 4 (codes 6, 7, 8); after the third code the decoder's next entry is 8, so the
  // width grows to 4 bits.
  const auto bytes = EncodeRle(std::vector<std::uint8_t>(10, 1), 5, 2, 1, 2);
  EXPECT_EQ(ReadCodes(bytes), (std::vector<Code>{{4, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 4}, {5, 4}}));
  // 4 | 1 << 3 | 6 << 6 | 7 << 9 | 8 << 12 | 5 << 16 = 0x58F8C, least significant byte first
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{2, 3, 0x8C, 0x8F, 0x05, 0}));
}

TEST(RleEncoder, TriangularRunsCostOneCodeEach) {
  for (const int n : {1, 2, 5, 30, 140}) {
    const int count = n * (n + 1) / 2;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(count), 7);
    const auto codes = ReadCodes(EncodeRle(pixels, count, 1, 8, 256));
    // clear, the n codes, end
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(n + 2)) << n;
    EXPECT_EQ(codes[1].value, 7);
    for (int k = 2; k <= n; ++k) EXPECT_EQ(codes[static_cast<std::size_t>(k)].value, 258 + k - 2) << n;
  }
}

TEST(RleEncoder, DifferingNeighboursArePlainCodesWithEarlyClears) {
  const struct {
    int dataBits;
    int colors;
    std::size_t clearEvery;  // plain codes between clear codes
  } cases[] = {{2, 4, 9}, {3, 8, 9}, {4, 16, 14}, {8, 256, 254}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> pixels(3000);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0 : c.colors - 1);
    const auto codes = ReadCodes(EncodeRle(pixels, 100, 30, c.dataBits, c.colors));
    const int clear = 1 << c.dataBits;
    std::size_t plain = 0;
    std::size_t sinceClear = 0;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
      EXPECT_LE(codes[i].width, c.dataBits + 2) << c.dataBits;
      if (codes[i].value == clear) {
        if (i > 0) {
          EXPECT_EQ(sinceClear, c.clearEvery) << c.dataBits << " at code " << i;
        }
        sinceClear = 0;
        continue;
      }
      ASSERT_LT(codes[i].value, clear) << c.dataBits << " at code " << i;
      ++plain;
      ++sinceClear;
    }
    EXPECT_EQ(plain, pixels.size());
    EXPECT_EQ(codes.back().value, clear + 1);
  }
}

std::vector<std::uint8_t> RunsPicture(std::size_t count, int colors, int longestRun, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels;
  while (pixels.size() < count) {
    const auto pixel = static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colors));
    const std::size_t run = 1 + random() % static_cast<std::uint32_t>(longestRun);
    pixels.insert(pixels.end(), std::min(run, count - pixels.size()), pixel);
  }
  return pixels;
}

TEST(RleEncoder, GiflibDecodesExactlyTheFramesPixels) {
  const struct {
    const char* name;
    int width, height, dataBits, colors, longestRun;
    bool interlaced;
  } cases[] = {
      {"one_pixel", 1, 1, 1, 2, 1, false},        {"two_colours_runs", 37, 23, 1, 2, 40, false},
      {"four_colours_short", 64, 48, 2, 4, 3, false}, {"eight_colours", 50, 40, 3, 8, 20, false},
      {"sixteen_colours", 80, 60, 4, 16, 200, false}, {"full_byte_noise", 97, 61, 8, 256, 1, false},
      {"full_byte_runs", 300, 200, 8, 256, 600, false}, {"long_runs_few_colours", 640, 480, 8, 3, 5000, false},
      {"interlaced_runs", 45, 37, 5, 32, 30, true},   {"interlaced_height_3", 9, 3, 2, 4, 4, true},
      {"one_colour_megapixel", 1000, 1000, 8, 1, 1'000'000, false},
  };
  for (const auto& c : cases) {
    const auto count = static_cast<std::size_t>(c.width * c.height);
    const std::vector<std::uint8_t> pixels = RunsPicture(count, c.colors, c.longestRun, 11);
    const auto data = EncodeRle(pixels, c.width, c.height, c.dataBits, c.colors, c.interlaced);
    ASSERT_NO_THROW(static_cast<void>(ReadCodes(data))) << c.name;
    const auto decoded = DecodeWithGiflib(WrapInGif(data, c.width, c.height, std::max(c.dataBits, 1), c.interlaced));
    ASSERT_EQ(decoded.frames.size(), 1u) << c.name;
    // giflib puts interlaced rows back in place; the codes themselves follow the pass order.
    EXPECT_EQ(decoded.frames[0].pixels, pixels) << c.name;
    if (c.interlaced) {
      EXPECT_EQ(DecodeWithGiflib(WrapInGif(data, c.width, c.height, std::max(c.dataBits, 1), false)).frames[0].pixels,
                InPassOrder(pixels, c.width, c.height))
          << c.name;
    }
  }
}

std::vector<std::uint8_t> Runs(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<std::uint8_t> pixels;
  for (const auto& [pixel, length] : runs) pixels.insert(pixels.end(), static_cast<std::size_t>(length), static_cast<std::uint8_t>(pixel));
  return pixels;
}

std::vector<Code> Nine(std::initializer_list<int> values) {
  std::vector<Code> codes;
  for (const int v : values) codes.push_back({v, 9});
  return codes;
}

TEST(RleEncoder, ChoosesBetweenTableRunsRepeatsAndAFreshClear) {
  // 256 colours: clear 256, end 257, run codes from 258 (run of 2) on; the width stays 9.
  const struct {
    const char* name;
    std::vector<std::uint8_t> pixels;
    std::vector<Code> expected;
  } cases[] = {
      // 55 zeros built up from the clear as 1 + 2 + ... + 10; after a single 1, 50 more zeros
      // reuse the longest run (10) five times.
      {"table pixel reuses its longest run",
       Runs({{0, 55}, {1, 1}, {0, 50}}),
       Nine({256, 0, 258, 259, 260, 261, 262, 263, 264, 265, 266, 1, 266, 266, 266, 266, 266, 257})},
      // Three 7s cost three plain codes, no more than a clear and a rebuilt run (1 + 2); five
      // 9s are cheaper after a clear: 9, a run of 2, then the remaining 2 again as a run of 2.
      {"other pixels repeat or start afresh",
       Runs({{0, 3}, {7, 3}, {9, 5}}),
       Nine({256, 0, 258, 7, 7, 7, 256, 9, 258, 258, 257})},
      // 23 zeros after the table holds runs up to 10 (and 11 after the single 1): two runs of 10
      // and the rest, 3, as one run code.
      {"remainder as one run code",
       Runs({{0, 55}, {1, 1}, {0, 23}}),
       Nine({256, 0, 258, 259, 260, 261, 262, 263, 264, 265, 266, 1, 266, 266, 259, 257})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadCodes(EncodeRle(c.pixels, static_cast<int>(c.pixels.size()), 1, 8, 256)), c.expected) << c.name;
}

TEST(RleEncoder, ARunLongerThanTheTableClearsAtTwelveBits) {
  // Four colours: runs from code 6, 4095 - 6 = 4089 codes before the table is full; they carry
  // 4089 x 4090 / 2 = 8362005 pixels. The clear then comes at 12 bits, before the decoder's
  // table would overflow, and the run starts again from a single pixel at 3 bits.
  const std::vector<std::uint8_t> pixels(9'000'000, 3);
  const auto data = EncodeRle(pixels, 3000, 3000, 2, 4);
  const auto codes = ReadCodes(data);
  ASSERT_GT(codes.size(), 4093u);
  for (std::size_t i = 1; i <= 4089; ++i) ASSERT_NE(codes[i].value, 4) << i;
  EXPECT_EQ(codes[4089], (Code{6 + 4089 - 2, 12}));
  EXPECT_EQ(codes[4090], (Code{4, 12}));
  EXPECT_EQ(codes[4091], (Code{3, 3}));
  EXPECT_EQ(codes[4092], (Code{6, 3}));
  EXPECT_EQ(codes.back().value, 5);
  const auto decoded = DecodeWithGiflib(WrapInGif(data, 3000, 3000, 2, false));
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].pixels, pixels);
}

TEST(RleEncoder, ColourOutsideTheTableStopsTheFrame) {
  try {
    static_cast<void>(EncodeRle({0, 1, 2, 3, 4}, 5, 1, 2, 4));
    ADD_FAILURE() << "pixel 4 of 4 colours accepted";
  } catch (const EGifError& error) {
    EXPECT_STREQ(error.what(), "Color not in color table");
  }
}

TEST(RleEncoder, TriangleCostAndIntegerRoot) {
  const struct {
    std::int64_t x, root;
  } roots[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {99, 9}, {100, 10}, {4294967295, 65535}};
  for (const auto& r : roots) EXPECT_EQ(TRLEEncoder::ISqrt(r.x), r.root) << r.x;
  const struct {
    std::int64_t count, n, cost;
  } costs[] = {{0, 10, 0},   {1, 10, 1},  {3, 10, 2},  {4, 10, 3},  {55, 10, 10}, {56, 10, 11},
               {110, 10, 20}, {111, 10, 21}, {7, 2, 5}, {6, 3, 3}, {10, 3, 6}};
  for (const auto& c : costs) EXPECT_EQ(TRLEEncoder::TriangleCost(c.count, c.n), c.cost) << c.count << " " << c.n;
}

TEST(RleEncoder, PictureSavedWithRunLengthCompression) {
  TGifPicture image;
  platform::Bitmap bitmap(30, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) testing::PutRgb(bitmap, x, y, x < 10 ? 0xFF0000 : (y % 3 == 0 ? 0x00FF00 : 0x0000FF));
  image.Assign(bitmap);
  image.Compression = gcRLE;
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto decoded = DecodeWithGiflib(out.Bytes());
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].pixels, image.Images()[0].Data());
}

}  // namespace
}  // namespace qv32::gif
