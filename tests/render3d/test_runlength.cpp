// The run-length codecs against a plain reference coder written from the code rules: one code
// element per run, value in the high bits, run length - 1 in the low bits, runs capped at
// 2^bits, a 16-bit byte count in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "render3d/RunLength.h"

namespace {

using namespace qv32;
using Bytes = std::vector<std::uint8_t>;

// elemSize is the number of bytes per element; bits is the number of low run bits requested.
struct Config {
  std::int32_t elemSize;
  std::uint8_t bits;
};

// All-ones over elemSize bytes; for example, 3 gives 0xFFFFFF. Sizes of 4 and up are handled apart
// because 1u << 32 is undefined.
std::uint32_t widthMask(std::int32_t elemSize) {
  return elemSize >= 4 ? 0xFFFFFFFFu : (1u << (8 * elemSize)) - 1;
}

// Run bits are capped at the element width. For example, {1,12} gives 8 bits, mask 0xFF; {4,40}
// gives all ones; and {1,0} gives mask 0.
std::uint32_t lowMask(Config c) {
  const std::uint32_t bits = std::min<std::uint32_t>(c.bits, 8u * static_cast<std::uint32_t>(c.elemSize));
  return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// Little-endian. The 64-bit shift keeps shifts of 32 defined when a caller appends elemSize + 1
// bytes.
void append(Bytes& out, std::uint32_t v, std::int32_t elemSize) {
  for (std::int32_t i = 0; i < elemSize; ++i) out.push_back(static_cast<std::uint8_t>(std::uint64_t{v} >> (8 * i)));
}

Bytes rawOf(const std::vector<std::uint32_t>& values, std::int32_t elemSize) {
  Bytes raw;
  for (const std::uint32_t v : values) append(raw, v, elemSize);
  return raw;
}

// Counts each run from its start, independently of how the codec walks the elements.
Bytes referenceEncode(const std::vector<std::uint32_t>& values, Config c) {
  const std::uint32_t mask = lowMask(c);
  // The limit is 2^bits elements per run, held in 64 bits so an all-ones mask gives 2^32 without
  // wrapping.
  const std::uint64_t limit = std::uint64_t{mask} + 1;
  // Two placeholder bytes for the count N, which is filled in once the elements are written.
  Bytes out{0, 0};
  std::size_t start = 0;
  while (start < values.size()) {
    // Elements join a run when they agree outside the run bits.
    const std::uint32_t value = values[start] & ~mask;
    std::size_t end = start;
    while (end < values.size() && (values[end] & ~mask) == value && end - start < limit) ++end;
    // For example, with {1,6}, three 0x40 elements code as 0x40 | 2 = 0x42.
    append(out, value | static_cast<std::uint32_t>(end - start - 1), c.elemSize);
    start = end;
  }
  // N counts code bytes only, stored little-endian; bits above 16 are dropped by the casts.
  const std::size_t n = out.size() - 2;
  out[0] = static_cast<std::uint8_t>(n);
  out[1] = static_cast<std::uint8_t>(n >> 8);
  return out;
}

// The raw form the decoder must give: the values without their run bits, zero-padded.
Bytes expectedRaw(const std::vector<std::uint32_t>& values, Config c, std::size_t rawLength) {
  std::vector<std::uint32_t> cleared;
  for (const std::uint32_t v : values) cleared.push_back(v & ~lowMask(c));
  Bytes raw = rawOf(cleared, c.elemSize);
  raw.resize(rawLength, 0);
  return raw;
}

// The third field is the raw cell length in bytes.
TRleFormat formatOf(Config c, std::size_t count) {
  return {c.elemSize, c.bits, static_cast<std::int32_t>(count) * c.elemSize};
}

// Cells drawn from a few values so that runs form, with random run bits the coder must clear.
std::vector<std::uint32_t> randomCell(std::mt19937& rng, Config c, std::size_t count) {
  const std::uint32_t mask = lowMask(c);
  std::uniform_int_distribution<std::uint32_t> any;
  const std::vector<std::uint32_t> alphabet{0, any(rng) & ~mask, any(rng) & ~mask, widthMask(c.elemSize) & ~mask};
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> stay(0, 9);
  std::vector<std::uint32_t> cell;
  std::uint32_t current = alphabet[pick(rng)];
  for (std::size_t i = 0; i < count; ++i) {
    if (stay(rng) == 0) current = alphabet[pick(rng)];
    // The final mask keeps each value within elemSize bytes.
    cell.push_back((current | (any(rng) & mask)) & widthMask(c.elemSize));
  }
  return cell;
}

// Includes 0 run bits (every run is one element), bits equal to the width, and bits wider than the
// element (12 on bytes, 40 on 4-byte words) that must be capped.
const std::vector<Config> kGenericConfigs{{1, 0}, {1, 2}, {1, 6}, {1, 8}, {1, 12}, {2, 2}, {2, 8},
                                          {2, 16}, {3, 4}, {4, 2}, {4, 8}, {4, 32}, {4, 40}};

TEST(RleEncode, GenericCoderMatchesTheReferenceOnRandomCells) {
  std::mt19937 rng(20261212);
  for (const Config c : kGenericConfigs) {
    for (int trial = 0; trial < 60; ++trial) {
      // Between 1 and 400 elements per cell.
      const std::size_t count = 1 + rng() % 400;
      const std::vector<std::uint32_t> cell = randomCell(rng, c, count);
      const Bytes raw = rawOf(cell, c.elemSize);
      const std::optional<Bytes> code = RleEncode(formatOf(c, count), raw, static_cast<std::int32_t>(count));
      ASSERT_TRUE(code.has_value());
      ASSERT_EQ(*code, referenceEncode(cell, c)) << "size " << c.elemSize << " bits " << int(c.bits);
      const std::optional<Bytes> back = RleDecode(formatOf(c, count), *code);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, expectedRaw(cell, c, raw.size()));
    }
  }
}

struct FastCodec {
  Config config;
  TRleEncoder encode;
  TRleDecoder decode;
};

// Hand-written codecs for bytes with 6 run bits and words with 8 run bits.
const std::vector<FastCodec> kFastCodecs{{{1, 6}, &RleEncodeByte6, &RleDecodeByte6},
                                         {{2, 8}, &RleEncodeWord8, &RleDecodeWord8}};

TEST(RleFastCodecs, AgreeWithTheReferenceAndTheGenericCoder) {
  std::mt19937 rng(7);
  for (const FastCodec& f : kFastCodecs) {
    for (int trial = 0; trial < 200; ++trial) {
      const std::size_t count = 1 + rng() % 700;
      const std::vector<std::uint32_t> cell = randomCell(rng, f.config, count);
      const Bytes raw = rawOf(cell, f.config.elemSize);
      const TRleFormat format = formatOf(f.config, count);
      // Run bits set in the input must not leak into the run length.
      const std::optional<Bytes> code = f.encode(format, raw, static_cast<std::int32_t>(count));
      ASSERT_TRUE(code.has_value());
      ASSERT_EQ(*code, referenceEncode(cell, f.config));
      // The fast coder must also be byte-identical to the generic one.
      ASSERT_EQ(*code, *RleEncode(format, raw, static_cast<std::int32_t>(count)));
      const std::optional<Bytes> back = f.decode(format, *code);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, expectedRaw(cell, f.config, raw.size()));
      EXPECT_EQ(*back, *RleDecode(format, *code));
    }
  }
}

TEST(RleCodecs, WorkedExamples) {
  struct Case {
    Config config;
    std::vector<std::uint32_t> cell;
    Bytes code;
  };
  // First case: 0x40×3 gives 0x42, 0x00×2 gives 0x01 and 0xC0×1 gives 0xC0, so N = 3. Second: 70
  // zeros split into runs of 64 (0x3F) and 6 (0x05). Fourth: 0x0124 and 0x0127 agree outside 2
  // bits, so a run of 3 gives 0x0126, stored as 26 01. Fifth: the low two bits are already 0, so
  // the element is unchanged.
  const std::vector<Case> cases{
      {{1, 6}, {0x40, 0x40, 0x40, 0x00, 0x00, 0xC0}, {0x03, 0x00, 0x42, 0x01, 0xC0}},
      {{1, 6}, std::vector<std::uint32_t>(70, 0), {0x02, 0x00, 0x3F, 0x05}},
      {{2, 8}, {0xFE00, 0xFE00, 0xFE00}, {0x02, 0x00, 0x02, 0xFE}},
      {{2, 2}, {0x0124, 0x0124, 0x0127}, {0x02, 0x00, 0x26, 0x01}},
      {{4, 2}, {0x12345678}, {0x04, 0x00, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const Case& k : cases) {
    const Bytes raw = rawOf(k.cell, k.config.elemSize);
    const TRleFormat format = formatOf(k.config, k.cell.size());
    const TRleCodec codec = SelectRleCodec(k.config.elemSize, k.config.bits);
    EXPECT_EQ(codec.encode(format, raw, static_cast<std::int32_t>(k.cell.size())), k.code);
    EXPECT_EQ(RleEncode(format, raw, static_cast<std::int32_t>(k.cell.size())), k.code);
    EXPECT_EQ(codec.decode(format, k.code), expectedRaw(k.cell, k.config, raw.size()));
  }
}

// With 6 bits a run holds at most 64, so 129 elements of 0xC0 give 64 + 64 + 1, coded as 0xFF,
// 0xFF, 0xC0. With {4,8}, 300 elements give 256 (0xFF) + 44 (0x2B). {1,0} allows one element per
// run.
TEST(RleCodecs, RunsAtTheirLimits) {
  struct Case {
    Config config;
    std::uint32_t value;
    std::size_t count;
    std::vector<std::uint32_t> elements;  // expected code elements
  };
  const std::vector<Case> cases{
      {{1, 6}, 0x80, 1, {0x80}},
      {{1, 6}, 0x80, 63, {0xBE}},
      {{1, 6}, 0x80, 64, {0xBF}},
      {{1, 6}, 0x80, 65, {0xBF, 0x80}},
      {{1, 6}, 0xC0, 129, {0xFF, 0xFF, 0xC0}},
      {{2, 8}, 0xFE00, 256, {0xFEFF}},
      {{2, 8}, 0xFE00, 257, {0xFEFF, 0xFE00}},
      {{2, 8}, 0x0100, 1, {0x0100}},
      {{2, 2}, 0x0C, 4, {0x0F}},
      {{2, 2}, 0x0C, 5, {0x0F, 0x0C}},
      {{1, 0}, 0x55, 3, {0x55, 0x55, 0x55}},
      {{4, 8}, 0xABCDEF00, 300, {0xABCDEFFF, 0xABCDEF2B}},
  };
  for (const Case& k : cases) {
    const std::vector<std::uint32_t> cell(k.count, k.value);
    const Bytes raw = rawOf(cell, k.config.elemSize);
    // Only the low count byte is set, which holds because every expected code here is under 256
    // bytes.
    Bytes expected{static_cast<std::uint8_t>(k.elements.size() * k.config.elemSize), 0};
    for (const std::uint32_t e : k.elements) append(expected, e, k.config.elemSize);
    const TRleFormat format = formatOf(k.config, k.count);
    const TRleCodec codec = SelectRleCodec(k.config.elemSize, k.config.bits);
    EXPECT_EQ(codec.encode(format, raw, static_cast<std::int32_t>(k.count)), expected)
        << k.count << " x " << k.value;
    // The values have clear run bits, so decoding must give back the raw input exactly.
    EXPECT_EQ(codec.decode(format, expected), raw);
  }
}

TEST(RleCodecs, AlternatingValuesTakeOneCodeElementEach) {
  for (const FastCodec& f : kFastCodecs) {
    std::vector<std::uint32_t> cell;
    // Gives 0x40 for bytes and 0x4000 for words, so neighbours always differ outside the run bits.
    // Each element becomes one code element, and the code is the raw size plus 2.
    for (int i = 0; i < 100; ++i) cell.push_back(i % 2 == 0 ? 0x4000u >> (16 - 8 * f.config.elemSize) : 0);
    const Bytes raw = rawOf(cell, f.config.elemSize);
    const std::optional<Bytes> code = f.encode(formatOf(f.config, cell.size()), raw, 100);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->size(), raw.size() + 2);
    EXPECT_EQ((*code)[0] | ((*code)[1] << 8), static_cast<int>(raw.size()));
  }
}

TEST(RleEncoders, RefuseWhatTheyCannotCode) {
  const Bytes three(3, 0);
  for (const TRleEncoder encode : {&RleEncode, &RleEncodeByte6}) {
    // A raw length of 3 bytes cannot hold 4 elements, and a negative count is refused.
    EXPECT_FALSE(encode({1, 6, 3}, three, 4)) << "more elements than the raw bytes hold";
    EXPECT_FALSE(encode({1, 6, 3}, three, -1));
  }
  // 2 word elements need 4 bytes but only 3 are given.
  EXPECT_FALSE(RleEncodeWord8({2, 8, 4}, three, 2));
  EXPECT_FALSE(RleEncodeByte6({2, 8, 2}, three, 1)) << "a fast coder serves one element size only";
  EXPECT_FALSE(RleEncodeWord8({1, 6, 2}, three, 1));
  // Element sizes 0 and 5 fall outside 1..4 and are refused.
  EXPECT_FALSE(RleEncode({0, 6, 0}, three, 1));
  EXPECT_FALSE(RleEncode({5, 6, 0}, three, 0));
  // 32768 bytes of alternating values need 32768 bytes of code elements: more than N can say.
  Bytes alternating(32768);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 == 0 ? 0x40 : 0x80;
  EXPECT_FALSE(RleEncodeByte6({1, 6, 32768}, alternating, 32768));
  EXPECT_FALSE(RleEncode({1, 6, 32768}, alternating, 32768));
  const std::optional<Bytes> fits = RleEncodeByte6({1, 6, 32767}, alternating, 32767);
  ASSERT_TRUE(fits.has_value());
  EXPECT_EQ(fits->size(), 32769u);
  // An empty row codes as N = 0.
  EXPECT_EQ(RleEncode({1, 6, 0}, {}, 0), (Bytes{0, 0}));
}

struct DecoderUnderTest {
  Config config;
  TRleDecoder decode;
};

// Each fast decoder runs next to the generic one on the same configuration, plus the generic
// decoder on 4-byte elements.
const std::vector<DecoderUnderTest> kDecoders{{{1, 6}, &RleDecodeByte6}, {{1, 6}, &RleDecode},
                                              {{2, 8}, &RleDecodeWord8}, {{2, 8}, &RleDecode},
                                              {{4, 2}, &RleDecode}};

TEST(RleDecoders, RefuseDamagedCodesWithoutTouchingForeignMemory) {
  for (const DecoderUnderTest& d : kDecoders) {
    const std::int32_t s = d.config.elemSize;
    const std::int32_t rawLength = 3 * s;  // three elements
    Bytes longRun{static_cast<std::uint8_t>(s), 0};
    // The maximum run for each decoder: 64 for {1,6}, 256 for {2,8} and 4 for {4,2}.
    append(longRun, lowMask(d.config), s);  // one run of 2^bits (at least 4) elements into a cell of 3
    Bytes oneTooMany{static_cast<std::uint8_t>(2 * s), 0};
    append(oneTooMany, 2, s);  // 3 elements
    append(oneTooMany, 0, s);  // and a fourth
    Bytes twoRunsOf3{static_cast<std::uint8_t>(2 * s), 0};
    append(twoRunsOf3, 2, s);
    append(twoRunsOf3, 2, s);
    Bytes truncated{static_cast<std::uint8_t>(2 * s), 0};
    append(truncated, 0, s);
    Bytes halfElement{static_cast<std::uint8_t>(s + 1), 0};
    append(halfElement, 0, s + 1);
    // No count; half a count; N = 65535 with no data; and N = 32768, one past the largest count
    // the encoders accept.
    const std::vector<Bytes> damaged{{}, {0x01}, {0xFF, 0xFF}, {0x00, 0x80}, longRun, oneTooMany, twoRunsOf3, truncated};
    for (const Bytes& code : damaged) {
      EXPECT_FALSE(d.decode({s, d.config.bits, rawLength}, code)) << "size " << s << " code bytes " << code.size();
    }
    // For s = 1, s + 1 bytes are still whole elements, so this check only applies to wider
    // elements.
    if (s > 1) {
      EXPECT_FALSE(d.decode({s, d.config.bits, rawLength}, halfElement)) << "N not whole elements";
    }
    // A negative raw length is refused even for an empty code.
    EXPECT_FALSE(d.decode({s, d.config.bits, -1}, Bytes{0, 0}));
  }
}

TEST(RleDecoders, ShortCodesLeaveTheRestZeroAndTrailingBytesAreIgnored) {
  for (const DecoderUnderTest& d : kDecoders) {
    const std::int32_t s = d.config.elemSize;
    // 0xC0 in the top byte leaves the run bits clear for every configuration here; value | 1 codes
    // a run of 2.
    const std::uint32_t value = 0xC0u << (8 * (s - 1));
    Bytes code{static_cast<std::uint8_t>(s), 0};
    append(code, value | 1, s);  // two elements
    code.push_back(0xEE);        // beyond N
    const std::optional<Bytes> raw = d.decode({s, d.config.bits, 5 * s}, code);
    ASSERT_TRUE(raw.has_value());
    Bytes expected;
    append(expected, value, s);
    append(expected, value, s);
    expected.resize(static_cast<std::size_t>(5 * s), 0);
    EXPECT_EQ(*raw, expected);
    // N = 0 decodes to an all-zero cell of the requested length.
    EXPECT_EQ(d.decode({s, d.config.bits, 3 * s}, Bytes{0, 0}), Bytes(static_cast<std::size_t>(3 * s), 0));
  }
}

TEST(RleDecoders, RandomBytesNeverEscapeTheCell) {
  std::mt19937 rng(99);
  for (const DecoderUnderTest& d : kDecoders) {
    for (int trial = 0; trial < 3000; ++trial) {
      // Between 0 and 23 random bytes.
      Bytes code(rng() % 24);
      for (std::uint8_t& b : code) b = static_cast<std::uint8_t>(rng());
      if (code.size() >= 2 && trial % 2 == 0) {  // plausible counts reach the run checks
        // Makes N a whole number of elements within the bytes present, so the decoder gets past
        // the count checks to the runs.
        code[0] = static_cast<std::uint8_t>((code.size() - 2) / d.config.elemSize * d.config.elemSize);
        code[1] = 0;
      }
      // Between 0 and 39 elements of raw length.
      const std::int32_t rawLength = static_cast<std::int32_t>(rng() % 40) * d.config.elemSize;
      const std::optional<Bytes> raw = d.decode({d.config.elemSize, d.config.bits, rawLength}, code);
      if (raw) {
        // Any code that is accepted must yield exactly rawLength bytes.
        EXPECT_EQ(raw->size(), static_cast<std::size_t>(rawLength));
      }
    }
  }
}

TEST(SelectRleCodec, FastCodecsOnlyForTheirConfiguration) {
  EXPECT_EQ(SelectRleCodec(1, 6).encode, &RleEncodeByte6);
  EXPECT_EQ(SelectRleCodec(1, 6).decode, &RleDecodeByte6);
  EXPECT_EQ(SelectRleCodec(2, 8).encode, &RleEncodeWord8);
  EXPECT_EQ(SelectRleCodec(2, 8).decode, &RleDecodeWord8);
  // Configurations that differ from the fast ones in size or bits fall back to the generic coder.
  for (const Config c : std::vector<Config>{{1, 8}, {2, 6}, {2, 2}, {4, 8}, {1, 0}}) {
    EXPECT_EQ(SelectRleCodec(c.elemSize, c.bits).encode, &RleEncode);
    EXPECT_EQ(SelectRleCodec(c.elemSize, c.bits).decode, &RleDecode);
  }
}

}  // namespace
