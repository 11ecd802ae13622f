#pragma once
// Shared by the GIF reading tests: GIF files written by giflib's encoder into memory, a packer
// that writes LZW code sequences with the reader's code-width rules, and a plain reference
// decoder of such code sequences.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv32::gif::testing {

using Rgb = std::array<std::uint8_t, 3>;

struct GiflibFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Rgb> colors;          // local table (a power of two in size) or empty
  std::vector<std::uint8_t> rows;   // width x height, row order
  std::vector<std::uint8_t> control;  // 4 graphic-control bytes or empty
};

struct GiflibFile {
  int width = 0, height = 0, background = 0;
  std::vector<Rgb> colors;  // global table or empty
  std::vector<GiflibFrame> frames;
};

inline int WriteToVector(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

// Rows in the order an interlaced frame stores them.
inline std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> order;
  const int starts[] = {0, 4, 2, 1};
  const int steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = starts[pass]; row < height; row += steps[pass]) order.push_back(row);
  return order;
}

inline ColorMapObject* MakeMap(const std::vector<Rgb>& colors) {
  if (colors.empty()) return nullptr;
  std::vector<GifColorType> entries;
  for (const Rgb& c : colors) entries.push_back({c[0], c[1], c[2]});
  return GifMakeMapObject(static_cast<int>(colors.size()), entries.data());
}

inline void Check(int status, const char* what) {
  if (status != GIF_OK) throw std::runtime_error(std::string("giflib failed: ") + what);
}

inline std::vector<std::uint8_t> EncodeWithGiflib(const GiflibFile& file) {
  std::vector<std::uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToVector, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(file.colors);
  Check(EGifPutScreenDesc(gif, file.width, file.height, 8, file.background, global), "screen");
  GifFreeMapObject(global);
  for (const GiflibFrame& frame : file.frames) {
    if (!frame.control.empty())
      Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(frame.control.size()),
                             frame.control.data()),
            "control");
    ColorMapObject* local = MakeMap(frame.colors);
    Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local), "image");
    GifFreeMapObject(local);
    std::vector<int> order;
    if (frame.interlaced) {
      order = InterlacedRowOrder(frame.height);
    } else {
      for (int row = 0; row < frame.height; ++row) order.push_back(row);
    }
    for (int row : order) {
      std::vector<GifPixelType> line(frame.rows.begin() + row * frame.width,
                                     frame.rows.begin() + (row + 1) * frame.width);
      Check(EGifPutLine(gif, line.data(), frame.width), "line");
    }
  }
  Check(EGifCloseFile(gif, &error), "close");
  return bytes;
}

// Packs codes least significant bit first with the reader's width rules: after a clear the
// width is minCodeSize + 1, every code but the first one after a clear defines a table entry
// (while the table has room), and the width grows once the next free entry needs another bit.
class CodePacker {
 public:
  explicit CodePacker(int minCodeSize) : minCodeSize_(minCodeSize) { Reset(); }

  void Put(int code) {
    Pack(code, width_);
    const int clear = 1 << minCodeSize_;
    if (code == clear) {
      Reset();
      return;
    }
    if (afterClear_) {
      afterClear_ = false;
      return;
    }
    if (free_ < 4096) {
      ++free_;
      if (free_ >= (1 << width_) && width_ < 12) ++width_;
    }
  }
  [[nodiscard]] int FreeCode() const { return free_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] bool AfterClear() const { return afterClear_; }

  // The minimum code size byte, the packed codes as sub-blocks of `blockSize`, and optionally
  // the terminator.
  [[nodiscard]] std::vector<std::uint8_t> Bytes(std::size_t blockSize = 255, bool terminator = true) const {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(minCodeSize_)};
    std::vector<std::uint8_t> data = data_;
    if (bits_ > 0) data.push_back(static_cast<std::uint8_t>(bucket_));
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
      const std::size_t n = std::min(blockSize, data.size() - at);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    if (terminator) out.push_back(0);
    return out;
  }

 private:
  void Reset() {
    width_ = minCodeSize_ + 1;
    free_ = (1 << minCodeSize_) + 2;
    afterClear_ = true;
  }
  void Pack(int code, int width) {
    bucket_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      data_.push_back(static_cast<std::uint8_t>(bucket_));
      bucket_ >>= 8;
      bits_ -= 8;
    }
  }

  int minCodeSize_;
  int width_ = 0;
  int free_ = 0;
  bool afterClear_ = true;
  std::vector<std::uint8_t> data_;
  std::uint32_t bucket_ = 0;
  int bits_ = 0;
};

// Expands a code sequence (ending at the end code or at the last code) with a table of whole
// strings: a code below the next free entry is its string, the next free entry itself is the
// previous string plus that string's first pixel.
inline std::vector<std::uint8_t> ReferenceExpand(int minCodeSize, const std::vector<int>& codes) {
  const int clear = 1 << minCodeSize;
  std::vector<std::vector<std::uint8_t>> table;
  const auto reset = [&] {
    table.clear();
    for (int i = 0; i < clear + 2; ++i) table.push_back({static_cast<std::uint8_t>(i)});
  };
  reset();
  std::vector<std::uint8_t> out;
  int previous = -1;
  for (int code : codes) {
    if (code == clear) {
      reset();
      previous = -1;
      continue;
    }
    if (code == clear + 1) break;
    std::vector<std::uint8_t> entry;
    if (previous < 0) {
      entry = table.at(static_cast<std::size_t>(code));
    } else {
      if (code < static_cast<int>(table.size())) {
        entry = table[static_cast<std::size_t>(code)];
      } else {
        entry = table.at(static_cast<std::size_t>(previous));
        entry.push_back(entry.front());
      }
      std::vector<std::uint8_t> added = table.at(static_cast<std::size_t>(previous));
      added.push_back(entry.front());
      if (table.size() < 4096) table.push_back(std::move(added));
    }
    out.insert(out.end(), entry.begin(), entry.end());
    previous = code;
  }
  return out;
}

}  // namespace qv32::gif::testing
