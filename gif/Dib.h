#pragma once
// Row access to bitmaps in the pixel format the colour reduction and the frame import want.
// The reader never changes the caller's bitmap: a picture in another format is converted into
// a private copy. The writer builds an 8- or 24-bit picture row by row and hands it to the
// target bitmap in one piece when it is finished.
#include <cstdint>
#include <optional>

#include "platform/Bitmap.h"

namespace qv32::gif {

class TDIB {
 public:
  explicit TDIB(int pixelFormat) : pixelFormat_(pixelFormat) {}
  virtual ~TDIB() = default;
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;
  [[nodiscard]] int PixelFormat() const { return pixelFormat_; }

 private:
  int pixelFormat_;
};

// 8 bits (from an 8-bit bitmap) or 24 bits blue, green, red (from any bitmap). 16-bit pixels
// hold red in bits 11-15, green in bits 6-10 and blue in bits 0-4; each 5-bit value v widens to
// v * 8 + v / 4, so 0 and 31 become 0 and 255.
class TDIBReader final : public TDIB {
 public:
  TDIBReader(const platform::Bitmap& bitmap, int pixelFormat);
  // Raises EGifError "Scan line index out of range" outside 0..height-1.
  [[nodiscard]] const std::uint8_t* ScanLine(int row) const;
  [[nodiscard]] int Width() const { return source().width(); }
  [[nodiscard]] int Height() const { return source().height(); }

 private:
  [[nodiscard]] const platform::Bitmap& source() const { return converted_ ? *converted_ : bitmap_; }

  const platform::Bitmap& bitmap_;
  std::optional<platform::Bitmap> converted_;
};

class TDIBWriter final : public TDIB {
 public:
  // Raises EGifError "Unsupported PixelFormat" for a format other than 8 or 24 and "Invalid image
  // dimensions" for a size that is not positive. For 8 bits the colour table takes the first
  // paletteCount entries of `palette`, the rest black.
  TDIBWriter(platform::Bitmap& bitmap, int pixelFormat, int width, int height,
             const platform::ColorTable* palette = nullptr, int paletteCount = 0);
  // Stores the picture into the bitmap, but only when a row was ever asked for.
  ~TDIBWriter() override;

  std::uint8_t* ScanLine(int row);
  [[nodiscard]] int PaletteCount() const { return paletteCount_; }

 private:
  platform::Bitmap& bitmap_;
  std::optional<platform::Bitmap> picture_;
  platform::ColorTable palette_{};
  int paletteCount_;
  int width_;
  int height_;
};

}  // namespace qv32::gif
