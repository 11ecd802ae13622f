/*
 * Each helper here stands apart from the library under test, so a test can check the library's
 * output against it. DecodeWithGiflib hands giflib a MemoryReader as its user data, and giflib
 * pulls bytes through ReadFromMemory until DGifSlurp has read every image. PutRgb writes one pixel
 * in the bitmap's own layout. To24 fills a whole 24-bit bitmap by calling it, often on the output
 * of NoiseRgb. SeenRgb predicts what a 16-bit bitmap gives back after PutRgb has cut each channel
 * to five bits.
 */
#pragma once
// Shared by the GIF tests: an independent decoder (giflib), an independent Floyd-Steinberg and
// a few picture builders.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/GifPicture.h"
#include "platform/Bitmap.h"

namespace qv32::gif::testing {

// One image as giflib reported it, kept for comparison with the library's own frames.
struct DecodedFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<std::array<std::uint8_t, 3>> colors;  // the local table as stored (with padding)
  std::vector<std::uint8_t> pixels;                 // in file order
};

struct DecodedGif {
  int width = 0, height = 0;
  bool hasGlobalColors = false;
  std::vector<DecodedFrame> frames;
};

// Cursor over a byte vector that giflib reaches through UserData; the vector must outlive the
// decode.
struct MemoryReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
};

// Returns fewer bytes than requested near the end, and 0 once the data is used up; position never
// passes the size, so the subtraction cannot wrap.
inline int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t available = reader->bytes->size() - reader->position;
  const std::size_t n = std::min(available, static_cast<std::size_t>(count));
  std::memcpy(out, reader->bytes->data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// Throws when giflib refuses the stream.
inline DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& bytes) {
  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) throw std::runtime_error("DGifOpen failed: " + std::to_string(error));
  // DGifSlurp reads every image and extension into SavedImages before any fields are copied.
  if (DGifSlurp(gif) != GIF_OK) {
    // The error code is read before closing, because closing frees the handle.
    const int slurpError = gif->Error;
    DGifCloseFile(gif, &error);
    throw std::runtime_error("DGifSlurp failed: " + std::to_string(slurpError));
  }
  DecodedGif result;
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  result.hasGlobalColors = gif->SColorMap != nullptr;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    DecodedFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.interlaced = image.ImageDesc.Interlace;
    // Copied only when the frame has a local map; the global map is reflected only in
    // hasGlobalColors.
    if (const ColorMapObject* map = image.ImageDesc.ColorMap) {
      for (int c = 0; c < map->ColorCount; ++c)
        frame.colors.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
    }
    frame.pixels.assign(image.RasterBits,
                        image.RasterBits + static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    result.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return result;
}

// Textbook serpentine Floyd-Steinberg over a whole error plane in sixteenths, each pixel's sum
// rounded once with division toward zero; errors past the row ends are dropped. Cube levels
// are (v + 3) / 51. Returns cube indexes row by row.
inline std::vector<std::uint8_t> ReferenceFloydSteinberg(const platform::Bitmap& bgr24) {
  const int w = bgr24.width();
  const int h = bgr24.height();
  // One int64 per pixel and channel, holding error in sixteenths, because the weights 7, 3, 5 and
  // 1 add up to 16.
  std::vector<std::int64_t> error(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
  std::vector<std::uint8_t> result(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const auto at = [&](int x, int y, int c) -> std::int64_t& {
    return error[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3 +
                 static_cast<std::size_t>(c)];
  };
  const auto spread = [&](int x, int y, int c, std::int64_t amount) {
    // Error pushed past either end of a row, or below the last row, is dropped.
    if (x >= 0 && x < w && y < h) at(x, y, c) += amount;
  };
  for (int y = 0; y < h; ++y) {
    // Even rows run left to right and odd rows right to left; d points along the scan, so "next"
    // follows the direction of travel.
    const bool leftToRight = y % 2 == 0;
    for (int i = 0; i < w; ++i) {
      const int x = leftToRight ? i : w - 1 - i;
      const int d = leftToRight ? 1 : -1;
      const std::uint8_t* px = bgr24.scanLine(y) + 3 * x;
      // The bitmap stores B, G, R, so the bytes are reordered into R, G, B.
      const int input[3] = {px[2], px[1], px[0]};
      int level[3];
      for (int c = 0; c < 3; ++c) {
        // Adds 8 before dividing by 16 to round, and the division truncates toward zero: an input
        // of 100 with -24 pending gives (-16)/16 = -1, so 99.
        const std::int64_t corrected = std::clamp<std::int64_t>(input[c] + (at(x, y, c) + 8) / 16, 0, 255);
        // Levels run from 0 to 5, since (255 + 3) / 51 = 5; for example 100 gives level 2 and an
        // error of 100 - 102 = -2.
        level[c] = static_cast<int>((corrected + 3) / 51);
        const std::int64_t err = corrected - 51 * level[c];
        spread(x + d, y, c, 7 * err);
        spread(x - d, y + 1, c, 3 * err);
        spread(x, y + 1, c, 5 * err);
        spread(x + d, y + 1, c, 1 * err);
      }
      // Cube index 36r + 6g + b, which gives 0 to 215.
      result[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(36 * level[0] + 6 * level[1] + level[2]);
    }
  }
  return result;
}

// Pixels given as 0x00RRGGBB are stored in the bitmap's own format (16 bits: red in 11-15,
// green in 6-10, blue in 0-4, each the top five bits of the channel).
inline void PutRgb(platform::Bitmap& bitmap, int x, int y, std::uint32_t rgb) {
  std::uint8_t* p = bitmap.scanLine(y);
  const std::uint8_t r = static_cast<std::uint8_t>(rgb >> 16), g = static_cast<std::uint8_t>(rgb >> 8),
                     b = static_cast<std::uint8_t>(rgb);
  switch (bitmap.bitsPerPixel()) {
    case 16: {
      // Bit 5 stays zero; white gives 0xF800 | 0x7C0 | 0x1F = 0xFFDF, and it is stored low byte
      // first.
      const std::uint16_t word = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | (b >> 3));
      p[2 * x] = static_cast<std::uint8_t>(word);
      p[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
      break;
    }
    case 24:
      p[3 * x] = b, p[3 * x + 1] = g, p[3 * x + 2] = r;
      break;
    case 32:
      // The fourth byte is always written as 0.
      p[4 * x] = b, p[4 * x + 1] = g, p[4 * x + 2] = r, p[4 * x + 3] = 0;
      break;
    default:
      throw std::logic_error("PutRgb needs 16, 24 or 32 bits");
  }
}

// The colour a 16/24/32-bit pixel stands for after widening 5-bit channels (v * 8 + v / 4).
inline std::uint32_t SeenRgb(int bitsPerPixel, std::uint32_t rgb) {
  // Only 16-bit storage loses precision, so any other depth just clears the top byte.
  if (bitsPerPixel != 16) return rgb & 0xFFFFFF;
  // Keeps the top five bits and repeats their top three below them: 0x80 becomes 0x84 and 0xFF
  // stays 0xFF.
  const auto widen = [](std::uint32_t v) { return ((v >> 3) << 3) | (v >> 5); };
  return (widen((rgb >> 16) & 0xFF) << 16) | (widen((rgb >> 8) & 0xFF) << 8) | widen(rgb & 0xFF);
}

inline platform::Bitmap To24(int w, int h, const std::vector<std::uint32_t>& rgb) {
  platform::Bitmap bitmap(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) PutRgb(bitmap, x, y, rgb[static_cast<std::size_t>(y * w + x)]);
  return bitmap;
}

// The same seed always gives the same image; each value keeps 24 bits, so the top byte is zero.
inline std::vector<std::uint32_t> NoiseRgb(int w, int h, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (auto& v : rgb) v = random() & 0xFFFFFF;
  return rgb;
}

// An empty frame of the given bounds, added to the picture.
inline TGifFrame& AddFrame(TGifPicture& image, int left, int top, int width, int height) {
  auto frame = std::make_unique<TGifFrame>(&image);
  frame->SetBounds(left, top, width, height);
  // The reference is taken before the move, which empties the unique_ptr.
  TGifFrame& kept = *frame;
  image.Add(std::move(frame));
  return kept;
}

}  // namespace qv32::gif::testing
