// The LZW encoder and the sub-block writer, checked against a plain GIF code-stream decoder
// written here, against a plain encoder written out step by step, and against byte layouts
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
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
  // Works in two passes: first every sub-block payload is joined into one buffer, then codes are
  // read from that buffer, so codes may straddle block boundaries freely.
  DecodedData out;
  std::size_t pos = 0;
  // bytes.at throws std::out_of_range if the stream stops before its zero terminator, so a
  // truncated encoding fails the test instead of reading past the vector.
  out.minCodeSize = bytes.at(pos++);
  std::vector<std::uint8_t> data;
  for (;;) {
    const int length = bytes.at(pos++);
    if (length == 0) break;
    out.blockLengths.push_back(length);
    for (int i = 0; i < length; ++i) data.push_back(bytes.at(pos++));
  }
  // Counts the code-size byte, each length byte, all payloads and the terminator; tests compare
  // this with the encoded size to prove nothing trails the terminator.
  out.consumed = pos;

  // For code size 8 the clear code is 256 and the end code 257; for code size 2 they are 4 and 5.
  const int clear = 1 << out.minCodeSize;
  const int end = clear + 1;
  std::vector<std::vector<std::uint8_t>> dict;
  int width = 0;
  // One single-pixel entry per colour index below the clear code, then two empty placeholders
  // standing for clear and end, so the first added entry gets index clear + 2 (258 at code size
  // 8).
  const auto reset = [&] {
    dict.clear();
    for (int i = 0; i < clear; ++i) dict.push_back({static_cast<std::uint8_t>(i)});
    dict.emplace_back();
    dict.emplace_back();
    width = out.minCodeSize + 1;
  };
  reset();
  std::size_t bit = 0;
  // Reads n bits least significant first, continuing from where the previous call stopped. For
  // bytes 0x44 0x01 at 3 bits it yields 4 (clear), then 0, then 5 (end), taking the last bit from
  // the second byte.
  const auto read = [&](int n) {
    int value = 0;
    for (int i = 0; i < n; ++i, ++bit) {
      if (bit / 8 >= data.size()) throw std::runtime_error("code stream ends without an end code");
      value |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    }
    return value;
  };
  // A negative prev means no code has been seen since the last clear, so the next code adds no
  // entry.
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
      // Right after a clear the dictionary holds only single pixels and the two control codes, so
      // any other first code cannot be decoded.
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
      // The dictionary stops growing at 4096 entries; later codes still decode but add nothing.
      if (dict.size() < 4096) dict.push_back(added);
      // The width grows as soon as the dictionary size reaches 1 << width: at code size 8, adding
      // entry 511 makes the size 512 and the next code is read at 10 bits. Width never passes 12.
      if (static_cast<int>(dict.size()) == (1 << width) && width < 12) ++width;
    }
    out.pixels.insert(out.pixels.end(), entry.begin(), entry.end());
    prev = code;
  }
  return out;
}

// An empty pixel vector is passed as a null pointer, the same way Reference does, so both encoders
// see identical input for empty frames.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& pixels, int width, int height, int dataBits,
                                 int colorCount, bool interlaced = false) {
  TGifMemoryOutput out;
  TLZWEncoder encoder;
  encoder.Compress(out, dataBits, colorCount, pixels.empty() ? nullptr : pixels.data(), interlaced, height, width);
  return out.Take();
}

// Deterministic for a given seed; every value lies in [0, colors).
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
  // Keys are shaped like the encoder's prefix << 8 | pixel, with prefixes up to 4094, so they
  // cover the range a full dictionary can use.
  for (int code = 260; code <= 4094; ++code) entries.emplace_back(((random() % 4095) << 8) | (random() & 0xFF), code);
  std::vector<std::pair<std::uint32_t, int>> unique;
  for (const auto& entry : entries) {
    // Random keys can repeat; a repeated key is skipped so each stored key keeps the first code
    // inserted for it, and Lookup reporting -1 marks a key not yet present.
    if (table.Lookup(entry.first) >= 0) continue;
    table.Insert(entry.first, entry.second);
    unique.push_back(entry);
  }
  for (const auto& [key, code] : unique) EXPECT_EQ(table.Lookup(key), code) << key;
  EXPECT_EQ(table.Lookup(1), -1);
  // After Clear every key inserted earlier must be gone.
  table.Clear();
  for (const auto& entry : unique) EXPECT_EQ(table.Lookup(entry.first), -1);
}

TEST(LzwEncoder, OnePixelOfTwoColoursGivesTheKnownBytes) {
  // Code size 2 (raised from 1); clear 4, pixel 0, end 5 at 3 bits: 100 000 101 -> 0x44 0x01.
  EXPECT_EQ(Encode({0}, 1, 1, 1, 2), (std::vector<std::uint8_t>{0x02, 0x02, 0x44, 0x01, 0x00}));
}

// One round-trip frame: its size, code size, colour count and pixel pattern.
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

// Encodes, decodes with DecodeImageData and checks the pixels, framing and block sizes.
TEST_P(LzwRoundTrip, DecodesToTheSamePixels) {
  const RoundTripCase& c = GetParam();
  const std::size_t count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  std::vector<std::uint8_t> pixels;
  if (c.pattern == 0) pixels = RandomPixels(count, c.colors, 7);
  // All pixels take the highest allowed index, giving the longest possible runs of one string.
  if (c.pattern == 1) pixels.assign(count, static_cast<std::uint8_t>(c.colors - 1));
  if (c.pattern == 2) {
    pixels.resize(count);
    // Runs of seven equal pixels that step through the colours in turn.
    for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>((i / 7) % static_cast<std::size_t>(c.colors));
  }
  const auto bytes = Encode(pixels, c.width, c.height, c.dataBits, c.colors);
  const DecodedData decoded = DecodeImageData(bytes);
  // A code size of 1 is written as 2, so the decoder must report at least 2.
  EXPECT_EQ(decoded.minCodeSize, std::max(c.dataBits, 2));
  EXPECT_EQ(decoded.consumed, bytes.size());
  EXPECT_EQ(decoded.pixels, pixels);
  ASSERT_FALSE(decoded.codes.empty());
  EXPECT_EQ(decoded.codes.front().value, 1 << decoded.minCodeSize) << "data must open with a clear code";
  // Every sub-block except the last must be full at 255 bytes.
  for (std::size_t i = 0; i + 1 < decoded.blockLengths.size(); ++i) EXPECT_EQ(decoded.blockLengths[i], 255);
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Frames, LzwRoundTrip,
    ::testing::Values(RoundTripCase{"tiny_two_colours", 3, 2, 1, 2, 0}, RoundTripCase{"four_colours", 17, 9, 2, 4, 0},
                      RoundTripCase{"sixteen_colours", 33, 31, 4, 16, 0},
                      RoundTripCase{"one_colour_long_runs", 640, 480, 8, 256, 1},
                      RoundTripCase{"ramp", 300, 200, 8, 200, 2}, RoundTripCase{"noise_512", 512, 512, 8, 256, 0},
                      RoundTripCase{"noise_3_bits", 257, 255, 3, 8, 0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param) { return std::string(param.param.name); });

TEST(LzwEncoder, FullDictionaryClearsAtTwelveBitsAndRestartsNarrow) {
  // 200000 random bytes fill the 12-bit dictionary many times over.
  const auto pixels = RandomPixels(200000, 256, 3);
  const DecodedData decoded = DecodeImageData(Encode(pixels, 400, 500, 8, 256));
  ASSERT_EQ(decoded.pixels, pixels);
  int midStreamClears = 0;
  // Starts at 1 because the opening clear code is not a mid-stream restart.
  for (std::size_t i = 1; i < decoded.codes.size(); ++i) {
    if (decoded.codes[i].value != 256) continue;
    ++midStreamClears;
    // A restart happens only with a full dictionary, so the clear goes out at 12 bits and the code
    // after it at the initial 9.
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
    // The end code adds no entry, so it is left out of the count.
    if (code.value != 257) ++sinceClear;
    // Codes 4095 and above are never assigned, since the dictionary restarts once 4094 is taken.
    EXPECT_LE(code.value, 4094);
  }
}

TEST(LzwEncoder, InterlacedFramesWriteEveryRowOnceInPassOrder) {
  // Heights 1 to 17 include frames where some of the four interlace passes have no rows at all.
  for (int height = 1; height <= 17; ++height) {
    const int width = 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(y * 3 + x);
    std::vector<int> order;
    // The four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    for (int y = 0; y < height; y += 8) order.push_back(y);
    for (int y = 4; y < height; y += 8) order.push_back(y);
    for (int y = 2; y < height; y += 4) order.push_back(y);
    for (int y = 1; y < height; y += 2) order.push_back(y);
    std::vector<std::uint8_t> expected;
    for (const int y : order)
      expected.insert(expected.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    // The decoder returns pixels in stream order, so an interlaced frame must come back in pass
    // order.
    const DecodedData decoded = DecodeImageData(Encode(pixels, width, height, 8, 256, true));
    EXPECT_EQ(decoded.pixels, expected) << "height " << height;
  }
}

TEST(LzwEncoder, PixelOutsideTheColourTableStopsTheFrame) {
  struct Case {
    std::vector<std::uint8_t> pixels;
    int colors;
  };
  // Each case holds a pixel equal to the colour count, at the start, at the end or in between; the
  // code size is 8 throughout, so the limit comes from the colour count and not from the code
  // size.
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
  // A code size of 9 is refused with EGifError.
  EXPECT_THROW(encoder.Compress(out, 9, 512, pixels.data(), false, 1, 2), EGifError);
  // Nothing may be written before the refusal, not even the code-size byte.
  EXPECT_TRUE(out.Bytes().empty());
}

// A sink that takes a fixed number of bytes and then fails, as a full disk does.
class ShortSink final : public TGifOutput {
 public:
  // Accepts at most `room` bytes in total; once it is used up, Write returns fewer bytes than
  // asked, then 0.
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
  // Room values that fail on the first byte, the second, inside the data, and on the final byte
  // alone; each case must end in EGifError.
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
    // Values count up from 1 and wrap at 256, so a misplaced byte inside a block shows up.
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    TGifMemoryOutput out;
    {
      TGifWriter writer(out);
      // Uneven pieces must not change the block boundaries.
      std::size_t done = 0;
      // Writes pieces of 1, 2, 3 and more bytes, so block boundaries fall inside the pieces.
      for (std::size_t piece = 1; done < data.size(); ++piece) {
        const std::size_t n = std::min(piece, data.size() - done);
        writer.Write(data.data() + done, n);
        done += n;
      }
      // The expected output has no terminator, even for zero bytes, so Close only flushes the
      // partial block.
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

// Each string starts its own sub-blocks: "abc" gives a block of 3 on its own, the empty string
// gives nothing, and 300 bytes split into 255 and 45. A single 0 terminator ends the list.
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

// ---- Against a plain encoder written out step by step ----
// One code per dictionary miss, the code width growing after the code that needed it, the
// dictionary restarting with a clear code once code 4094 is taken, and the data cut into
// sub-blocks. The dictionary here is a std::map, so any difference lies in the coding rules,
// not in how codes are looked up.

struct ReferenceError {};

// A literal encoder. `clearsAt` records how many pixels had been read when the dictionary was
// restarted for being full.
class ReferenceLzw {
 public:
  // Sub-block stream as written: code-size byte, sub-blocks and, on success, the zero terminator.
  std::vector<std::uint8_t> out;
  // Pixel counts taken when the dictionary filled; FramesEndingAroundTheDictionaryRestart uses
  // them to choose frame lengths.
  std::vector<std::size_t> clearsAt;

  // Throws ReferenceError for a pixel outside the colour table, leaving `out` as far as it got
  // (the pending sub-block flushed, no terminator).
  void Compress(int dataBits, int colorCount, const std::uint8_t* data, bool interlaced, int height, int width) {
    // Code sizes of 0 or 1 are raised to 2.
    dataBits_ = dataBits <= 1 ? 2 : dataBits;
    initBits_ = dataBits_ + 1;
    colorCount_ = colorCount;
    data_ = data;
    interlaced_ = interlaced;
    height_ = height;
    width_ = width;
    out.push_back(static_cast<std::uint8_t>(dataBits_));
    bitSize_ = initBits_;
    // The largest code that fits in the current width: 511 at 9 bits.
    maxCode_ = (1 << bitSize_) - 1;
    clearCode_ = 1 << dataBits_;
    eofCode_ = clearCode_ + 1;
    bucket_ = 0;
    bucketBits_ = 0;
    // An interlaced frame counts one row at a time, since rows jump between passes; otherwise the
    // whole frame is one run. The long multiplication keeps width times height in range for large
    // frames.
    pixelsLeft_ = interlaced ? width : static_cast<long>(width) * height;
    row_ = 0;
    pass_ = 0;
    pixelPtr_ = data;
    try {
      // A null or empty frame skips DoCompress, so only the end code is written, with no clear
      // code in front of it.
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
  // A block is flushed as soon as it reaches 255 bytes, and dirty_ stops an empty block from being
  // flushed later.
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
    // The mask keeps only the bucketBits_ bits still pending and places the new code above them.
    // Clear 4 at 3 bits, pixel 0, then end 5 give 4 | 0 << 3 | 5 << 6 = 0x144, written as 0x44 and
    // then 0x01.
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
    // After the end code the last partial byte goes out padded with zeros.
    if (code == eofCode_) {
      while (bucketBits_ > 0) {
        BlockByte(static_cast<std::uint8_t>(bucket_ & 0xFF));
        bucket_ >>= 8;
        bucketBits_ -= 8;
      }
    }
    // The width changes only after the code is written, so a code that took the last slot at one
    // width still goes out at that width; the next code uses the wider one.
    if (freeEntry_ > maxCode_ || resetFlag_) {
      // After a clear code, which was written at the old width, the width drops back to the
      // initial size.
      if (resetFlag_) {
        bitSize_ = initBits_;
        maxCode_ = (1 << bitSize_) - 1;
        resetFlag_ = false;
      } else {
        ++bitSize_;
        // At 12 bits maxCode_ is 4096, beyond any freeEntry_ the encoder reaches, so the width
        // never grows past 12.
        maxCode_ = bitSize_ == 12 ? 4096 : (1 << bitSize_) - 1;
      }
    }
  }

  // The clear code is written before the map is emptied and freeEntry_ returns to clear + 2 (258
  // at code size 8).
  void Clear() {
    resetFlag_ = true;
    Output(clearCode_);
    dictionary_.clear();
    freeEntry_ = clearCode_ + 2;
  }

  // Called after each pixel is read. For an interlaced frame it moves to the next row in pass
  // order when a row is used up, and the loop skips passes that have no rows: height 3 gives rows
  // 0, 2, 1.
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

  // pixelsRead_ goes up before the range check, so a count includes the pixel being read.
  int ReadPixel() {
    const int p = *pixelPtr_++;
    ++pixelsRead_;
    if (p >= colorCount_) throw ReferenceError{};
    return p;
  }

  void DoCompress() {
    // The stream opens with a clear code at the initial width.
    Clear();
    int prefix = ReadPixel();
    while (NextPixel()) {
      const int p = ReadPixel();
      // Prefixes stay at or below 4094 and pixels below 256, so prefix << 8 | pixel is unique for
      // each pair and fits in an int.
      const int key = prefix << 8 | p;
      const auto found = dictionary_.find(key);
      if (found != dictionary_.end()) {
        prefix = found->second;
        continue;
      }
      // On a miss, the code for the longest string matched so far is written and matching starts
      // again from the new pixel.
      Output(prefix);
      prefix = p;
      // Codes 258 through 4094 are assigned; when freeEntry_ has reached 4095 the missed string is
      // not added and the dictionary restarts instead.
      if (freeEntry_ < 4095) {
        dictionary_[key] = freeEntry_++;
      } else {
        clearsAt.push_back(pixelsRead_);
        Clear();
      }
    }
    // The string still pending at the end of the data still needs its code.
    Output(prefix);
  }

  int dataBits_ = 0, initBits_ = 0, colorCount_ = 0, width_ = 0, height_ = 0;
  bool interlaced_ = false;
  // Start of the pixel data; interlaced row changes compute pixelPtr_ from it.
  const std::uint8_t* data_ = nullptr;
  const std::uint8_t* pixelPtr_ = nullptr;
  long pixelsLeft_ = 0;
  int row_ = 0, pass_ = 0;
  int bitSize_ = 0, maxCode_ = 0, clearCode_ = 0, eofCode_ = 0;
  // Set by Clear so the next width update resets the width instead of growing it.
  bool resetFlag_ = false;
  // Bits written but not yet sent as a byte, low bits first; bucketBits_ counts them.
  std::uint32_t bucket_ = 0;
  int bucketBits_ = 0;
  // The next code to assign; it is compared with maxCode_ to decide when the width grows.
  int freeEntry_ = 0;
  std::size_t pixelsRead_ = 0;
  std::map<int, int> dictionary_;
  std::vector<std::uint8_t> block_;
  // True while block_ holds bytes not yet written to out.
  bool dirty_ = false;
};

// Runs the reference encoder and returns its whole output.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& pixels, int width, int height, int dataBits,
                                    int colorCount, bool interlaced) {
  ReferenceLzw reference;
  reference.Compress(dataBits, colorCount, pixels.empty() ? nullptr : pixels.data(), interlaced, height, width);
  return reference.out;
}

enum class Fill { Noise, Runs, Ramp, Stripes };

// The same fill, size, colours and seed always give the same pixels.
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
        // The divisor is drawn again for every pixel, from 1 to 97.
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

// One frame for the byte comparison: pixel pattern, size, code size, colour count and interlacing.
struct CodeCase {
  const char* name;
  Fill fill;
  int width;
  int height;
  int dataBits;
  int colors;
  bool interlaced;
};

// Test names and failure messages show the case by its name.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class LzwAgainstReference : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LzwAgainstReference, SameBytes) {
  const CodeCase& c = GetParam();
  // The seed depends on the frame size, so cases of different sizes get different pixels.
  const auto pixels = MakePixels(c.fill, c.width, c.height, c.colors, static_cast<std::uint32_t>(c.width * 7 + c.height));
  const auto expected = Reference(pixels, c.width, c.height, c.dataBits, c.colors, c.interlaced);
  const auto actual = Encode(pixels, c.width, c.height, c.dataBits, c.colors, c.interlaced);
  // A size mismatch stops the test before a long byte-by-byte report.
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_EQ(actual, expected);
}

// The cases cover code sizes 1 to 8, colour counts below the code size's limit (3 of 4, 100 of
// 128, 216 of 256), interlaced frames, a single pixel, a single column and a single long row.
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
    // One row of 60000 pixels, long enough for noise to fill the dictionary at least twice.
    const auto all = MakePixels(Fill::Noise, 60000, 1, colors, 99);
    ReferenceLzw probe;
    // Only the restart positions are taken from this probe run; its output is thrown away.
    probe.Compress(dataBits, colors, all.data(), false, 1, static_cast<int>(all.size()));
    ASSERT_GE(probe.clearsAt.size(), 2u) << "the frame must fill the dictionary twice";
    for (const std::size_t clearAt : {probe.clearsAt[0], probe.clearsAt[1]}) {
      // Seven lengths around each restart, from three pixels before it to three after.
      for (std::size_t length = clearAt - 3; length <= clearAt + 3; ++length) {
        const std::vector<std::uint8_t> pixels(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const int width = static_cast<int>(length);
        EXPECT_EQ(Encode(pixels, width, 1, dataBits, colors, false), Reference(pixels, width, 1, dataBits, colors, false))
            << dataBits << " bits, " << length << " pixels";
      }
    }
  }
}

TEST(LzwEncoder, NoPixelsGiveOnlyTheEndCode) {
  const struct {
    int dataBits;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {1, {0x02, 0x01, 0x05, 0x00}},         // end code 5 at 3 bits
      {4, {0x04, 0x01, 0x11, 0x00}},         // end code 17 at 5 bits
      {8, {0x08, 0x02, 0x01, 0x01, 0x00}},   // end code 257 at 9 bits
  };
  // Both encoders must give the hand-worked bytes; for code size 8, end code 257 at 9 bits is
  // 0x101, which fills a 2-byte block.
  for (const auto& c : cases) {
    EXPECT_EQ(Encode({}, 0, 0, c.dataBits, 1 << c.dataBits, false), c.expected) << c.dataBits;
    EXPECT_EQ(Reference({}, 0, 0, c.dataBits, 1 << c.dataBits, false), c.expected) << c.dataBits;
  }
}

TEST(LzwAgainstReference, AColourErrorLeavesTheCodesSoFarInTheStream) {
  // The bad pixel sits after a little more than a sub-block of codes and inside the next one,
  // so a full block has left and a partial one is pending when the error strikes.
  for (const std::size_t badAt : {std::size_t{0}, std::size_t{1}, std::size_t{700}, std::size_t{2999}}) {
    auto pixels = MakePixels(Fill::Noise, 3000, 1, 200, 5);
    // The value 200 equals the colour count, so it is the smallest index out of range.
    pixels[badAt] = 200;
    ReferenceLzw reference;
    // The reference flushes its pending block and rethrows; bits still in its bucket are never
    // written.
    EXPECT_THROW(reference.Compress(8, 200, pixels.data(), false, 1, 3000), ReferenceError);
    TGifMemoryOutput out;
    TLZWEncoder encoder;
    try {
      encoder.Compress(out, 8, 200, pixels.data(), false, 1, 3000);
      ADD_FAILURE() << "pixel 200 of 200 colours was accepted at " << badAt;
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), "Color not in color table");
    }
    // The encoder must leave exactly what the reference leaves: the same blocks, with no
    // terminator.
    EXPECT_EQ(out.Bytes(), reference.out) << "bad pixel at " << badAt;
  }
}

TEST(LzwAgainstReference, AFailingSinkStillReportsTheColourError) {
  // The pending block cannot be written either; the caller must still learn why the frame stopped.
  auto pixels = MakePixels(Fill::Noise, 1000, 1, 16, 8);
  // The value 16 equals the colour count of 16.
  pixels[900] = 16;
  ReferenceLzw reference;
  EXPECT_THROW(reference.Compress(4, 16, pixels.data(), false, 1, 1000), ReferenceError);
  // Room for everything before the pending block, which then cannot leave.
  std::size_t lastBlock = 1;
  // Walks the length bytes from offset 1, past the code-size byte. lastBlock ends at the length
  // byte of the final block, which is also the number of bytes in front of it.
  for (std::size_t at = 1; at < reference.out.size(); at += 1 + reference.out[at]) lastBlock = at;
  ASSERT_GT(lastBlock, 1u) << "a full block must have left before the error";
  // Everything before the final block fits; that block's write then fails.
  ShortSink sink(lastBlock);
  TLZWEncoder encoder;
  try {
    encoder.Compress(sink, 4, 16, pixels.data(), false, 1, 1000);
    ADD_FAILURE() << "the bad pixel was accepted";
  } catch (const EGifError& error) {
    // The colour error must be the one reported, not the later write failure.
    EXPECT_STREQ(error.what(), "Color not in color table");
  }
}

TEST(LzwAgainstReference, TrueColourExportByteForByte) {
  // The whole export of a 24-bit picture, each part built on its own: header fields, the cube
  // table, the Floyd-Steinberg indexes coded by the reference encoder, the trailer.
  const int width = 97;
  const int height = 43;
  const auto rgb = NoiseRgb(width, height, 1234);
  platform::Bitmap picture(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) PutRgb(picture, x, y, rgb[static_cast<std::size_t>(y * width + x)]);

  // Signature and version, then the frame width and height as 16-bit little-endian values (97 and
  // 43 need no high byte), then three fixed screen-descriptor bytes.
  std::vector<std::uint8_t> expected{'G', 'I', 'F', '8', '7', 'a', width, 0, height, 0, 0x77, 0, 0};
  // Image descriptor at position (0, 0) with the frame's size; the 256 colour entries after it are
  // built below.
  expected.insert(expected.end(), {0x2C, 0, 0, 0, 0, width, 0, height, 0, 0x87});
  // Entries 0 to 215 form a 6×6×6 cube in steps of 51, with index = 36r + 6g + b: entry 43 is (51,
  // 51, 51). The remaining 40 entries are black.
  for (int i = 0; i < 256; ++i) {
    const bool cube = i < 216;
    expected.push_back(static_cast<std::uint8_t>(cube ? 51 * (i / 36) : 0));
    expected.push_back(static_cast<std::uint8_t>(cube ? 51 * (i / 6 % 6) : 0));
    expected.push_back(static_cast<std::uint8_t>(cube ? 51 * (i % 6) : 0));
  }
  // The dithered indexes come from the test support and are coded at code size 8 by the reference
  // encoder.
  const auto data = Reference(ReferenceFloydSteinberg(picture), width, height, 8, 256, false);
  expected.insert(expected.end(), data.begin(), data.end());
  // The file ends with the 0x3B trailer.
  expected.push_back(0x3B);
  EXPECT_EQ(encodeGif(picture), expected);
}

TEST(GifWriter, AnEmptyWriteAfterAFullBlockAddsNoEmptyBlock) {
  // A zero-length block ends the data for a decoder, so nothing may produce one before the end.
  std::vector<std::uint8_t> data(255);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  TGifMemoryOutput out;
  TGifWriter writer(out);
  writer.Write(data.data(), data.size());
  // A zero-length write reports 0 bytes taken and must not place an empty block after the full
  // one.
  EXPECT_EQ(writer.Write(data.data(), 0), 0u);
  writer.Close();
  std::vector<std::uint8_t> expected{255};
  expected.insert(expected.end(), data.begin(), data.end());
  // Only the single full block, with no terminator from Close.
  EXPECT_EQ(out.Bytes(), expected);
}

}  // namespace
}  // namespace qv32::gif
