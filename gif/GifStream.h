#pragma once
// Where GIF bytes go: a byte sink that may refuse data (a full disk), a memory sink, and the
// writer that packs compressed data into GIF sub-blocks of at most 255 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv32::gif {

class TGifOutput {
 public:
  virtual ~TGifOutput() = default;
  // Takes up to count bytes and returns how many it took; fewer means the medium failed.
  virtual std::size_t Write(const std::uint8_t* data, std::size_t count) = 0;
};

class TGifMemoryOutput final : public TGifOutput {
 public:
  std::size_t Write(const std::uint8_t* data, std::size_t count) override;
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  [[nodiscard]] std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Both raise EGifError "Stream write error" when the sink takes less than everything.
void WriteBytes(TGifOutput& stream, std::span<const std::uint8_t> bytes);
void WriteByte(TGifOutput& stream, std::uint8_t b);

// Text lines as sub-blocks (pieces of at most 255 bytes, empty lines skipped), then a terminator.
void WriteStrings(TGifOutput& stream, std::span<const std::string> lines);

// Packs everything written into data sub-blocks: a length byte and up to 255 data bytes. Only
// full blocks leave on their own; Close sends the last partial one. The destructor writes
// nothing, so a failing sink is never hidden behind an unwinding stack.
class TGifWriter {
 public:
  explicit TGifWriter(TGifOutput& stream) : stream_(stream) {}
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;

  std::size_t Write(const std::uint8_t* data, std::size_t count);
  void WriteByte(std::uint8_t b) {
    buffer_[count_++] = b;
    dirty_ = true;
    if (count_ == buffer_.size()) Flush();
  }
  void Flush();
  // Flushes a pending partial block; a block that was just sent full gets no empty follower.
  void Close() {
    if (dirty_) Flush();
  }

 private:
  TGifOutput& stream_;
  std::array<std::uint8_t, 256> buffer_{};  // byte 0 is the block length
  std::size_t count_ = 1;
  bool dirty_ = false;
};

}  // namespace qv32::gif
