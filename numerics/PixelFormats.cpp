/*
 * Converts pixel data and palettes between the program's colour modes. Every mode outside -1..4
 * resolves to the global ScreenColorMode, which is the one piece of shared state read here. Row
 * sizes come from bytes per pixel padded to a multiple of 4, and both buffer conversion and bitmap
 * copying step through memory with those strides. A conversion chooses one per-pixel converter for
 * the mode pair and then reads each padded source row in turn, from a stream or from a span.
 * Palette records serialize as two 16-bit words followed by four bytes per entry, and they also
 * feed the pixel-value tables and the platform colour table.
 */
#include "numerics/PixelFormats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace qv32 {

void TPalette256::write(platform::ByteWriter& out) const {
  out.u16(version);
  out.u16(count);
  for (const TPaletteEntry& e : entries) {
    out.u8(e.r);
    out.u8(e.g);
    out.u8(e.b);
    out.u8(e.flags);
  }
}

// The record's bytes are taken as one view of kByteSize first, so a short or failed stream leaves
// every field of the record unchanged and returns false.
bool TPalette256::read(platform::ByteReader& in) {
  const auto bytes = in.view(kByteSize);
  if (!in.ok() || bytes.size() != kByteSize) return false;
  platform::ByteReader fields(bytes);
  version = fields.u16();
  count = fields.u16();
  for (TPaletteEntry& e : entries) {
    e.r = fields.u8();
    e.g = fields.u8();
    e.b = fields.u8();
    e.flags = fields.u8();
  }
  return true;
}

std::vector<std::uint8_t> TPalette256::toBytes() const {
  platform::ByteWriter out;
  write(out);
  return out.take();
}

std::optional<TPalette256> TPalette256::fromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kByteSize) return std::nullopt;
  platform::ByteReader in(bytes);
  TPalette256 record;
  if (!record.read(in)) return std::nullopt;
  return record;
}

// Modes 3, 0 and -1 are kept as they are, so BytesPerPixel still separates 3-byte from 4-byte true
// colour.
TColorMode EffectiveColorMode(TColorMode mode) { return mode < -1 || mode > 4 ? ScreenColorMode : mode; }

std::int32_t BytesPerPixel(TColorMode mode) {
  const TColorMode m = EffectiveColorMode(mode);
  return m == -1 || m == 0 ? 2 : m;
}

// Pads bpp*width up to a multiple of 4. For mode 3 and width 5, n = 15 and (15+3)&~3 = 16, so the
// padding is 1. The bpp output is written even when a negative width gives -1.
std::int32_t RowPadding(TColorMode mode, std::int32_t width, std::int32_t* bytesPerPixel) {
  const std::int32_t bpp = BytesPerPixel(mode);
  if (bytesPerPixel != nullptr) *bytesPerPixel = bpp;
  if (width < 0) return -1;
  const std::int64_t n = std::int64_t{bpp} * width;
  return static_cast<std::int32_t>(((n + 3) & ~std::int64_t{3}) - n);
}

// The same example gives 1 + 5*3 = 16 bytes per row.
std::int32_t RowBytes(TColorMode mode, std::int32_t width) {
  std::int32_t bpp = 0;
  const std::int32_t padding = RowPadding(mode, width, &bpp);
  // A 32-bit row length: widths no picture has wrap instead of overflowing.
  const std::uint32_t bytes = static_cast<std::uint32_t>(padding) +
                              static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bpp);
  return static_cast<std::int32_t>(bytes);
}

// Colours are 0x00RRGGBB and only the top 5 bits of each channel are compared, so 0x00FF8040
// searches for r=0xF8, g=0x80, b=0x40. The first matching index wins, and no match gives 235.
std::uint8_t FindPaletteIndex(const TPaletteEntries& palette, std::uint32_t color) {
  const auto r = static_cast<std::uint8_t>((color >> 16) & 0xF8u);
  const auto g = static_cast<std::uint8_t>((color >> 8) & 0xF8u);
  const auto b = static_cast<std::uint8_t>(color & 0xF8u);
  // Index 235 is where the fractal engine keeps the points of the set; never look beyond it.
  constexpr std::size_t kSearched = 236;
  for (std::size_t i = 0; i < kSearched; ++i) {
    const TPaletteEntry& e = palette[i];
    if ((e.r & 0xF8) == r && (e.g & 0xF8) == g && (e.b & 0xF8) == b) return static_cast<std::uint8_t>(i);
  }
  return 235;
}

namespace {

// Little-endian loads and stores, independent of the host's byte order.
std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t load32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
void store16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void store32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

using PixelConverter = void (*)(const TPaletteEntries&, const std::uint8_t*, std::uint8_t*);

// Only pairs among modes 1, 2 and 4 convert. Equal modes, mode 3, 0 and -1 give nullptr. Index to
// true colour passes through 16-bit colour, and true colour to index quantizes to 16 bits before
// the palette search, so low bits are lost on both routes.
PixelConverter converterFor(std::int32_t from, std::int32_t to) {
  if (from == 1 && to == 2)
    return [](const TPaletteEntries& pal, const std::uint8_t* s, std::uint8_t* d) { store16(d, EntryTo16(pal[*s])); };
  if (from == 1 && to == 4)
    return [](const TPaletteEntries& pal, const std::uint8_t* s, std::uint8_t* d) {
      store32(d, Color16ToColor(EntryTo16(pal[*s])));
    };
  if (from == 2 && to == 1)
    return [](const TPaletteEntries& pal, const std::uint8_t* s, std::uint8_t* d) {
      *d = FindPaletteIndex(pal, Color16ToColor(load16(s)));
    };
  if (from == 2 && to == 4)
    return [](const TPaletteEntries&, const std::uint8_t* s, std::uint8_t* d) { store32(d, Color16ToColor(load16(s))); };
  if (from == 4 && to == 1)
    return [](const TPaletteEntries& pal, const std::uint8_t* s, std::uint8_t* d) {
      *d = FindPaletteIndex(pal, Color16ToColor(ColorTo16(load32(s))));
    };
  if (from == 4 && to == 2)
    return [](const TPaletteEntries&, const std::uint8_t* s, std::uint8_t* d) { store16(d, ColorTo16(load32(s))); };
  return nullptr;
}

// Callers reading from memory pass both modes negated.
TColorMode absoluteMode(TColorMode mode) { return mode < 0 && mode != INT32_MIN ? -mode : mode; }

// readRow fills the buffer with the next padded source row; false when the source runs short.
template <typename ReadRow>
bool convertRows(std::span<std::uint8_t> destination, const TPaletteEntries& palette, TPoint size, TColorMode sourceMode,
                 TColorMode destinationMode, ReadRow&& readRow) {
  const TColorMode from = absoluteMode(sourceMode);
  const TColorMode to = absoluteMode(destinationMode);
  // Wider rows than 32-bit row lengths hold cannot be a picture of this program.
  if (size.x < 0 || size.y < 0 || size.x > (INT32_MAX - 3) / 4) return false;
  const PixelConverter convert = converterFor(from, to);
  const auto sourceRow = static_cast<std::size_t>(RowBytes(from, size.x));
  const auto destinationRow = static_cast<std::size_t>(RowBytes(to, size.x));
  const auto sourceStep = static_cast<std::size_t>(BytesPerPixel(from));
  const auto destinationStep = static_cast<std::size_t>(BytesPerPixel(to));
  // A pair without conversion only consumes the source, so it needs no destination room.
  if (convert != nullptr && destination.size() < destinationRow * static_cast<std::size_t>(size.y)) return false;
  // The buffer holds one padded source row, so the source's padding bytes are consumed and never
  // converted. Destination padding bytes are left as they were.
  std::vector<std::uint8_t> row;
  try {
    row.resize(sourceRow);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::int32_t y = 0; y < size.y; ++y) {
    // With no converter each row is still read, which only advances the source. A short source
    // returns false and leaves the earlier rows already written.
    if (!readRow(row)) return false;
    if (convert == nullptr) continue;
    const std::uint8_t* s = row.data();
    std::uint8_t* d = destination.data() + static_cast<std::size_t>(y) * destinationRow;
    for (std::int32_t x = 0; x < size.x; ++x, s += sourceStep, d += destinationStep) convert(palette, s, d);
  }
  return true;
}

}  // namespace

bool ConvertPixelRows(std::span<std::uint8_t> destination, const TPaletteEntries& palette, TPoint size,
                      TColorMode sourceMode, TColorMode destinationMode, platform::ByteReader& source) {
  return convertRows(destination, palette, size, sourceMode, destinationMode,
                     [&source](std::vector<std::uint8_t>& row) { return source.raw(row.data(), row.size()); });
}

bool ConvertPixelRows(std::span<std::uint8_t> destination, const TPaletteEntries& palette, TPoint size,
                      TColorMode sourceMode, TColorMode destinationMode, std::span<const std::uint8_t> source) {
  return convertRows(destination, palette, size, sourceMode, destinationMode,
                     [&source](std::vector<std::uint8_t>& row) {
                       // The lambda narrows the by-value parameter span, so the caller's span is
                       // not advanced.
                       if (source.size() < row.size()) return false;
                       std::copy_n(source.begin(), row.size(), row.begin());
                       source = source.subspan(row.size());
                       return true;
                     });
}

// Modes 3, 0 and -1 leave the bitmap's pixel format unchanged.
void SetBitmapColorMode(platform::Bitmap* bitmap, TColorMode mode) {
  if (bitmap == nullptr) return;
  switch (EffectiveColorMode(mode)) {
    case 1:
      bitmap->setPixelFormat(8);
      break;
    case 2:
      bitmap->setPixelFormat(16);
      break;
    case 4:
      bitmap->setPixelFormat(32);
      break;
    default:
      break;
  }
}

bool CopyToBitmap(platform::Bitmap* bitmap, std::span<const std::uint8_t> buffer, std::int32_t size,
                  std::int32_t rows) {
  if (bitmap == nullptr || buffer.empty() || rows <= 0 || bitmap->scanLine(0) == nullptr) return false;
  // A non-negative size is the whole buffer length divided over the rows, so 3000 bytes over 10
  // rows gives 300 bytes per row. A negative size is the row length itself, so -300 also gives
  // 300.
  const std::int64_t rowLength = size >= 0 ? size / rows : -static_cast<std::int64_t>(size);
  // The buffer must supply at least the bitmap's height in rows and a full display row per bitmap
  // row, at ScreenColorMode bytes per pixel.
  if (rows < bitmap->height() || rowLength < std::int64_t{bitmap->width()} * ScreenColorMode) return false;
  if (rowLength <= 0 || static_cast<std::uint64_t>(rowLength) * static_cast<std::uint64_t>(rows) > buffer.size())
    return false;
  // Extra rows or longer rows than the bitmap holds are cut off.
  const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(rowLength, bitmap->bytesPerLine()));
  for (std::int32_t r = 0; r < bitmap->height(); ++r)
    std::memcpy(bitmap->scanLine(r), buffer.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowLength),
                bytes);
  return true;
}

// The flags byte of each entry is dropped, and every entry becomes 0x00RRGGBB.
PaletteHandle CreatePalette(const TPalette256& record) {
  platform::ColorTable colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const TPaletteEntry& e = record.entries[i];
    colors[i] = (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b;
  }
  return colors;
}

void SelectAndRealizePalette(platform::PaintBox* paintBox, const PaletteHandle& palette) {
  if (paintBox == nullptr || !palette) return;
  paintBox->realizePalette(*palette);
}

// A null record leaves the handle alone. Without a paint box the handle is still replaced but not
// realized, and the result is false.
bool ReplacePalette(platform::PaintBox* paintBox, PaletteHandle& handle, const TPalette256* record) {
  if (record == nullptr) return false;
  handle = CreatePalette(*record);
  if (paintBox == nullptr) return false;
  SelectAndRealizePalette(paintBox, handle);
  return true;
}

void RotatePalette(TPalette256& record, std::int32_t n, bool towardsLower) {
  constexpr std::int32_t kSize = 256;
  // A count outside 1..256 is reduced modulo 256 into 0..255, so -1 becomes 255 and 257 becomes 1,
  // which then returns below.
  if (n < 1 || n > kSize) n = ((n % kSize) + kSize) % kSize;
  if (n < 2) return;
  const auto first = record.entries.begin();
  const auto last = first + n;
  // Only the first n entries rotate. For n=3, [a,b,c] becomes [b,c,a] toward lower and [c,a,b]
  // otherwise.
  if (towardsLower)
    std::rotate(first, first + 1, last);
  else
    std::rotate(first, last - 1, last);
}

// Only the first clamp(n, 0, 256) table slots are written, and later slots keep their old values.
// Modes without a case here, namely 3, 0 and -1 after resolution, fill the slots with 0xFFFFFFFF.
void PaletteToPixelValues(std::int32_t n, TColorMode mode, const TPalette256& record, TColorTable& table) {
  const std::size_t count = static_cast<std::size_t>(std::clamp(n, 0, 256));
  const TColorMode m = EffectiveColorMode(mode);
  for (std::size_t i = 0; i < count; ++i) {
    const TPaletteEntry& e = record.entries[i];
    switch (m) {
      case 1:
        table[i] = e.value();
        break;
      case 2:
        table[i] = EntryTo16(e);
        break;
      case 4:
        table[i] = (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b;
        break;
      default:
        table[i] = 0xFFFFFFFFu;
        break;
    }
  }
}

}  // namespace qv32
