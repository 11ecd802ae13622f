#pragma once
// GIF's variable-length-code LZW compression of one frame's pixels: the minimum code size byte,
// the codes packed least significant bit first into sub-blocks, and the terminating empty block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gif/GifStream.h"
#include "gif/GifTypes.h"

namespace qv32::gif {

// What every encoder shares: code sizes, the pixel walk (with GIF interlacing) and the bit packer.
class TGifEncoder {
 public:
  virtual ~TGifEncoder() = default;

  // Raises EGifError "Color not in color table" for a pixel >= colorCount (the codes before it
  // stay in the stream, the pending sub-block flushed, no terminator) and "Invalid code size"
  // for dataBits above 8.
  void Compress(TGifOutput& stream, int dataBits, int colorCount, const std::uint8_t* data, bool interlaced,
                int height, int width);

  TGifWarningEvent OnWarning;

 protected:
  virtual void Output(int code) { Pack(code); }
  virtual void Clear();
  virtual void DoCompress() = 0;

  void Pack(int code) {
    bucket_ |= static_cast<std::uint32_t>(code) << bucketBits_;
    bucketBits_ += BitSize;
    while (bucketBits_ >= 8) {
      writer_->WriteByte(static_cast<std::uint8_t>(bucket_));
      bucket_ >>= 8;
      bucketBits_ -= 8;
    }
    if (code == EOFCode && bucketBits_ > 0) {
      writer_->WriteByte(static_cast<std::uint8_t>(bucket_));
      bucket_ = 0;
      bucketBits_ = 0;
    }
  }
  // The pixels in the order they are coded: (offset, length) runs over Data, the whole frame as
  // one run, or one run per row in interlace order (rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...).
  [[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> Runs() const;
  void CheckColor(std::uint8_t pixel) const;

  int ColorCount = 0;
  int DataBits = 0;
  int Width = 0;
  int Height = 0;
  bool Interlaced = false;
  const std::uint8_t* Data = nullptr;
  bool ResetFlag = false;
  int BitSize = 0;
  int InitBits = 0;
  int MaxCode = 0;
  int ClearCode = 0;
  int EOFCode = 0;
  int BaseCode = 0;

 protected:
  // Valid only inside Compress.
  TGifWriter* writer_ = nullptr;
  std::uint32_t bucket_ = 0;
  int bucketBits_ = 0;
};

// The LZW dictionary: (prefix code, pixel) -> code, open addressing with linear probing. Keys
// are prefix shl 8 or pixel; prefix codes stay below 4095, so no key has all 20 bits set and an
// all-ones slot is free. Four slots per code keep the probe chains short even when the table
// is nearly full, and 64 KB still clear quickly on every restart of the dictionary.
class THashTable {
 public:
  THashTable() { Clear(); }
  void Clear() { slots_.fill(Empty); }
  // The code of the key, or -1; `slot` receives where the key is or would go.
  int Lookup(std::uint32_t key, std::size_t& slot) const {
    std::size_t h = Hash(key);
    while (slots_[h] != Empty) {
      if ((slots_[h] >> 12) == key) {
        slot = h;
        return static_cast<int>(slots_[h] & 0xFFF);
      }
      h = (h + 1) & (Size - 1);
    }
    slot = h;
    return -1;
  }
  int Lookup(std::uint32_t key) const {
    std::size_t slot = 0;
    return Lookup(key, slot);
  }
  void InsertAt(std::size_t slot, std::uint32_t key, int code) {
    slots_[slot] = (key << 12) | (static_cast<std::uint32_t>(code) & 0xFFF);
  }
  void Insert(std::uint32_t key, int code) {
    std::size_t slot = 0;
    if (Lookup(key, slot) < 0) InsertAt(slot, key, code);
  }

 private:
  static constexpr int SizeBits = 14;
  static constexpr std::size_t Size = std::size_t{1} << SizeBits;
  static constexpr std::uint32_t Empty = 0xFFFFFFFF;
  static std::size_t Hash(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - SizeBits); }

  std::array<std::uint32_t, Size> slots_{};
};

class TLZWEncoder final : public TGifEncoder {
 protected:
  void Output(int code) override;
  void Clear() override;
  void DoCompress() override;

 private:
  // The last code ever assigned is 4094: at 4095 the dictionary starts again.
  static constexpr int LastFreeEntry = 4095;

  int prefix_ = 0;
  int freeEntry_ = 0;
};

}  // namespace qv32::gif
