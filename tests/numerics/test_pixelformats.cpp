// Colour packing, row layout, pixel-row conversion and the palette helpers, on small fixtures
// whose expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "numerics/QV32Glob.h"
#include "platform/MemoryPaintBox.h"

namespace {

using namespace qv32;
using Bytes = std::vector<std::uint8_t>;

// Keeps ScreenColorMode as each test found it.
class PixelFormats : public ::testing::Test {
 protected:
  // Tests that change the global ScreenColorMode get it restored in TearDown, since modes outside
  // the known range are shown below to follow it.
  void SetUp() override { saved_ = ScreenColorMode; }
  void TearDown() override { ScreenColorMode = saved_; }

 private:
  std::int32_t saved_ = 0;
};

// Red, green and blue each keep their top 5 bits, at bits 11-15, 6-10 and 0-4, and bit 5 stays
// clear. White gives (31<<11)|(31<<6)|31 = 0xFFDF; unpacking puts the fields back with three zero
// bits below each, so 0xF8.
TEST(ColorPacking, NamedValues) {
  EXPECT_EQ(ColorTo16(0x00FFFFFF), 0xFFDF);
  EXPECT_EQ(Color16ToColor(0xFFDF), 0x00F8F8F8u);
  EXPECT_EQ(Color16ToColor(0x0020), 0u);  // bit 5 carries nothing
  EXPECT_EQ(ColorTo16(0x00FF0000), 0xF800);
  EXPECT_EQ(ColorTo16(0x0000FF00), 0x07C0);
  EXPECT_EQ(ColorTo16(0x000000FF), 0x001F);
  EXPECT_EQ(ColorTo16(0x00080808), 0x0841);
  EXPECT_EQ(ColorTo16(0xFF070707), 0x0000);  // low 3 bits and the top byte are dropped
}

// All 65536 words are checked. Unpacking must place each field, and packing the result must return
// the word with bit 5 cleared, the one bit unpacking ignores.
TEST(ColorPacking, EveryWordAgainstItsBitFields) {
  for (std::uint32_t w = 0; w <= 0xFFFF; ++w) {
    const std::uint32_t red = (w >> 11) & 31;
    const std::uint32_t green = (w >> 6) & 31;
    const std::uint32_t blue = w & 31;
    const std::uint32_t expected = (red << 19) | (green << 11) | (blue << 3);
    ASSERT_EQ(Color16ToColor(static_cast<std::uint16_t>(w)), expected) << w;
    ASSERT_EQ(ColorTo16(expected), w & ~0x20u) << w;
  }
}

// Row lengths are 32-bit values: widths no picture has wrap modulo 2^32 instead of overflowing.
TEST_F(PixelFormats, HugeWidthsWrapRowBytesToThirtyTwoBits) {
  struct Case {
    TColorMode mode;
    std::int32_t width;
    std::int64_t exact;  // padding + width x bytes per pixel, not yet cut to 32 bits
  };
  const Case cases[] = {
      {4, 0x20000000, 0x80000000LL},             // 2^31
      {4, 0x40000000, 0x100000000LL},            // 2^32
      {3, 0x2AAAAAAB, 3LL * 0x2AAAAAAB + 3},     // 0x80000001 bytes, 3 padding
      {2, std::numeric_limits<std::int32_t>::max(), 2LL * 0x7FFFFFFF + 2},
  };
  for (const Case& c : cases) {
    // Keeping the low 32 bits and reading them as signed gives the expected wrapped value.
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.exact & 0xFFFFFFFFLL));
    EXPECT_EQ(RowBytes(c.mode, c.width), wrapped) << c.mode << ',' << c.width;
  }
}

// Rows are padded to a multiple of 4 bytes: mode 3 width 5 is 15 bytes plus 1, mode 1 width 5 is 5
// plus 3. Modes 1 to 4 use that many bytes per pixel, 0 and -1 use 2, and 5 or -2 take the
// screen's mode 4 set above.
TEST_F(PixelFormats, RowPaddingAndRowBytes) {
  ScreenColorMode = 4;
  struct Case {
    TColorMode mode;
    std::int32_t width, padding, bytes, bpp;
  };
  const Case cases[] = {
      {1, 5, 3, 8, 1},  {2, 3, 2, 8, 2},  {3, 5, 1, 16, 3}, {0, 3, 2, 8, 2},  {-1, 3, 2, 8, 2},
      {4, 7, 0, 28, 4}, {1, 0, 0, 0, 1},  {1, 4, 0, 4, 1},  {3, 1, 1, 4, 3},  {2, 1, 2, 4, 2},
      {5, 3, 0, 12, 4}, {-2, 3, 0, 12, 4},  // outside -1..4: the screen's mode
  };
  for (const Case& c : cases) {
    // The value -99 shows whether RowPadding wrote the pixel size at all.
    std::int32_t bpp = -99;
    EXPECT_EQ(RowPadding(c.mode, c.width, &bpp), c.padding) << c.mode << ',' << c.width;
    EXPECT_EQ(bpp, c.bpp) << c.mode;
    EXPECT_EQ(RowBytes(c.mode, c.width), c.bytes) << c.mode << ',' << c.width;
  }
  // A negative width gives -1 for every mode from -3 to 6, yet the pixel size is still written.
  for (TColorMode m = -3; m <= 6; ++m) {
    std::int32_t bpp = -99;
    EXPECT_EQ(RowPadding(m, -1, &bpp), -1) << m;
    EXPECT_NE(bpp, -99) << "the pixel size is reported also for a negative width";
  }
}

// With screen mode 2, width 3 is 6 bytes plus 2. With screen mode 1, width 5 is 5 bytes plus 3
// padding.
TEST_F(PixelFormats, OutOfRangeModesFollowTheScreen) {
  ScreenColorMode = 2;
  EXPECT_EQ(RowBytes(5, 3), 8);
  EXPECT_EQ(RowBytes(-2, 3), 8);
  ScreenColorMode = 1;
  EXPECT_EQ(RowBytes(5, 5), 8);
  EXPECT_EQ(RowPadding(-7, 5), 3);
}

// Each field follows its own rule of i, so a swapped field shows up in the bytes; i*7 wraps modulo
// 256 through the cast.
TPalette256 samplePalette() {
  TPalette256 p;
  for (std::size_t i = 0; i < 256; ++i)
    p.entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7),
                    static_cast<std::uint8_t>(i % 3)};
  return p;
}

// The record is 1028 bytes: version and count as little-endian 16-bit words, then each entry as
// red, green, blue, flags.
TEST(Palette256, BytesLaidOutFieldByField) {
  TPalette256 p = samplePalette();
  p.version = 0x0102;
  const Bytes bytes = p.toBytes();
  ASSERT_EQ(bytes.size(), 1028u);
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], 0x00);  // 256 entries, little-endian
  EXPECT_EQ(bytes[3], 0x01);
  for (std::size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(bytes[4 + 4 * i], i & 0xFF);
    ASSERT_EQ(bytes[5 + 4 * i], (255 - i) & 0xFF);
    ASSERT_EQ(bytes[6 + 4 * i], (i * 7) & 0xFF);
    ASSERT_EQ(bytes[7 + 4 * i], i % 3);
  }
  const auto back = TPalette256::fromBytes(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, p);
  // value() reads the four bytes as a little-endian word, so red is the low byte and flags the
  // high one.
  EXPECT_EQ(p.entries[1].value(), 0x0107FE01u);  // red 1, green 254, blue 7, flags 1
}

// fromBytes accepts exactly 1028 bytes; one byte short or one extra gives nothing.
TEST(Palette256, ShortOrLongInputIsRefused) {
  const Bytes bytes = samplePalette().toBytes();
  EXPECT_FALSE(TPalette256::fromBytes(std::span(bytes).first(1027)).has_value());
  Bytes longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(TPalette256::fromBytes(longer).has_value());

  // A read that runs out leaves the reader failed and the record untouched: neither the version
  // nor any entry is partly written.
  TPalette256 untouched;
  untouched.version = 7;
  platform::ByteReader shortReader{std::span(bytes).first(1000)};
  EXPECT_FALSE(untouched.read(shortReader));
  EXPECT_FALSE(shortReader.ok());
  EXPECT_EQ(untouched.version, 7);
  EXPECT_EQ(untouched.entries[0], TPaletteEntry{});
}

// Only entries 0 to 235 are searched, comparing red, green and blue by their top 5 bits. The first
// match wins, and with none the result is 235. 0x00408010 matches entry 10, since 0x47>>3 =
// 0x40>>3 = 8 and 0x11>>3 = 0x10>>3 = 2, and entry 20 comes later.
TEST(PaletteSearch, FirstEntryEqualInTheTopFiveBits) {
  TPaletteEntries pal{};
  for (auto& e : pal) e = {1, 2, 3, 0};  // all equal to black in the top 5 bits
  pal[0] = {200, 200, 200, 0};
  pal[10] = {0x47, 0x80, 0x11, 0x55};  // flags never count
  pal[20] = {0x40, 0x87, 0x17, 0};     // same colour in the top 5 bits, later
  pal[236] = {0x10, 0x20, 0x30, 0};    // beyond the searched entries
  EXPECT_EQ(FindPaletteIndex(pal, 0x00408010), 10);
  EXPECT_EQ(FindPaletteIndex(pal, 0x00478717), 10);
  // Entry 0 is not black in its top bits, so black finds entry 1.
  EXPECT_EQ(FindPaletteIndex(pal, 0x00000000), 1);
  EXPECT_EQ(FindPaletteIndex(pal, 0x00CFCFCF), 0);
  EXPECT_EQ(FindPaletteIndex(pal, 0x00102030), 235) << "entry 236 must not be found";
  EXPECT_EQ(FindPaletteIndex(pal, 0x00FFFFFF), 235);
}

// Destinations are filled with this byte first, so bytes a conversion skips, such as row padding,
// stay visible.
constexpr std::uint8_t kUnwritten = 0xAA;

// Entries 0..2 of the conversion fixtures; the rest stay black.
TPaletteEntries fixturePalette() {
  TPaletteEntries pal{};
  pal[0] = {255, 255, 255, 0};
  pal[1] = {8, 16, 24, 9};
  pal[2] = {7, 255, 0, 0};
  for (std::size_t i = 3; i < 256; ++i) pal[i] = {1, 1, 1, 0};
  return pal;
}

// The source padding bytes are 0x77, so copying them into the destination would show.
struct ConversionCase {
  const char* name;
  TColorMode from, to;
  Bytes source;    // two rows of three pixels, padded
  Bytes expected;  // kUnwritten where the conversion must not write
};

// In "1 to 2", index 1 {8, 16, 24} packs to (1<<11)|(2<<6)|3 = 0x0883, stored low byte first as 83
// 08. True-colour pixels are blue, green, red, 0, each keeping its top 5 bits, so white becomes F8
// F8 F8. In "4 to 1", bytes 1F 17 0F give red 1, green 2, blue 3 in the top bits and so entry 1.
std::vector<ConversionCase> conversionCases() {
  const std::uint8_t U = kUnwritten;
  return {
      {"1 to 2", 1, 2,
       {0, 1, 2, 0x77, 2, 1, 0, 0x77},
       {0xDF, 0xFF, 0x83, 0x08, 0xC0, 0x07, U, U, 0xC0, 0x07, 0x83, 0x08, 0xDF, 0xFF, U, U}},
      {"1 to 4", 1, 4,
       {0, 1, 2, 0x77, 2, 2, 1, 0x77},
       {0xF8, 0xF8, 0xF8, 0, 0x18, 0x10, 0x08, 0, 0x00, 0xF8, 0x00, 0,
        0x00, 0xF8, 0x00, 0, 0x00, 0xF8, 0x00, 0, 0x18, 0x10, 0x08, 0}},
      {"2 to 4", 2, 4,
       {0xDF, 0xFF, 0x20, 0x00, 0x41, 0x08, 0x77, 0x77, 0x00, 0xF8, 0xC0, 0x07, 0x1F, 0x00, 0x77, 0x77},
       {0xF8, 0xF8, 0xF8, 0, 0, 0, 0, 0, 0x08, 0x08, 0x08, 0,
        0, 0, 0xF8, 0, 0, 0xF8, 0, 0, 0xF8, 0, 0, 0}},
      {"4 to 2", 4, 2,
       {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x07, 0x07, 0, 0x08, 0x08, 0x08, 0,
        0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0xFF, 0x00, 0x00, 0},
       {0xDF, 0xFF, 0x00, 0x00, 0x41, 0x08, U, U, 0x00, 0xF8, 0xC0, 0x07, 0x1F, 0x00, U, U}},
      // To palette mode: the first entry with the same top 5 bits, else 235.
      {"2 to 1", 2, 1,
       {0xDF, 0xFF, 0x83, 0x08, 0xC0, 0x07, 0x77, 0x77, 0x1F, 0x00, 0x41, 0x08, 0x00, 0x00, 0x77, 0x77},
       {0, 1, 2, U, 235, 235, 3, U}},
      {"4 to 1", 4, 1,
       {0xFF, 0xFF, 0xFF, 0, 0x1F, 0x17, 0x0F, 0, 0x06, 0xFF, 0x00, 0,
        0x00, 0x00, 0xFF, 0, 0x01, 0x01, 0x01, 0, 0x11, 0x11, 0x11, 0},
       {0, 1, 2, U, 235, 3, 235, U}},
  };
}

// The trailing 0xEE sits after the rows, so the reader's position proves the conversion read the
// padded rows and stopped there.
TEST(ConvertPixelRows, FromAnOpenFileEveryPair) {
  const TPaletteEntries pal = fixturePalette();
  for (const ConversionCase& c : conversionCases()) {
    Bytes destination(c.expected.size(), kUnwritten);
    Bytes file = c.source;
    file.push_back(0xEE);  // what follows the picture
    platform::ByteReader reader(file);
    EXPECT_TRUE(ConvertPixelRows(destination, pal, MakePoint(3, 2), c.from, c.to, reader)) << c.name;
    EXPECT_EQ(destination, c.expected) << c.name;
    EXPECT_EQ(reader.position(), c.source.size()) << c.name << ": exactly the picture's rows are read";
  }
}

// The same cases, with both modes negated and the rows taken from a span, must give the same
// bytes.
TEST(ConvertPixelRows, FromMemoryWithNegatedModes) {
  const TPaletteEntries pal = fixturePalette();
  for (const ConversionCase& c : conversionCases()) {
    Bytes destination(c.expected.size(), kUnwritten);
    EXPECT_TRUE(ConvertPixelRows(destination, pal, MakePoint(3, 2), -c.from, -c.to, std::span<const std::uint8_t>(c.source)))
        << c.name;
    EXPECT_EQ(destination, c.expected) << c.name;
  }
}

// Pairs that are not converted still advance the reader by two padded rows: mode 4 reads 2 x 12,
// mode 3 reads 2 x (9 + 3), mode 0 reads 2 x 8. The 8-byte destination shows that nothing is
// written.
TEST(ConvertPixelRows, PairsWithoutConversionOnlyConsumeTheRows) {
  const TPaletteEntries pal = fixturePalette();
  struct Case {
    TColorMode from, to;
    std::size_t consumed;  // two rows of width 3
  };
  for (const Case& c : {Case{2, 2, 16}, Case{1, 1, 8}, Case{4, 4, 24}, Case{3, 1, 24}, Case{1, 3, 8}, Case{0, 4, 16}}) {
    const Bytes file(40, 0x5A);
    platform::ByteReader reader(file);
    Bytes destination(8, kUnwritten);  // too small for any real conversion: nothing may be written
    EXPECT_TRUE(ConvertPixelRows(destination, pal, MakePoint(3, 2), c.from, c.to, reader)) << c.from << "->" << c.to;
    EXPECT_EQ(reader.position(), c.consumed) << c.from << "->" << c.to;
    EXPECT_EQ(destination, Bytes(8, kUnwritten));
  }
}

// The first row converts. The missing second row makes the call fail and leaves the rest of the
// destination as it was, for a reader and a span alike.
TEST(ConvertPixelRows, ShortSourceIsReportedAndStopsAtTheMissingRow) {
  const TPaletteEntries pal = fixturePalette();
  const Bytes oneRowAndABit{0, 1, 2, 0, 2};  // the second row is cut
  Bytes destination(16, kUnwritten);
  platform::ByteReader reader(oneRowAndABit);
  EXPECT_FALSE(ConvertPixelRows(destination, pal, MakePoint(3, 2), 1, 2, reader));
  EXPECT_FALSE(reader.ok());
  const Bytes firstRowOnly{0xDF, 0xFF, 0x83, 0x08, 0xC0, 0x07, kUnwritten, kUnwritten,
                           kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten};
  EXPECT_EQ(destination, firstRowOnly);

  Bytes again(16, kUnwritten);
  EXPECT_FALSE(ConvertPixelRows(again, pal, MakePoint(3, 2), -1, -2, std::span<const std::uint8_t>(oneRowAndABit)));
  EXPECT_EQ(again, firstRowOnly);
}

// Two rows of 8 bytes need 16, so a 15-byte destination is refused before anything is written; a
// negative width is refused too.
TEST(ConvertPixelRows, RefusesADestinationTooSmallForTheRows) {
  const TPaletteEntries pal = fixturePalette();
  const Bytes source{0, 1, 2, 0, 2, 1, 0, 0};
  Bytes destination(15, kUnwritten);  // 16 needed
  platform::ByteReader reader(source);
  EXPECT_FALSE(ConvertPixelRows(destination, pal, MakePoint(3, 2), 1, 2, reader));
  EXPECT_EQ(destination, Bytes(15, kUnwritten));
  Bytes none;
  EXPECT_FALSE(ConvertPixelRows(none, pal, MakePoint(-1, 2), -1, -4, std::span<const std::uint8_t>(source)));
}

TEST(ConvertPixelRows, PaletteRoundTripLandsOnTheFirstEqualEntry) {
  TPaletteEntries pal{};
  for (std::size_t i = 0; i < 256; ++i) pal[i] = {static_cast<std::uint8_t>(i), 0, 0, 0};
  // 256 indexes in one row: index i has red i, so it comes back as i with its low 3 bits clear,
  // and indexes 236..255 whose colours start at 232 come back as 232, those from 240 on as 235.
  Bytes indexes(256);
  for (std::size_t i = 0; i < 256; ++i) indexes[i] = static_cast<std::uint8_t>(i);
  Bytes trueColor(256 * 4, kUnwritten);
  ASSERT_TRUE(ConvertPixelRows(trueColor, pal, MakePoint(256, 1), -1, -4, std::span<const std::uint8_t>(indexes)));
  Bytes back(256, kUnwritten);
  ASSERT_TRUE(ConvertPixelRows(back, pal, MakePoint(256, 1), -4, -1, std::span<const std::uint8_t>(trueColor)));
  for (std::size_t i = 0; i < 256; ++i) {
    // i & ~7 is the first index whose red shares the top 5 bits of i, since entry j has red j.
    const std::size_t topBits = i & ~std::size_t{7};
    const std::size_t expected = topBits <= 235 ? topBits : 235;
    ASSERT_EQ(back[i], expected) << i;
  }
}

// Bits per pixel follow the mode: 1 gives 8, 2 gives 16, 4 gives 32, and -1, 0 and 3 give 24.
// Modes 5 and -2 take screen mode 2, so 16 bits. Width and height stay as they were.
TEST_F(PixelFormats, SetBitmapColorMode) {
  SetBitmapColorMode(nullptr, 1);  // no bitmap: nothing happens
  struct Case {
    TColorMode mode;
    std::int32_t bppAfter;
  };
  ScreenColorMode = 2;
  for (const Case& c : {Case{1, 8}, Case{2, 16}, Case{4, 32}, Case{-1, 24}, Case{0, 24}, Case{3, 24}, Case{5, 16},
                        Case{-2, 16}}) {
    platform::Bitmap bitmap(3, 2, 24);
    SetBitmapColorMode(&bitmap, c.mode);
    EXPECT_EQ(bitmap.bitsPerPixel(), c.bppAfter) << c.mode;
    EXPECT_EQ(bitmap.width(), 3);
    EXPECT_EQ(bitmap.height(), 2);
  }
}

// Screen mode 4 makes each expected row 3 x 4 = 12 bytes, the length the copied rows are checked
// against.
class CopyToBitmapTest : public PixelFormats {
 protected:
  void SetUp() override {
    PixelFormats::SetUp();
    ScreenColorMode = 4;
  }
  // Bytes numbered from 1 show where each source byte landed.
  static Bytes numbered(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i + 1);
    return b;
  }
  // Returns every byte of the bitmap in order; at 32 bits and width 3 no line padding appears, so
  // there are 24 bytes.
  static Bytes contents(const platform::Bitmap& bm) { return {bm.bits(), bm.bits() + bm.byteCount()}; }
};

TEST_F(CopyToBitmapTest, CopiesRowsIntoScanLinesFromTheTop) {
  platform::Bitmap bitmap(3, 2, 32);  // 12 bytes per line
  const Bytes buffer = numbered(24);
  EXPECT_TRUE(CopyToBitmap(&bitmap, buffer, 24, 2));
  EXPECT_EQ(contents(bitmap), buffer);
  EXPECT_EQ(bitmap.scanLine(1)[0], 13);

  platform::Bitmap again(3, 2, 32);
  EXPECT_TRUE(CopyToBitmap(&again, buffer, -12, 2)) << "a negative size is the row length";
  EXPECT_EQ(contents(again), buffer);
}

// A positive size divided by the rows gives the row length, so 22 over 2 rows is 11, under 12. A
// negative size is the row length itself, so -16 over 2 rows claims 32 bytes from a 30-byte
// buffer. Each refusal must leave the marker byte and the zeros.
TEST_F(CopyToBitmapTest, RefusalsLeaveTheBitmapUntouched) {
  const Bytes buffer = numbered(48);
  struct Case {
    const char* what;
    std::size_t bufferBytes;
    std::int32_t size, rows;
  };
  const Case cases[] = {
      {"fewer rows than the bitmap", 48, 12, 1},
      {"rows shorter than width x screen bytes", 48, 22, 2},
      {"negative row length too short", 48, -11, 2},
      {"no rows", 48, 24, 0},
      {"negative rows", 48, 24, -2},
      {"empty buffer", 0, 24, 2},
      {"buffer shorter than the rows it claims", 23, 24, 2},
      {"negative size beyond the buffer", 30, -16, 2},
  };
  for (const Case& c : cases) {
    platform::Bitmap bitmap(3, 2, 32);
    bitmap.bits()[0] = 0xEE;
    EXPECT_FALSE(CopyToBitmap(&bitmap, std::span(buffer).first(c.bufferBytes), c.size, c.rows)) << c.what;
    Bytes expected(24, 0);
    expected[0] = 0xEE;
    EXPECT_EQ(contents(bitmap), expected) << c.what;
  }
  // No bitmap, or one with no size, is refused too.
  EXPECT_FALSE(CopyToBitmap(nullptr, buffer, 24, 2));
  platform::Bitmap empty;
  EXPECT_FALSE(CopyToBitmap(&empty, buffer, 24, 2));
}

// Each 16-byte row gives only its first 12 bytes, and the third row is not used.
TEST_F(CopyToBitmapTest, LargerBuffersAreCutToTheBitmap) {
  platform::Bitmap bitmap(3, 2, 32);
  const Bytes buffer = numbered(3 * 16);  // three rows of 16 bytes
  EXPECT_TRUE(CopyToBitmap(&bitmap, buffer, -16, 3));
  Bytes expected;
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t b = 0; b < 12; ++b) expected.push_back(buffer[r * 16 + b]);
  EXPECT_EQ(contents(bitmap), expected);
}

// Without a record nothing is built. Without a box the table is built into the handle but the call
// reports false. With both, the handle is replaced by the new colours as 0x00RRGGBB with flags
// dropped, and realised once.
TEST(RealizePalette, ReplacePaletteBuildsAndRealisesTheColourTable) {
  TPalette256 record = samplePalette();
  platform::MemoryPaintBox box(4, 4);
  PaletteHandle handle;

  EXPECT_FALSE(ReplacePalette(&box, handle, nullptr));
  EXPECT_FALSE(handle.has_value());
  EXPECT_EQ(box.paletteRealisations(), 0);

  EXPECT_FALSE(ReplacePalette(nullptr, handle, &record)) << "without a box nothing is realised";
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ((*handle)[2], 0x0002FD0Eu);  // red 2, green 253, blue 14
  EXPECT_EQ(box.paletteRealisations(), 0);

  record.entries[2] = {0x12, 0x34, 0x56, 0xFF};
  EXPECT_TRUE(ReplacePalette(&box, handle, &record));
  EXPECT_EQ((*handle)[2], 0x00123456u) << "the old palette is replaced, flags dropped";
  EXPECT_EQ(box.paletteRealisations(), 1);
  EXPECT_EQ(box.palette(), *handle);

  // An empty handle or a missing box selects and realises nothing, so the count stays at 1.
  SelectAndRealizePalette(&box, PaletteHandle{});
  SelectAndRealizePalette(nullptr, handle);
  EXPECT_EQ(box.paletteRealisations(), 1);
}

// Packs each entry into one word so that all four fields, flags included, are compared.
std::vector<std::uint32_t> entryWords(const TPalette256& p, std::size_t n) {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < n; ++i) words.push_back(p.entries[i].value());
  return words;
}

// With lower set, entries 1 to n-1 move down one place and entry 0 goes to n-1; without it, the
// last of the n moves to the front. Entry n, the version and the count stay.
TEST(RotatePalette, MovesWholeEntriesWithinTheFirstN) {
  TPalette256 p;
  p.version = 0x1234;
  for (std::size_t i = 0; i < 256; ++i) p.entries[i] = {static_cast<std::uint8_t>(i), 0, 0, static_cast<std::uint8_t>(i + 100)};
  TPalette256 lower = p;
  RotatePalette(lower, 4, true);
  EXPECT_EQ(entryWords(lower, 5), (std::vector<std::uint32_t>{p.entries[1].value(), p.entries[2].value(),
                                                              p.entries[3].value(), p.entries[0].value(),
                                                              p.entries[4].value()}));
  TPalette256 higher = p;
  RotatePalette(higher, 4, false);
  EXPECT_EQ(entryWords(higher, 5), (std::vector<std::uint32_t>{p.entries[3].value(), p.entries[0].value(),
                                                               p.entries[1].value(), p.entries[2].value(),
                                                               p.entries[4].value()}));
  EXPECT_EQ(higher.version, 0x1234);
  EXPECT_EQ(higher.count, 256);

  RotatePalette(lower, 4, false);
  EXPECT_EQ(lower, p) << "one step each way restores the order";
}

// As the cases show, 0 and 1024 change nothing, 256 rotates the whole palette, 259 rotates the
// first 3 entries and -254 the first 2. A single entry rotates onto itself.
TEST(RotatePalette, CountsOutsideOneTo256StayInsideThePalette) {
  TPalette256 p;
  for (std::size_t i = 0; i < 256; ++i) p.entries[i] = {static_cast<std::uint8_t>(i), 1, 2, 3};
  for (const std::int32_t n : {1, 0, 256 * 4}) {
    TPalette256 q = p;
    RotatePalette(q, n, true);
    EXPECT_EQ(q, p) << n;
  }
  TPalette256 all = p;
  RotatePalette(all, 256, true);
  EXPECT_EQ(all.entries[255].r, 0);
  EXPECT_EQ(all.entries[0].r, 1);

  TPalette256 wrapped = p;
  RotatePalette(wrapped, 256 + 3, false);  // 3 entries
  EXPECT_EQ(wrapped.entries[0].r, 2);
  EXPECT_EQ(wrapped.entries[1].r, 0);
  EXPECT_EQ(wrapped.entries[2].r, 1);
  EXPECT_EQ(wrapped.entries[3].r, 3);

  TPalette256 negative = p;
  RotatePalette(negative, -254, true);  // -254 mod 256 = 2
  EXPECT_EQ(negative.entries[0].r, 1);
  EXPECT_EQ(negative.entries[1].r, 0);
  EXPECT_EQ(negative.entries[2].r, 2);
}

// Mode 1 writes each entry's packed word as it is. Mode 2 writes the 16-bit packing, entry 2 {8,
// 16, 24} giving 0x0883. Mode 4 writes 0x00RRGGBB without flags, and modes 3, 0 and -1 write all
// ones. Mode 9 takes screen mode 2. Only the first count entries change.
TEST_F(PixelFormats, PaletteToPixelValuesByMode) {
  TPalette256 record;
  record.entries[0] = {0xFF, 0xFF, 0xFF, 0x00};
  record.entries[1] = {0x12, 0x34, 0x56, 0x78};
  record.entries[2] = {0x08, 0x10, 0x18, 0x01};
  const std::uint32_t kUntouched = 0xDEADBEEF;
  struct Case {
    TColorMode mode;
    std::uint32_t v0, v1, v2;
  };
  ScreenColorMode = 2;
  const Case cases[] = {
      {1, 0x00FFFFFF, 0x78563412, 0x01181008},
      {2, 0xFFDF, (0x12u >> 3 << 11) | (0x34u >> 3 << 6) | (0x56u >> 3), 0x0883},
      {4, 0x00FFFFFF, 0x00123456, 0x00081018},
      {3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {-1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {9, 0xFFDF, (0x12u >> 3 << 11) | (0x34u >> 3 << 6) | (0x56u >> 3), 0x0883},  // the screen's mode 2
  };
  for (const Case& c : cases) {
    TColorTable table;
    table.fill(kUntouched);
    PaletteToPixelValues(3, c.mode, record, table);
    EXPECT_EQ(table[0], c.v0) << c.mode;
    EXPECT_EQ(table[1], c.v1) << c.mode;
    EXPECT_EQ(table[2], c.v2) << c.mode;
    EXPECT_EQ(table[3], kUntouched) << c.mode;
    EXPECT_EQ(table[255], kUntouched) << c.mode;
  }
  TColorTable table;
  table.fill(kUntouched);
  // A negative count writes nothing.
  PaletteToPixelValues(-5, 4, record, table);
  EXPECT_EQ(table[0], kUntouched);
  // The default record's entry 255 comes out as 0 in mode 4.
  PaletteToPixelValues(1000, 4, record, table);  // limited to the 256 entries
  EXPECT_EQ(table[255], 0u);
}

}  // namespace
