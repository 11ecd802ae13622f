/*
 * Writes GIF bytes to a sink, turning a short write into EGifError. It also packs text lines and
 * compressed data into sub-blocks of at most 255 bytes, each led by its length byte.
 */
#include "gif/GifStream.h"

#include <algorithm>
#include <cstring>

#include "gif/GifError.h"

namespace qv32::gif {

std::size_t TGifMemoryOutput::Write(const std::uint8_t* data, std::size_t count) {
  bytes_.insert(bytes_.end(), data, data + count);
  return count;
}

void WriteBytes(TGifOutput& stream, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (stream.Write(bytes.data(), bytes.size()) != bytes.size()) throw EGifError("Stream write error");
}

void WriteByte(TGifOutput& stream, std::uint8_t b) { WriteBytes(stream, std::span<const std::uint8_t>(&b, 1)); }

void WriteStrings(TGifOutput& stream, std::span<const std::string> lines) {
  for (const std::string& line : lines) {
    std::size_t done = 0;
    while (done < line.size()) {
      // A 300-byte line becomes a 255-byte block and a 45-byte block; an empty line writes
      // nothing, and one zero byte ends all lines.
      const std::size_t piece = std::min<std::size_t>(255, line.size() - done);
      WriteByte(stream, static_cast<std::uint8_t>(piece));
      WriteBytes(stream, {reinterpret_cast<const std::uint8_t*>(line.data()) + done, piece});
      done += piece;
    }
  }
  WriteByte(stream, 0);
}

std::size_t TGifWriter::Write(const std::uint8_t* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // Each piece fills the buffer up to its 256 bytes; a full buffer is flushed before more is
    // copied.
    const std::size_t piece = std::min(buffer_.size() - count_, count - done);
    std::memcpy(buffer_.data() + count_, data + done, piece);
    count_ += piece;
    done += piece;
    dirty_ = true;
    if (count_ == buffer_.size()) Flush();
  }
  return count;
}

void TGifWriter::Flush() {
  // The length byte counts only data bytes: count_ includes byte 0. The counters reset before the
  // write, so a throwing sink leaves the writer empty.
  buffer_[0] = static_cast<std::uint8_t>(count_ - 1);
  const std::size_t length = count_;
  count_ = 1;
  dirty_ = false;
  WriteBytes(stream_, {buffer_.data(), length});
}

}  // namespace qv32::gif
