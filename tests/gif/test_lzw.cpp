// The LZW encoder and the sub-block writer, checked against a plain GIF code-stream decoder
// written here and against byte layouts worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifStream.h"
#include "gif/LzwEncoder.h"

namespace qv32::gif {
namespace {

struct Code {
  int value;
  int width;
};

struct DecodedData {
  int minCodeSize = 0;
  std::vector<int> blockLengths;
  std::vector<Code> codes;
  std::vector<std::uint8_t> pixels;
  std::size_t consumed = 0;  // bytes up to and including the terminator
};

// The textbook decoder: codes least significant bit first; each code after the first one past a
// clear adds an entry, and the width grows once the next entry would need another bit (at most 12).
DecodedData DecodeImageData(const std::vector<std::uint8_t>& bytes) {
  DecodedData out;
  std::size_t pos = 0;
  out.minCodeSize = bytes.at(pos++);
  std::vector<std::uint8_t> data;
  for (;;) {
    const int length = bytes.at(pos++);
    if (length == 0) break;
    out.blockLengths.push_back(length);
    for (int i = 0; i < length; ++i) data.push_back(bytes.at(pos++));
  }
  out.consumed = pos;

  const int clear = 1 << out.minCodeSize;
  const int end = clear + 1;
  std::vector<std::vector<std::uint8_t>> dict;
  int width = 0;
  const auto reset = [&] {
    dict.clear();
    for (int i = 0; i < clear; ++i) dict.push_back({static_cast<std::uint8_t>(i)});
    dict.emplace_back();
    dict.emplace_back();
    width = out.minCodeSize + 1;
  };
  reset();
  std::size_t bit = 0;
  const auto read = [&](int n) {
    int value = 0;
    for (int i = 0; i < n; ++i, ++bit) {
      if (bit / 8 >= data.size()) throw std::runtime_error("code stream ends without an end code");
      value |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    }
    return value;
  };
  int prev = -1;
  for (;;) {
    const int code = read(width);
    out.codes.push_back({code, width});
    if (code == clear) {
      reset();
      prev = -1;
      continue;
    }
    if (code == end) break;
    std::vector<std::uint8_t> entry;
    if (prev < 0) {
      if (code >= clear) throw std::runtime_error("first code after a clear is not a pixel");
      entry = dict[static_cast<std::size_t>(code)];
    } else {
      std::vector<std::uint8_t> added = dict[static_cast<std::size_t>(prev)];
      if (code < static_cast<int>(dict.size())) {
        entry = dict[static_cast<std::size_t>(code)];
        added.push_back(entry.at(0));
      } else if (code == static_cast<int>(dict.size())) {
        added.push_back(added.at(0));
        entry = added;
      } else {
        throw std::runtime_error("code beyond the dictionary");
      }
      if (dict.size() < 4096) dict.push_back(added);
      if (static_cast<int>(dict.size()) == (1 << width) && width < 12) ++width;
    }
    out.pixels.insert(out.pixels.end(), entry.begin(), entry.end());
    prev = code;
  }
  return out;
}

std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& pixels, int width, int height, int dataBits,
                                 int colorCount, bool interlaced = false) {
  TGifMemoryOutput out;
  TLZWEncoder encoder;
  encoder.Compress(out, dataBits, colorCount, pixels.empty() ? nullptr : pixels.data(), interlaced, height, width);
  return out.Take();
}

std::vector<std::uint8_t> RandomPixels(std::size_t count, int colors, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(count);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % static_cast<std::uint32_t>(colors));
  return pixels;
}

TEST(HashTable, FindsWhatWasInsertedUntilCleared) {
  THashTable table;
  // Every code a full dictionary holds, with keys spread like a real frame's and the extremes.
  std::vector<std::pair<std::uint32_t, int>> entries{{0, 258}, {(4094u << 8) | 255u, 259}};
  std::mt19937 random(1);
  for (int code = 260; code <= 4094; ++code) entries.emplace_back(((random() % 4095) << 8) | (random() & 0xFF), code);
  std::vector<std::pair<std::uint32_t, int>> unique;
  for (const auto& entry : entries) {
    if (table.Lookup(entry.first) >= 0) continue;
    table.Insert(entry.first, entry.second);
    unique.push_back(entry);
  }
  for (const auto& [key, code] : unique) EXPECT_EQ(table.Lookup(key), code) << key;
  EXPECT_EQ(table.Lookup(1), -1);
  table.Clear();
  for (const auto& entry : unique) EXPECT_EQ(table.Lookup(entry.first), -1);
}

TEST(LzwEncoder, OnePixelOfTwoColoursGivesTheKnownBytes) {
  // Code size 2 (raised from 1); clear 4, pixel 0, end 5 at 3 bits: 100 000 101 -> 0x44 0x01.
  EXPECT_EQ(Encode({0}, 1, 1, 1, 2), (std::vector<std::uint8_t>{0x02, 0x02, 0x44, 0x01, 0x00}));
}

TEST(LzwEncoder, NoPixelsGiveOnlyTheEndCode) {
  // End code 257 in 9 bits: 0x01 0x01.
  EXPECT_EQ(Encode({}, 0, 0, 8, 256), (std::vector<std::uint8_t>{0x08, 0x02, 0x01, 0x01, 0x00}));
}

struct RoundTripCase {
  const char* name;
  int width;
  int height;
  int dataBits;
  int colors;
  int pattern;  // 0 random, 1 one colour, 2 ramp
};

// Test names and failure messages show the case by its name.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class LzwRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzwRoundTrip, DecodesToTheSamePixels) {
  const RoundTripCase& c = GetParam();
  const std::size_t count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  std::vector<std::uint8_t> pixels;
  if (c.pattern == 0) pixels = RandomPixels(count, c.colors, 7);
  if (c.pattern == 1) pixels.assign(count, static_cast<std::uint8_t>(c.colors - 1));
  if (c.pattern == 2) {
    pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>((i / 7) % static_cast<std::size_t>(c.colors));
  }
  const auto bytes = Encode(pixels, c.width, c.height, c.dataBits, c.colors);
  const DecodedData decoded = DecodeImageData(bytes);
  EXPECT_EQ(decoded.minCodeSize, std::max(c.dataBits, 2));
  EXPECT_EQ(decoded.consumed, bytes.size());
  EXPECT_EQ(decoded.pixels, pixels);
  ASSERT_FALSE(decoded.codes.empty());
  EXPECT_EQ(decoded.codes.front().value, 1 << decoded.minCodeSize) << "data must open with a clear code";
  for (std::size_t i = 0; i + 1 < decoded.blockLengths.size(); ++i) EXPECT_EQ(decoded.blockLengths[i], 255);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LzwRoundTrip,
    ::testing::Values(RoundTripCase{"tiny_two_colours", 3, 2, 1, 2, 0}, RoundTripCase{"four_colours", 17, 9, 2, 4, 0},
                      RoundTripCase{"sixteen_colours", 33, 31, 4, 16, 0},
                      RoundTripCase{"one_colour_long_runs", 640, 480, 8, 256, 1},
                      RoundTripCase{"ramp", 300, 200, 8, 200, 2}, RoundTripCase{"noise_512", 512, 512, 8, 256, 0},
                      RoundTripCase{"noise_3_bits", 257, 255, 3, 8, 0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param) { return std::string(param.param.name); });

TEST(LzwEncoder, FullDictionaryClearsAtTwelveBitsAndRestartsNarrow) {
  const auto pixels = RandomPixels(200000, 256, 3);
  const DecodedData decoded = DecodeImageData(Encode(pixels, 400, 500, 8, 256));
  ASSERT_EQ(decoded.pixels, pixels);
  int midStreamClears = 0;
  for (std::size_t i = 1; i < decoded.codes.size(); ++i) {
    if (decoded.codes[i].value != 256) continue;
    ++midStreamClears;
    EXPECT_EQ(decoded.codes[i].width, 12);
    ASSERT_LT(i + 1, decoded.codes.size());
    EXPECT_EQ(decoded.codes[i + 1].width, 9);
  }
  EXPECT_GT(midStreamClears, 10);
  // The last code assigned is 4094: after a clear, 3837 codes add entries 258..4094 and the
  // 3838th (adding 4094 on the decoder's side, which lags one behind) is followed by a clear.
  std::size_t sinceClear = 0;
  bool afterFirstClear = false;
  for (const Code& code : decoded.codes) {
    if (code.value == 256) {
      if (afterFirstClear) {
        EXPECT_EQ(sinceClear, 3838u);
      }
      afterFirstClear = true;
      sinceClear = 0;
      continue;
    }
    if (code.value != 257) ++sinceClear;
    EXPECT_LE(code.value, 4094);
  }
}

TEST(LzwEncoder, InterlacedFramesWriteEveryRowOnceInPassOrder) {
  for (int height = 1; height <= 17; ++height) {
    const int width = 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(y * 3 + x);
    std::vector<int> order;
    for (int y = 0; y < height; y += 8) order.push_back(y);
    for (int y = 4; y < height; y += 8) order.push_back(y);
    for (int y = 2; y < height; y += 4) order.push_back(y);
    for (int y = 1; y < height; y += 2) order.push_back(y);
    std::vector<std::uint8_t> expected;
    for (const int y : order)
      expected.insert(expected.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    const DecodedData decoded = DecodeImageData(Encode(pixels, width, height, 8, 256, true));
    EXPECT_EQ(decoded.pixels, expected) << "height " << height;
  }
}

TEST(LzwEncoder, PixelOutsideTheColourTableStopsTheFrame) {
  struct Case {
    std::vector<std::uint8_t> pixels;
    int colors;
  };
  const Case cases[] = {{{4, 0, 1}, 4}, {{0, 1, 2, 3, 4}, 4}, {{1, 1, 1, 2}, 2}, {{0, 200}, 200}};
  for (const Case& c : cases) {
    TGifMemoryOutput out;
    TLZWEncoder encoder;
    try {
      encoder.Compress(out, 8, c.colors, c.pixels.data(), false, 1, static_cast<int>(c.pixels.size()));
      ADD_FAILURE() << "accepted a pixel equal to the colour count " << c.colors;
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), "Color not in color table");
    }
  }
}

TEST(LzwEncoder, CodeSizesBeyondAByteAreRefused) {
  const std::vector<std::uint8_t> pixels{0, 1};
  TGifMemoryOutput out;
  TLZWEncoder encoder;
  EXPECT_THROW(encoder.Compress(out, 9, 512, pixels.data(), false, 1, 2), EGifError);
  EXPECT_TRUE(out.Bytes().empty());
}

// A sink that takes a fixed number of bytes and then fails, as a full disk does.
class ShortSink final : public TGifOutput {
 public:
  explicit ShortSink(std::size_t room) : room_(room) {}
  std::size_t Write(const std::uint8_t*, std::size_t count) override {
    const std::size_t taken = std::min(room_, count);
    room_ -= taken;
    return taken;
  }

 private:
  std::size_t room_;
};

TEST(LzwEncoder, ShortWritesAreReported) {
  const auto pixels = RandomPixels(5000, 256, 11);
  const std::size_t full = Encode(pixels, 100, 50, 8, 256).size();
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{257}, full - 1}) {
    ShortSink sink(room);
    TLZWEncoder encoder;
    EXPECT_THROW(encoder.Compress(sink, 8, 256, pixels.data(), false, 50, 100), EGifError) << "room " << room;
  }
}

TEST(GifWriter, PacksDataIntoBlocksOfAtMost255Bytes) {
  struct Case {
    std::size_t bytes;
    std::vector<int> blocks;
  };
  const Case cases[] = {{0, {}}, {1, {1}}, {254, {254}}, {255, {255}}, {256, {255, 1}}, {510, {255, 255}}, {600, {255, 255, 90}}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data(c.bytes);
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    TGifMemoryOutput out;
    {
      TGifWriter writer(out);
      // Uneven pieces must not change the block boundaries.
      std::size_t done = 0;
      for (std::size_t piece = 1; done < data.size(); ++piece) {
        const std::size_t n = std::min(piece, data.size() - done);
        writer.Write(data.data() + done, n);
        done += n;
      }
      writer.Close();
    }
    std::vector<std::uint8_t> expected;
    std::size_t at = 0;
    for (const int length : c.blocks) {
      expected.push_back(static_cast<std::uint8_t>(length));
      expected.insert(expected.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at) + length);
      at += static_cast<std::size_t>(length);
    }
    EXPECT_EQ(out.Bytes(), expected) << c.bytes << " bytes";
  }
}

TEST(GifWriter, StringsBecomeSubBlocksWithATerminator) {
  const std::vector<std::string> lines{"abc", "", std::string(300, 'x')};
  TGifMemoryOutput out;
  WriteStrings(out, lines);
  std::vector<std::uint8_t> expected{3, 'a', 'b', 'c', 255};
  expected.insert(expected.end(), 255, 'x');
  expected.push_back(45);
  expected.insert(expected.end(), 45, 'x');
  expected.push_back(0);
  EXPECT_EQ(out.Bytes(), expected);
}

}  // namespace
}  // namespace qv32::gif
