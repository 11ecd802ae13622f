#pragma once
// Run-length codes of buffer rows and cells. A coded row or cell is a signed 16-bit
// little-endian byte count N followed by N / elemSize code elements, each holding one run: the
// high bits are the run's value, the low codecBits bits the run length minus 1.
//
// The decoders read only the bytes they are given and write only the rawLength bytes they
// return, whatever the code says: a truncated code or one whose runs overshoot the row or cell
// is refused (std::nullopt).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv32 {

using TByteString = std::vector<std::uint8_t>;

// N is a signed 16-bit count, so no code may hold more bytes of code elements than this.
inline constexpr std::int32_t kMaxRleCodeBytes = 32767;

struct TRleFormat {
  std::int32_t elemSize = 1;    // bytes per element, 1 to 4
  std::uint8_t codecBits = 0;   // low bits of a code element that hold the run length
  std::int32_t rawLength = 0;   // bytes of the decoded row or cell
};

// Codes `count` elements from the start of `raw`. Refused when raw holds fewer than count
// elements, when the format is not one the codec handles, or when the code would not fit N.
using TRleEncoder = std::optional<TByteString> (*)(const TRleFormat& format, std::span<const std::uint8_t> raw,
                                                  std::int32_t count);
// Decodes into exactly rawLength bytes (what no run covers stays 0).
using TRleDecoder = std::optional<TByteString> (*)(const TRleFormat& format, std::span<const std::uint8_t> code);

// Any element size 1 to 4 and any number of run bits; values are compared and stored with their
// run bits cleared.
std::optional<TByteString> RleEncode(const TRleFormat& format, std::span<const std::uint8_t> raw, std::int32_t count);
std::optional<TByteString> RleDecode(const TRleFormat& format, std::span<const std::uint8_t> code);
// Bytes with 6 run bits (voxel classes 0x00, 0x40, 0x80, 0xC0).
std::optional<TByteString> RleEncodeByte6(const TRleFormat& format, std::span<const std::uint8_t> raw,
                                          std::int32_t count);
std::optional<TByteString> RleDecodeByte6(const TRleFormat& format, std::span<const std::uint8_t> code);
// Words with 8 run bits (display values shifted left by 8).
std::optional<TByteString> RleEncodeWord8(const TRleFormat& format, std::span<const std::uint8_t> raw,
                                          std::int32_t count);
std::optional<TByteString> RleDecodeWord8(const TRleFormat& format, std::span<const std::uint8_t> code);

struct TRleCodec {
  TRleEncoder encode = &RleEncode;
  TRleDecoder decode = &RleDecode;
};

// The byte codec for (1, 6), the word codec for (2, 8), the generic one for anything else.
TRleCodec SelectRleCodec(std::int32_t elemSize, std::uint8_t codecBits);

}  // namespace qv32
