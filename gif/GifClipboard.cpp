/*
 * Moves pictures between the clipboard and GIF pictures in two formats. One is a registered GIF
 * format holding a GIF stream. The other is the platform's DIB format: a 40-byte info header, a
 * colour table for 8 bits, then rows stored bottom-up or top-down. TGifLibrary registers the GIF
 * extension and clipboard format on construction and unregisters the extension on destruction, and
 * the load and save functions take the format id from it. Saving puts the DIB on the clipboard
 * first, when a composite bitmap exists, then the GIF stream.
 */
#include "gif/GifClipboard.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gif/GifError.h"
#include "gif/GifPicture.h"
#include "gif/GifReader.h"
#include "gif/GifRender.h"
#include "gif/GifStream.h"
#include "platform/ByteIO.h"

namespace qv32::gif {

namespace {

constexpr std::uint32_t InfoHeaderSize = 40;
// 2^26 is 67,108,864 pixels; a header claiming more is rejected before any bitmap is allocated.
constexpr std::int64_t MaxDibPixels = std::int64_t{1} << 26;

// Keys are stored upper-cased so lookups ignore case: "gif" and "GIF" find the same entry.
std::string Upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

[[noreturn]] void InvalidDib() { throw EGifError("Invalid clipboard bitmap"); }

}  // namespace

void TPictureFormats::Register(std::string_view extension, std::string_view description) {
  // Registering an extension again replaces its description.
  formats_[Upper(extension)] = std::string(description);
}

void TPictureFormats::Unregister(std::string_view extension) { formats_.erase(Upper(extension)); }

std::optional<std::string> TPictureFormats::Find(std::string_view extension) const {
  const auto it = formats_.find(Upper(extension));
  if (it == formats_.end()) return std::nullopt;
  return it->second;
}

TGifLibrary::TGifLibrary(TPictureFormats& formats, platform::Clipboard& clipboard, int screenBitsPerPixel,
                         int screenPlanes)
    : formats_(formats), clipboard_(clipboard), clipboardFormat_(clipboard.registerFormat(GifFormatName)) {
  formats_.Register(GifFileExtension, GifFormatName);
  // Depth is bits per pixel times planes: 8 bits on one plane gives 8 and passes true, while 24
  // bits passes false.
  SetPaletteDevice(screenBitsPerPixel * screenPlanes < 9);
}

TGifLibrary::~TGifLibrary() {
  formats_.Unregister(GifFileExtension);
  SetPaletteDevice(false);
}

std::vector<std::uint8_t> BitmapToDib(const platform::Bitmap& bitmap) {
  const int bpp = bitmap.bitsPerPixel();
  if (bpp != 8 && bpp != 24 && bpp != 32) throw EGifError("Unsupported PixelFormat");
  platform::ByteWriter out;
  out.u32(InfoHeaderSize);
  out.i32(bitmap.width());
  out.i32(bitmap.height());  // positive: rows bottom-up
  out.u16(1);
  out.u16(static_cast<std::uint16_t>(bpp));
  out.u32(0);  // uncompressed
  out.u32(static_cast<std::uint32_t>(bitmap.byteCount()));
  // Horizontal and vertical resolution, left as zero.
  out.i32(0);
  out.i32(0);
  // Colours used: 256 for 8 bits, since the whole table follows, and 0 otherwise.
  out.u32(bpp == 8 ? 256 : 0);
  out.u32(0);
  if (bpp == 8)
    for (const std::uint32_t color : bitmap.colorTable()) {
      // Table entries go out as blue, green, red and a zero byte.
      out.u8(static_cast<std::uint8_t>(color));
      out.u8(static_cast<std::uint8_t>(color >> 8));
      out.u8(static_cast<std::uint8_t>(color >> 16));
      out.u8(0);
    }
  // Last row first, each with bytesPerLine bytes, to match the positive height written above.
  for (int y = bitmap.height() - 1; y >= 0; --y)
    out.raw(bitmap.scanLine(y), static_cast<std::size_t>(bitmap.bytesPerLine()));
  return out.take();
}

platform::Bitmap DibToBitmap(std::span<const std::uint8_t> bytes) {
  platform::ByteReader in(bytes);
  const std::uint32_t headerSize = in.u32();
  const std::int32_t width = in.i32();
  const std::int32_t height = in.i32();
  const std::uint16_t planes = in.u16();
  const std::uint16_t bpp = in.u16();
  const std::uint32_t compression = in.u32();
  // Skips the image size and the two resolutions; the later skip(4) passes the important-colours
  // field.
  in.skip(12);
  const std::uint32_t colorsUsed = in.u32();
  in.skip(4);
  // A header larger than 40 bytes is accepted and its extra bytes are skipped later. One larger
  // than the whole buffer is rejected.
  if (!in.ok() || headerSize < InfoHeaderSize || headerSize > bytes.size() || planes != 1 || compression != 0)
    InvalidDib();
  if (bpp != 8 && bpp != 24 && bpp != 32) InvalidDib();
  // The negation is done in 64 bits so the most negative height cannot overflow; the pixel cap
  // then rejects it.
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (width <= 0 || rows == 0 || std::int64_t{width} * rows > MaxDibPixels) InvalidDib();
  in.skip(headerSize - InfoHeaderSize);

  platform::Bitmap bitmap(width, static_cast<std::int32_t>(rows), bpp);
  if (bpp == 8) {
    // A colours-used value of 0 means a full 256-entry table; more than 256 is rejected.
    const std::uint32_t entries = colorsUsed == 0 ? 256 : colorsUsed;
    if (entries > 256) InvalidDib();
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint32_t b = in.u8(), g = in.u8(), r = in.u8();
      in.skip(1);
      bitmap.colorTable()[i] = r << 16 | g << 8 | b;
    }
  }
  const auto rowBytes = static_cast<std::size_t>(bitmap.bytesPerLine());
  for (std::int64_t i = 0; i < rows; ++i) {
    // A positive height stores the bottom row first: with 3 rows, i = 0 fills y = 2. A negative
    // height fills top down.
    const auto y = static_cast<std::int32_t>(height < 0 ? i : rows - 1 - i);
    if (!in.raw(bitmap.scanLine(y), rowBytes)) InvalidDib();
  }
  if (!in.ok()) InvalidDib();
  return bitmap;
}

void LoadFromClipboardFormat(TGifPicture& image, const TGifLibrary& library, std::uint32_t format,
                             std::optional<std::span<const std::uint8_t>> data) {
  // Holds bytes fetched here so the span pointing into them stays valid until the load ends.
  std::optional<std::vector<std::uint8_t>> fetched;
  if (!data) {
    fetched = library.Clipboard().data(format);
    if (fetched) data = std::span<const std::uint8_t>(*fetched);
  }
  if (format == library.ClipboardFormat() && data) {
    TGifInput stream(*data);
    image.LoadFromStream(stream);
    return;
  }
  if (format == platform::ClipboardDibFormat && data) {
    image.Assign(DibToBitmap(*data));
    return;
  }
  // Reached for any other format, and for either format when no data is available.
  throw EGifError("Unsupported clipboard format");
}

void SaveToClipboardFormat(TGifPicture& image, const TGifLibrary& library) {
  // An empty picture puts nothing on the clipboard.
  if (image.Empty()) return;
  platform::Clipboard& clipboard = library.Clipboard();
  if (const platform::Bitmap* composite = image.GetBitmap())
    clipboard.setData(platform::ClipboardDibFormat, BitmapToDib(*composite));
  TGifMemoryOutput stream;
  image.SaveToStream(stream);
  // A failed GIF store raises EGifError.
  if (!clipboard.setData(library.ClipboardFormat(), stream.Take())) throw EGifError("Failed to store GIF on clipboard");
}

}  // namespace qv32::gif
