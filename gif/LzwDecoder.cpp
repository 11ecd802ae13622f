#include "gif/LzwDecoder.h"

#include <algorithm>
#include <string_view>

#include "gif/GifError.h"
#include "gif/GifReader.h"

namespace qv32::gif {

namespace {
constexpr int EndOfData = -1;  // the data ran out
constexpr int EndCode = -2;    // the end code was read
constexpr std::string_view kShortFrame = "Premature end of data";
}  // namespace

void TLZWDecoder::Warning(std::string_view message) {
  warned_ = true;
  if (OnWarning) OnWarning(this, 1, message);
}

void TLZWDecoder::Start(int minCodeSize) {
  minCodeSize_ = minCodeSize;
  clearCode_ = 1 << minCodeSize;
  eofCode_ = clearCode_ + 1;
  codeSize_ = minCodeSize + 1;
  maxCode_ = 2 * clearCode_;
  freeCode_ = clearCode_ + 2;
  oldCode_ = 0;
  firstCode_ = 0;
  stackTop_ = 0;
  buffer_.fill(0);
  currentBit_ = 0;
  lastBit_ = 0;
  lastByte_ = 2;
  fresh_ = true;
  done_ = false;
  zeroBlockSeen_ = false;
  underRunReported_ = false;
  ResetTable();
}

void TLZWDecoder::ResetTable() {
  for (int i = 0; i < TableSize; ++i) {
    prefix_[static_cast<std::size_t>(i)] = 0;
    suffix_[static_cast<std::size_t>(i)] = i < clearCode_ ? static_cast<std::uint8_t>(i) : 0;
  }
  codeSize_ = minCodeSize_ + 1;
  maxCode_ = 2 * clearCode_;
  freeCode_ = clearCode_ + 2;
  stackTop_ = 0;
}

void TLZWDecoder::Push(int value) {
  // Strings are at most one table long; a deeper stack can only come from a looping table.
  if (stackTop_ >= stack_.size()) throw EGifError("Circular decoder table entry");
  stack_[stackTop_++] = static_cast<std::uint8_t>(value);
}

void TLZWDecoder::SkipToTerminator() {
  for (;;) {
    std::uint8_t size = 0;
    if (stream_->Read(&size, 1) != 1 || size == 0) return;
    stream_->Skip(size);
  }
}

bool TLZWDecoder::FillBuffer() {
  buffer_[0] = buffer_[lastByte_ - 2];
  buffer_[1] = buffer_[lastByte_ - 1];
  std::uint8_t size = 0;
  if (stream_->Read(&size, 1) != 1) return false;
  std::size_t count = size;
  if (count > stream_->Remaining()) {
    Warning(kShortFrame);
    count = stream_->Remaining();
  }
  ReadCheck(*stream_, buffer_.data() + 2, count);
  if (count == 0) {
    done_ = true;
    zeroBlockSeen_ = true;
  }
  lastByte_ = count + 2;
  currentBit_ = currentBit_ + 16 - lastBit_;
  lastBit_ = lastByte_ * 8;
  return true;
}

void TLZWDecoder::ReportUnderRun() {
  if (underRunReported_) return;
  underRunReported_ = true;
  Warning("Decoder bit buffer under-run");
}

int TLZWDecoder::NextCode() {
  if (fresh_) {
    fresh_ = false;
    return clearCode_;
  }
  const auto width = static_cast<std::size_t>(codeSize_);
  // A code that ends exactly at the last bit is complete; tiny sub-blocks may need more than
  // one refill, and bits past the data are stale.
  while (currentBit_ + width > lastBit_) {
    if (done_) {
      if (currentBit_ >= lastBit_) ReportUnderRun();
      return EndOfData;
    }
    if (!FillBuffer()) return EndOfData;
  }
  const std::size_t first = currentBit_ / 8;
  // Tiny trailing sub-blocks can leave the position past the data; never read past the buffer.
  if (first + 2 >= buffer_.size()) return EndOfData;
  const std::uint32_t bits = std::uint32_t{buffer_[first]} | (std::uint32_t{buffer_[first + 1]} << 8) |
                             (std::uint32_t{buffer_[first + 2]} << 16);
  currentBit_ += width;
  return static_cast<int>((bits >> (currentBit_ - width) % 8) & ((1u << width) - 1));
}

int TLZWDecoder::CodeStep() {
  int code = NextCode();
  if (code < 0) return code;
  while (code != clearCode_) {
    if (code == eofCode_) {
      if (!zeroBlockSeen_) SkipToTerminator();
      return EndCode;
    }
    // A code past the next free entry names no string at all.
    if (code > freeCode_) throw EGifError("Invalid code in image data");
    const int incode = code;
    if (code == freeCode_) {
      Push(firstCode_);
      code = oldCode_;
    }
    while (code >= clearCode_) {
      const auto at = static_cast<std::size_t>(code);
      Push(suffix_[at]);
      if (prefix_[at] == code) throw EGifError("Circular decoder table entry");
      code = prefix_[at];
    }
    firstCode_ = suffix_[static_cast<std::size_t>(code)];
    Push(firstCode_);
    if (freeCode_ < TableSize) {
      prefix_[static_cast<std::size_t>(freeCode_)] = static_cast<std::uint16_t>(oldCode_);
      suffix_[static_cast<std::size_t>(freeCode_)] = static_cast<std::uint8_t>(firstCode_);
      ++freeCode_;
      if (freeCode_ >= maxCode_ && maxCode_ < TableSize) {
        maxCode_ *= 2;
        ++codeSize_;
      }
    }
    oldCode_ = incode;
    if (stackTop_ > 0) return stack_[--stackTop_];
    code = NextCode();
    if (code < 0) return code;
  }

  ResetTable();
  do {
    code = NextCode();
  } while (code == clearCode_);
  if (code < 0) return code;
  if (code == eofCode_) {
    if (!zeroBlockSeen_) SkipToTerminator();
    return EndCode;
  }
  // After a clear only a single pixel value makes sense.
  if (code > eofCode_) throw EGifError("Invalid code in image data");
  firstCode_ = code;
  oldCode_ = code;
  return code;
}

int TLZWDecoder::NextPixel() {
  if (stackTop_ > 0) return stack_[--stackTop_];
  return CodeStep();
}

bool TLZWDecoder::DecodeRun(std::uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const int pixel = NextPixel();
    if (pixel < 0) return false;
    out[i] = static_cast<std::uint8_t>(pixel);
  }
  return true;
}

bool TLZWDecoder::DecodeFrame(std::span<std::uint8_t> pixels, int width, int height, bool interlaced) {
  const auto rowLength = static_cast<std::size_t>(width);
  if (!interlaced) return DecodeRun(pixels.data(), rowLength * static_cast<std::size_t>(height));
  const auto rowAt = [&](int row) { return pixels.data() + static_cast<std::size_t>(row) * rowLength; };
  int row = 0;
  int step = 8;
  int pass = 0;
  for (int i = 0; i < height; ++i) {
    if (!DecodeRun(rowAt(row), rowLength)) return false;
    row += step;
    while (row >= height && step > 1) {
      if (pass > 0) step /= 2;
      ++pass;
      row = step / 2;
    }
  }
  return true;
}

void TLZWDecoder::Decode(TGifInput& stream, std::span<std::uint8_t> pixels, int width, int height, bool interlaced,
                         std::uint8_t fill) {
  if (width < 0 || height < 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw EGifError("Invalid image dimensions");
  std::fill(pixels.begin(), pixels.end(), fill);
  stream_ = &stream;
  warned_ = false;
  const bool hasPixels = width > 0 && height > 0;
  std::uint8_t minCodeSize = 0;
  if (stream.Read(&minCodeSize, 1) != 1) {
    if (hasPixels) Warning(kShortFrame);
    return;
  }
  if (minCodeSize < 1 || minCodeSize > 8) throw EGifError("Invalid code size");
  Start(minCodeSize);

  // However the data end before the last pixel (an early end code, the stream or the blocks
  // running out, the last code cut anywhere in its bits), the frame is reported short once.
  if (!DecodeFrame(pixels, width, height, interlaced)) {
    if (!warned_) Warning(kShortFrame);
    return;
  }
  // Consumes the end code; data left over after it still must not be read as blocks.
  const int extra = NextPixel();
  if (extra >= 0 && !zeroBlockSeen_) SkipToTerminator();
}

}  // namespace qv32::gif
