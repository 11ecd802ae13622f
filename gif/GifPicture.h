#pragma once
// The GIF image object: a header with the logical screen and global colour map, a list of
// frames, and the settings that govern colour reduction and compression. Pictures arrive as
// platform bitmaps; the bytes leave through a TGifOutput or into a file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>
#include <string_view>

#include "gif/GifError.h"
#include "gif/GifFrame.h"
#include "gif/GifItems.h"
#include "gif/GifPainter.h"
#include "gif/GifStream.h"
#include "gif/GifTypes.h"
#include "platform/Bitmap.h"

namespace qv32::gif {

class TGifInput;

// Colour reduction methods for pictures deeper than 8 bits (ColorReduction): 0 gives a 24-bit
// copy with one colour map entry per distinct colour (at most 256), 6 the 216-colour cube.
constexpr std::uint8_t rmNone = 0;
constexpr std::uint8_t rmNetscape = 6;
// Dither modes (DitherMode).
constexpr std::uint8_t dmNearest = 0;
constexpr std::uint8_t dmFloydSteinberg = 1;
// Compression.
constexpr std::uint8_t gcLZW = 0;
constexpr std::uint8_t gcRLE = 1;

class TGifPicture {
 public:
  TGifPicture();
  ~TGifPicture();
  TGifPicture(const TGifPicture&) = delete;
  TGifPicture& operator=(const TGifPicture&) = delete;

  void Clear();
  // A deep copy of another image (nullptr empties this one).
  void Assign(const TGifPicture* source);
  // The picture becomes this image's only frame.
  void Assign(const platform::Bitmap& source, int paletteColors = 256);
  int Add(std::unique_ptr<TGifFrame> frame);
  int Add(const platform::Bitmap& source, int paletteColors = 256);

  [[nodiscard]] bool Empty() const { return images_.Count() == 0; }
  [[nodiscard]] int Width() const { return header_.Width; }
  [[nodiscard]] int Height() const { return header_.Height; }
  void SetWidth(int width);
  void SetHeight(int height);

  // 0 without frames, else 1 (87a) or 2 (89a).
  [[nodiscard]] int Version() const;
  [[nodiscard]] int ColorResolution() const;
  [[nodiscard]] int BitsPerPixel() const;

  void SaveToStream(TGifOutput& stream);
  // Writes the whole file or nothing: an old file of that name survives any failure.
  void SaveToFile(const std::filesystem::path& file);

  // Reading (GifReader.cpp): after a failure the image holds what was read so far and the
  // stream stands at its start again.
  void LoadFromStream(TGifInput& stream);
  void LoadFromFile(const std::filesystem::path& file);

  void Warning(const void* sender, int severity, std::string_view message) const;
  void Progress(const void* sender, TProgressStage stage, int percent, bool redraw, std::string_view message) const;

  [[nodiscard]] TGifFrameList& Images() { return images_; }
  [[nodiscard]] const TGifFrameList& Images() const { return images_; }
  [[nodiscard]] TGifHeader& Header() { return header_; }
  [[nodiscard]] const TGifHeader& Header() const { return header_; }

  // Library defaults; the export sets only DitherMode.
  std::uint16_t DrawOptions = 0x060F;
  std::uint8_t ColorReduction = rmNetscape;
  std::int32_t ReductionBits = 8;
  std::uint8_t DitherMode = dmNearest;
  std::uint8_t Compression = gcLZW;
  std::uint8_t ThreadPriority = 3;
  std::int32_t AnimationSpeed = 100;
  std::uint32_t BackgroundColor = 0x1FFFFFFF;
  TGifWarningEvent OnWarning;
  TGifProgressEvent OnProgress;

  // Rendering (GifRender.cpp): the palette for the logical screen and the composite bitmap.
  // Raises "No global or local color table defined" when no colour table exists anywhere.
  [[nodiscard]] TGifPalette GetPalette();
  void SetPalette(const TGifPalette& palette);
  // Frame 0 on the logical screen; nullptr for an empty image.
  const platform::Bitmap* GetBitmap();
  // A blank composite of the screen's size with the image's palette, for the painter.
  platform::Bitmap& NewBitmap();
  // Stops the painters first: they may be drawing into it.
  void FreeBitmap();
  // Whether frames render through the 216-colour cube.
  [[nodiscard]] bool UseCubePalette() const;
  void Changed() const {
    if (OnChange) OnChange();
  }
  std::function<void()> OnChange;
  bool PaletteModified = false;

  // Optimising (GifOptimizer.cpp): option bits 0x01 crop, 0x02 merge with the previous frame,
  // 0x04 transparency, disposal and extensions, 0x08 colour maps, 0x10 reduce colours.
  void Optimize(int options, int reduction, int bits, int dither);

  // Drawing (GifPainter.cpp). Draw shows the image in rect of canvas: one frame at once, an
  // animation through a painter that keeps running with option 0x0001.
  void Draw(platform::Bitmap& canvas, const platform::Rect& rect);
  // Starts a painter on canvas; nullptr for an empty image or rectangle, or once a synchronous
  // painter has finished.
  TGifPainter* Paint(platform::Bitmap& canvas, std::uint16_t options, const platform::Rect& rect);
  // Stops and joins every painter of the image.
  void StopPainters();
  // Held while a painter draws: lock it to read a canvas a painter draws on.
  [[nodiscard]] std::mutex& CanvasMutex() { return canvasMutex_; }
  TGifPainterClock* PainterClock = nullptr;  // nullptr: the steady clock
  TGifPainterEvent OnStartPaint, OnPaint, OnAfterPaint, OnLoop, OnEndPaint;

 private:
  void DropFinishedPainters();
  std::mutex canvasMutex_;
  std::mutex painterMutex_;  // guards painters_ and currentPainter_
  std::vector<std::unique_ptr<TGifPainter>> painters_;
  TGifPainter* currentPainter_ = nullptr;
  bool drawing_ = false;

  std::optional<platform::Bitmap> bitmap_;
  TGifPalette globalPalette_;
  TGifPalette bitmapPalette_;
  bool paletteGuard_ = false;

  TGifFrameList images_;
  TGifHeader header_;
};

}  // namespace qv32::gif
