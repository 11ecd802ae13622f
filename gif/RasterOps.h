#pragma once
// The few bit-block transfers the frame renderer and the painter need, as plain pixel loops on
// platform bitmaps of 8, 24 or 32 bits, plus a 1-bit mask picture. Colour values are 0x00RRGGBB;
// 8-bit targets combine palette indexes, as a palette device does.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/PaintBox.h"

namespace qv32::gif {

// A monochrome picture: rows of (width + 15) / 16 * 2 bytes, most significant bit first.
class TMonoBitmap {
 public:
  TMonoBitmap() = default;
  TMonoBitmap(int width, int height);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] int BytesPerLine() const { return bytesPerLine_; }
  [[nodiscard]] bool Bit(int x, int y) const;
  void SetBit(int x, int y, bool on);
  // Row y (0 = top); nullptr outside the picture.
  [[nodiscard]] std::uint8_t* ScanLine(int y);
  [[nodiscard]] const std::vector<std::uint8_t>& Bits() const { return bits_; }

  static int BytesPerLineFor(int width) { return (width + 15) / 16 * 2; }

 private:
  int width_ = 0;
  int height_ = 0;
  int bytesPerLine_ = 0;
  std::vector<std::uint8_t> bits_;
};

// Raster operations by their ternary codes.
enum class TRop : std::uint32_t {
  SrcCopy = 0x00CC0020,
  SrcAnd = 0x008800C6,
  SrcPaint = 0x00EE0086,
  NotSrcCopy = 0x00330008,
};

// A pixel of any supported bitmap as 0x00RRGGBB (8 bits through the colour table).
[[nodiscard]] std::uint32_t PixelColor(const platform::Bitmap& bitmap, int x, int y);
// The raw value: an index for 8 bits, else 0x00RRGGBB.
[[nodiscard]] std::uint32_t PixelValue(const platform::Bitmap& bitmap, int x, int y);
void SetPixelValue(platform::Bitmap& bitmap, int x, int y, std::uint32_t value);
void FillRect(platform::Bitmap& bitmap, const platform::Rect& area, std::uint32_t value);

// Copies sourceRect of source onto destRect of dest, scaling by nearest pixel and combining with
// rop. Both rectangles are clipped to their bitmaps. An 8-bit source on an 8-bit target with the
// same colour table moves indexes; otherwise colours, and an 8-bit target takes the index of the
// nearest colour of its table.
void StretchBlt(platform::Bitmap& dest, const platform::Rect& destRect, const platform::Bitmap& source,
                const platform::Rect& sourceRect, TRop rop);
// The same with a mask as source: bit 0 stands for `foreground`, bit 1 for `background` (raw
// values of dest's kind).
void StretchBlt(platform::Bitmap& dest, const platform::Rect& destRect, const TMonoBitmap& source,
                const platform::Rect& sourceRect, TRop rop, std::uint32_t foreground, std::uint32_t background);
// Copies source onto dest except where the mask bit is set: those pixels keep dest.
void TransparentStretchBlt(platform::Bitmap& dest, const platform::Rect& destRect, const platform::Bitmap& source,
                           const platform::Rect& sourceRect, const TMonoBitmap& mask);

}  // namespace qv32::gif
