/*
 * A paint box that draws into a 32-bit Bitmap, storing each pixel as 0x00RRGGBB. Every pixel write
 * goes through put, which drops points off the box and the top byte, so callers may draw partly
 * outside. sourceColor converts 8-, 16-, 24- and 32-bit bitmaps pixel by pixel, and texts are
 * recorded rather than rasterised.
 */
#include "platform/MemoryPaintBox.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv32::platform {

MemoryPaintBox::MemoryPaintBox(std::int32_t width, std::int32_t height, std::uint32_t background)
    : pixels_(width, height, 32), background_(background) {
  // The box starts background-coloured, so pixel reads the background until something else is
  // drawn.
  fillRect({0, 0, width, height}, background);
}

void MemoryPaintBox::put(std::int32_t x, std::int32_t y, std::uint32_t color) {
  if (x < 0 || x >= pixels_.width() || y < 0 || y >= pixels_.height()) return;
  const std::uint32_t value = color & 0x00FFFFFFu;
  // The value is copied in host byte order, the same way pixel reads it back.
  std::memcpy(pixels_.scanLine(y) + static_cast<std::size_t>(x) * 4, &value, 4);
}

std::uint32_t MemoryPaintBox::pixel(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = pixels_.scanLine(y);
  // A null row or an x off the box reads as 0.
  if (row == nullptr || x < 0 || x >= pixels_.width()) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, row + static_cast<std::size_t>(x) * 4, 4);
  return value;
}

void MemoryPaintBox::fillRect(const Rect& area, std::uint32_t color) {
  // Clip first, in 64 bits: a rectangle far larger than the box must neither overflow nor take
  // time in proportion to its own size.
  const auto clip = [](std::int64_t from, std::int64_t extent, std::int32_t limit) {
    const std::int64_t lo = std::max<std::int64_t>(from, 0);
    // Example: from -5, extent 20, limit 10 gives lo 0 and hi min(15, 10) = 10; a negative extent
    // counts as 0, and max(lo, hi) gives an empty range when the rectangle lies wholly outside.
    const std::int64_t hi = std::min<std::int64_t>(from + std::max<std::int64_t>(extent, 0), limit);
    return std::pair<std::int32_t, std::int32_t>(static_cast<std::int32_t>(lo),
                                                 static_cast<std::int32_t>(std::max(lo, hi)));
  };
  const auto [x0, x1] = clip(area.x, area.width, pixels_.width());
  const auto [y0, y1] = clip(area.y, area.height, pixels_.height());
  for (std::int32_t y = y0; y < y1; ++y)
    for (std::int32_t x = x0; x < x1; ++x) put(x, y, color);
}

void MemoryPaintBox::drawText(std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t color,
                              TextBackground background) {
  texts_.push_back({x, y, std::string(text), color, background});
}

std::uint32_t MemoryPaintBox::sourceColor(const Bitmap& bitmap, std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = bitmap.scanLine(y);
  switch (bitmap.bitsPerPixel()) {
    case 8: {
      const std::uint8_t index = row[x];
      // A realised palette decides the colours in palette mode; otherwise the bitmap's own table.
      return (paletteRealisations_ > 0 ? palette_ : bitmap.colorTable())[index] & 0x00FFFFFFu;
    }
    case 16: {
      const std::uint32_t w = static_cast<std::uint32_t>(row[2 * x]) | (static_cast<std::uint32_t>(row[2 * x + 1]) << 8);
      // Red comes from bits 15-11, green from bits 10-6 and blue from bits 4-0 of the
      // little-endian word, each moved to the top of its byte, so 0xFFFF gives 0xF8F8F8.
      return (((w >> 8) & 0xF8u) << 16) | (((w >> 3) & 0xF8u) << 8) | ((w << 3) & 0xF8u);
    }
    case 24:
      // The stored byte order is blue, green, red.
      return (static_cast<std::uint32_t>(row[3 * x + 2]) << 16) | (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) |
             row[3 * x];
    // 32 bits and any other depth are read as 4-byte pixels with the top byte dropped.
    default: {
      std::uint32_t value = 0;
      std::memcpy(&value, row + static_cast<std::size_t>(x) * 4, 4);
      return value & 0x00FFFFFFu;
    }
  }
}

void MemoryPaintBox::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
  for (std::int32_t row = 0; row < bitmap.height(); ++row)
    for (std::int32_t col = 0; col < bitmap.width(); ++col) put(x + col, y + row, sourceColor(bitmap, col, row));
}

void MemoryPaintBox::stretchBitmap(const Rect& target, const Bitmap& bitmap) {
  if (bitmap.empty() || target.width <= 0 || target.height <= 0) return;
  for (std::int32_t row = 0; row < target.height; ++row) {
    // Nearest-neighbour scaling: target row 3 of 4 over a 2-row bitmap reads source row 3 * 2 / 4
    // = 1; the 64-bit product keeps large sizes from overflowing.
    const auto sy = static_cast<std::int32_t>(static_cast<std::int64_t>(row) * bitmap.height() / target.height);
    for (std::int32_t col = 0; col < target.width; ++col) {
      const auto sx = static_cast<std::int32_t>(static_cast<std::int64_t>(col) * bitmap.width() / target.width);
      put(target.x + col, target.y + row, sourceColor(bitmap, sx, sy));
    }
  }
}

}  // namespace qv32::platform
