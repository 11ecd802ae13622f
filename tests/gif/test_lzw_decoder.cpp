// The LZW decoder against a reference expansion of code sequences packed here, against the
// library's own encoder, and against broken and hostile data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifReader.h"
#include "gif/GifStream.h"
#include "gif/LzwDecoder.h"
#include "gif/LzwEncoder.h"
#include "test_read_support.h"

namespace qv32::gif {
namespace {

using testing::CodePacker;
using testing::ReferenceExpand;

struct Decoded {
  std::vector<std::uint8_t> pixels;
  std::vector<std::string> warnings;
  std::size_t position = 0;
};

Decoded Decode(const std::vector<std::uint8_t>& bytes, int width, int height, bool interlaced = false,
               std::uint8_t fill = 0) {
  Decoded result;
  result.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xEE);
  TGifInput input(bytes);
  TLZWDecoder decoder;
  decoder.OnWarning = [&](const void*, int severity, std::string_view message) {
    EXPECT_EQ(severity, 1);
    result.warnings.emplace_back(message);
  };
  decoder.Decode(input, result.pixels, width, height, interlaced, fill);
  result.position = input.Position();
  return result;
}

std::vector<std::uint8_t> Pack(int minCodeSize, const std::vector<int>& codes, std::size_t blockSize = 255,
                               bool terminator = true) {
  CodePacker packer(minCodeSize);
  for (int code : codes) packer.Put(code);
  return packer.Bytes(blockSize, terminator);
}

// A valid code sequence: literals after each clear, otherwise any defined code or the entry
// being defined, now and then a clear, and the end code last.
std::vector<int> RandomCodes(int minCodeSize, int count, bool leadingClear, int clearEvery, std::uint32_t seed) {
  std::mt19937 random(seed);
  const int clear = 1 << minCodeSize;
  CodePacker model(minCodeSize);
  std::vector<int> codes;
  const auto put = [&](int code) {
    codes.push_back(code);
    model.Put(code);
  };
  if (leadingClear) put(clear);
  for (int i = 0; i < count; ++i) {
    if (clearEvery > 0 && i > 0 && static_cast<int>(random() % static_cast<std::uint32_t>(clearEvery)) == 0) {
      put(clear);
      continue;
    }
    if (model.AfterClear()) {
      put(static_cast<int>(random() % static_cast<std::uint32_t>(clear)));
      continue;
    }
    // Only codes the current width can hold: right after a clear with code size 1 the entry
    // being defined (4) does not fit in 2 bits yet.
    const int widest = (1 << model.Width()) - 1;
    const int highest = std::min({model.FreeCode(), widest, 4095});
    const std::uint32_t pick = random() % 8;
    int code = 0;
    if (pick == 0 && model.FreeCode() <= highest) {
      code = model.FreeCode();  // the string being defined
    } else if (pick < 4) {
      code = static_cast<int>(random() % static_cast<std::uint32_t>(clear));
    } else {
      code = static_cast<int>(random() % static_cast<std::uint32_t>(highest + 1));
      if (code == clear || code == clear + 1) code = clear + 2 <= highest ? clear + 2 : 0;
    }
    put(code);
  }
  put(clear + 1);
  return codes;
}

TEST(LzwDecoder, MatchesReferenceOnRandomCodeSequences) {
  struct Case {
    int minCodeSize;
    int count;
    bool leadingClear;
    int clearEvery;
    std::size_t blockSize;
  };
  // Long runs without clears fill the table and go on at 12 bits; tiny blocks make codes
  // straddle sub-blocks; the 1-bit code size has only two literals.
  const Case cases[] = {
      {2, 50, true, 0, 255},   {2, 9000, true, 0, 255},  {8, 9000, true, 0, 255}, {8, 6000, false, 0, 1},
      {4, 5000, true, 300, 7}, {1, 3000, false, 100, 2}, {7, 20000, true, 5000, 255},
      {3, 4000, true, 2, 255},
  };
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("min code size " + std::to_string(c.minCodeSize) + ", " + std::to_string(c.count) + " codes");
    const std::vector<int> codes = RandomCodes(c.minCodeSize, c.count, c.leadingClear, c.clearEvery, seed++);
    const std::vector<std::uint8_t> expected = ReferenceExpand(c.minCodeSize, codes);
    const std::vector<std::uint8_t> bytes = Pack(c.minCodeSize, codes, c.blockSize);
    const Decoded got = Decode(bytes, static_cast<int>(expected.size()), 1);
    ASSERT_EQ(got.pixels.size(), expected.size());
    const auto differs = std::mismatch(got.pixels.begin(), got.pixels.end(), expected.begin());
    EXPECT_EQ(differs.first, got.pixels.end()) << "first difference at " << (differs.first - got.pixels.begin());
    EXPECT_TRUE(got.warnings.empty());
    EXPECT_EQ(got.position, bytes.size()) << "the terminator is consumed";
  }
}

TEST(LzwDecoder, SmallSequencesWorkedOutByHand) {
  struct Case {
    const char* name;
    std::vector<int> codes;  // minimum code size 2: clear 4, end 5, first entry 6
    std::vector<std::uint8_t> pixels;
  };
  const Case cases[] = {
      {"no leading clear", {1, 2, 5}, {1, 2}},
      {"code of the entry being defined", {4, 1, 6, 5}, {1, 1, 1}},
      {"defined entries", {4, 3, 0, 6, 7, 5}, {3, 0, 3, 0, 0, 3}},
      {"clear in the middle", {4, 2, 6, 4, 1, 5}, {2, 2, 2, 1}},
      {"repeated clears", {4, 4, 4, 3, 5}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded got = Decode(Pack(2, c.codes), static_cast<int>(c.pixels.size()), 1);
    EXPECT_EQ(got.pixels, c.pixels);
  }
}

TEST(LzwDecoder, DecodesTheLibraryEncoderRowByRowAndInterlaced) {
  std::mt19937 random(7);
  for (int bits : {1, 2, 5, 8}) {
    for (int height : {1, 2, 3, 4, 5, 9, 17, 40}) {
      for (bool interlaced : {false, true}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, height " + std::to_string(height) +
                     (interlaced ? ", interlaced" : ""));
        const int width = 13;
        // Rows differ from each other, so a row placed twice or never shows.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>((x == 0 ? y : random()) % (1u << bits));
        TGifMemoryOutput out;
        TLZWEncoder encoder;
        encoder.Compress(out, bits, 1 << bits, pixels.data(), interlaced, height, width);
        const Decoded got = Decode(out.Bytes(), width, height, interlaced);
        EXPECT_EQ(got.pixels, pixels);
        EXPECT_EQ(got.position, out.Bytes().size());
      }
    }
  }
}

TEST(LzwDecoder, InterlacedRowsLandOnTheirRows) {
  // Each stored row is a literal run of its own value; stored order is the interlace order.
  for (int height = 1; height <= 12; ++height) {
    SCOPED_TRACE("height " + std::to_string(height));
    std::vector<int> codes{16};
    for (int row : testing::InterlacedRowOrder(height)) codes.push_back(row);
    codes.push_back(17);
    const Decoded got = Decode(Pack(4, codes), 1, height, true);
    std::vector<std::uint8_t> expected;
    for (int row = 0; row < height; ++row) expected.push_back(static_cast<std::uint8_t>(row));
    EXPECT_EQ(got.pixels, expected);
  }
}

TEST(LzwDecoder, ShortOrBrokenDataKeepTheFillValue) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> pixels;  // 2 x 3 frame, fill 9
    std::vector<std::string> warnings;
  };
  // Exactly 16 bits of codes (3, 3, 3, 3 and 4 wide), no end code, then the terminator.
  const std::vector<std::uint8_t> fourPixels = Pack(2, {4, 1, 2, 3, 0});
  std::vector<std::uint8_t> cutBlock = Pack(2, {4, 1, 2, 3, 0, 5}, 255, false);
  cutBlock[1] = 40;  // announces more than the stream holds
  const Case cases[] = {
      {"nothing at all", {}, {9, 9, 9, 9, 9, 9}, {"Premature end of data"}},
      {"code size only", {2}, {9, 9, 9, 9, 9, 9}, {"Premature end of data"}},
      {"codes run out before the terminator", fourPixels, {1, 2, 3, 0, 9, 9}, {"Decoder bit buffer under-run"}},
      {"sub-block longer than the stream", cutBlock, {1, 2, 3, 0, 9, 9}, {"Premature end of data"}},
      {"end code early", Pack(2, {4, 3, 5}), {3, 9, 9, 9, 9, 9}, {"Premature end of data"}},
      {"end code right after a clear", Pack(2, {4, 5}), {9, 9, 9, 9, 9, 9}, {"Premature end of data"}},
      {"no terminator", Pack(2, {4, 1, 2, 3, 0}, 255, false), {1, 2, 3, 0, 9, 9}, {"Premature end of data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded got = Decode(c.bytes, 2, 3, false, 9);
    EXPECT_EQ(got.pixels, c.pixels);
    EXPECT_EQ(got.warnings, c.warnings);
    EXPECT_EQ(got.position, c.bytes.size());
  }
}

TEST(LzwDecoder, SkipsWhatFollowsTheLastPixel) {
  // More codes than pixels, and sub-blocks after the end code: the stream ends up past the
  // terminator either way, never inside the data.
  const std::vector<std::uint8_t> extraCodes = Pack(2, {4, 1, 2, 3, 0, 1, 2, 5}, 1);
  const Decoded extra = Decode(extraCodes, 2, 1);
  EXPECT_EQ(extra.pixels, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(extra.position, extraCodes.size());

  std::vector<std::uint8_t> trailing = Pack(2, {4, 1, 2, 5}, 255, false);
  trailing.insert(trailing.end(), {3, 0xAA, 0xBB, 0xCC, 0, 0x3B});
  const Decoded got = Decode(trailing, 2, 1);
  EXPECT_EQ(got.pixels, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(got.position, trailing.size() - 1) << "stops right after the terminator";
}

TEST(LzwDecoder, RefusesImpossibleData) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"code size 0", {0, 1, 0xFF, 0}, "Invalid code size"},
      {"code size 9", {9, 1, 0xFF, 0}, "Invalid code size"},
      {"code size 12", {12, 1, 0xFF, 0}, "Invalid code size"},
      {"code size 255", {255, 1, 0xFF, 0}, "Invalid code size"},
      {"code beyond the next free entry", Pack(2, {4, 1, 7, 5}), "Invalid code in image data"},
      {"first code after a clear is not a pixel", Pack(2, {4, 6, 5}), "Invalid code in image data"},
      {"first code without a clear is not a pixel", Pack(2, {7, 1, 5}), "Invalid code in image data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Decode(c.bytes, 4, 4);
      ADD_FAILURE() << "no error";
    } catch (const EGifError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST(LzwDecoder, RefusesABufferSmallerThanTheFrame) {
  const std::vector<std::uint8_t> bytes = Pack(2, {4, 1, 5});
  TGifInput input(bytes);
  std::vector<std::uint8_t> pixels(3);
  TLZWDecoder decoder;
  EXPECT_THROW(decoder.Decode(input, pixels, 2, 2, false, 0), EGifError);
}

TEST(LzwDecoder, GarbageNeverEscapesItsBuffers) {
  // Random bytes after a valid code size: the decoder may refuse or stop early, but it must
  // stay within the frame and the input (the sanitizer build watches for the rest).
  std::mt19937 random(99);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(1 + random() % 8)};
    const std::size_t length = random() % 600;
    for (std::size_t j = 0; j < length; ++j) bytes.push_back(static_cast<std::uint8_t>(random()));
    try {
      const Decoded got = Decode(bytes, 1 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 40),
                                 random() % 2 == 0);
      EXPECT_LE(got.position, bytes.size());
    } catch (const EGifError&) {
    }
  }
}

}  // namespace
}  // namespace qv32::gif
