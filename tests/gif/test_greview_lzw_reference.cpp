// The encoder's bytes against a plain encoder written out step by step: one code per dictionary
// miss, the code width growing after the code that needed it, the dictionary restarting with a
// clear code once code 4094 is taken, and the data cut into sub-blocks. The dictionary here is a
// std::map, so any difference lies in the coding rules, not in how codes are looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifExport.h"
#include "gif/GifStream.h"
#include "gif/LzwEncoder.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::NoiseRgb;
using testing::PutRgb;
using testing::ReferenceFloydSteinberg;

struct ReferenceError {};

// A literal encoder. `clearsAt` records how many pixels had been read when the dictionary was
// restarted for being full.
class ReferenceLzw {
 public:
  std::vector<std::uint8_t> out;
  std::vector<std::size_t> clearsAt;

  // Throws ReferenceError for a pixel outside the colour table, leaving `out` as far as it got
  // (the pending sub-block flushed, no terminator).
  void Compress(int dataBits, int colorCount, const std::uint8_t* data, bool interlaced, int height, int width) {
    dataBits_ = dataBits <= 1 ? 2 : dataBits;
    initBits_ = dataBits_ + 1;
    colorCount_ = colorCount;
    data_ = data;
    interlaced_ = interlaced;
    height_ = height;
    width_ = width;
    out.push_back(static_cast<std::uint8_t>(dataBits_));
    bitSize_ = initBits_;
    maxCode_ = (1 << bitSize_) - 1;
    clearCode_ = 1 << dataBits_;
    eofCode_ = clearCode_ + 1;
    bucket_ = 0;
    bucketBits_ = 0;
    pixelsLeft_ = interlaced ? width : static_cast<long>(width) * height;
    row_ = 0;
    pass_ = 0;
    pixelPtr_ = data;
    try {
      if (data != nullptr && height >= 1 && width >= 1) DoCompress();
      Output(eofCode_);
    } catch (const ReferenceError&) {
      if (dirty_) Flush();
      throw;
    }
    if (dirty_) Flush();
    out.push_back(0);
  }

 private:
  void BlockByte(std::uint8_t b) {
    block_.push_back(b);
    dirty_ = true;
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out.push_back(static_cast<std::uint8_t>(block_.size()));
    out.insert(out.end(), block_.begin(), block_.end());
    block_.clear();
    dirty_ = false;
  }

  void Output(int code) {
    if (bucketBits_ > 0)
      bucket_ = (static_cast<std::uint32_t>(code) << bucketBits_) | (bucket_ & ((1u << bucketBits_) - 1));
    else
      bucket_ = static_cast<std::uint32_t>(code);
    bucketBits_ += bitSize_;
    while (bucketBits_ >= 8) {
      BlockByte(static_cast<std::uint8_t>(bucket_ & 0xFF));
      bucket_ >>= 8;
      bucketBits_ -= 8;
    }
    if (code == eofCode_) {
      while (bucketBits_ > 0) {
        BlockByte(static_cast<std::uint8_t>(bucket_ & 0xFF));
        bucket_ >>= 8;
        bucketBits_ -= 8;
      }
    }
    if (freeEntry_ > maxCode_ || resetFlag_) {
      if (resetFlag_) {
        bitSize_ = initBits_;
        maxCode_ = (1 << bitSize_) - 1;
        resetFlag_ = false;
      } else {
        ++bitSize_;
        maxCode_ = bitSize_ == 12 ? 4096 : (1 << bitSize_) - 1;
      }
    }
  }

  void Clear() {
    resetFlag_ = true;
    Output(clearCode_);
    dictionary_.clear();
    freeEntry_ = clearCode_ + 2;
  }

  bool NextPixel() {
    --pixelsLeft_;
    if (pixelsLeft_ > 0) return true;
    if (!interlaced_) return false;
    pixelsLeft_ = width_;
    static constexpr int step[4] = {8, 8, 4, 2};
    static constexpr int first[4] = {0, 4, 2, 1};
    row_ += step[pass_];
    while (row_ >= height_) {
      ++pass_;
      if (pass_ > 3) return false;
      row_ = first[pass_];
    }
    pixelPtr_ = data_ + static_cast<std::size_t>(row_) * static_cast<std::size_t>(width_);
    return true;
  }

  int ReadPixel() {
    const int p = *pixelPtr_++;
    ++pixelsRead_;
    if (p >= colorCount_) throw ReferenceError{};
    return p;
  }

  void DoCompress() {
    Clear();
    int prefix = ReadPixel();
    while (NextPixel()) {
      const int p = ReadPixel();
      const int key = prefix << 8 | p;
      const auto found = dictionary_.find(key);
      if (found != dictionary_.end()) {
        prefix = found->second;
        continue;
      }
      Output(prefix);
      prefix = p;
      if (freeEntry_ < 4095) {
        dictionary_[key] = freeEntry_++;
      } else {
        clearsAt.push_back(pixelsRead_);
        Clear();
      }
    }
    Output(prefix);
  }

  int dataBits_ = 0, initBits_ = 0, colorCount_ = 0, width_ = 0, height_ = 0;
  bool interlaced_ = false;
  const std::uint8_t* data_ = nullptr;
  const std::uint8_t* pixelPtr_ = nullptr;
  long pixelsLeft_ = 0;
  int row_ = 0, pass_ = 0;
  int bitSize_ = 0, maxCode_ = 0, clearCode_ = 0, eofCode_ = 0;
  bool resetFlag_ = false;
  std::uint32_t bucket_ = 0;
  int bucketBits_ = 0;
  int freeEntry_ = 0;
  std::size_t pixelsRead_ = 0;
  std::map<int, int> dictionary_;
  std::vector<std::uint8_t> block_;
  bool dirty_ = false;
};

std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& pixels, int width, int height, int dataBits,
                                    int colorCount, bool interlaced) {
  ReferenceLzw reference;
  reference.Compress(dataBits, colorCount, pixels.empty() ? nullptr : pixels.data(), interlaced, height, width);
  return reference.out;
}

std::vector<std::uint8_t> Encoded(const std::vector<std::uint8_t>& pixels, int width, int height, int dataBits,
                                  int colorCount, bool interlaced) {
  TGifMemoryOutput out;
  TLZWEncoder encoder;
  encoder.Compress(out, dataBits, colorCount, pixels.empty() ? nullptr : pixels.data(), interlaced, height, width);
  return out.Take();
}

enum class Fill { Noise, Runs, Ramp, Stripes };

std::vector<std::uint8_t> MakePixels(Fill fill, int width, int height, int colors, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto x = static_cast<int>(i % static_cast<std::size_t>(width));
    const auto y = static_cast<int>(i / static_cast<std::size_t>(width));
    int v = 0;
    switch (fill) {
      case Fill::Noise:
        v = static_cast<int>(random() % static_cast<std::uint32_t>(colors));
        break;
      case Fill::Runs:  // long runs of one colour with rare changes: long strings, slow growth
        v = static_cast<int>((i / (1 + random() % 97)) % static_cast<std::size_t>(colors));
        break;
      case Fill::Ramp:
        v = (x + 3 * y) % colors;
        break;
      case Fill::Stripes:
        v = (x / 5 + y / 3) % colors;
        break;
    }
    pixels[i] = static_cast<std::uint8_t>(v);
  }
  return pixels;
}

struct CodeCase {
  const char* name;
  Fill fill;
  int width;
  int height;
  int dataBits;
  int colors;
  bool interlaced;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class LzwAgainstReference : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LzwAgainstReference, SameBytes) {
  const CodeCase& c = GetParam();
  const auto pixels = MakePixels(c.fill, c.width, c.height, c.colors, static_cast<std::uint32_t>(c.width * 7 + c.height));
  const auto expected = Reference(pixels, c.width, c.height, c.dataBits, c.colors, c.interlaced);
  const auto actual = Encoded(pixels, c.width, c.height, c.dataBits, c.colors, c.interlaced);
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LzwAgainstReference,
    ::testing::Values(CodeCase{"one_pixel_code_size_1", Fill::Noise, 1, 1, 1, 2, false},
                      CodeCase{"two_colours_noise", Fill::Noise, 97, 61, 1, 2, false},
                      CodeCase{"two_colours_full_dictionary", Fill::Noise, 300, 300, 1, 2, false},
                      CodeCase{"four_colours_interlaced", Fill::Noise, 123, 77, 2, 4, true},
                      CodeCase{"three_of_four_colours", Fill::Stripes, 64, 64, 2, 3, false},
                      CodeCase{"eight_colours_ramp", Fill::Ramp, 200, 150, 3, 8, false},
                      CodeCase{"sixteen_colours_runs", Fill::Runs, 333, 222, 4, 16, false},
                      CodeCase{"thirty_two_colours_interlaced_noise", Fill::Noise, 90, 91, 5, 32, true},
                      CodeCase{"sixty_four_colours_stripes", Fill::Stripes, 500, 120, 6, 64, false},
                      CodeCase{"hundred_colours_noise", Fill::Noise, 256, 256, 7, 100, false},
                      CodeCase{"cube_noise", Fill::Noise, 400, 500, 8, 216, false},
                      CodeCase{"byte_runs", Fill::Runs, 640, 480, 8, 256, false},
                      CodeCase{"byte_ramp_interlaced", Fill::Ramp, 255, 9, 8, 256, true},
                      CodeCase{"one_column_interlaced", Fill::Noise, 1, 13, 8, 256, true},
                      CodeCase{"one_row", Fill::Noise, 5000, 1, 8, 256, false}),
    [](const ::testing::TestParamInfo<CodeCase>& param) { return std::string(param.param.name); });

TEST(LzwAgainstReference, FramesEndingAroundTheDictionaryRestart) {
  // Cut one noisy frame at every length close to the first and second full-dictionary restarts,
  // so the data end just before, on and just after the deferred clear code.
  for (const int dataBits : {2, 8}) {
    const int colors = 1 << dataBits;
    const auto all = MakePixels(Fill::Noise, 60000, 1, colors, 99);
    ReferenceLzw probe;
    probe.Compress(dataBits, colors, all.data(), false, 1, static_cast<int>(all.size()));
    ASSERT_GE(probe.clearsAt.size(), 2u) << "the frame must fill the dictionary twice";
    for (const std::size_t clearAt : {probe.clearsAt[0], probe.clearsAt[1]}) {
      for (std::size_t length = clearAt - 3; length <= clearAt + 3; ++length) {
        const std::vector<std::uint8_t> pixels(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const int width = static_cast<int>(length);
        EXPECT_EQ(Encoded(pixels, width, 1, dataBits, colors, false), Reference(pixels, width, 1, dataBits, colors, false))
            << dataBits << " bits, " << length << " pixels";
      }
    }
  }
}

TEST(LzwAgainstReference, NoPixelDataGivesOnlyTheEndCode) {
  const struct {
    int dataBits;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {1, {0x02, 0x01, 0x05, 0x00}},         // end code 5 at 3 bits
      {4, {0x04, 0x01, 0x11, 0x00}},         // end code 17 at 5 bits
      {8, {0x08, 0x02, 0x01, 0x01, 0x00}},   // end code 257 at 9 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encoded({}, 0, 0, c.dataBits, 1 << c.dataBits, false), c.expected) << c.dataBits;
    EXPECT_EQ(Reference({}, 0, 0, c.dataBits, 1 << c.dataBits, false), c.expected) << c.dataBits;
  }
}

TEST(LzwAgainstReference, AColourErrorLeavesTheCodesSoFarInTheStream) {
  // The bad pixel sits after a little more than a sub-block of codes and inside the next one,
  // so a full block has left and a partial one is pending when the error strikes.
  for (const std::size_t badAt : {std::size_t{0}, std::size_t{1}, std::size_t{700}, std::size_t{2999}}) {
    auto pixels = MakePixels(Fill::Noise, 3000, 1, 200, 5);
    pixels[badAt] = 200;
    ReferenceLzw reference;
    EXPECT_THROW(reference.Compress(8, 200, pixels.data(), false, 1, 3000), ReferenceError);
    TGifMemoryOutput out;
    TLZWEncoder encoder;
    try {
      encoder.Compress(out, 8, 200, pixels.data(), false, 1, 3000);
      ADD_FAILURE() << "pixel 200 of 200 colours was accepted at " << badAt;
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), "Color not in color table");
    }
    EXPECT_EQ(out.Bytes(), reference.out) << "bad pixel at " << badAt;
  }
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

TEST(LzwAgainstReference, AFailingSinkStillReportsTheColourError) {
  // The pending block cannot be written either; the caller must still learn why the frame stopped.
  auto pixels = MakePixels(Fill::Noise, 1000, 1, 16, 8);
  pixels[900] = 16;
  ReferenceLzw reference;
  EXPECT_THROW(reference.Compress(4, 16, pixels.data(), false, 1, 1000), ReferenceError);
  // Room for everything before the pending block, which then cannot leave.
  std::size_t lastBlock = 1;
  for (std::size_t at = 1; at < reference.out.size(); at += 1 + reference.out[at]) lastBlock = at;
  ASSERT_GT(lastBlock, 1u) << "a full block must have left before the error";
  ShortSink sink(lastBlock);
  TLZWEncoder encoder;
  try {
    encoder.Compress(sink, 4, 16, pixels.data(), false, 1, 1000);
    ADD_FAILURE() << "the bad pixel was accepted";
  } catch (const EGifError& error) {
    EXPECT_STREQ(error.what(), "Color not in color table");
  }
}

TEST(ExportAgainstReference, TrueColourFileByteForByte) {
  // The whole export of a 24-bit picture, each part built on its own: header fields, the cube
  // table, the Floyd-Steinberg indexes coded by the reference encoder, the trailer.
  const int width = 97;
  const int height = 43;
  const auto rgb = NoiseRgb(width, height, 1234);
  platform::Bitmap picture(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) PutRgb(picture, x, y, rgb[static_cast<std::size_t>(y * width + x)]);

  std::vector<std::uint8_t> expected{'G', 'I', 'F', '8', '7', 'a', width, 0, height, 0, 0x77, 0, 0};
  expected.insert(expected.end(), {0x2C, 0, 0, 0, 0, width, 0, height, 0, 0x87});
  for (int i = 0; i < 256; ++i) {
    const bool cube = i < 216;
    expected.push_back(static_cast<std::uint8_t>(cube ? 51 * (i / 36) : 0));
    expected.push_back(static_cast<std::uint8_t>(cube ? 51 * (i / 6 % 6) : 0));
    expected.push_back(static_cast<std::uint8_t>(cube ? 51 * (i % 6) : 0));
  }
  const auto data = Reference(ReferenceFloydSteinberg(picture), width, height, 8, 256, false);
  expected.insert(expected.end(), data.begin(), data.end());
  expected.push_back(0x3B);
  EXPECT_EQ(encodeGif(picture), expected);
}

TEST(GifWriterBlocks, AnEmptyWriteAfterAFullBlockAddsNoEmptyBlock) {
  // A zero-length block ends the data for a decoder, so nothing may produce one before the end.
  std::vector<std::uint8_t> data(255);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  TGifMemoryOutput out;
  TGifWriter writer(out);
  writer.Write(data.data(), data.size());
  EXPECT_EQ(writer.Write(data.data(), 0), 0u);
  writer.Close();
  std::vector<std::uint8_t> expected{255};
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(out.Bytes(), expected);
}

}  // namespace
}  // namespace qv32::gif
