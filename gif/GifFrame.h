#pragma once
// One frame of a GIF image: its descriptor, one byte per pixel, a local colour map and its
// extensions, and how a frame is made from a bitmap.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gif/GifColorMap.h"
#include "gif/GifItems.h"
#include "gif/RasterOps.h"
#include "platform/Bitmap.h"
#include "platform/PaintBox.h"

namespace qv32::gif {

class TGifFrame final : public TGifItem {
 public:
  explicit TGifFrame(TGifPicture* image);

  void Clear();
  [[nodiscard]] bool Empty() const { return data_.empty() || Width() == 0 || Height() == 0; }

  // Resizing reallocates zero-filled pixels; the logical screen grows to hold the frame.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  [[nodiscard]] int Left() const { return left_; }
  [[nodiscard]] int Top() const { return top_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }

  std::uint8_t* ScanLine(int row);
  std::uint8_t& Pixels(int x, int y);

  [[nodiscard]] int ColorResolution() const { return colorMap_.BitsPerPixel() - 1; }
  [[nodiscard]] int BitsPerPixel() const { return colorMap_.BitsPerPixel(); }
  [[nodiscard]] bool Interlaced() const { return (Packed & 0x40) != 0; }
  [[nodiscard]] int Version() const override;

  void Assign(const TGifFrame& source);
  // An 8-bit bitmap keeps its pixels and the first paletteColors entries of its colour table;
  // any deeper one is reduced with the image's colour reduction settings first. The bitmap
  // itself is never changed.
  void Assign(const platform::Bitmap& source, int paletteColors = 256);

  void SaveToStream(TGifOutput& stream) override;

  [[nodiscard]] TGifLocalColorMap& ColorMap() { return colorMap_; }
  [[nodiscard]] const TGifLocalColorMap& ColorMap() const { return colorMap_; }
  [[nodiscard]] TGifExtensionList& Extensions() { return extensions_; }
  [[nodiscard]] const TGifExtensionList& Extensions() const { return extensions_; }
  [[nodiscard]] const std::vector<std::uint8_t>& Data() const { return data_; }
  [[nodiscard]] std::vector<std::uint8_t>& Data() { return data_; }
  // Rewrites every pixel p as map[p] (after a colour map was reordered).
  void MapPixels(const std::vector<std::uint8_t>& map);

  // The descriptor's packed byte: local table, interlace, sorted, reserved bits, table size.
  std::uint8_t Packed = 0;
  bool Transparent = false;

  // Rendering (GifRender.cpp). The caches follow the pixels only through FreeBitmap: whoever
  // edits Data() or the colour maps directly calls it afterwards.
  [[nodiscard]] TGifPalette GetPalette();
  void SetPalette(const TGifPalette& palette);
  // The frame as an 8-bit bitmap, rendered on first use; nullptr for an empty frame.
  const platform::Bitmap* GetBitmap();
  [[nodiscard]] bool HasMask();
  [[nodiscard]] const TMonoBitmap* Mask() const { return mask_ ? &*mask_ : nullptr; }
  void FreeBitmap();
  [[nodiscard]] platform::Rect ScaledRect(const platform::Rect& rect) const;
  void Draw(platform::Bitmap& canvas, const platform::Rect& rect, bool transparent, bool tile);
  void StretchDraw(platform::Bitmap& canvas, const platform::Rect& rect, bool transparent, bool tile);
  bool NeedMask = true;

 private:
  void Render();
  std::optional<platform::Bitmap> bitmap_;
  std::optional<TMonoBitmap> mask_;
  TGifPalette palette_;
  TGifPalette bitmapPalette_;

  void ImportRows(const platform::Bitmap& bitmap, int paletteColors);
  void ImportIndexedRows(const platform::Bitmap& bitmap, int paletteColors);
  void ImportTrueColorRows(const platform::Bitmap& bitmap);
  void ReportConverting(TProgressStage stage, int percent, bool redraw);

  TGifExtensionList extensions_;
  TGifLocalColorMap colorMap_;
  std::vector<std::uint8_t> data_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// The frames of an image; saving reports progress per frame.
class TGifFrameList final : public TGifList<TGifFrame> {
 public:
  using TGifList<TGifFrame>::TGifList;
  void SaveToStream(TGifOutput& stream) override;
};

}  // namespace qv32::gif
