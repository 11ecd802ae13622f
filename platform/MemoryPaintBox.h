#pragma once
// A paint box in memory: it keeps its pixels as 0x00RRGGBB and every text drawn on it, so tests
// and off-screen users can read back what a fractal showed.
#include <string>
#include <vector>

#include "platform/PaintBox.h"

namespace qv32::platform {

class MemoryPaintBox final : public PaintBox {
 public:
  struct DrawnText {
    std::int32_t x;
    std::int32_t y;
    std::string text;
    std::uint32_t color;
    TextBackground background = TextBackground::Opaque;
  };

  MemoryPaintBox(std::int32_t width, std::int32_t height, std::uint32_t background = 0x00C0C0C0);

  [[nodiscard]] std::int32_t width() const override { return pixels_.width(); }
  [[nodiscard]] std::int32_t height() const override { return pixels_.height(); }
  [[nodiscard]] std::uint32_t backgroundColor() const override { return background_; }

  void fillRect(const Rect& area, std::uint32_t color) override;
  void drawText(std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t color,
                TextBackground background = TextBackground::Opaque) override;
  void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override;
  void stretchBitmap(const Rect& target, const Bitmap& bitmap) override;
  void realizePalette(const ColorTable& colors) override { palette_ = colors; ++paletteRealisations_; }
  void flush() override { ++flushes_; }

  [[nodiscard]] std::uint32_t pixel(std::int32_t x, std::int32_t y) const;
  [[nodiscard]] const std::vector<DrawnText>& texts() const { return texts_; }
  [[nodiscard]] const ColorTable& palette() const { return palette_; }
  [[nodiscard]] int paletteRealisations() const { return paletteRealisations_; }
  [[nodiscard]] int flushes() const { return flushes_; }
  // The new area shows the background, as a resized window does.
  void resize(std::int32_t width, std::int32_t height) {
    pixels_.setSize(width, height);
    fillRect({0, 0, width, height}, background_);
  }

 private:
  void put(std::int32_t x, std::int32_t y, std::uint32_t color);
  // The colour of pixel (x, y) of a bitmap of any depth, read through the realised palette for
  // 8 bits, as the display would show it.
  [[nodiscard]] std::uint32_t sourceColor(const Bitmap& bitmap, std::int32_t x, std::int32_t y) const;

  Bitmap pixels_;
  std::uint32_t background_;
  std::vector<DrawnText> texts_;
  ColorTable palette_{};
  int paletteRealisations_ = 0;
  int flushes_ = 0;
};

}  // namespace qv32::platform
