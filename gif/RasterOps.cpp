/*
 * Bitmap pixel access and block transfers done one pixel at a time. PixelValue and SetPixelValue
 * read and write raw values for 8, 24, 32 and 5-6-5 16-bit rows, and PixelColor turns an index
 * into a colour. Every StretchBlt variant runs ForEachStretched, which maps and clips coordinates,
 * and hands each pair to a lambda that combines the source value with the destination's current
 * raw value through Combine. TransparentStretchBlt chains these calls: on 8-bit targets it skips
 * masked pixels, and on others it runs an AND/OR sequence through a 32-bit scratch bitmap.
 */
#include "gif/RasterOps.h"

#include <cstddef>
#include <limits>

namespace qv32::gif {

namespace {

using platform::Bitmap;
using platform::Rect;

constexpr std::uint32_t White = 0x00FFFFFF;

// Works on raw values. For 8-bit targets, AND and OR act on palette indexes rather than colours.
// NotSrcCopy is masked so that an 8-bit inversion stays within 0..255. An unlisted rop leaves dest
// unchanged.
std::uint32_t Combine(TRop rop, std::uint32_t source, std::uint32_t dest, std::uint32_t valueMask) {
  switch (rop) {
    case TRop::SrcCopy: return source;
    case TRop::SrcAnd: return source & dest;
    case TRop::SrcPaint: return source | dest;
    case TRop::NotSrcCopy: return ~source & valueMask;
  }
  return dest;
}

std::uint32_t ValueMask(const Bitmap& bitmap) { return bitmap.bitsPerPixel() == 8 ? 0xFFu : White; }

// Squared Euclidean distance over all 256 table entries. A tie keeps the lower index, and an exact
// match ends the search early.
int NearestIndex(const platform::ColorTable& table, std::uint32_t color) {
  int best = 0;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = table[static_cast<std::size_t>(i)];
    const std::int64_t dr = static_cast<std::int64_t>((c >> 16) & 0xFF) - ((color >> 16) & 0xFF);
    const std::int64_t dg = static_cast<std::int64_t>((c >> 8) & 0xFF) - ((color >> 8) & 0xFF);
    const std::int64_t db = static_cast<std::int64_t>(c & 0xFF) - (color & 0xFF);
    const std::int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return best;
}

// Calls put(destX, destY, sourceX, sourceY) for every destination pixel inside dest whose
// nearest source pixel lies inside the source bounds.
template <class Put>
void ForEachStretched(int destWidth, int destHeight, const Rect& destRect, int sourceWidth, int sourceHeight,
                      const Rect& sourceRect, Put put) {
  if (destRect.width <= 0 || destRect.height <= 0 || sourceRect.width <= 0 || sourceRect.height <= 0) return;
  for (int dy = 0; dy < destRect.height; ++dy) {
    const std::int64_t y = static_cast<std::int64_t>(destRect.y) + dy;
    if (y < 0 || y >= destHeight) continue;
    // Nearest-pixel mapping by truncating division, in 64 bits so the product cannot overflow. A
    // destination 4 rows high over a source 2 rows high maps dy 0, 1, 2, 3 to source rows 0, 0, 1,
    // 1. Rows and columns falling outside either bitmap are skipped one by one.
    const std::int64_t sy = sourceRect.y + static_cast<std::int64_t>(dy) * sourceRect.height / destRect.height;
    if (sy < 0 || sy >= sourceHeight) continue;
    for (int dx = 0; dx < destRect.width; ++dx) {
      const std::int64_t x = static_cast<std::int64_t>(destRect.x) + dx;
      if (x < 0 || x >= destWidth) continue;
      const std::int64_t sx = sourceRect.x + static_cast<std::int64_t>(dx) * sourceRect.width / destRect.width;
      if (sx < 0 || sx >= sourceWidth) continue;
      put(static_cast<int>(x), static_cast<int>(y), static_cast<int>(sx), static_cast<int>(sy));
    }
  }
}

}  // namespace

// Negative sizes become 0, and rows are padded to an even number of bytes: width 17 gives (17 +
// 15) / 16 * 2 = 4 bytes.
TMonoBitmap::TMonoBitmap(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), bytesPerLine_(BytesPerLineFor(width_)) {
  bits_.assign(static_cast<std::size_t>(bytesPerLine_) * static_cast<std::size_t>(height_), 0);
}

bool TMonoBitmap::Bit(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return false;
  const std::uint8_t byte = bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_) +
                                  static_cast<std::size_t>(x / 8)];
  // Most significant bit first: x = 10 lies in byte 1 under mask 0x80 >> 2 = 0x20. Coordinates
  // outside the picture read as false.
  return (byte & (0x80 >> (x % 8))) != 0;
}

void TMonoBitmap::SetBit(int x, int y, bool on) {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  std::uint8_t& byte =
      bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_) + static_cast<std::size_t>(x / 8)];
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

std::uint8_t* TMonoBitmap::ScanLine(int y) {
  if (y < 0 || y >= height_ || bits_.empty()) return nullptr;
  return bits_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine_);
}

std::uint32_t PixelValue(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* row = bitmap.scanLine(y);
  if (row == nullptr || x < 0 || x >= bitmap.width()) return 0;
  const auto ux = static_cast<std::size_t>(x);
  // 24- and 32-bit rows hold blue, green, red bytes, so reading them low byte first yields
  // 0x00RRGGBB; the fourth 32-bit byte is dropped. A null row or an x outside the width yields 0.
  switch (bitmap.bitsPerPixel()) {
    case 8: return row[ux];
    case 24: return std::uint32_t{row[3 * ux]} | std::uint32_t{row[3 * ux + 1]} << 8 | std::uint32_t{row[3 * ux + 2]} << 16;
    case 32:
      return (std::uint32_t{row[4 * ux]} | std::uint32_t{row[4 * ux + 1]} << 8 | std::uint32_t{row[4 * ux + 2]} << 16) &
             White;
    // Each 5-6-5 field is scaled to 0..255 by truncation: red 31 gives 255, and green 32 gives 32
    // * 255 / 63 = 129.
    default: {  // 5-6-5 words
      const std::uint32_t w = std::uint32_t{row[2 * ux]} | std::uint32_t{row[2 * ux + 1]} << 8;
      const std::uint32_t r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
      return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
    }
  }
}

std::uint32_t PixelColor(const Bitmap& bitmap, int x, int y) {
  const std::uint32_t value = PixelValue(bitmap, x, y);
  return bitmap.bitsPerPixel() == 8 ? bitmap.colorTable()[value] & White : value;
}

void SetPixelValue(Bitmap& bitmap, int x, int y, std::uint32_t value) {
  std::uint8_t* row = bitmap.scanLine(y);
  if (row == nullptr || x < 0 || x >= bitmap.width()) return;
  const auto ux = static_cast<std::size_t>(x);
  const auto byte = [value](int shift) { return static_cast<std::uint8_t>(value >> shift); };
  switch (bitmap.bitsPerPixel()) {
    case 8: row[ux] = byte(0); break;
    case 24:
      row[3 * ux] = byte(0);
      row[3 * ux + 1] = byte(8);
      row[3 * ux + 2] = byte(16);
      break;
    case 32:
      row[4 * ux] = byte(0);
      row[4 * ux + 1] = byte(8);
      row[4 * ux + 2] = byte(16);
      row[4 * ux + 3] = 0;
      break;
    default: {
      // Keeps the top 5, 6 and 5 bits of red, green and blue. 0x00FF8000 packs red 31, green 32
      // and blue 0.
      const std::uint32_t w = ((value >> 19) & 31) << 11 | ((value >> 10) & 63) << 5 | ((value >> 3) & 31);
      row[2 * ux] = static_cast<std::uint8_t>(w);
      row[2 * ux + 1] = static_cast<std::uint8_t>(w >> 8);
    }
  }
}

void FillRect(Bitmap& bitmap, const Rect& area, std::uint32_t value) {
  // No clipping of its own: SetPixelValue ignores points outside the bitmap, and a non-positive
  // width or height loops zero times.
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) SetPixelValue(bitmap, x, y, value);
}

void StretchBlt(Bitmap& dest, const Rect& destRect, const Bitmap& source, const Rect& sourceRect, TRop rop) {
  // Indexes move unchanged only between 8-bit bitmaps sharing one colour table. Every other
  // pairing reads colours, and an 8-bit target then stores the nearest index of its own table
  // before Combine.
  const bool indexes = dest.bitsPerPixel() == 8 && source.bitsPerPixel() == 8 && dest.colorTable() == source.colorTable();
  const bool toIndexes = dest.bitsPerPixel() == 8;
  const std::uint32_t mask = ValueMask(dest);
  // A copy keeps the source intact when both are one bitmap.
  const Bitmap* from = &source;
  Bitmap copy;
  if (&dest == &source) {
    copy = source;
    from = &copy;
  }
  ForEachStretched(dest.width(), dest.height(), destRect, from->width(), from->height(), sourceRect,
                   [&](int x, int y, int sx, int sy) {
                     std::uint32_t value = indexes ? PixelValue(*from, sx, sy) : PixelColor(*from, sx, sy);
                     if (!indexes && toIndexes) value = static_cast<std::uint32_t>(NearestIndex(dest.colorTable(), value));
                     SetPixelValue(dest, x, y, Combine(rop, value, PixelValue(dest, x, y), mask));
                   });
}

void StretchBlt(Bitmap& dest, const Rect& destRect, const TMonoBitmap& source, const Rect& sourceRect, TRop rop,
                std::uint32_t foreground, std::uint32_t background) {
  const std::uint32_t mask = ValueMask(dest);
  ForEachStretched(dest.width(), dest.height(), destRect, source.Width(), source.Height(), sourceRect,
                   [&](int x, int y, int sx, int sy) {
                     // foreground and background go in untranslated, so callers pass indexes for
                     // 8-bit targets and colours otherwise.
                     const std::uint32_t value = source.Bit(sx, sy) ? background : foreground;
                     SetPixelValue(dest, x, y, Combine(rop, value, PixelValue(dest, x, y), mask));
                   });
}

void TransparentStretchBlt(Bitmap& dest, const Rect& destRect, const Bitmap& source, const Rect& sourceRect,
                           const TMonoBitmap& mask) {
  if (dest.bitsPerPixel() == 8) {
    // Indexes of different tables cannot be ORed together: copy only where the mask is clear.
    ForEachStretched(dest.width(), dest.height(), destRect, source.width(), source.height(), sourceRect,
                     [&](int x, int y, int sx, int sy) {
                       if (mask.Bit(sx, sy)) return;
                       const bool same = source.bitsPerPixel() == 8 && dest.colorTable() == source.colorTable();
                       SetPixelValue(dest, x, y,
                                     same ? PixelValue(source, sx, sy)
                                          : static_cast<std::uint32_t>(
                                                NearestIndex(dest.colorTable(), PixelColor(source, sx, sy))));
                     });
    return;
  }
  // The source with its masked-out pixels black, then the mask punches the holes into the
  // target (AND) and the cleaned source fills them (OR).
  const Rect whole{0, 0, source.width(), source.height()};
  Bitmap cleaned(source.width(), source.height(), 32);
  StretchBlt(cleaned, whole, source, whole, TRop::SrcCopy);
  TMonoBitmap inverted(mask.Width(), mask.Height());
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) inverted.SetBit(x, y, !mask.Bit(x, y));
  StretchBlt(cleaned, whole, inverted, whole, TRop::SrcAnd, 0, White);
  StretchBlt(dest, destRect, mask, sourceRect, TRop::SrcAnd, 0, White);
  StretchBlt(dest, destRect, cleaned, sourceRect, TRop::SrcPaint);
}

}  // namespace qv32::gif
