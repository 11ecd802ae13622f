/*
 * Supplies rows in a wanted pixel format to the colour reduction and collects written rows into a
 * new bitmap. When the wanted format differs from the bitmap's, the reader converts every row into
 * a private 24-bit copy in its constructor and serves rows from that. Otherwise it serves the
 * bitmap's own rows, so that bitmap must outlive the reader. The writer creates its picture on the
 * first ScanLine call and moves it into the target bitmap in its destructor.
 */
#include "gif/Dib.h"

#include <algorithm>
#include <cstring>

#include "gif/GifError.h"

namespace qv32::gif {

namespace {

// Copies the top three bits into the low bits: 16 becomes 128 | 4 = 132.
std::uint8_t Widen5(std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

void ConvertRowTo24(const platform::Bitmap& from, int row, std::uint8_t* out) {
  const std::uint8_t* in = from.scanLine(row);
  const int width = from.width();
  switch (from.bitsPerPixel()) {
    case 8:
      for (int x = 0; x < width; ++x, out += 3) {
        // Colour table entries hold red in bits 16-23 and blue in bits 0-7, and are written out as
        // blue, green, red.
        const std::uint32_t rgb = from.colorTable()[in[x]];
        out[0] = static_cast<std::uint8_t>(rgb);
        out[1] = static_cast<std::uint8_t>(rgb >> 8);
        out[2] = static_cast<std::uint8_t>(rgb >> 16);
      }
      break;
    case 16:
      for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t word = in[2 * x] | (std::uint32_t{in[2 * x + 1]} << 8);
        out[0] = Widen5(word & 0x1F);
        out[1] = Widen5((word >> 6) & 0x1F);
        out[2] = Widen5((word >> 11) & 0x1F);
      }
      break;
    case 32:
      // Keeps the first three bytes of each four-byte pixel and drops the fourth.
      for (int x = 0; x < width; ++x, out += 3) std::memcpy(out, in + 4 * x, 3);
      break;
    default:
      std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
      break;
  }
}

}  // namespace

TDIBReader::TDIBReader(const platform::Bitmap& bitmap, int pixelFormat) : TDIB(pixelFormat), bitmap_(bitmap) {
  if (pixelFormat == bitmap.bitsPerPixel()) return;
  // Conversion is offered only to 24 bits; asking for 8 bits from a bitmap of any other depth
  // raises.
  if (pixelFormat != 24) throw EGifError("Unsupported PixelFormat");
  converted_.emplace(bitmap.width(), bitmap.height(), 24);
  for (int y = 0; y < bitmap.height(); ++y) ConvertRowTo24(bitmap, y, converted_->scanLine(y));
}

const std::uint8_t* TDIBReader::ScanLine(int row) const {
  const std::uint8_t* line = source().scanLine(row);
  if (line == nullptr) throw EGifError("Scan line index out of range");
  return line;
}

TDIBWriter::TDIBWriter(platform::Bitmap& bitmap, int pixelFormat, int width, int height,
                       const platform::ColorTable* palette, int paletteCount)
    : TDIB(pixelFormat), bitmap_(bitmap), paletteCount_(0), width_(width), height_(height) {
  if (pixelFormat != 8 && pixelFormat != 24) throw EGifError("Unsupported PixelFormat");
  if (width <= 0 || height <= 0) throw EGifError("Invalid image dimensions");
  if (pixelFormat == 8 && palette != nullptr) {
    // Counts outside 0..256 are clamped, so a negative count copies nothing.
    paletteCount_ = std::clamp(paletteCount, 0, 256);
    std::copy_n(palette->begin(), paletteCount_, palette_.begin());
  }
}

TDIBWriter::~TDIBWriter() {
  if (picture_) bitmap_ = std::move(*picture_);
}

std::uint8_t* TDIBWriter::ScanLine(int row) {
  if (!picture_) {
    picture_.emplace(width_, height_, PixelFormat());
    // The colour table is set once, when the picture is created, from the copy taken in the
    // constructor.
    picture_->colorTable() = palette_;
  }
  std::uint8_t* line = picture_->scanLine(row);
  if (line == nullptr) throw EGifError("Scan line index out of range");
  return line;
}

}  // namespace qv32::gif
