/*
 * Turns the main picture into the form the image encoders take. In palette mode an 8-bit picture
 * is returned as it is; any other picture is read pixel by pixel into a new 24-bit copy.
 * pixelColor yields each pixel as 0xRRGGBB whatever its depth, and putBgr lays that value down in
 * the blue, green, red byte order of the copy's rows.
 */
#include "mainwin/files/ImageExport.h"

#include <cstring>

#include "numerics/QV32Glob.h"

namespace qv32 {

namespace {

void putBgr(std::uint8_t* out, std::uint32_t rgb) {
  out[0] = static_cast<std::uint8_t>(rgb);
  out[1] = static_cast<std::uint8_t>(rgb >> 8);
  out[2] = static_cast<std::uint8_t>(rgb >> 16);
}

std::uint32_t pixelColor(const platform::Bitmap& picture, const std::uint8_t* row, std::int32_t x) {
  switch (picture.bitsPerPixel()) {
    case 8:
      // The colour table's top byte is masked off, so only red, green and blue remain.
      return picture.colorTable()[row[x]] & 0xFFFFFFu;
    case 16: {
      const std::uint8_t* p = row + 2 * x;
      return Color16ToColor(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }
    case 24: {
      const std::uint8_t* p = row + 3 * x;
      return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    }
    // Every depth other than 8, 16 or 24 is read as four bytes per pixel, and the fourth byte is
    // dropped.
    default: {
      const std::uint8_t* p = row + 4 * x;
      return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    }
  }
}

}  // namespace

std::optional<platform::Bitmap> MakeExportBitmap(const platform::Bitmap& picture, std::int32_t screenColorMode) {
  if (picture.empty()) return std::nullopt;
  // Only this combination keeps the colour table; an 8-bit picture outside palette mode still
  // becomes 24 bits.
  if (screenColorMode == 1 && picture.bitsPerPixel() == 8) return picture;

  platform::Bitmap copy(picture.width(), picture.height(), 24);
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    const std::uint8_t* source = picture.scanLine(y);
    std::uint8_t* target = copy.scanLine(y);
    for (std::int32_t x = 0; x < picture.width(); ++x) putBgr(target + 3 * x, pixelColor(picture, source, x));
  }
  return copy;
}

}  // namespace qv32
