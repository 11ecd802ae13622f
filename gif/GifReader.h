#pragma once
// Reading GIF streams into the object model: a bounded input over bytes in memory, the small
// reading helpers every block uses, and the loaders of the header, frames and trailer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gif/GifTypes.h"

namespace qv32::gif {

class TGifHeader;
class TGifFrameList;

// Bytes to read with a position that can move back (a stream may carry a prefix, blocks are
// peeked at). Reads never go past the end; moves are clamped to it.
class TGifInput {
 public:
  explicit TGifInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Copies up to count bytes and returns how many it copied.
  std::size_t Read(std::uint8_t* out, std::size_t count);
  [[nodiscard]] std::size_t Position() const { return position_; }
  [[nodiscard]] std::size_t Size() const { return bytes_.size(); }
  [[nodiscard]] std::size_t Remaining() const { return bytes_.size() - position_; }
  void Seek(std::size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }
  void Skip(std::size_t count) { Seek(count < Remaining() ? position_ + count : bytes_.size()); }
  void StepBack(std::size_t count) { position_ = count < position_ ? position_ - count : 0; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The next byte, or 0 when there is none.
std::uint8_t ReadByte(TGifInput& stream);
// Exactly count bytes, or EGifError "Premature end of data".
void ReadCheck(TGifInput& stream, std::uint8_t* out, std::size_t count);
// Data sub-blocks up to a zero size (or the end), one line per sub-block.
void ReadStrings(TGifInput& stream, std::vector<std::string>& lines);

// Frames larger than this are refused before their pixels are allocated.
constexpr std::size_t MaxFramePixels = std::size_t{1} << 26;
// The pixels of all frames of one image together: a few hundred bytes of descriptors must not
// buy gigabytes. Four frames of the largest size fit.
constexpr std::size_t MaxImagePixelBytes = std::size_t{256} << 20;

void LoadHeader(TGifHeader& header, TGifInput& stream);
// pixelBudget: the bytes of pixels the frame may still take for its image; a frame that needs
// more is refused before its pixels are allocated.
void LoadFrame(TGifFrame& frame, TGifInput& stream, std::size_t pixelBudget = MaxImagePixelBytes);
void LoadFrameList(TGifFrameList& frames, TGifInput& stream);
// A missing trailer is accepted; any other byte in its place only warns.
void LoadTrailer(TGifPicture& image, TGifInput& stream);

}  // namespace qv32::gif
