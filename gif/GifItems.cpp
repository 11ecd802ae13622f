#include "gif/GifItems.h"

#include <cstddef>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifPicture.h"
#include "gif/GifStream.h"
#include "platform/ByteIO.h"

namespace qv32::gif {

void TGifItem::Warning(int severity, std::string_view message) const {
  if (image_ != nullptr) image_->Warning(this, severity, message);
}

void TGifHeader::Clear() {
  colorMap_.Clear();
  Width = 0;
  Height = 0;
  Packed = 0;
  BackgroundColorIndex = 0;
  AspectRatio = 0;
}

void TGifHeader::Assign(const TGifHeader& source) {
  if (&source == this) return;
  colorMap_.Assign(source.colorMap_);
  Width = source.Width;
  Height = source.Height;
  Packed = source.Packed;
  BackgroundColorIndex = source.BackgroundColorIndex;
  AspectRatio = source.AspectRatio;
}

void TGifHeader::Assign(const TGifColorMap& source) {
  Clear();
  colorMap_.Assign(source);
}

int TGifHeader::Version() const { return colorMap_.Optimized() || AspectRatio != 0 ? 2 : 1; }

void TGifHeader::Prepare() {
  std::uint8_t packed = 0;
  if (colorMap_.Count() > 0) packed = colorMap_.Optimized() ? 0x88 : 0x80;
  // The size bits are filled even without a global table; readers take them as the depth.
  const int resolution = Image() != nullptr ? Image()->ColorResolution() : ColorResolution();
  const int bits = Image() != nullptr ? Image()->BitsPerPixel() : BitsPerPixel();
  packed |= static_cast<std::uint8_t>((resolution & 7) << 4);
  packed |= static_cast<std::uint8_t>((bits - 1) & 7);
  Packed = packed;
}

void TGifHeader::SaveToStream(TGifOutput& stream) {
  const int version = Image() != nullptr ? Image()->Version() : 0;
  if (version != 1 && version != 2) throw EGifError("Unsupported GIF version");
  Prepare();
  platform::ByteWriter bytes;
  bytes.fixedText("GIF", 3);
  bytes.fixedText(version == 1 ? "87a" : "89a", 3);
  bytes.u16(Width);
  bytes.u16(Height);
  bytes.u8(Packed);
  bytes.u8(BackgroundColorIndex);
  bytes.u8(AspectRatio);
  WriteBytes(stream, bytes.bytes());
  if ((Packed & 0x80) == 0) return;
  SaveColorMap(stream, colorMap_);
  // The size bits follow the deepest map of the image, which may be a frame's; decoders size
  // the table from them alone, so a shallower global map is padded with black to match.
  const std::size_t announced = std::size_t{2} << (Packed & 7);
  const std::size_t written = std::size_t{1} << colorMap_.BitsPerPixel();
  if (announced > written) WriteBytes(stream, std::vector<std::uint8_t>((announced - written) * 3, 0));
}

void TGifTrailer::SaveToStream(TGifOutput& stream) { WriteByte(stream, ';'); }

}  // namespace qv32::gif
