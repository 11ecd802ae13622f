#pragma once
// Decoding one frame's LZW image data (minimum code size, data sub-blocks, terminator) straight
// from the stream into row-ordered pixels, undoing interlacing. Truncated data end the decoding
// gently: the rest of the frame keeps its fill value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "gif/GifTypes.h"

namespace qv32::gif {

class TGifInput;

class TLZWDecoder {
 public:
  // pixels holds width x height bytes and is filled with `fill` first. Raises EGifError
  // "Invalid code size" for a minimum code size outside 1..8 and "Circular decoder table entry"
  // for a string table that loops; warns "Decoder bit buffer under-run" and "Premature end of
  // data" for truncated data, and a frame whose data end before its last pixel always gets one
  // of the two.
  void Decode(TGifInput& stream, std::span<std::uint8_t> pixels, int width, int height, bool interlaced,
              std::uint8_t fill);

  TGifWarningEvent OnWarning;

 private:
  static constexpr int TableSize = 4096;
  static constexpr std::size_t StackSize = 8192;
  static constexpr std::size_t BlockBytes = 2 + 255;

  void Warning(std::string_view message);
  void ReportUnderRun();
  void Start(int minCodeSize);
  void ResetTable();
  bool DecodeRun(std::uint8_t* out, std::size_t count);
  // False when the data ended before the frame's last pixel.
  bool DecodeFrame(std::span<std::uint8_t> pixels, int width, int height, bool interlaced);
  int NextPixel();
  int CodeStep();
  int NextCode();
  bool FillBuffer();
  void SkipToTerminator();
  void Push(int value);

  TGifInput* stream_ = nullptr;
  int minCodeSize_ = 0;
  int codeSize_ = 0;
  int clearCode_ = 0;
  int eofCode_ = 0;
  int maxCode_ = 0;
  int freeCode_ = 0;
  int oldCode_ = 0;
  int firstCode_ = 0;
  std::array<std::uint16_t, TableSize> prefix_{};
  std::array<std::uint8_t, TableSize> suffix_{};
  std::array<std::uint8_t, StackSize> stack_{};
  std::size_t stackTop_ = 0;
  // Room for the carry, one sub-block and the bytes a code may peek at past its end.
  std::array<std::uint8_t, BlockBytes + 3> buffer_{};
  std::size_t currentBit_ = 0;
  std::size_t lastBit_ = 0;
  std::size_t lastByte_ = 2;
  bool fresh_ = true;
  bool done_ = false;
  bool zeroBlockSeen_ = false;
  bool underRunReported_ = false;
  bool warned_ = false;  // the frame has been reported short already
};

}  // namespace qv32::gif
