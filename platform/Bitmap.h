#pragma once
// A device-independent bitmap: rows top-down, each padded to a multiple of 4 bytes, 8 (with a
// 256-entry colour table), 16 (words with red in bits 11-15, green in 6-10, bit 5 always 0, blue
// in 0-4: a 5-6-5 layout, not 5-5-5), 24 (blue, green, red) or 32 (0x00RRGGBB) bits per pixel. The Qt layer shows it through a QImage over the same memory; the lower layers read and
// write its bytes directly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv32::platform {

// 256 colours as 0x00RRGGBB values: the colour table of an 8-bit bitmap or a realised palette.
using ColorTable = std::array<std::uint32_t, 256>;

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel);

  // Changing the format or the size reallocates the pixels (cleared to 0); the colour table stays.
  void setPixelFormat(std::int32_t bitsPerPixel);
  void setSize(std::int32_t width, std::int32_t height);

  [[nodiscard]] bool empty() const { return width_ <= 0 || height_ <= 0; }
  [[nodiscard]] std::int32_t width() const { return width_; }
  [[nodiscard]] std::int32_t height() const { return height_; }
  [[nodiscard]] std::int32_t bitsPerPixel() const { return bitsPerPixel_; }
  [[nodiscard]] std::int32_t bytesPerLine() const { return bytesPerLine_; }

  // Row y (0 = top); nullptr outside 0..height-1.
  [[nodiscard]] std::uint8_t* scanLine(std::int32_t y);
  [[nodiscard]] const std::uint8_t* scanLine(std::int32_t y) const;

  [[nodiscard]] std::uint8_t* bits() { return pixels_.data(); }
  [[nodiscard]] const std::uint8_t* bits() const { return pixels_.data(); }
  [[nodiscard]] std::size_t byteCount() const { return pixels_.size(); }

  [[nodiscard]] ColorTable& colorTable() { return colors_; }
  [[nodiscard]] const ColorTable& colorTable() const { return colors_; }

  static std::int32_t bytesPerLineFor(std::int32_t width, std::int32_t bitsPerPixel);

 private:
  void reallocate();

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t bitsPerPixel_ = 32;
  std::int32_t bytesPerLine_ = 0;
  std::vector<std::uint8_t> pixels_;
  ColorTable colors_{};
};

}  // namespace qv32::platform
