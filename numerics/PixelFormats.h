#pragma once
// Pixel formats of every image buffer, colour packing, pixel-row conversion between colour modes,
// and the palette helpers shared by all windows.
//
// Rows lie top to bottom without gaps, each padded with 0..3 bytes to a multiple of 4 bytes.
// The 16-bit pixel value holds red in bits 11-15, green in bits 6-10 (bit 5 always 0) and blue
// in bits 0-4, each component's top 5 bits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "numerics/Globals.h"
#include "platform/Bitmap.h"
#include "platform/ByteIO.h"
#include "platform/PaintBox.h"

namespace qv32 {

struct TPaletteEntry {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t flags = 0;
  // The entry read as one little-endian 32-bit word.
  [[nodiscard]] constexpr std::uint32_t value() const {
    return r | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) | (std::uint32_t{flags} << 24);
  }
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

using TPaletteEntries = std::array<TPaletteEntry, 256>;

// The logical palette record as it lies in files and history entries: 1028 bytes.
struct TPalette256 {
  static constexpr std::uint16_t kPlatformVersion = 0x300;
  static constexpr std::size_t kByteSize = 1028;

  std::uint16_t version = kPlatformVersion;  // files may carry another number here
  std::uint16_t count = 256;
  TPaletteEntries entries{};

  void write(platform::ByteWriter& out) const;
  // Reads 1028 bytes; false (and the record unchanged) when the reader runs short.
  bool read(platform::ByteReader& in);
  [[nodiscard]] std::vector<std::uint8_t> toBytes() const;
  [[nodiscard]] static std::optional<TPalette256> fromBytes(std::span<const std::uint8_t> bytes);

  friend bool operator==(const TPalette256&, const TPalette256&) = default;
};

// A realised palette: colour table of 0x00RRGGBB values, or none.
using PaletteHandle = std::optional<platform::ColorTable>;

constexpr std::uint16_t ColorTo16(std::uint32_t color) {
  return static_cast<std::uint16_t>((((color >> 19) & 31u) << 11) | (((color >> 11) & 31u) << 6) |
                                    ((color >> 3) & 31u));
}

// Each component comes back with its low 3 bits clear; bit 5 of the value is ignored.
constexpr std::uint32_t Color16ToColor(std::uint16_t value) {
  const std::uint32_t w = value;
  return (((w >> 8) & 0xF8u) << 16) | (((w >> 3) & 0xF8u) << 8) | ((w << 3) & 0xF8u);
}

// The 16-bit pixel value of a palette entry.
constexpr std::uint16_t EntryTo16(const TPaletteEntry& e) {
  return static_cast<std::uint16_t>(((e.r >> 3) << 11) | ((e.g >> 3) << 6) | (e.b >> 3));
}

// A mode outside -1..4 becomes ScreenColorMode.
TColorMode EffectiveColorMode(TColorMode mode);
// Bytes per pixel of a colour mode (2 for -1 and 0).
std::int32_t BytesPerPixel(TColorMode mode);

// Padding bytes per row (0..3), or -1 for a negative width. bytesPerPixel receives the pixel
// size also for a negative width.
std::int32_t RowPadding(TColorMode mode, std::int32_t width, std::int32_t* bytesPerPixel = nullptr);
std::int32_t RowBytes(TColorMode mode, std::int32_t width);

// Index of the first of entries 0..235 equal to the colour in the top 5 bits of red, green and
// blue; 235 (the set's index) when none is.
std::uint8_t FindPaletteIndex(const TPaletteEntries& palette, std::uint32_t color);

// Converts `size.y` rows of `size.x` pixels from one colour mode to another for the pairs
// (1,2) (1,4) (2,1) (2,4) (4,1) (4,2); negative modes count by their absolute value. Any other
// pair leaves the destination alone but still consumes the source rows. Destination padding
// bytes are never written. Returns false, leaving the destination partly converted, when the
// source runs short or the destination is too small for the rows.
bool ConvertPixelRows(std::span<std::uint8_t> destination, const TPaletteEntries& palette, TPoint size,
                      TColorMode sourceMode, TColorMode destinationMode, platform::ByteReader& source);
bool ConvertPixelRows(std::span<std::uint8_t> destination, const TPaletteEntries& palette, TPoint size,
                      TColorMode sourceMode, TColorMode destinationMode, std::span<const std::uint8_t> source);

// Sets the bitmap's depth for colour mode 1 (8 bits), 2 (16) or 4 (32); -1, 0 and 3 keep it.
// Nothing happens without a bitmap.
void SetBitmapColorMode(platform::Bitmap* bitmap, TColorMode mode);

// Copies `rows` rows of the buffer into the bitmap's scan lines 0.. . The row length is
// size / rows, or -size for a negative size. Refuses (false, bitmap untouched) an empty buffer,
// an empty bitmap, fewer rows than the bitmap has, rows shorter than width x ScreenColorMode, or
// a buffer shorter than rows x row length. Never writes past the bitmap.
bool CopyToBitmap(platform::Bitmap* bitmap, std::span<const std::uint8_t> buffer, std::int32_t size,
                  std::int32_t rows);

// The colour table a logical palette realises (0x00RRGGBB per entry).
PaletteHandle CreatePalette(const TPalette256& record);
// Realises the palette on the paint box; nothing without a box or a palette.
void SelectAndRealizePalette(platform::PaintBox* paintBox, const PaletteHandle& palette);
// Replaces the handle's palette by one built from the record and realises it on the paint box.
// False without a record (nothing changes) or without a box (the new palette stays in the handle).
bool ReplacePalette(platform::PaintBox* paintBox, PaletteHandle& handle, const TPalette256* record);

// Colour cycling of entries 0..n-1, whole entries with flags: towards lower indexes when
// `towardsLower`, else towards higher. n in 1..256 is used as it is; any other n is taken
// modulo 256 (so 0 rotates nothing). The header is untouched.
void RotatePalette(TPalette256& record, std::int32_t n, bool towardsLower);

// table[i] := pixel value of entry i in the colour mode, for i < n (n is limited to 0..256);
// mode 1 the entry word, 2 the 16-bit value, 4 0x00RRGGBB, any other 0xFFFFFFFF.
void PaletteToPixelValues(std::int32_t n, TColorMode mode, const TPalette256& record, TColorTable& table);

}  // namespace qv32
