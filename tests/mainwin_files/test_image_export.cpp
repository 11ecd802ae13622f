// Picture export: the export copy, the BMP writer and the JPEG writer, each read back by a reader
// written here (header fields parsed by hand, JPEG decoded by libjpeg's decompressor).
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "mainwin/files/ImageExport.h"
#include "platform/Bitmap.h"
#include "tests/mainwin_files/DiskTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qv32::platform::Bitmap;

// Components are plain ints so that maxDifference can subtract them without unsigned wrap-around.
// The defaulted equality lets ASSERT_EQ compare two colours directly.
struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// gtest prints a failing Rgb through this operator, as "(r,g,b)".
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << '(' << c.r << ',' << c.g << ',' << c.b << ')'; }

// ---- source pictures of each display depth, and their colours worked out independently ----

// Deterministic pseudo-random bytes, so pictures have detail without being hand-written.
struct Lcg {
  // This is the whole generator state, and the seed is its starting value. Each picture uses its
  // own seed (1 to 4), so the pictures differ from one another but are the same on every run.
  std::uint32_t state;
  std::uint8_t next() {
    // The multiply-add wraps modulo 2^32 because state is a uint32_t. The top byte is returned
    // because the high bits of such a generator vary far more than its low bits.
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  }
};

// Builds an 8-bit picture with all 256 table entries filled as 0x00RRGGBB: red = i, green = 255 -
// i, blue = (i * 7) & 255. For example, i = 40 gives (40, 215, 24). PaletteModeStoresAll256Colours
// expects exactly this table back.
Bitmap palettePicture(int width, int height) {
  Bitmap bmp(width, height, 8);
  for (int i = 0; i < 256; ++i)
    bmp.colorTable()[static_cast<std::size_t>(i)] =
        (static_cast<std::uint32_t>(i) << 16) | (static_cast<std::uint32_t>(255 - i) << 8) | static_cast<std::uint32_t>((i * 7) & 255);
  // Pixels are random indexes, so the picture uses many different entries spread over the whole
  // table.
  Lcg lcg{1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bmp.scanLine(y)[x] = lcg.next();
  return bmp;
}

// Builds a 16-bit picture of random words with bit 5 cleared in every pixel except the first.
Bitmap highColorPicture(int width, int height) {
  Bitmap bmp(width, height, 16);
  Lcg lcg{2};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Words in the display's layout: bit 5 is zero ...
      auto word = static_cast<std::uint16_t>((lcg.next() << 8 | lcg.next()) & ~0x20u);
      // 0xFFFF sets bit 5 as well. sourceColor takes green from bits 6-10, so this pixel checks
      // that the export drops that bit too.
      if (x == 0 && y == 0) word = 0xFFFF;  // ... except this one, whose bit 5 must not count
      // The word is stored low byte first, and sourceColor reads it back in the same order.
      bmp.scanLine(y)[2 * x] = static_cast<std::uint8_t>(word);
      bmp.scanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
    }
  return bmp;
}

// Builds a 32-bit picture of random bytes. sourceColor reads bytes 0, 1 and 2 as blue, green and
// red.
Bitmap trueColorPicture(int width, int height) {
  Bitmap bmp(width, height, 32);
  Lcg lcg{3};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) bmp.scanLine(y)[4 * x + c] = lcg.next();  // the fourth byte means nothing
  return bmp;
}

// The colour a pixel of the source picture shows.
Rgb sourceColor(const Bitmap& bmp, int x, int y) {
  // The colour is worked out straight from the raw scan line, apart from the export code. It
  // therefore serves both for source pictures and for export copies of 8 or 24 bits.
  const std::uint8_t* row = bmp.scanLine(y);
  // Depth 8 looks the index up in the colour table. Depth 16 unpacks the word. Depth 24 reads
  // three bytes in blue, green, red order. Every other depth falls to the default, which treats it
  // as 4 bytes per pixel.
  switch (bmp.bitsPerPixel()) {
    case 8: {
      const std::uint32_t c = bmp.colorTable()[row[x]];
      return {static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255)};
    }
    case 16: {
      // Worked example: 0xFFDF gives red (0xFFDF >> 11) & 31 = 31, green (0xFFDF >> 6) & 31 = 31
      // and blue 0xDF & 31 = 31. Each is shifted left by 3 to 248. The word 0x0020 gives black,
      // because bit 5 falls outside every field.
      const int w = row[2 * x] | (row[2 * x + 1] << 8);
      // Red bits 11-15, green bits 6-10, blue bits 0-4, each the top 5 bits of its component.
      return {((w >> 11) & 31) << 3, ((w >> 6) & 31) << 3, (w & 31) << 3};
    }
    // In memory the bytes run blue, green, red, so they are reversed here to make an Rgb.
    case 24:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default:
      // The fourth byte of a 32-bit pixel is skipped, so random values there never change the
      // expected colour.
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
  }
}

// ---- an independent BMP reader ----

std::uint32_t le16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
// Both helpers go through vector::at, so reading past the end of a short file throws and fails the
// test instead of reading stray memory.
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// For 24-bit files the palette stays empty and each row of indexes is an empty vector. Only the
// colors rows are filled for every depth.
struct ParsedBmp {
  int width = 0, height = 0, depth = 0;
  std::vector<Rgb> palette;
  std::vector<std::vector<int>> indexes;  // 8 bits: the stored index per pixel, top row first
  std::vector<std::vector<Rgb>> colors;   // top row first
};

// Parses the 14-byte file header and the 40-byte info header by their fixed offsets. Each field is
// checked with EXPECT, so one wrong field is reported and parsing still carries on.
ParsedBmp parseBmp(const Bytes& file) {
  ParsedBmp bmp;
  EXPECT_EQ(file.at(0), 'B');
  EXPECT_EQ(file.at(1), 'M');
  // The size stored at offset 2 must equal the real length of the file.
  EXPECT_EQ(le32(file, 2), file.size());
  EXPECT_EQ(le32(file, 6), 0u);  // reserved
  const std::uint32_t offset = le32(file, 10);
  EXPECT_EQ(le32(file, 14), 40u);
  bmp.width = static_cast<int>(le32(file, 18));
  bmp.height = static_cast<int>(le32(file, 22));
  // A positive height means the rows are stored bottom-up, which the row loop below relies on.
  EXPECT_GT(bmp.height, 0) << "rows bottom-up";
  EXPECT_EQ(le16(file, 26), 1u);
  bmp.depth = static_cast<int>(le16(file, 28));
  EXPECT_EQ(le32(file, 30), 0u) << "uncompressed";
  // Each stored row is padded up to a multiple of 4 bytes. For example, width 5 at 24 bits is 15
  // bytes, padded to 16; width 5 at 8 bits is 5 bytes, padded to 8.
  const std::size_t rowBytes = ((static_cast<std::size_t>(bmp.width) * bmp.depth / 8) + 3) / 4 * 4;
  EXPECT_EQ(le32(file, 34), rowBytes * static_cast<std::size_t>(bmp.height));
  const std::uint32_t colorsUsed = le32(file, 46);
  // A colours-used field of 0 means a full table of 256 entries for 8-bit files. 24-bit files
  // carry no table at all.
  const std::size_t tableEntries = bmp.depth == 8 ? (colorsUsed == 0 ? 256 : colorsUsed) : 0;
  // The pixels must start right after the headers and the table. With a full palette that is 54 +
  // 4 * 256 = 1078.
  EXPECT_EQ(offset, 14 + 40 + 4 * tableEntries);
  EXPECT_EQ(file.size(), offset + rowBytes * static_cast<std::size_t>(bmp.height));
  for (std::size_t i = 0; i < tableEntries; ++i) {
    // Table entries are stored as blue, green, red, followed by an unused byte.
    const std::size_t at = 54 + 4 * i;
    bmp.palette.push_back({file.at(at + 2), file.at(at + 1), file.at(at)});
  }
  for (int row = 0; row < bmp.height; ++row) {
    // Picture row 0 is the last row in the file, because rows are stored bottom-up.
    const std::size_t at = offset + rowBytes * static_cast<std::size_t>(bmp.height - 1 - row);
    std::vector<int> indexRow;
    std::vector<Rgb> colorRow;
    for (int x = 0; x < bmp.width; ++x) {
      if (bmp.depth == 8) {
        const int index = file.at(at + static_cast<std::size_t>(x));
        indexRow.push_back(index);
        // Looking the index up with at() fails the test if the file points past its own table.
        colorRow.push_back(bmp.palette.at(static_cast<std::size_t>(index)));
      } else {
        const std::size_t p = at + 3 * static_cast<std::size_t>(x);
        colorRow.push_back({file.at(p + 2), file.at(p + 1), file.at(p)});
      }
    }
    bmp.indexes.push_back(indexRow);
    bmp.colors.push_back(colorRow);
  }
  return bmp;
}

// ---- an independent JPEG reader ----

struct DecodedJpeg {
  // components is the number of components in the file, read from the frame header, not the number
  // in the RGB output.
  int width = 0, height = 0, components = 0;
  std::vector<std::pair<int, int>> sampling;  // horizontal, vertical factor of each component
  std::vector<std::uint8_t> rgb;  // rows top-down, 3 bytes per pixel
  // at() indexes with operator[], so x and y must lie inside the decoded width and height.
  Rgb at(int x, int y) const {
    const std::size_t p = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[p], rgb[p + 1], rgb[p + 2]};
  }
};

// client_data points to this pair, so the error handler can find the jump buffer that belongs to
// this decode.
struct DecodeErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// This replaces libjpeg's error_exit, whose default ends the process. Control jumps back to the
// setjmp in decodeInto with the value 1.
[[noreturn]] void decodeFailed(j_common_ptr cinfo) {
  std::longjmp(static_cast<DecodeErrors*>(cinfo->client_data)->jump, 1);
}

// Keeps every C++ object outside the frame that longjmp may leave.
bool decodeInto(const Bytes& file, DecodedJpeg& out, jpeg_decompress_struct& cinfo, DecodeErrors& errors) {
  // setjmp returns 0 on the first pass. After a decode error it returns nonzero here, and the
  // decompressor is destroyed before failure is reported.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The decompressor is created only after setjmp, so an error in this call or any later one lands
  // in the branch above.
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Asking for JCS_RGB makes libjpeg convert the stored colour space to RGB, which gives the 3
  // bytes per pixel that rgb is sized for.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.num_components;
  for (int c = 0; c < cinfo.num_components; ++c)
    out.sampling.emplace_back(cinfo.comp_info[c].h_samp_factor, cinfo.comp_info[c].v_samp_factor);
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  // Each scan line is decoded straight into its own place in out.rgb. output_scanline moves
  // forward after every jpeg_read_scanlines call, which ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(out.width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// out owns a vector, and it lives here rather than in decodeInto, so a longjmp never skips its
// destructor. On a decode error the result is empty.
std::optional<DecodedJpeg> decodeJpeg(const Bytes& file) {
  DecodedJpeg out;
  DecodeErrors errors{};
  jpeg_decompress_struct cinfo{};
  // jpeg_std_error fills in the default handlers first, and only error_exit is then replaced.
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = decodeFailed;
  cinfo.client_data = &errors;
  if (!decodeInto(file, out, cinfo, errors)) return std::nullopt;
  return out;
}

struct Segment {
  std::uint8_t marker = 0;
  Bytes payload;  // without the length field
};

// The marker segments from SOI up to and including the start of scan.
std::vector<Segment> segmentsBeforeScan(const Bytes& file) {
  std::vector<Segment> segments;
  EXPECT_GE(file.size(), 4u);
  EXPECT_EQ(file.at(0), 0xFF);
  EXPECT_EQ(file.at(1), 0xD8) << "SOI";
  std::size_t at = 2;
  // Reading goes on while a marker byte and a two-byte length are both present. It stops at the
  // first byte that is not 0xFF.
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const std::uint8_t marker = file[at + 1];
    // The big-endian length counts its own two bytes. So a length of 16 means a 14-byte payload,
    // and the next marker is at at + 18.
    const std::size_t length = static_cast<std::size_t>(file[at + 2] << 8 | file[at + 3]);
    // The payload's end is clamped to the file size, so a length that runs past the end yields a
    // short payload instead of an out-of-range copy.
    Segment s{marker, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + 2 + length)))};
    segments.push_back(s);
    // Entropy-coded data with no length field follows the start-of-scan segment, so the walk ends
    // with SOS as the last segment.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return segments;
}

// Returns the largest absolute difference in any one channel over all pixels. The loop runs over
// the source's size, so the decoded picture must be at least that large.
int maxDifference(const DecodedJpeg& decoded, const Bitmap& source) {
  int worst = 0;
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) {
      const Rgb a = decoded.at(x, y);
      const Rgb b = sourceColor(source, x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  return worst;
}

// A smooth picture, the kind JPEG keeps well: gradients in 24 bits.
Bitmap gradientPicture(int width, int height) {
  // Blue rises down the rows, red rises across the columns, and green stays at 128.
  Bitmap bmp(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = bmp.scanLine(y) + 3 * x;
      // Both width and height must be at least 2. The top row gets blue 0 and the bottom row 255,
      // and a height of 1 would divide by zero. For width 33 and x = 16, red is 255 * 16 / 32 =
      // 127.
      p[0] = static_cast<std::uint8_t>(255 * y / (height - 1));             // blue
      p[1] = static_cast<std::uint8_t>(128);                                // green
      p[2] = static_cast<std::uint8_t>(255 * x / (width - 1));              // red
    }
  return bmp;
}

// ---- the export copy ----

struct DepthCase {
  const char* name;
  Bitmap picture;
  // This value is passed to MakeExportBitmap. In these cases only mode 1 with an 8-bit picture
  // gives an 8-bit copy; every other pairing gives 24 bits.
  std::int32_t screenColorMode;
  // The depth the export copy is expected to have; it is also the depth of the BMP file.
  int exportDepth;
};

std::vector<DepthCase> depthCases() {
  return {
      {"palette mode", palettePicture(7, 5), 1, 8},
      {"high colour", highColorPicture(7, 5), 2, 24},
      {"true colour", trueColorPicture(7, 5), 4, 24},
      {"8-bit picture outside palette mode", palettePicture(5, 3), 4, 24},
      {"24-bit picture", gradientPicture(6, 2), 4, 24},
      {"32-bit picture in palette mode", trueColorPicture(3, 3), 1, 24},
  };
}

// Each case must keep the exact colour of every pixel, checked against the independent sourceColor
// reading of the original.
TEST(ExportBitmap, EachDisplayDepthGivesTheSameColoursInTheFileDepth) {
  for (const DepthCase& c : depthCases()) {
    SCOPED_TRACE(c.name);
    const std::optional<Bitmap> copy = qv32::MakeExportBitmap(c.picture, c.screenColorMode);
    ASSERT_TRUE(copy.has_value());
    // sourceColor is applied to the copy too, which works because it reads any of the depths the
    // copy can have.
    EXPECT_EQ(copy->bitsPerPixel(), c.exportDepth);
    ASSERT_EQ(copy->width(), c.picture.width());
    ASSERT_EQ(copy->height(), c.picture.height());
    for (int y = 0; y < c.picture.height(); ++y)
      for (int x = 0; x < c.picture.width(); ++x) ASSERT_EQ(sourceColor(*copy, x, y), sourceColor(c.picture, x, y)) << x << "," << y;
    // For an 8-bit copy the raw scan-line bytes must equal the source's, so the same indexes are
    // kept as well as the same colours.
    if (c.exportDepth == 8) {
      // Palette mode keeps the indexes, not only the colours.
      for (int y = 0; y < c.picture.height(); ++y)
        EXPECT_TRUE(std::equal(copy->scanLine(y), copy->scanLine(y) + c.picture.width(), c.picture.scanLine(y)));
    }
  }
}

// Worked values: 0xFFDF gives 248 in each channel, and 0x0020 gives black. The expected copy is
// two 24-bit pixels.
TEST(ExportBitmap, HighColourKeepsFiveBitsAndIgnoresBitFive) {
  Bitmap bmp(2, 1, 16);
  const std::uint16_t words[] = {0xFFDF, 0x0020};  // white as the display stores it; bit 5 alone
  for (int x = 0; x < 2; ++x) {
    bmp.scanLine(0)[2 * x] = static_cast<std::uint8_t>(words[x]);
    bmp.scanLine(0)[2 * x + 1] = static_cast<std::uint8_t>(words[x] >> 8);
  }
  const std::optional<Bitmap> copy = qv32::MakeExportBitmap(bmp, 2);
  ASSERT_TRUE(copy.has_value());
  const std::uint8_t* row = copy->scanLine(0);
  // The 6 bytes are two pixels of blue, green, red each.
  EXPECT_EQ(Bytes(row, row + 6), (Bytes{0xF8, 0xF8, 0xF8, 0, 0, 0}));
}

// Both a default-constructed bitmap and one of zero width count as no picture.
TEST(ExportBitmap, EmptyPictureGivesNothing) {
  EXPECT_FALSE(qv32::MakeExportBitmap(Bitmap{}, 4).has_value());
  EXPECT_FALSE(qv32::MakeExportBitmap(Bitmap(0, 5, 32), 4).has_value());
}

// ---- BMP ----

TEST(BmpExport, EveryPixelAndHeaderFieldReadsBack) {
  // Widths 1 to 5 cover every row padding of both file depths.
  for (int width = 1; width <= 5; ++width)
    for (const DepthCase& base : depthCases()) {
      // The width is added to the trace because it is what changes between rows of the padding
      // table.
      SCOPED_TRACE(std::string(base.name) + ", width " + std::to_string(width));
      // A fresh source is made for each case's depth at the current width. The 24-bit gradient
      // gets width + 1 because gradientPicture divides by width - 1, so its widths run from 2 to
      // 6.
      const Bitmap source = base.picture.bitsPerPixel() == 8  ? palettePicture(width, 3)
                            : base.picture.bitsPerPixel() == 16 ? highColorPicture(width, 3)
                            : base.picture.bitsPerPixel() == 24 ? gradientPicture(width + 1, 3)
                                                                : trueColorPicture(width, 3);
      const std::optional<Bitmap> copy = qv32::MakeExportBitmap(source, base.screenColorMode);
      ASSERT_TRUE(copy.has_value());
      // EncodeBmp is given the export copy, which is only ever 8 or 24 bits.
      const std::optional<Bytes> file = qv32::EncodeBmp(*copy);
      ASSERT_TRUE(file.has_value());
      const ParsedBmp bmp = parseBmp(*file);
      EXPECT_EQ(bmp.width, source.width());
      EXPECT_EQ(bmp.height, source.height());
      EXPECT_EQ(bmp.depth, base.exportDepth);
      for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
          ASSERT_EQ(bmp.colors.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x)), sourceColor(source, x, y))
              << x << "," << y;
          if (bmp.depth == 8) {
            // 8-bit files must keep each pixel's original index, not just a palette entry of the
            // same colour.
            ASSERT_EQ(bmp.indexes[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], source.scanLine(y)[x]);
          }
        }
    }
}

TEST(BmpExport, PaletteModeStoresAll256Colours) {
  const Bitmap source = palettePicture(4, 2);
  // The 8-bit source is encoded directly, without an export copy.
  const ParsedBmp bmp = parseBmp(*qv32::EncodeBmp(source));
  ASSERT_EQ(bmp.palette.size(), 256u);
  // The expected table is the palettePicture formula worked out once more.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(bmp.palette[static_cast<std::size_t>(i)], (Rgb{i, 255 - i, (i * 7) & 255}));
}

TEST(BmpExport, RefusesWhatItCannotStore) {
  EXPECT_FALSE(qv32::EncodeBmp(Bitmap{}).has_value());
  // Only 8- and 24-bit pictures are accepted, so 16- and 32-bit ones must first pass through
  // MakeExportBitmap.
  EXPECT_FALSE(qv32::EncodeBmp(highColorPicture(3, 3)).has_value());
  EXPECT_FALSE(qv32::EncodeBmp(trueColorPicture(3, 3)).has_value());
}

// ---- JPEG ----

TEST(JpegExport, BaselineJfifStructure) {
  // Neither 33 nor 17 is a multiple of 8 or 16, so the encoder has to handle partial blocks at
  // both edges.
  const Bitmap source = gradientPicture(33, 17);
  const std::optional<Bytes> file = qv32::EncodeJpeg(source, 100);
  ASSERT_TRUE(file.has_value());
  const std::vector<Segment> segments = segmentsBeforeScan(*file);
  ASSERT_FALSE(segments.empty());
  // The APP0 identifier is the five bytes "JFIF" followed by a zero byte.
  EXPECT_EQ(segments.front().marker, 0xE0) << "APP0 right after SOI";
  ASSERT_GE(segments.front().payload.size(), 5u);
  EXPECT_EQ(std::string(segments.front().payload.begin(), segments.front().payload.begin() + 5), std::string("JFIF\0", 5));

  int frames = 0;
  for (const Segment& s : segments) {
    // C1 to CF are frame markers for the other coding processes, except C4, C8 and CC, which are
    // not frames.
    if (s.marker >= 0xC1 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC)
      ADD_FAILURE() << "a frame other than baseline: " << int{s.marker};
    // The baseline frame payload is the precision byte, then height and width as big-endian 16-bit
    // values, then the component count.
    if (s.marker != 0xC0) continue;
    ++frames;
    ASSERT_GE(s.payload.size(), 6u);
    EXPECT_EQ(s.payload[0], 8) << "sample precision";
    EXPECT_EQ(s.payload[1] << 8 | s.payload[2], 17) << "height";
    EXPECT_EQ(s.payload[3] << 8 | s.payload[4], 33) << "width";
    EXPECT_EQ(s.payload[5], 3) << "components";
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(segments.back().marker, 0xDA) << "scan follows the headers";
  // The file has to end with the two bytes FF D9.
  EXPECT_EQ(file->at(file->size() - 2), 0xFF);
  EXPECT_EQ(file->back(), 0xD9) << "EOI";
}

// The first value of the first quantisation table: 1 at quality 100, the standard table's 16 at 50.
int firstQuantValue(const Bytes& file) {
  // Byte 0 of a DQT payload holds the precision and table number, and byte 1 is the first table
  // value when precision is 8 bits. The function returns -1 when no table is found before the
  // scan.
  for (const Segment& s : segmentsBeforeScan(file))
    if (s.marker == 0xDB && s.payload.size() >= 2) return s.payload[1];
  return -1;
}

TEST(JpegExport, QualityReachesTheCompressor) {
  const Bitmap source = gradientPicture(16, 16);
  struct Case {
    std::int32_t quality;
    int firstQuant;
  };
  // Out-of-range options are clamped to 1..100.
  const Case cases[] = {{100, 1}, {101, 1}, {50, 16}, {25, 32}, {1, 255}, {0, 255}, {-7, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    const std::optional<Bytes> file = qv32::EncodeJpeg(source, c.quality);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(firstQuantValue(*file), c.firstQuant);
  }
}

// Each smooth picture goes through the export copy and then quality 100. The decoded result is
// measured against the original picture, not the copy.
TEST(JpegExport, DecodedPixelsMatchEachDisplayDepth) {
  struct Case {
    const char* name;
    Bitmap picture;
    std::int32_t screenColorMode;
  };
  // Smooth pictures of each display depth: a palette ramp, 16-bit and 32-bit gradients.
  Bitmap ramp(40, 24, 8);
  for (int i = 0; i < 256; ++i)
    ramp.colorTable()[static_cast<std::size_t>(i)] = (static_cast<std::uint32_t>(i) << 16) | (64u << 8) | static_cast<std::uint32_t>(255 - i);
  Bitmap high(40, 24, 16);
  Bitmap truec(40, 24, 32);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) {
      // x * 6 reaches 234 at x = 39, so the index stays inside the 256-entry ramp table.
      ramp.scanLine(y)[x] = static_cast<std::uint8_t>(x * 6);
      // Red scales x from 0..39 onto 0..31, and blue scales y from 0..23 onto 0..31. Green is
      // fixed at 16 in bits 6-10, with bit 5 left clear.
      const int r = x * 31 / 39, g = 16, b = y * 31 / 23;
      const auto word = static_cast<std::uint16_t>(r << 11 | g << 6 | b);
      high.scanLine(y)[2 * x] = static_cast<std::uint8_t>(word);
      high.scanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
      std::uint8_t* p = truec.scanLine(y) + 4 * x;
      p[0] = static_cast<std::uint8_t>(y * 10);  // blue
      p[1] = static_cast<std::uint8_t>(200 - x);  // green
      p[2] = static_cast<std::uint8_t>(x * 6);  // red
      // The fourth byte is set to a nonzero value so that any use of it would show up as a colour
      // error.
      p[3] = 0xAA;
    }
  const Case cases[] = {{"palette", ramp, 1}, {"high colour", high, 2}, {"true colour", truec, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bitmap> copy = qv32::MakeExportBitmap(c.picture, c.screenColorMode);
    ASSERT_TRUE(copy.has_value());
    const std::optional<Bytes> file = qv32::EncodeJpeg(*copy, 100);
    ASSERT_TRUE(file.has_value());
    const std::optional<DecodedJpeg> decoded = decodeJpeg(*file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 40);
    EXPECT_EQ(decoded->height, 24);
    EXPECT_EQ(decoded->components, 3);
    // A tolerance of 10 per channel allows for JPEG loss at quality 100 on pictures this smooth.
    EXPECT_LE(maxDifference(*decoded, c.picture), 10);
  }
}

TEST(JpegExport, ColoursArriveInRedGreenBlueOrder) {
  // Blocks of pure red, green and blue, 16 pixels wide so subsampling keeps their centres.
  Bitmap bmp(48, 16, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) bmp.scanLine(y)[3 * x + 2 - x / 16] = 255;  // BGR order in memory
  const std::optional<DecodedJpeg> decoded = decodeJpeg(*qv32::EncodeJpeg(bmp, 100));
  ASSERT_TRUE(decoded.has_value());
  const Rgb expected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int block = 0; block < 3; ++block) {
    // The samples are taken at x = 8, 24 and 40 on row 8, the middle of each block, away from the
    // colour edges.
    const Rgb got = decoded->at(block * 16 + 8, 8);
    const Rgb want = expected[block];
    // The summed error over the three channels must stay within 24. This fails if two channels
    // come out swapped.
    EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 24) << got;
  }
}

// High qualities keep the colour at full resolution: thin colour bands would smear at 2 x 2.
TEST(JpegExport, ChromaIsSubsampledOnlyBelowQuality90) {
  const Bitmap source = gradientPicture(32, 32);
  using Sampling = std::vector<std::pair<int, int>>;
  // full means every component is sampled 1 x 1.
  const Sampling full{{1, 1}, {1, 1}, {1, 1}};
  // halved gives luminance 2 x 2 against chroma 1 x 1, so the colour is stored at half resolution
  // in both directions.
  const Sampling halved{{2, 2}, {1, 1}, {1, 1}};
  const struct {
    std::int32_t quality;
    Sampling sampling;
  } cases[] = {{100, full}, {95, full}, {90, full}, {89, halved}, {75, halved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    const std::optional<Bytes> file = qv32::EncodeJpeg(source, c.quality);
    ASSERT_TRUE(file.has_value());
    const std::optional<DecodedJpeg> decoded = decodeJpeg(*file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->sampling, c.sampling);
  }
}

// Random detail is used so that the difference in quantisation shows clearly in the file size.
TEST(JpegExport, LowerQualityGivesASmallerFile) {
  const Bitmap detailed = trueColorPicture(64, 64);
  const std::optional<Bitmap> copy = qv32::MakeExportBitmap(detailed, 4);
  const std::optional<Bytes> best = qv32::EncodeJpeg(*copy, 100);
  const std::optional<Bytes> half = qv32::EncodeJpeg(*copy, 50);
  ASSERT_TRUE(best && half);
  EXPECT_LT(half->size(), best->size());
  // Both still decode to the whole picture.
  EXPECT_TRUE(decodeJpeg(*half).has_value());
  EXPECT_EQ(decodeJpeg(*best)->width, 64);
}

TEST(JpegExport, LargeOutputGrowsPastTheFirstChunk) {
  // Grey noise at quality 100: many bytes, yet the colour is flat, so chroma subsampling loses
  // nothing and every pixel must come back closely.
  Bitmap noise(512, 384, 24);
  Lcg lcg{4};
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      const std::uint8_t grey = lcg.next();
      // All three bytes get the same value, so every pixel is grey and carries no colour.
      std::fill_n(noise.scanLine(y) + 3 * x, 3, grey);
    }
  const std::optional<Bytes> file = qv32::EncodeJpeg(noise, 100);
  ASSERT_TRUE(file.has_value());
  // The output must be larger than 4 * 65536 = 262144 bytes.
  EXPECT_GT(file->size(), 4u * 65536u);
  const std::optional<DecodedJpeg> decoded = decodeJpeg(*file);
  ASSERT_TRUE(decoded.has_value());
  // This is a tighter bound than the smooth pictures get, since grey noise at quality 100 loses
  // only luma precision.
  EXPECT_LE(maxDifference(*decoded, noise), 6);
  EXPECT_EQ(file->back(), 0xD9);
}

TEST(JpegExport, RefusesWhatTheCompressorCannotTake) {
  EXPECT_FALSE(qv32::EncodeJpeg(Bitmap{}, 100).has_value());
  EXPECT_FALSE(qv32::EncodeJpeg(trueColorPicture(4, 4), 100).has_value()) << "export copies are 8 or 24 bits";
  // Wider than a JPEG frame can be: the compressor's error must come back as a refusal.
  EXPECT_FALSE(qv32::EncodeJpeg(Bitmap(70000, 1, 24), 100).has_value());
}

// ---- saving to disk ----

class ExportToDisk : public qv32::test::DiskTest {};

// Both files are rewritten for each case under the same two names, so the check at the end expects
// just two entries.
TEST_F(ExportToDisk, WritesBmpAndJpegOfEachDisplayDepth) {
  for (const DepthCase& c : depthCases()) {
    SCOPED_TRACE(c.name);
    const fs::path bmpPath = dir_ / "PICTURE.BMP";
    ASSERT_EQ(qv32::ExportPicture(bmpPath, c.picture, c.screenColorMode, qv32::ImageFormat::Bmp, 100),
              qv32::ExportStatus::Ok);
    const ParsedBmp bmp = parseBmp(contents(bmpPath));
    EXPECT_EQ(bmp.depth, c.exportDepth);
    for (int y = 0; y < c.picture.height(); ++y)
      for (int x = 0; x < c.picture.width(); ++x)
        ASSERT_EQ(bmp.colors.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x)), sourceColor(c.picture, x, y));

    const fs::path jpgPath = dir_ / "PICTURE.JPG";
    ASSERT_EQ(qv32::ExportPicture(jpgPath, c.picture, c.screenColorMode, qv32::ImageFormat::Jpeg, 75),
              qv32::ExportStatus::Ok);
    const Bytes jpg = contents(jpgPath);
    // Quality 75 must reach the encoder through ExportPicture as well.
    EXPECT_EQ(firstQuantValue(jpg), 8) << "quality 75 halves the standard table";
    const std::optional<DecodedJpeg> decoded = decodeJpeg(jpg);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, c.picture.width());
    EXPECT_EQ(decoded->height, c.picture.height());
  }
  EXPECT_EQ(entriesInDir(), 2u) << "no temporary files left behind";
}

TEST_F(ExportToDisk, FailuresAreReportedAndKeepTheOldFile) {
  const Bitmap picture = trueColorPicture(8, 8);
  // A missing parent directory is reported, and the directory is not created.
  EXPECT_EQ(qv32::ExportPicture(dir_ / "missing" / "A.BMP", picture, 4, qv32::ImageFormat::Bmp, 100),
            qv32::ExportStatus::DirectoryMissing);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  EXPECT_EQ(qv32::ExportPicture(dir_ / "A.BMP", Bitmap{}, 4, qv32::ImageFormat::Bmp, 100), qv32::ExportStatus::NoPicture);
  EXPECT_FALSE(fs::exists(dir_ / "A.BMP"));

  // A good file stays when the new picture cannot be compressed ...
  const fs::path good = dir_ / "GOOD.JPG";
  ASSERT_EQ(qv32::ExportPicture(good, picture, 4, qv32::ImageFormat::Jpeg, 90), qv32::ExportStatus::Ok);
  const Bytes before = contents(good);
  // The 32-bit picture is turned into an export copy first, and its width of 70000 then makes the
  // encoder fail. The file written earlier must keep its bytes.
  EXPECT_EQ(qv32::ExportPicture(good, Bitmap(70000, 1, 32), 4, qv32::ImageFormat::Jpeg, 90),
            qv32::ExportStatus::EncodeFailed);
  EXPECT_EQ(contents(good), before);

  // ... and when the target's place cannot be taken (a directory stands there).
  fs::create_directories(dir_ / "TAKEN.BMP" / "inside");
  EXPECT_EQ(qv32::ExportPicture(dir_ / "TAKEN.BMP", picture, 4, qv32::ImageFormat::Bmp, 100),
            qv32::ExportStatus::WriteFailed);
  EXPECT_TRUE(fs::is_directory(dir_ / "TAKEN.BMP" / "inside"));
  // The two entries are GOOD.JPG and the TAKEN.BMP directory.
  EXPECT_EQ(entriesInDir(), 2u) << "no temporary file left behind";

  // Every failure status has a message to show, while Ok has an empty one.
  for (const auto s : {qv32::ExportStatus::NoPicture, qv32::ExportStatus::EncodeFailed,
                       qv32::ExportStatus::DirectoryMissing, qv32::ExportStatus::WriteFailed})
    EXPECT_FALSE(qv32::MessageFor(s).empty());
  EXPECT_TRUE(qv32::MessageFor(qv32::ExportStatus::Ok).empty());
}

}  // namespace
