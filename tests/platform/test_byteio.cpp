// Little-endian fields written and read one at a time; the expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/ByteIO.h"

namespace {

using qv32::platform::ByteReader;
using qv32::platform::ByteWriter;
using Bytes = std::vector<std::uint8_t>;

// Fields are appended in call order, multi-byte values little-endian. f80 writes the 8-byte
// mantissa with its explicit integer bit, then 2 bytes of sign and exponent. fixedText pads short
// text with the fill byte (0 when none is given) and cuts long text to the width.
TEST(ByteWriter, EveryFieldKindLittleEndian) {
  ByteWriter w;
  w.u8(0xAB);
  w.i8(-2);
  w.u16(0x1234);
  w.i16(-2);
  w.u32(0x12345678);
  w.i32(-2);
  w.f32(1.0f);
  w.f64(-2.0);
  w.f80(1.0L);
  w.f80(-2.5L);
  const std::uint8_t block[] = {9, 8, 7};
  w.raw(block);
  w.raw("xy", 2);
  w.fixedText("AB", 4);
  w.fixedText("ABCDEF", 4, ' ');
  w.fixedText("Z", 3, ' ');
  w.zeros(2);
  const Bytes expected{
      0xAB,
      0xFE,
      0x34, 0x12,
      0xFE, 0xFF,
      0x78, 0x56, 0x34, 0x12,
      0xFE, 0xFF, 0xFF, 0xFF,
      0x00, 0x00, 0x80, 0x3F,                          // 1.0f
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // -2.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F,  // 1.0: integer bit, exponent 16383
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xC0,  // -2.5 = -1.01b x 2^1
      9, 8, 7,
      'x', 'y',
      'A', 'B', 0, 0,
      'A', 'B', 'C', 'D',
      'Z', ' ', ' ',
      0, 0,
  };
  EXPECT_EQ(w.bytes(), expected);
  EXPECT_EQ(w.size(), expected.size());
  // take hands back the same bytes that bytes() showed.
  EXPECT_EQ(w.take(), expected);
}

TEST(ByteReader, ReadsBackEveryFieldKind) {
  const Bytes data{0xAB, 0xFE, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                   0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xC0, 'Q', 'V', '3', '2', 5, 6, 7};
  ByteReader r(data);
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(r.i8(), -2);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.u32(), 0x12345678u);
  EXPECT_EQ(r.i32(), -2);
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.f64(), -2.0);
  EXPECT_EQ(r.f80(), -2.5L);
  EXPECT_EQ(r.fixedText(4), "QV32");
  // The fields so far take 1+1+2+2+4+4+4+8+10+4 = 40 bytes, leaving 3 of the 43.
  EXPECT_EQ(r.position(), 40u);
  EXPECT_EQ(r.remaining(), 3u);
  std::uint8_t two[2] = {};
  EXPECT_TRUE(r.raw(two, 2));
  EXPECT_EQ(two[0], 5);
  EXPECT_EQ(two[1], 6);
  const auto last = r.view(1);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0], 7);
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.ok());
}

// A read longer than what is left returns the zero of its kind, moves the position to the end and
// sets the failed state. Every later read, even of a single byte, then gives 0.
TEST(ByteReader, ShortReadsFailReturnZeroAndAreRemembered) {
  const Bytes three{1, 2, 3};
  struct Case {
    const char* what;
    bool (*read)(ByteReader&);  // true when the value read is the zero of its kind
  };
  const Case cases[] = {
      {"u32", [](ByteReader& r) { return r.u32() == 0; }},
      {"i32", [](ByteReader& r) { return r.i32() == 0; }},
      {"f32", [](ByteReader& r) { return r.f32() == 0.0f; }},
      {"f64", [](ByteReader& r) { return r.f64() == 0.0; }},
      {"f80", [](ByteReader& r) { return r.f80() == 0.0L; }},
      {"fixedText", [](ByteReader& r) { return r.fixedText(4).empty(); }},
      {"view", [](ByteReader& r) { return r.view(4).empty(); }},
      {"skip", [](ByteReader& r) {
         r.skip(4);
         return true;
       }},
  };
  for (const Case& c : cases) {
    ByteReader r(three);
    EXPECT_TRUE(c.read(r)) << c.what;
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.remaining(), 0u) << c.what;
    // The bytes that are still there are not handed out after the failure.
    EXPECT_EQ(r.u8(), 0) << c.what;
    EXPECT_EQ(r.u16(), 0) << c.what;
    EXPECT_FALSE(r.ok()) << c.what;
  }
}

TEST(ByteReader, ShortRawCopiesNothing) {
  const Bytes three{1, 2, 3};
  ByteReader r(three);
  std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // A short raw read copies nothing into the buffer and returns false.
  EXPECT_FALSE(r.raw(out, 4));
  for (const std::uint8_t b : out) EXPECT_EQ(b, 0xEE);
  EXPECT_FALSE(r.ok());

  ByteReader exact(three);
  // Skipping exactly the remaining bytes succeeds. Only the next read past the end fails.
  exact.skip(3);
  EXPECT_TRUE(exact.ok());
  EXPECT_TRUE(exact.atEnd());
  EXPECT_EQ(exact.u8(), 0);
  EXPECT_FALSE(exact.ok());

  ByteReader empty(std::span<const std::uint8_t>{});
  // A zero-length read succeeds even on an empty source.
  EXPECT_TRUE(empty.raw(out, 0));
  EXPECT_TRUE(empty.ok());
}

// Each value must survive the 10 bytes unchanged, including the sign of zero, the largest value,
// the smallest normal value, the smallest subnormal value and negative infinity.
TEST(ExtendedBytes, EdgeValuesSurviveTheTenBytes) {
  const long double values[] = {0.0L,
                                -0.0L,
                                1.0L,
                                1.0L / 3.0L,
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(),
                                -std::numeric_limits<long double>::infinity(),
                                1e4930L};
  for (const long double v : values) {
    ByteWriter w;
    w.f80(v);
    ASSERT_EQ(w.size(), 10u);
    ByteReader r(w.bytes());
    const long double back = r.f80();
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  ByteWriter w;
  w.f80(std::numeric_limits<long double>::quiet_NaN());
  ByteReader r(w.bytes());
  // NaN never compares equal, so it is checked only with isnan.
  EXPECT_TRUE(std::isnan(r.f80()));

  std::uint8_t out[10];
  qv32::platform::storeExtended(-0.0L, out);
  // Negative zero is all zeros except the sign bit in the top byte.
  const std::uint8_t negativeZero[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], negativeZero[i]) << i;
}

}  // namespace
