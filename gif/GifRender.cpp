/*
 * Draws GIF frames and whole pictures into 8-bit platform bitmaps, and caches the bitmap, mask and
 * palette until a palette change drops them. A frame's GetBitmap renders on demand: it takes the
 * cube palette or the frame's palette chain, then copies colour indices or dithers them to the
 * cube, building a transparency mask as it goes. StretchDraw stretches or tiles that bitmap onto a
 * canvas. The picture's GetBitmap reuses the first frame's bitmap when that frame covers the whole
 * logical screen, and otherwise draws it into a composite. The process-wide palette-device flag
 * feeds the cube-palette choice.
 */
#include "gif/GifRender.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "gif/ColorReduction.h"
#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"

namespace qv32::gif {

namespace {

using platform::Rect;

constexpr char RenderingText[] = "Rendering...";
std::atomic<bool> paletteDevice{false};

// Packs each RGB triple into 0x00RRGGBB, so bytes 0x12, 0x34, 0x56 give 0x123456; the palette has
// exactly map.Count() entries.
TGifPalette ExportPalette(const TGifColorMap& map) {
  TGifPalette palette(static_cast<std::size_t>(map.Count()));
  const std::uint8_t* rgb = map.Colors();
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return palette;
}

TGifPalette CubeTable() {
  const platform::ColorTable& cube = CubePalette();
  return TGifPalette(cube.begin(), cube.end());
}

void SetColorTable(platform::Bitmap& bitmap, const TGifPalette& palette) {
  // The whole table is zeroed first, so entries past a short palette are 0; palettes longer than
  // 256 entries are cut to 256.
  bitmap.colorTable().fill(0);
  std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), 256), bitmap.colorTable().begin());
}

// Clears the guard on every way out, so a failed request leaves the image usable.
class GuardScope {
 public:
  explicit GuardScope(bool& guard) : guard_(guard) { guard_ = true; }
  ~GuardScope() { guard_ = false; }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  bool& guard_;
};

// Places copies of a frame-sized tile over rect, starting at the frame's offset inside it and
// stepping by the logical screen's size; the last tiles are cut at rect's edges, never drawn
// past them. blit(target, source part).
template <class Blit>
void Tile(const TGifFrame& frame, const Rect& rect, Blit blit) {
  const TGifPicture* image = frame.Image();
  // The step is the logical screen size when the frame belongs to an image, else the frame's own
  // size; the floor of 1 keeps the loops moving on a zero size.
  const int stepX = std::max(1, image != nullptr ? int{image->Header().Width} : frame.Width());
  const int stepY = std::max(1, image != nullptr ? int{image->Header().Height} : frame.Height());
  // Edges are 64-bit so x + width cannot overflow int; for example, with rect x 10 width 100,
  // frame left 5 width 30 and screen width 40, tiles start at 15, 55 and 95, and the last is cut
  // to 110 - 95 = 15 wide.
  const std::int64_t right = std::int64_t{rect.x} + rect.width;
  const std::int64_t bottom = std::int64_t{rect.y} + rect.height;
  for (std::int64_t y = std::int64_t{frame.Top()} + rect.y; y < bottom; y += stepY)
    for (std::int64_t x = std::int64_t{frame.Left()} + rect.x; x < right; x += stepX) {
      const auto width = static_cast<int>(std::min<std::int64_t>(frame.Width(), right - x));
      const auto height = static_cast<int>(std::min<std::int64_t>(frame.Height(), bottom - y));
      blit(Rect{static_cast<int>(x), static_cast<int>(y), width, height}, Rect{0, 0, width, height});
    }
}

}  // namespace

bool PaletteDevice() { return paletteDevice.load(); }
void SetPaletteDevice(bool device) { paletteDevice.store(device); }

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = std::int64_t{a} * b;
  // Adding half the divisor before dividing rounds halves away from zero: MulDiv(5, 3, 2) is (15 +
  // 1) / 2 = 8, and MulDiv(-5, 3, 2) is -8.
  const std::int64_t magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
  return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

TGifColorMap& ActiveColorMap(TGifFrame& frame) {
  // A frame with no image returns its own map even when it is empty.
  if (frame.ColorMap().Count() > 0 || frame.Image() == nullptr) return frame.ColorMap();
  return frame.Image()->Header().ColorMap();
}

// ---- frames ----

TGifPalette TGifFrame::GetPalette() {
  // The order is the current bitmap's palette, the cached palette, the cube, the image's palette
  // when the local map is empty (this result is not cached), then the exported local map.
  if (bitmap_) return bitmapPalette_;
  if (!palette_.empty()) return palette_;
  TGifPicture* image = Image();
  if (image != nullptr && image->UseCubePalette()) {
    palette_ = CubeTable();
    return palette_;
  }
  if (colorMap_.Count() == 0) return image != nullptr ? image->GetPalette() : TGifPalette{};
  palette_ = ExportPalette(colorMap_);
  return palette_;
}

void TGifFrame::SetPalette(const TGifPalette& palette) {
  if (palette == palette_) return;
  palette_ = palette;
  // The bitmap is dropped only when one exists and was built with a different palette; the image
  // is then told that its palette changed.
  if (bitmap_ && palette != bitmapPalette_) {
    FreeBitmap();
    if (TGifPicture* image = Image()) {
      image->PaletteModified = true;
      image->Changed();
    }
  }
}

void TGifFrame::FreeBitmap() {
  bitmap_.reset();
  mask_.reset();
  bitmapPalette_.clear();
  // Setting NeedMask makes the next Render build the mask again.
  NeedMask = true;
}

const platform::Bitmap* TGifFrame::GetBitmap() {
  if (!bitmap_) Render();
  // An empty render stays cached but yields null, so callers must check.
  return bitmap_ && !bitmap_->empty() ? &*bitmap_ : nullptr;
}

bool TGifFrame::HasMask() {
  if (NeedMask && Transparent) {
    // The mask is only built during Render, so the cached bitmap has to go.
    FreeBitmap();
    Render();
  }
  return mask_.has_value();
}

void TGifFrame::Render() {
  TGifPicture* image = Image();
  const auto report = [&](TProgressStage stage, int percent) {
    if (image != nullptr) image->Progress(this, stage, percent, false, RenderingText);
  };
  report(TProgressStage::Starting, 0);
  try {
    const bool cube = image != nullptr && image->UseCubePalette();
    TGifPalette palette = cube ? CubeTable() : GetPalette();
    platform::Bitmap bitmap(Empty() ? 0 : width_, Empty() ? 0 : height_, 8);
    SetColorTable(bitmap, palette);

    const TGifGraphicControlExtension* control = GraphicControlExtension(*this);
    // A mask is built only from a graphic control extension. Without one, t is -1 and no pixel
    // byte ever equals it.
    const bool buildMask = NeedMask && Transparent && !mask_ && control != nullptr && !Empty();
    // NeedMask is cleared even when no mask results, so an opaque frame is not re-rendered on
    // every HasMask call.
    NeedMask = false;
    const int t = control != nullptr ? control->TransparentIndex : -1;
    TMonoBitmap mask(buildMask ? width_ : 0, buildMask ? height_ : 0);
    bool anyTransparent = false;

    if (!Empty()) {
      TGifColorMap& map = ActiveColorMap(*this);
      TNetscapeColorLookup lookup;
      TFloydSteinbergDitherer ditherer(width_, lookup);
      // With the cube, masked pixels keep the cube index nearest the transparent colour, written
      // into the row before dithering.
      std::uint8_t transparentCubeIndex = 0;
      if (cube && t >= 0 && t < map.Count()) {
        const std::uint8_t* c = map.Colors() + 3 * t;
        int R = 0, G = 0, B = 0;
        transparentCubeIndex = static_cast<std::uint8_t>(lookup.Lookup(c[0], c[1], c[2], R, G, B));
      }
      for (int y = 0; y < height_; ++y) {
        if (y % 32 == 0) report(TProgressStage::Running, y * 100 / height_);
        const std::uint8_t* in = data_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        std::uint8_t* out = bitmap.scanLine(y);
        if (!cube) {
          std::copy_n(in, width_, out);
          if (buildMask)
            for (int x = 0; x < width_; ++x)
              if (in[x] == t) {
                mask.SetBit(x, y, true);
                anyTransparent = true;
              }
          continue;
        }
        if (buildMask) std::fill_n(out, width_, transparentCubeIndex);
        while (ditherer.Column >= 0 && ditherer.Column < width_) {
          const int x = ditherer.Column;
          if (buildMask && in[x] == t) {
            mask.SetBit(x, y, true);
            anyTransparent = true;
            ditherer.Column += ditherer.Direction;
            continue;
          }
          // Indices past the map fall back to entry 0, and an empty map dithers as 0, 0, 0.
          const int index = in[x] < map.Count() ? in[x] : 0;
          const std::uint8_t* c = map.Count() > 0 ? map.Colors() + 3 * index : nullptr;
          int R = 0, G = 0, B = 0;
          out[x] = static_cast<std::uint8_t>(
              ditherer.Dither(c != nullptr ? c[0] : 0, c != nullptr ? c[1] : 0, c != nullptr ? c[2] : 0, R, G, B));
        }
        ditherer.NextLine();
      }
    }
    // The mask is kept only when at least one pixel was transparent. The bitmap and palette are
    // stored only after the loops finish, so an exception leaves the previous cache in place and
    // reports Ending with 0.
    if (anyTransparent) mask_ = std::move(mask);
    bitmap_ = std::move(bitmap);
    bitmapPalette_ = std::move(palette);
  } catch (...) {
    report(TProgressStage::Ending, 0);
    throw;
  }
  report(TProgressStage::Ending, 100);
  // A pending palette change is announced once the new bitmap exists.
  if (image != nullptr && image->PaletteModified) image->Changed();
}

// Maps the frame's place on the logical screen proportionally onto rect. Both edges are scaled and
// then subtracted, so adjacent frames meet without gaps: on a 100-wide screen drawn 200 wide, left
// 10 width 25 gives left 20, right MulDiv(35, 200, 100) = 70, width 50.
Rect TGifFrame::ScaledRect(const Rect& rect) const {
  const TGifPicture* image = Image();
  const int screenWidth = image != nullptr ? image->Header().Width : 0;
  const int screenHeight = image != nullptr ? image->Header().Height : 0;
  if (screenWidth == 0 || screenHeight == 0) return rect;
  const int left = rect.x + MulDiv(left_, rect.width, screenWidth);
  const int right = rect.x + MulDiv(left_ + width_, rect.width, screenWidth);
  const int top = rect.y + MulDiv(top_, rect.height, screenHeight);
  const int bottom = rect.y + MulDiv(top_ + height_, rect.height, screenHeight);
  return Rect{left, top, right - left, bottom - top};
}

void TGifFrame::Draw(platform::Bitmap& canvas, const Rect& rect, bool transparent, bool tile) {
  // Tiling places each copy from the frame offsets itself, so it gets the unscaled rect.
  StretchDraw(canvas, tile ? rect : ScaledRect(rect), transparent, tile);
}

void TGifFrame::StretchDraw(platform::Bitmap& canvas, const Rect& rect, bool transparent, bool tile) {
  // HasMask may drop and re-render the bitmap, so it runs before GetBitmap takes the pointer.
  const bool masked = transparent && Transparent && HasMask();
  const platform::Bitmap* bitmap = GetBitmap();
  if (bitmap == nullptr) return;
  const auto blit = [&](const Rect& target, const Rect& part) {
    if (masked)
      TransparentStretchBlt(canvas, target, *bitmap, part, *mask_);
    else
      StretchBlt(canvas, target, *bitmap, part, TRop::SrcCopy);
  };
  if (tile)
    Tile(*this, rect, blit);
  else
    blit(rect, Rect{0, 0, bitmap->width(), bitmap->height()});
}

// ---- the image ----

bool TGifPicture::UseCubePalette() const {
  return (DrawOptions & 0x0200) != 0 && ((DrawOptions & 0x0400) == 0 || PaletteDevice());
}

TGifPalette TGifPicture::GetPalette() {
  // The guard turns a loop (picture to first frame with no local map, then back to the picture)
  // into this error instead of endless recursion.
  if (paletteGuard_) throw EGifError("No global or local color table defined");
  const GuardScope guard(paletteGuard_);
  if (bitmap_ && !bitmapPalette_.empty()) return bitmapPalette_;
  if (!globalPalette_.empty()) return globalPalette_;
  if (UseCubePalette()) {
    globalPalette_ = CubeTable();
    return globalPalette_;
  }
  if (header_.ColorMap().Count() > 0) {
    globalPalette_ = ExportPalette(header_.ColorMap());
    return globalPalette_;
  }
  if (images_.Count() > 0) return images_[0].GetPalette();
  return {};
}

void TGifPicture::SetPalette(const TGifPalette& palette) {
  if (palette == globalPalette_) return;
  globalPalette_ = palette;
  if (bitmap_ && palette != bitmapPalette_) {
    FreeBitmap();
    PaletteModified = true;
    Changed();
  }
}

platform::Bitmap& TGifPicture::NewBitmap() {
  bitmapPalette_ = GetPalette();
  bitmap_.emplace(header_.Width, header_.Height, 32);
  SetColorTable(*bitmap_, bitmapPalette_);
  return *bitmap_;
}

const platform::Bitmap* TGifPicture::GetBitmap() {
  if (Empty()) return nullptr;
  if (bitmap_) return &*bitmap_;
  TGifFrame& first = images_[0];
  // The first frame's bitmap is copied only when it covers the whole logical screen; otherwise it
  // is scaled into a composite with the global palette and drawn without transparency.
  if (first.Left() == 0 && first.Top() == 0 && first.Width() == header_.Width && first.Height() == header_.Height) {
    const platform::Bitmap* rendered = first.GetBitmap();
    if (rendered == nullptr) return nullptr;
    bitmapPalette_ = first.GetPalette();
    bitmap_ = *rendered;
    return &*bitmap_;
  }
  TGifPalette palette = GetPalette();
  platform::Bitmap composite(header_.Width, header_.Height, 8);
  SetColorTable(composite, palette);
  first.Draw(composite, Rect{0, 0, header_.Width, header_.Height}, false, false);
  bitmap_ = std::move(composite);
  bitmapPalette_ = std::move(palette);
  return &*bitmap_;
}

}  // namespace qv32::gif
