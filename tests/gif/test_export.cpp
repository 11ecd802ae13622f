// The GIF export end to end: pictures of every depth written, decoded again by giflib and
// compared index by index and colour by colour; the file layout byte by byte; failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif/GifExport.h"
#include "gif/GifPicture.h"
#include "platform/FileIO.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::DecodedGif;
using testing::DecodeWithGiflib;
using testing::NoiseRgb;
using testing::PutRgb;
using testing::ReferenceFloydSteinberg;
using testing::SeenRgb;
using testing::To24;

// Noise uses the seeded random colours. OneColour and Gradient are fixed patterns.
enum class Pattern { Noise, OneColour, Gradient };

// One round-trip case. `paletteColors` is passed to encodeGif in every case, as 0 for the
// non-palette depths.
struct ExportCase {
  const char* name;
  int width;
  int height;
  int depth;
  Pattern pattern;
  int paletteColors;  // 8-bit pictures only
};

// Test names and failure messages show the case by its name.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// A source bitmap together with the table and indexes giflib must decode from its export.
struct Picture {
  platform::Bitmap bitmap;
  std::vector<std::uint8_t> expectedIndexes;
  std::vector<std::array<std::uint8_t, 3>> expectedColors;  // with the padding to a power of two
};

// Returns a 0xRRGGBB value. For Gradient, red follows x, green follows y and blue is x XOR y. For
// example, x = 150 in a width of 301 gives red 150 × 255 / 301 = 127.
std::uint32_t PatternValue(const ExportCase& c, int x, int y, std::uint32_t noise) {
  switch (c.pattern) {
    case Pattern::OneColour:
      return 0x3A7FC4;
    case Pattern::Gradient:
      return static_cast<std::uint32_t>((x * 255 / c.width) << 16 | (y * 255 / c.height) << 8 | ((x ^ y) & 0xFF));
    default:
      return noise;
  }
}

// The smallest bit count, at least 1, whose power of two holds `colors`. For example, 1 gives 1, 3
// gives 2 and 200 gives 8.
int BitsFor(int colors) {
  int bits = 1;
  while ((1 << bits) < colors) ++bits;
  return bits;
}

Picture MakePicture(const ExportCase& c) {
  Picture p{platform::Bitmap(c.width, c.height, c.depth), {}, {}};
  // The seed mixes width, height and depth, so each case gets its own noise. For example, 3×2 at
  // depth 8 gives 3 × 31 + 2 + 8 = 103.
  const auto noise = NoiseRgb(c.width, c.height, static_cast<std::uint32_t>(c.width * 31 + c.height + c.depth));
  if (c.depth == 8) {
    for (int i = 0; i < c.paletteColors; ++i)
      p.bitmap.colorTable()[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x010203 + 0x402000) & 0xFFFFFF;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Taking the value modulo the palette size keeps every index inside the palette, so any
        // pattern fits any palette size.
        const auto index = static_cast<std::uint8_t>(PatternValue(c, x, y, noise[static_cast<std::size_t>(y * c.width + x)]) %
                                                     static_cast<std::uint32_t>(c.paletteColors));
        p.bitmap.scanLine(y)[x] = index;
        p.expectedIndexes.push_back(index);
      }
    // The expected table is padded with black up to a power of two. For example, 3 colours give 4
    // entries.
    for (int i = 0; i < (1 << BitsFor(c.paletteColors)); ++i) {
      const std::uint32_t rgb = i < c.paletteColors ? p.bitmap.colorTable()[static_cast<std::size_t>(i)] : 0;
      p.expectedColors.push_back({static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                  static_cast<std::uint8_t>(rgb)});
    }
    return p;
  }
  // `seen` holds SeenRgb of each colour for the source depth. The reference then dithers a 24-bit
  // picture built from those values.
  std::vector<std::uint32_t> seen;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t rgb = PatternValue(c, x, y, noise[static_cast<std::size_t>(y * c.width + x)]);
      PutRgb(p.bitmap, x, y, rgb);
      seen.push_back(SeenRgb(c.depth, rgb));
    }
  p.expectedIndexes = ReferenceFloydSteinberg(To24(c.width, c.height, seen));
  // The first 216 entries form a 6×6×6 cube with index 36r + 6g + b and levels of 51. For example,
  // 180 is r = 5, g = 0, b = 0, which is (255, 0, 0). Entries 216 to 255 are black.
  for (int i = 0; i < 256; ++i) {
    const int r = i / 36, g = i / 6 % 6, b = i % 6;
    p.expectedColors.push_back(i < 216 ? std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(51 * r),
                                                                     static_cast<std::uint8_t>(51 * g),
                                                                     static_cast<std::uint8_t>(51 * b)}
                                       : std::array<std::uint8_t, 3>{0, 0, 0});
  }
  return p;
}

class ExportRoundTrip : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportRoundTrip, GiflibReadsBackTheExactIndexesAndColours) {
  const ExportCase& c = GetParam();
  const Picture picture = MakePicture(c);
  // The pixels and table are copied before encoding so the test can check that export left the
  // bitmap unchanged.
  const std::vector<std::uint8_t> pixelsBefore(picture.bitmap.bits(), picture.bitmap.bits() + picture.bitmap.byteCount());
  const platform::ColorTable tableBefore = picture.bitmap.colorTable();

  const std::vector<std::uint8_t> bytes = encodeGif(picture.bitmap, c.paletteColors);

  const DecodedGif gif = DecodeWithGiflib(bytes);
  EXPECT_EQ(gif.width, c.width);
  EXPECT_EQ(gif.height, c.height);
  // Colours are expected only in the frame's local table.
  EXPECT_FALSE(gif.hasGlobalColors);
  ASSERT_EQ(gif.frames.size(), 1u);
  const auto& frame = gif.frames[0];
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
  EXPECT_EQ(frame.width, c.width);
  EXPECT_EQ(frame.height, c.height);
  EXPECT_FALSE(frame.interlaced);
  EXPECT_EQ(frame.colors, picture.expectedColors);
  EXPECT_EQ(frame.pixels, picture.expectedIndexes);

  // Exporting must not touch what is on screen.
  EXPECT_EQ(std::vector<std::uint8_t>(picture.bitmap.bits(), picture.bitmap.bits() + picture.bitmap.byteCount()),
            pixelsBefore);
  EXPECT_EQ(picture.bitmap.colorTable(), tableBefore);
  EXPECT_EQ(picture.bitmap.bitsPerPixel(), c.depth);
}

// Each test takes its case name, which is made only of letters, digits and underscores as gtest
// parameter names must be.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ExportRoundTrip,
    ::testing::Values(
        ExportCase{"one_pixel_8", 1, 1, 8, Pattern::Noise, 256}, ExportCase{"one_pixel_16", 1, 1, 16, Pattern::Noise, 0},
        ExportCase{"one_pixel_24", 1, 1, 24, Pattern::Noise, 0}, ExportCase{"one_pixel_32", 1, 1, 32, Pattern::Noise, 0},
        ExportCase{"odd_width_8", 3, 2, 8, Pattern::Noise, 256}, ExportCase{"odd_width_16", 5, 7, 16, Pattern::Noise, 0},
        ExportCase{"odd_width_24", 3, 2, 24, Pattern::Noise, 0}, ExportCase{"odd_width_32", 7, 3, 32, Pattern::Noise, 0},
        ExportCase{"one_colour_8", 17, 9, 8, Pattern::OneColour, 256},
        ExportCase{"one_colour_16", 17, 9, 16, Pattern::OneColour, 0},
        ExportCase{"one_colour_24", 17, 9, 24, Pattern::OneColour, 0},
        ExportCase{"one_colour_32", 17, 9, 32, Pattern::OneColour, 0},
        ExportCase{"gradient_24", 301, 203, 24, Pattern::Gradient, 0},
        ExportCase{"two_colours_8", 33, 5, 8, Pattern::Noise, 2}, ExportCase{"three_colours_8", 6, 6, 8, Pattern::Noise, 3},
        ExportCase{"one_colour_palette_8", 4, 4, 8, Pattern::Noise, 1},
        ExportCase{"sixteen_colours_8", 50, 10, 8, Pattern::Noise, 16},
        ExportCase{"two_hundred_colours_8", 99, 77, 8, Pattern::Gradient, 200},
        ExportCase{"noise_512_8", 512, 512, 8, Pattern::Noise, 256},
        ExportCase{"noise_512_16", 512, 512, 16, Pattern::Noise, 0},
        ExportCase{"noise_512_24", 512, 512, 24, Pattern::Noise, 0},
        ExportCase{"noise_512_32", 512, 512, 32, Pattern::Noise, 0}),
    [](const ::testing::TestParamInfo<ExportCase>& param) { return std::string(param.param.name); });

// Reads a little-endian 16-bit field. `.at` throws instead of reading past a short output.
std::uint16_t U16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// Offsets: the 13-byte screen header, the image descriptor at 13 to 22, the 768-byte local table
// from 23, and the code size at 791.
TEST(ExportLayout, TrueColourPictureFieldByField) {
  platform::Bitmap picture(300, 2, 24);
  PutRgb(picture, 0, 0, 0xFF0000);
  const std::vector<std::uint8_t> bytes = encodeGif(picture);
  // The smallest file that can hold the header, descriptor, full table, code size and at least one
  // more byte.
  ASSERT_GT(bytes.size(), 13u + 10u + 768u + 2u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
  EXPECT_EQ(U16(bytes, 6), 300);
  EXPECT_EQ(U16(bytes, 8), 2);
  // 0x77: bit 7 is clear (no global table), colour resolution 7 in bits 4 to 6, size field 7 in
  // bits 0 to 2.
  EXPECT_EQ(bytes[10], 0x77) << "no global table, resolution 7, size 7";
  EXPECT_EQ(bytes[11], 0) << "background index";
  EXPECT_EQ(bytes[12], 0) << "aspect ratio";
  EXPECT_EQ(bytes[13], 0x2C);
  EXPECT_EQ(U16(bytes, 14), 0);
  EXPECT_EQ(U16(bytes, 16), 0);
  EXPECT_EQ(U16(bytes, 18), 300);
  EXPECT_EQ(U16(bytes, 20), 2);
  // 0x87: bit 7 marks a local table, and size field 7 means 2^(7+1) = 256 entries.
  EXPECT_EQ(bytes[22], 0x87) << "local table of 256, not interlaced, not sorted";
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = 23 + 3 * static_cast<std::size_t>(i);
    const int r = i < 216 ? 51 * (i / 36) : 0, g = i < 216 ? 51 * (i / 6 % 6) : 0, b = i < 216 ? 51 * (i % 6) : 0;
    EXPECT_EQ(bytes[at], r) << i;
    EXPECT_EQ(bytes[at + 1], g) << i;
    EXPECT_EQ(bytes[at + 2], b) << i;
  }
  EXPECT_EQ(bytes[23 + 768], 8) << "minimum code size";
  // Sub-blocks run to a zero-length block that is followed by the trailer.
  std::size_t at = 23 + 768 + 1;
  while (bytes.at(at) != 0) at += 1 + bytes[at];
  EXPECT_EQ(at + 2, bytes.size());
  EXPECT_EQ(bytes.back(), 0x3B);
}

TEST(ExportLayout, OnePixelFilesComeOutWhole) {
  // The screen is 1×1, with width and height stored little-endian.
  const auto header = [](std::uint8_t packed) {
    return std::vector<std::uint8_t>{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, packed, 0, 0};
  };
  const auto descriptor = [](std::uint8_t packed) { return std::vector<std::uint8_t>{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, packed}; };
  const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };

  // Two colours, pixel 0: code size 2; clear 4, 0, end 5 at 3 bits are 0x44 0x01.
  platform::Bitmap twoColours(1, 1, 8);
  // In the expected bytes, the header packs 0 (size field 0, no global table) and the descriptor
  // packs 0x80, a 2-entry local table. The data is code size 2, one 2-byte sub-block, then the
  // terminator.
  twoColours.colorTable()[0] = 0x102030;
  twoColours.colorTable()[1] = 0xA0B0C0;
  EXPECT_EQ(encodeGif(twoColours, 2),
            join({header(0x00), descriptor(0x80), {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0}, {0x02, 0x02, 0x44, 0x01, 0x00}, {0x3B}}));

  // Pure red is cube entry 180; clear 256, 180, end 257 at 9 bits each, least significant first.
  platform::Bitmap red(1, 1, 32);
  PutRgb(red, 0, 0, 0xFF0000);
  // 27 bits of codes fill 4 bytes, hence the sub-block length of 4 after the minimum code size of
  // 8.
  const std::uint32_t codes = 256u | 180u << 9 | 257u << 18;
  std::vector<std::uint8_t> table;
  for (int i = 0; i < 256; ++i) {
    const int r = i < 216 ? 51 * (i / 36) : 0, g = i < 216 ? 51 * (i / 6 % 6) : 0, b = i < 216 ? 51 * (i % 6) : 0;
    table.insert(table.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
  }
  EXPECT_EQ(encodeGif(red),
            join({header(0x77), descriptor(0x87), table,
                  {0x08, 0x04, static_cast<std::uint8_t>(codes), static_cast<std::uint8_t>(codes >> 8),
                   static_cast<std::uint8_t>(codes >> 16), static_cast<std::uint8_t>(codes >> 24), 0x00},
                  {0x3B}}));
}

// b = bits - 1 goes into both 3-bit fields of the screen byte, and into the descriptor with 0x80.
// For example, 17 colours give bits 5 and b 4, so 0x44 and 0x84, a 96-byte table, then code size
// 5. A code size is never below 2.
TEST(ExportLayout, PaletteSizeSetsTheScreenAndDescriptorBits) {
  const struct {
    int colors;
    int bits;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {16, 4}, {17, 5}, {128, 7}, {129, 8}, {256, 8}};
  for (const auto& c : cases) {
    platform::Bitmap picture(2, 2, 8);
    const std::vector<std::uint8_t> bytes = encodeGif(picture, c.colors);
    const auto b = static_cast<std::uint8_t>(c.bits - 1);
    EXPECT_EQ(bytes.at(10), 16 * b + b) << c.colors;
    EXPECT_EQ(bytes.at(22), 0x80 | b) << c.colors;
    const std::size_t tableBytes = 3u << c.bits;
    EXPECT_EQ(bytes.at(23 + tableBytes), std::max(c.bits, 2)) << c.colors;
  }
}

// Each test gets its own temporary directory, named by process id and test name so parallel runs
// do not share it. It is cleared before and after each test.
class ExportFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv32-gif-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Only file names are collected, so a leftover temporary file shows up as an extra entry.
  std::vector<std::filesystem::path> Entries() const {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) entries.push_back(entry.path().filename());
    return entries;
  }

  std::filesystem::path dir_;
};

// The file must match encodeGif byte for byte and be the only entry, with nothing else left beside
// it.
TEST_F(ExportFiles, WritesTheEncodedBytes) {
  const platform::Bitmap picture = To24(37, 21, NoiseRgb(37, 21, 2));
  const auto file = dir_ / "picture.gif";
  const GifExportResult result = exportGif(picture, file);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(result.message.empty());
  EXPECT_EQ(platform::readWholeFile(file), encodeGif(picture));
  EXPECT_EQ(Entries().size(), 1u);
}

// Every failing export, whether it fails while encoding or while writing, must leave keep.gif with
// its old bytes and leave no other entry in the directory.
TEST_F(ExportFiles, FailuresAreReportedAndKeepTheOldFile) {
  const auto file = dir_ / "keep.gif";
  const std::vector<std::uint8_t> good{'G', 'I', 'F', '8', '7', 'a', 1, 2, 3};
  ASSERT_TRUE(platform::writeFileAtomically(file, good));

  platform::Bitmap badPixel(4, 4, 8);
  badPixel.scanLine(3)[3] = 7;  // beyond a 4-colour palette: fails after the header was encoded
  const struct {
    const char* name;
    platform::Bitmap picture;
    std::int32_t paletteColors;
    std::filesystem::path target;
    const char* message;  // nullptr: any text
  } cases[] = {
      {"pixel_outside_palette", badPixel, 4, file, "Color not in color table"},
      {"empty_picture", platform::Bitmap(0, 0, 24), 256, file, "Invalid image dimensions"},
      {"palette_too_large", platform::Bitmap(2, 2, 8), 257, file, "Invalid color index"},
      {"palette_empty", platform::Bitmap(2, 2, 8), 0, file, "Invalid color index"},
      {"missing_directory", platform::Bitmap(2, 2, 24), 256, dir_ / "no-such-dir" / "x.gif", nullptr},
      {"target_is_a_directory", platform::Bitmap(2, 2, 24), 256, dir_, nullptr},
  };
  for (const auto& c : cases) {
    const GifExportResult result = exportGif(c.picture, c.target, c.paletteColors);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_FALSE(result.message.empty()) << c.name;
    if (c.message != nullptr) {
      EXPECT_EQ(result.message, c.message) << c.name;
    }
    EXPECT_EQ(platform::readWholeFile(file), good) << c.name;
    EXPECT_EQ(Entries(), std::vector<std::filesystem::path>{"keep.gif"}) << c.name << " left something behind";
  }
  // The failed export must not have created the missing directory.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-dir"));
}

// A sink that takes a fixed number of bytes and then fails, as a full disk does.
class ShortSink final : public TGifOutput {
 public:
  // Write accepts at most the room that is left and returns how many bytes it took. Once the room
  // reaches zero, every Write returns 0.
  explicit ShortSink(std::size_t room) : room_(room) {}
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    const std::size_t taken = std::min(room_, count);
    room_ -= taken;
    written.insert(written.end(), data, data + taken);
    return taken;
  }
  std::vector<std::uint8_t> written;

 private:
  std::size_t room_;
};

// Any sink with less room than the whole file must make SaveToStream throw "Stream write error".
// Room sizes run from none at all to one byte short.
TEST(ExportStream, ShortWritesFailTheSave) {
  const platform::Bitmap picture = To24(64, 64, NoiseRgb(64, 64, 3));
  TGifPicture gif;
  gif.DitherMode = dmFloydSteinberg;
  gif.Assign(picture);
  TGifMemoryOutput whole;
  gif.SaveToStream(whole);
  const std::size_t size = whole.Bytes().size();
  for (const std::size_t room : {std::size_t{0}, std::size_t{5}, std::size_t{13}, std::size_t{23}, std::size_t{800},
                                 size / 2, size - 1}) {
    ShortSink sink(room);
    try {
      gif.SaveToStream(sink);
      ADD_FAILURE() << "a sink with room for " << room << " of " << size << " bytes reported success";
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), "Stream write error");
    }
    // The sink must hold exactly the first `room` bytes of the full output, so the bytes before
    // the failure are the same as in a complete save.
    EXPECT_EQ(sink.written, std::vector<std::uint8_t>(whole.Bytes().begin(),
                                                      whole.Bytes().begin() + static_cast<std::ptrdiff_t>(room)));
  }
  // Room for exactly the full size is enough, and the sink then receives the whole file.
  ShortSink roomy(size);
  EXPECT_NO_THROW(gif.SaveToStream(roomy));
  EXPECT_EQ(roomy.written, whole.Bytes());
}

}  // namespace
}  // namespace qv32::gif
