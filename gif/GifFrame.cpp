/*
 * Builds, checks and writes one GIF frame. SetBounds keeps the descriptor within its 16-bit
 * fields, resizes the one-byte-per-pixel buffer and grows the image's logical screen to hold the
 * frame. ScanLine and Pixels give checked row and pixel access, allocating a zeroed buffer on
 * first use. Assign from a bitmap either copies 8-bit indices with their colour table or maps each
 * true-colour pixel into the local colour map, reporting progress between a Starting and an Ending
 * stage. SaveToStream writes the extensions, the descriptor, the local map and the compressed
 * pixels, and the frame list does this for every frame in order.
 */
#include "gif/GifFrame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/ColorReduction.h"
#include "gif/Dib.h"
#include "gif/GifError.h"
#include "gif/GifPicture.h"
#include "gif/LzwEncoder.h"
#include "gif/RunLengthEncoder.h"
#include "platform/ByteIO.h"

namespace qv32::gif {

namespace {

constexpr int MaxDimension = 0xFFFF;  // descriptor fields are 16 bits wide
constexpr char ConvertingText[] = "Converting...";

// A frame far from the logical screen's edge would otherwise wrap its 16-bit fields.
void CheckBounds(int left, int top, int width, int height) {
  // Comparing size against MaxDimension - start keeps start + size from overflowing; e.g. left
  // 65000 with width 600 fails because 600 > 535.
  const auto inRange = [](int start, int size) {
    return start >= 0 && size >= 0 && start <= MaxDimension && size <= MaxDimension - start;
  };
  if (!inRange(left, width) || !inRange(top, height)) throw EGifError("Invalid image dimensions");
}

}  // namespace

TGifFrame::TGifFrame(TGifPicture* image) : TGifItem(image), extensions_(image), colorMap_(*this) {}

void TGifFrame::Clear() {
  FreeBitmap();
  extensions_.Clear();
  colorMap_.Clear();
  data_.clear();
  // With a zero height, the resize in SetBounds leaves data_ with zero elements, and the second
  // call zeroes the width as well.
  SetBounds(left_, top_, width_, 0);
  SetBounds(left_, top_, 0, 0);
  Transparent = false;
}

void TGifFrame::SetBounds(int left, int top, int width, int height) {
  CheckBounds(left, top, width, height);
  // Only a size change discards pixels, so moving a frame keeps its contents.
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (resized) data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);

  TGifPicture* image = Image();
  if (image == nullptr) return;
  TGifHeader& header = image->Header();
  bool warned = false;
  // The header only grows and never shrinks. For example, a 100-wide screen with a frame at left
  // 50 and width 80 becomes 130 wide and warns; a screen still 0 wide grows silently.
  if (header.Width < left + width) {
    if (header.Width > 0) {
      Warning(1, "Image width too small for contained frames");
      warned = true;
    }
    // CheckBounds has already limited left + width to 0xFFFF, so the cast cannot wrap.
    header.Width = static_cast<std::uint16_t>(left + width);
  }
  if (header.Height < top + height) {
    if (header.Height > 0) {
      Warning(1, "Image height too small for contained frames");
      warned = true;
    }
    header.Height = static_cast<std::uint16_t>(top + height);
  }
  if (warned) Warning(1, "Image exceeds Logical Screen size");
}

std::uint8_t* TGifFrame::ScanLine(int row) {
  if (row < 0 || row >= height_) throw EGifError("Invalid pixel coordinates");
  // Frames whose pixels were cleared get a zero-filled buffer back here, as long as they still
  // have a size.
  if (data_.empty()) {
    if (width_ == 0 || height_ == 0) throw EGifError("Image is empty");
    data_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }
  return data_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
}

std::uint8_t& TGifFrame::Pixels(int x, int y) {
  if (x < 0 || x >= width_) throw EGifError("Invalid pixel coordinates");
  return ScanLine(y)[x];
}

// Any extension, or a sorted local map, makes the frame need 89a.
int TGifFrame::Version() const { return colorMap_.Optimized() || extensions_.Count() > 0 ? 2 : 1; }

void TGifFrame::MapPixels(const std::vector<std::uint8_t>& map) {
  // Every pixel value must be a valid index into map, because operator[] does no bounds checking.
  for (std::uint8_t& pixel : data_) pixel = map[pixel];
}

void TGifFrame::Assign(const TGifFrame& source) {
  if (&source == this) return;
  Clear();
  // Copies fields directly rather than through SetBounds, so the logical screen is not grown for
  // the copied bounds.
  if (source.Empty()) return;
  left_ = source.left_;
  top_ = source.top_;
  width_ = source.width_;
  height_ = source.height_;
  Packed = source.Packed;
  Transparent = source.Transparent;
  data_ = source.data_;
  colorMap_.Assign(source.colorMap_);
  // Extensions are cloned for this frame's image, so the two frames share none of them.
  for (int i = 0; i < source.extensions_.Count(); ++i) extensions_.Add(source.extensions_[i].Clone(Image()));
}

void TGifFrame::ReportConverting(TProgressStage stage, int percent, bool redraw) {
  if (TGifPicture* image = Image()) image->Progress(this, stage, percent, redraw, ConvertingText);
}

void TGifFrame::Assign(const platform::Bitmap& source, int paletteColors) {
  Clear();
  if (source.empty()) return;
  SetWidth(source.width());
  SetHeight(source.height());

  // Deeper pictures are reduced into a new bitmap; the caller's stays as it is on screen.
  platform::Bitmap reduced;
  const platform::Bitmap* picture = &source;
  if (source.bitsPerPixel() != 8) {
    const TGifPicture* image = Image();
    reduced = ReduceColors(source, image != nullptr ? image->ColorReduction : rmNetscape,
                           image != nullptr ? image->DitherMode : dmNearest, image != nullptr ? image->ReductionBits : 8);
    picture = &reduced;
    // Reduction yields an 8-bit bitmap, so its whole colour table is imported whatever the caller
    // passed.
    paletteColors = 256;
  }

  ReportConverting(TProgressStage::Starting, 0, false);
  try {
    ImportRows(*picture, paletteColors);
  } catch (...) {
    // Progress observers always see an Ending stage, here with 0 percent, before the error
    // propagates.
    ReportConverting(TProgressStage::Ending, 0, false);
    throw;
  }
  ReportConverting(TProgressStage::Ending, 100, false);
}

void TGifFrame::ImportRows(const platform::Bitmap& bitmap, int paletteColors) {
  if (bitmap.bitsPerPixel() == 8) {
    ImportIndexedRows(bitmap, paletteColors);
  } else {
    ImportTrueColorRows(bitmap);
  }
}

void TGifFrame::ImportIndexedRows(const platform::Bitmap& bitmap, int paletteColors) {
  colorMap_.ImportColorTable(bitmap.colorTable(), paletteColors);
  const TDIBReader reader(bitmap, 8);
  for (int y = 0; y < height_; ++y) {
    // Progress is reported every 32 rows; e.g. row 64 of 100 reports 64 percent.
    if (y % 32 == 0) ReportConverting(TProgressStage::Running, y * 100 / height_, false);
    std::memcpy(ScanLine(y), reader.ScanLine(y), static_cast<std::size_t>(width_));
  }
}

void TGifFrame::ImportTrueColorRows(const platform::Bitmap& bitmap) {
  // Neighbouring pixels mostly repeat a recent colour: a small ring of recent (colour, index)
  // pairs saves most searches of the colour map.
  struct Recent {
    bool used = false;
    TColor color = 0;
    std::uint8_t index = 0;
  };
  std::array<Recent, 8> recent{};
  std::size_t position = 0;
  const TDIBReader reader(bitmap, 24);
  for (int y = 0; y < height_; ++y) {
    if (y % 32 == 0) ReportConverting(TProgressStage::Running, y * 100 / height_, false);
    const std::uint8_t* in = reader.ScanLine(y);
    std::uint8_t* out = ScanLine(y);
    for (int x = 0; x < width_; ++x, in += 3) {
      // The 24-bit rows are read as blue, green, red byte triples, so the bytes are reversed into
      // MakeColor.
      const TColor color = MakeColor(in[2], in[1], in[0]);
      bool found = false;
      for (std::size_t step = 0; step < recent.size(); ++step) {
        // The search walks backwards from the last hit or insert, wrapping around. For example,
        // with position 3, step 1 checks slot 2 and step 4 checks slot 7.
        const std::size_t at = (position + recent.size() - step) % recent.size();
        // Slots fill in order from slot 1 onward, so the first unused slot means no older entries
        // exist.
        if (!recent[at].used) break;
        if (recent[at].color == color) {
          out[x] = recent[at].index;
          // Remembering the hit makes the next pixel check that colour first.
          position = at;
          found = true;
          break;
        }
      }
      if (found) continue;
      const auto index = static_cast<std::uint8_t>(colorMap_.AddUnique(color));
      out[x] = index;
      // A new colour overwrites the slot after the current position, replacing the oldest entry
      // once all eight are used.
      position = (position + 1) % recent.size();
      recent[position] = {true, color, index};
    }
  }
}

void TGifFrame::SaveToStream(TGifOutput& stream) {
  extensions_.SaveToStream(stream);
  if (Empty()) return;

  // A frame with its own table is always written in row order.
  if (colorMap_.Count() > 0) {
    // 0x80 marks a local table, 0x20 a sorted one, and the low three bits hold BitsPerPixel - 1.
    // Setting Packed anew drops the interlace bit.
    Packed = static_cast<std::uint8_t>(0x80 | (colorMap_.Optimized() ? 0x20 : 0) | ((colorMap_.BitsPerPixel() - 1) & 7));
  } else {
    // Without a local table, only the interlace bit and the reserved bits 0x18 survive; the table,
    // sorted and size bits are cleared.
    Packed &= 0x58;
  }
  platform::ByteWriter descriptor;
  descriptor.u8(',');
  descriptor.u16(static_cast<std::uint16_t>(left_));
  descriptor.u16(static_cast<std::uint16_t>(top_));
  descriptor.u16(static_cast<std::uint16_t>(width_));
  descriptor.u16(static_cast<std::uint16_t>(height_));
  descriptor.u8(Packed);
  WriteBytes(stream, descriptor.bytes());
  SaveColorMap(stream, colorMap_);

  int bits = 0;
  int colors = 0;
  if (colorMap_.Count() > 0) {
    bits = colorMap_.BitsPerPixel();
    colors = colorMap_.Count();
  } else {
    // Without a local table the frame uses the image's depth; e.g. 4 bits gives 16 colours for the
    // encoder.
    bits = Image() != nullptr ? Image()->BitsPerPixel() : 8;
    colors = 1 << bits;
  }
  TLZWEncoder lzw;
  TRLEEncoder rle;
  const bool runLength = Image() != nullptr && Image()->Compression == gcRLE;
  // LZW is the default; run-length encoding is used only when the owning image asks for gcRLE.
  TGifEncoder& encoder = runLength ? static_cast<TGifEncoder&>(rle) : lzw;
  if (Image() != nullptr) encoder.OnWarning = Image()->OnWarning;
  encoder.Compress(stream, bits, colors, data_.data(), Interlaced(), height_, width_);
}

void TGifFrameList::SaveToStream(TGifOutput& stream) {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    (*this)[i].SaveToStream(stream);
    // Progress is reported after each frame; e.g. three frames report 33, 66 and 100. An empty
    // list skips the loop, so the division never runs with zero.
    if (Image() != nullptr) Image()->Progress(this, TProgressStage::Running, (i + 1) * 100 / count, false, "Saving...");
  }
}

}  // namespace qv32::gif
