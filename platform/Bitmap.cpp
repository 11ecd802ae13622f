/*
 * Keeps a bitmap's pixel memory matched to its size and depth. Every change of either goes through
 * reallocate, which recomputes the row stride and replaces the pixels with zeros. Only 8, 16, 24
 * and 32 bits are accepted, and any other depth throws before the bitmap changes.
 */
#include "platform/Bitmap.h"

#include <stdexcept>

namespace qv32::platform {

namespace {
bool isSupportedDepth(std::int32_t bpp) { return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }
}  // namespace

std::int32_t Bitmap::bytesPerLineFor(std::int32_t width, std::int32_t bitsPerPixel) {
  if (width <= 0) return 0;
  // Bits are rounded up to whole bytes, then to a multiple of 4, in 64-bit arithmetic: width 3 at
  // 24 bits is 9 bytes, padded to 12.
  const std::int64_t bytes = (static_cast<std::int64_t>(width) * bitsPerPixel + 7) / 8;
  return static_cast<std::int32_t>((bytes + 3) & ~std::int64_t{3});
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) {
  if (!isSupportedDepth(bitsPerPixel)) throw std::invalid_argument("unsupported bitmap depth");
  bitsPerPixel_ = bitsPerPixel;
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  reallocate();
}

void Bitmap::setPixelFormat(std::int32_t bitsPerPixel) {
  if (!isSupportedDepth(bitsPerPixel)) throw std::invalid_argument("unsupported bitmap depth");
  // The same depth returns early, so the pixels survive.
  if (bitsPerPixel == bitsPerPixel_) return;
  bitsPerPixel_ = bitsPerPixel;
  reallocate();
}

void Bitmap::setSize(std::int32_t width, std::int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  reallocate();
}

void Bitmap::reallocate() {
  bytesPerLine_ = bytesPerLineFor(width_, bitsPerPixel_);
  pixels_.assign(static_cast<std::size_t>(bytesPerLine_) * static_cast<std::size_t>(height_), 0);
}

std::uint8_t* Bitmap::scanLine(std::int32_t y) {
  if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
  return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_);
}

const std::uint8_t* Bitmap::scanLine(std::int32_t y) const {
  if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
  return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_);
}

}  // namespace qv32::platform
