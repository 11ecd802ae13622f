/*
 * Encodes an 8- or 24-bit bitmap as BMP bytes in memory: a 14-byte file header, a 40-byte info
 * header, a 256-entry palette only for 8-bit pictures, then the rows from bottom to top. An empty
 * picture, any other depth, or a file too large for the 32-bit size field gives nullopt.
 */
#include <limits>

#include "mainwin/files/ImageExport.h"
#include "platform/ByteIO.h"

namespace qv32 {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0;

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeBmp(const platform::Bitmap& picture) {
  const std::int32_t depth = picture.bitsPerPixel();
  if (picture.empty() || (depth != 8 && depth != 24)) return std::nullopt;

  // An 8-bit picture puts its palette before the pixels: 14 + 40 + 4 * 256 = 1078 for pixelOffset,
  // against 54 for 24-bit.
  const std::uint32_t colorCount = depth == 8 ? 256 : 0;
  const std::uint64_t rowBytes = static_cast<std::uint32_t>(picture.bytesPerLine());
  // The sizes are computed in 64 bits so the product cannot wrap before the check against the
  // 32-bit field.
  const std::uint64_t imageBytes = rowBytes * static_cast<std::uint32_t>(picture.height());
  const std::uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * colorCount;
  const std::uint64_t fileBytes = pixelOffset + imageBytes;
  if (fileBytes > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;

  platform::ByteWriter out;
  out.u8('B');
  out.u8('M');
  out.u32(static_cast<std::uint32_t>(fileBytes));
  out.u16(0);
  out.u16(0);
  out.u32(pixelOffset);

  out.u32(kInfoHeaderBytes);
  out.i32(picture.width());
  out.i32(picture.height());  // positive: rows stored bottom-up
  out.u16(1);                 // planes
  out.u16(static_cast<std::uint16_t>(depth));
  out.u32(kUncompressed);
  out.u32(static_cast<std::uint32_t>(imageBytes));
  out.i32(0);  // horizontal resolution: not given
  out.i32(0);  // vertical resolution: not given
  out.u32(colorCount);
  out.u32(0);  // all colours important

  // Each palette entry is written as the colour's three low bytes, lowest first, then a zero byte.
  for (std::uint32_t i = 0; i < colorCount; ++i) {
    const std::uint32_t rgb = picture.colorTable()[i];
    out.u8(static_cast<std::uint8_t>(rgb));
    out.u8(static_cast<std::uint8_t>(rgb >> 8));
    out.u8(static_cast<std::uint8_t>(rgb >> 16));
    out.u8(0);
  }
  // The bitmap's rows are already padded to 4 bytes, the layout the file wants.
  for (std::int32_t y = picture.height() - 1; y >= 0; --y) out.raw(picture.scanLine(y), static_cast<std::size_t>(rowBytes));
  return out.take();
}

}  // namespace qv32
