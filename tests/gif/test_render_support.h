/*
 * Tests build a TGifPicture frame by frame with AddFrame, serialise it with SaveToBytes, then
 * replay those bytes through giflib with PlayWithGiflib and compare the screens it yields, merged
 * over time by Timeline when only what a viewer sees matters. FrameLayout holds one frame's
 * bounds, its row-major colour indices, an optional local table and its graphic control settings;
 * the positional AddFrame overload only fills a layout and forwards it. Every screen is a vector
 * of packed 0xRRGGBB words made by ToRgb.
 */
#pragma once
// Shared by the rendering, painter, optimiser and clipboard tests: small images built frame by
// frame, and an independent player of decoded GIF streams that gives the screen after each frame.
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"

namespace qv32::gif::testing {

using Rgb = std::array<std::uint8_t, 3>;

// Red goes to bits 16-23, green to 8-15 and blue to 0-7, so {0x12, 0x34, 0x56} gives 0x123456.
inline std::uint32_t ToRgb(const Rgb& c) { return std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]; }

// Colours are appended, so vector position i is colour index i only when the global table starts
// empty.
inline void SetGlobalColors(TGifPicture& image, const std::vector<Rgb>& colors) {
  for (const Rgb& c : colors) image.Header().ColorMap().Add(MakeColor(c[0], c[1], c[2]));
}

struct FrameLayout {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  // When set, this index is left unpainted by a player that honours transparency.
  std::optional<int> transparent;
  int disposal = 0;
  int delay = 0;
  std::vector<Rgb> local;
  bool control = false;  // a control extension even without transparency, disposal or delay
};

inline TGifFrame& AddFrame(TGifPicture& image, const FrameLayout& layout) {
  auto frame = std::make_unique<TGifFrame>(&image);
  TGifFrame& f = *frame;
  f.SetBounds(layout.left, layout.top, layout.width, layout.height);
  // Pixel (x, y) comes from pixels[y * width + x], and at() throws std::out_of_range when the
  // vector holds fewer than width x height entries.
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x)
      f.Pixels(x, y) = layout.pixels.at(static_cast<std::size_t>(y * layout.width + x));
  for (const Rgb& c : layout.local) f.ColorMap().Add(MakeColor(c[0], c[1], c[2]));
  // The frame is handed to the image before its control extension is built; moving the unique_ptr
  // leaves the frame object in place, so f still refers to it.
  image.Add(std::move(frame));
  // A plain frame gets no control extension at all, so giflib finds no graphic control block for
  // it.
  if (layout.transparent || layout.disposal != 0 || layout.delay != 0 || layout.control) {
    auto control = std::make_unique<TGifGraphicControlExtension>(&image, &f);
    control->SetDisposal(layout.disposal);
    // Values above 65535 wrap here, as does a transparent index above 255 below.
    control->Delay = static_cast<std::uint16_t>(layout.delay);
    if (layout.transparent) {
      control->TransparentIndex = static_cast<std::uint8_t>(*layout.transparent);
      control->SetTransparent(true);
    }
    f.Extensions().Add(std::move(control));
  }
  return f;
}

inline TGifFrame& AddFrame(TGifPicture& image, int left, int top, int width, int height,
                           std::vector<std::uint8_t> pixels, std::optional<int> transparent = std::nullopt,
                           int disposal = 0, int delay = 0, std::vector<Rgb> local = {}, bool control = false) {
  FrameLayout layout;
  layout.left = left;
  layout.top = top;
  layout.width = width;
  layout.height = height;
  layout.pixels = std::move(pixels);
  layout.transparent = transparent;
  layout.disposal = disposal;
  layout.delay = delay;
  layout.local = std::move(local);
  layout.control = control;
  return AddFrame(image, layout);
}

// One shown screen and how long it stays (hundredths; 0 as stored).
struct Shown {
  std::vector<std::uint32_t> pixels;
  int delay = 0;
  bool operator==(const Shown&) const = default;
};

// Plays a GIF stream decoded by giflib on a screen that starts with `background`: transparency,
// and disposal 2 (to `background`) and 3 (to what was there before the frame).
inline std::vector<Shown> PlayWithGiflib(const std::vector<std::uint8_t>& bytes, std::uint32_t background) {
  // The read callback gives giflib at most count bytes from position and returns how many it gave,
  // so the end of the vector shows up as a short read.
  struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position = 0;
  } reader{&bytes};
  const auto read = [](GifFileType* gif, GifByteType* out, int count) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min(r->bytes->size() - r->position, static_cast<std::size_t>(count));
    std::copy_n(r->bytes->data() + r->position, n, out);
    r->position += n;
    return static_cast<int>(n);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read, &error);
  if (gif == nullptr) throw std::runtime_error("DGifOpen failed");
  // DGifSlurp reads every image and its extensions into SavedImages; on failure the handle is
  // closed before throwing.
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    throw std::runtime_error("DGifSlurp failed");
  }
  const int width = gif->SWidth, height = gif->SHeight;
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(width * height), background);
  std::vector<Shown> shown;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // Without a control block the frame stays opaque, with delay 0 and the value-initialised
    // disposal, so it is drawn and left in place.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    // Copied before drawing, because disposal 3 restores exactly this.
    const std::vector<std::uint32_t> before = screen;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        // Frame pixel (x, y) lands at screen index (Top + y) * width + Left + x: on a 10-wide
        // screen, a frame at Left 2, Top 1 puts its (0, 0) at 12.
        const int index = image.RasterBits[y * d.Width + x];
        if (index == gcb.TransparentColor) continue;
        const GifColorType c = map->Colors[index];
        screen.at(static_cast<std::size_t>((d.Top + y) * width + d.Left + x)) =
            ToRgb({c.Red, c.Green, c.Blue});
      }
    // Recorded after drawing and before disposal, so disposal changes only what the next frame is
    // drawn over.
    shown.push_back({screen, gcb.DelayTime});
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) screen[static_cast<std::size_t>((d.Top + y) * width + d.Left + x)] = background;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      screen = before;
    }
  }
  DGifCloseFile(gif, &error);
  return shown;
}

// Consecutive equal screens as one, their delays added: what a viewer sees over time.
inline std::vector<Shown> Timeline(const std::vector<Shown>& shown) {
  // Shown screens A(5), A(3), B(2) become A(8), B(2), but A, B, A stays three entries because only
  // neighbours merge.
  std::vector<Shown> result;
  for (const Shown& s : shown) {
    if (!result.empty() && result.back().pixels == s.pixels)
      result.back().delay += s.delay;
    else
      result.push_back(s);
  }
  return result;
}

inline std::vector<std::uint8_t> SaveToBytes(TGifPicture& image) {
  TGifMemoryOutput out;
  image.SaveToStream(out);
  return out.Take();
}

}  // namespace qv32::gif::testing
