#pragma once
// What a fractal or renderer needs of the surface it draws on. The Qt main window implements it
// with a widget over a backing image; tests use MemoryPaintBox, which keeps pixels and texts.
#include <cstdint>
#include <string_view>

#include "platform/Bitmap.h"

namespace qv32::platform {

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Whether text clears the box behind its letters or leaves the picture there showing.
enum class TextBackground { Opaque, Transparent };

class PaintBox {
 public:
  virtual ~PaintBox() = default;

  [[nodiscard]] virtual std::int32_t width() const = 0;
  [[nodiscard]] virtual std::int32_t height() const = 0;
  [[nodiscard]] virtual std::uint32_t backgroundColor() const = 0;  // 0x00RRGGBB

  virtual void fillRect(const Rect& area, std::uint32_t color) = 0;
  // Text in the system's UTF-8, top-left corner at (x, y), by default on the box's background.
  virtual void drawText(std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t color,
                        TextBackground background = TextBackground::Opaque) = 0;
  virtual void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) = 0;
  virtual void stretchBitmap(const Rect& target, const Bitmap& bitmap) = 0;
  // Selects and realises a palette: in palette mode the colours an 8-bit picture is shown with.
  virtual void realizePalette(const ColorTable& colors) = 0;
  // Shows what was drawn now: the caller blocks the event loop while it calculates.
  virtual void flush() = 0;
};

}  // namespace qv32::platform
