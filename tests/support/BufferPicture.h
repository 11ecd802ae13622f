#pragma once
// What a fractal's buffer shows on the screen, pixel by pixel, and how many pixels of a picture
// differ from it: shown one to one, or stretched over a larger or smaller paint box.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/Fractal.h"

namespace qv32::testing {

// A buffer pixel as the screen shows it in the fractal's colour mode: palette indexes through the
// palette, 16-bit words decoded field by field (red bits 11-15, green 6-10, blue 0-4, within a
// tolerance for the widening), 32-bit words as 0x00RRGGBB.
struct ShownColour {
  int r = 0, g = 0, b = 0, tolerance = 0;

  [[nodiscard]] bool matches(QRgb shown) const {
    return std::abs(qRed(shown) - r) <= tolerance && std::abs(qGreen(shown) - g) <= tolerance &&
           std::abs(qBlue(shown) - b) <= tolerance;
  }
};

inline ShownColour shownColourOf(const TFractal& fractal, std::int32_t x, std::int32_t y) {
  const std::int32_t mode = fractal.GetColorMode();
  const std::int32_t rowBytes = (fractal.GetWidth() * mode + 3) / 4 * 4;
  const std::uint8_t* row = fractal.GetBuffer() + static_cast<std::ptrdiff_t>(y) * rowBytes;
  if (mode == 1) {
    const TPaletteEntry& e = fractal.GetLogPalette().entries[row[x]];
    return {e.r, e.g, e.b, 0};
  }
  if (mode == 2) {
    const unsigned w = row[2 * x] | (unsigned(row[2 * x + 1]) << 8);
    return {int((w >> 11) & 31) * 255 / 31, int((w >> 6) & 31) * 255 / 31, int(w & 31) * 255 / 31, 8};
  }
  return {row[4 * x + 2], row[4 * x + 1], row[4 * x], 0};
}

// Counts the pixels of a picture that differ from what the fractal's buffer shows, one to one.
inline int mismatchesWithBuffer(const QImage& picture, const TFractal& fractal) {
  int mismatches = 0;
  for (std::int32_t y = 0; y < fractal.GetHeight(); ++y)
    for (std::int32_t x = 0; x < fractal.GetWidth(); ++x)
      if (!shownColourOf(fractal, x, y).matches(picture.pixel(x, y))) ++mismatches;
  return mismatches;
}

// The same for a picture that shows the buffer stretched over the whole of it with the nearest
// pixel: each picture pixel shows the buffer pixel under its centre. Where that centre falls on
// the border of two buffer pixels within the drawing's rounding, either neighbour counts.
inline int mismatchesWithStretchedBuffer(const QImage& picture, const TFractal& fractal) {
  const double sx = static_cast<double>(fractal.GetWidth()) / picture.width();
  const double sy = static_cast<double>(fractal.GetHeight()) / picture.height();
  constexpr double kRounding = 1.0 / 64;
  const auto sources = [](int at, double scale, std::int32_t size, std::int32_t (&out)[2]) {
    const double source = (at + 0.5) * scale;
    const auto nearest = static_cast<std::int32_t>(std::floor(source));
    out[0] = std::min(nearest, size - 1);
    out[1] = out[0];
    const double fraction = source - std::floor(source);
    if (fraction < kRounding && nearest > 0) out[1] = nearest - 1;
    if (fraction > 1 - kRounding && nearest + 1 < size) out[1] = nearest + 1;
  };
  int mismatches = 0;
  for (int y = 0; y < picture.height(); ++y) {
    std::int32_t ys[2];
    sources(y, sy, fractal.GetHeight(), ys);
    for (int x = 0; x < picture.width(); ++x) {
      std::int32_t xs[2];
      sources(x, sx, fractal.GetWidth(), xs);
      const QRgb shown = picture.pixel(x, y);
      bool any = false;
      for (const std::int32_t by : ys)
        for (const std::int32_t bx : xs) any = any || shownColourOf(fractal, bx, by).matches(shown);
      if (!any) ++mismatches;
    }
  }
  return mismatches;
}

}  // namespace qv32::testing
