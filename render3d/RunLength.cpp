/*
 * Packs a row or cell of fixed-size elements into run-length code elements and unpacks it again,
 * with a two-byte byte count in front. RleEncode and RleDecode handle any element size from 1 to
 * 4, reading and writing elements little-endian through loadLE and storeLE. encodeFast and
 * decodeFast are the same scheme specialised by template to one element type and run width,
 * copying elements with memcpy. Both encoders group equal values through forEachRun and finish
 * with finishCode, which writes the header; both decoders validate that header through codeBytes
 * before reading any element. SelectRleCodec hands out the matching encoder and decoder as a pair.
 */
#include "render3d/RunLength.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qv32 {

namespace {

// The signed 16-bit count N that starts every code.
constexpr std::size_t kHeaderBytes = 2;

// Builds the value from the highest byte down, so the bytes {0x34, 0x12} with size 2 give 0x1234.
std::uint32_t loadLE(const std::uint8_t* p, std::int32_t size) {
  std::uint32_t v = 0;
  for (std::int32_t i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Writes the low `size` bytes of v, lowest first; any higher bytes of v are dropped.
void storeLE(std::uint8_t* p, std::int32_t size, std::uint32_t v) {
  for (std::int32_t i = 0; i < size; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

// Keeps every element within the 32 bits that loadLE and storeLE handle.
bool validElemSize(std::int32_t size) { return size >= 1 && size <= 4; }

// Run bits beyond the element's width leave no value bits; the shift must stay defined.
std::uint32_t effectiveRunBits(const TRleFormat& f) {
  // For example, elemSize 2 with codecBits 20 gives 16, so the whole element is run length and
  // every value reads as 0.
  return std::min<std::uint32_t>(f.codecBits, static_cast<std::uint32_t>(f.elemSize) * 8);
}

// 1u << 32 is undefined, so a 4-byte element whose bits are all run bits gets its all-ones mask
// directly; 6 bits give 0x3F.
std::uint32_t runMask(std::uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

bool rawHolds(std::span<const std::uint8_t> raw, std::int32_t count, std::int32_t elemSize) {
  // The product is taken in 64 bits so that a large count cannot wrap; a count of 0 is accepted
  // and yields an empty code.
  return count >= 0 && static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(elemSize) <= raw.size();
}

// Writes N into the header; refuses a code that N cannot describe.
std::optional<TByteString> finishCode(TByteString code) {
  // The code was built with the header in place, so its size is at least kHeaderBytes and n cannot
  // wrap.
  const std::size_t n = code.size() - kHeaderBytes;
  // Staying at or below 32767 keeps the sign bit of N clear, which codeBytes demands on reading.
  if (n > static_cast<std::size_t>(kMaxRleCodeBytes)) return std::nullopt;
  code[0] = static_cast<std::uint8_t>(n);
  code[1] = static_cast<std::uint8_t>(n >> 8);
  return code;
}

// The byte count of the code elements, checked against the bytes actually present.
std::optional<std::size_t> codeBytes(std::span<const std::uint8_t> code, std::int32_t elemSize) {
  if (code.size() < kHeaderBytes) return std::nullopt;
  // N is read as signed, so a count with its top bit set comes out negative and is refused.
  const auto n = static_cast<std::int16_t>(static_cast<std::uint16_t>(code[0] | (code[1] << 8)));
  // A count that ends partway through an element is refused; N = 0 is accepted and decodes to all
  // zeros.
  if (n < 0 || n % elemSize != 0) return std::nullopt;
  if (static_cast<std::size_t>(n) > code.size() - kHeaderBytes) return std::nullopt;
  return static_cast<std::size_t>(n);
}

// Hands each run of equal elements, at most `limit` long, to emit(value, length) in order.
template <typename Value, typename Run, typename Load, typename Emit>
void forEachRun(std::int32_t count, Run limit, Load load, Emit emit) {
  // No elements means nothing is emitted, so the code is the header alone.
  if (count <= 0) return;
  Value current = load(0);
  Run run = 1;
  for (std::int32_t i = 1; i < count; ++i) {
    const Value v = load(i);
    // limit is the longest run whose length minus 1 fits the run bits: with 6 bits, 70 equal bytes
    // become runs of 64 and 6.
    if (v == current && run < limit) {
      ++run;
    } else {
      emit(current, run);
      current = v;
      run = 1;
    }
  }
  emit(current, run);
}

template <typename T, unsigned Bits>
std::optional<TByteString> encodeFast(const TRleFormat& f, std::span<const std::uint8_t> raw, std::int32_t count) {
  // Byte6 has mask 0x3F and longest run 64; Word8 has mask 0xFF and longest run 256.
  constexpr T kMask = static_cast<T>((1u << Bits) - 1);
  constexpr std::uint32_t kLimit = 1u << Bits;
  // Only the one element size this instantiation was built for is accepted.
  if (f.elemSize != static_cast<std::int32_t>(sizeof(T)) || !rawHolds(raw, count, f.elemSize)) return std::nullopt;
  // A run covers at least one element, so the code never outgrows the raw elements.
  TByteString code(kHeaderBytes + static_cast<std::size_t>(count) * sizeof(T));
  std::uint8_t* out = code.data() + kHeaderBytes;
  auto load = [&](std::int32_t i) {
    T v;
    std::memcpy(&v, raw.data() + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
    // A value with run bits set would merge into the run length and lengthen the run on decoding.
    return static_cast<T>(v & static_cast<T>(~kMask));
  };
  auto emit = [&](T value, std::uint32_t run) {
    // The value's run bits are already clear and run - 1 never exceeds kMask, so the OR cannot
    // alter the value: byte 0x80 with a run of 3 gives 0x82.
    const T c = static_cast<T>(value | static_cast<T>(run - 1));
    std::memcpy(out, &c, sizeof(T));
    out += sizeof(T);
  };
  forEachRun<T, std::uint32_t>(count, kLimit, load, emit);
  // Trims the code to the elements actually emitted.
  code.resize(static_cast<std::size_t>(out - code.data()));
  return finishCode(std::move(code));
}

template <typename T, unsigned Bits>
std::optional<TByteString> decodeFast(const TRleFormat& f, std::span<const std::uint8_t> code) {
  constexpr T kMask = static_cast<T>((1u << Bits) - 1);
  // A negative rawLength would become a huge size once cast, so it is refused first.
  if (f.elemSize != static_cast<std::int32_t>(sizeof(T)) || f.rawLength < 0) return std::nullopt;
  const std::optional<std::size_t> n = codeBytes(code, f.elemSize);
  if (!n) return std::nullopt;
  // The output is zero-filled, so whatever no run covers stays 0.
  TByteString raw(static_cast<std::size_t>(f.rawLength), 0);
  const std::size_t end = raw.size();
  std::size_t pos = 0;
  const std::uint8_t* in = code.data() + kHeaderBytes;
  for (std::size_t i = 0; i < *n; i += sizeof(T)) {
    T c;
    std::memcpy(&c, in + i, sizeof(T));
    const T value = static_cast<T>(c & static_cast<T>(~kMask));
    // For Word8, 0x0503 is value 0x0500 repeated 4 times, which is 8 bytes.
    const std::size_t bytes = (static_cast<std::size_t>(c & kMask) + 1) * sizeof(T);
    // pos never passes end, so end - pos cannot wrap; any run that would overshoot rejects the
    // whole code.
    if (bytes > end - pos) return std::nullopt;
    // A zero value needs no writing, because the buffer is already zero.
    if (value != 0) {
      for (std::size_t b = 0; b < bytes; b += sizeof(T)) std::memcpy(raw.data() + pos + b, &value, sizeof(T));
    }
    pos += bytes;
  }
  return raw;
}

}  // namespace

std::optional<TByteString> RleEncode(const TRleFormat& f, std::span<const std::uint8_t> raw, std::int32_t count) {
  if (!validElemSize(f.elemSize) || !rawHolds(raw, count, f.elemSize)) return std::nullopt;
  const std::uint32_t bits = effectiveRunBits(f);
  const std::uint32_t mask = runMask(bits);
  // bits can be 32, so the run limit needs 64 bits.
  const std::uint64_t limit = std::uint64_t{1} << bits;
  const auto size = static_cast<std::size_t>(f.elemSize);
  TByteString code(kHeaderBytes + static_cast<std::size_t>(count) * size);
  std::uint8_t* out = code.data() + kHeaderBytes;
  // Clearing the run bits on loading makes elements that differ only in those bits merge into one
  // run.
  auto load = [&](std::int32_t i) { return loadLE(raw.data() + static_cast<std::size_t>(i) * size, f.elemSize) & ~mask; };
  auto emit = [&](std::uint32_t value, std::uint64_t run) {
    // run never exceeds limit, so run - 1 fits in 32 bits and stays within the mask.
    storeLE(out, f.elemSize, value | static_cast<std::uint32_t>(run - 1));
    out += size;
  };
  forEachRun<std::uint32_t, std::uint64_t>(count, limit, load, emit);
  code.resize(static_cast<std::size_t>(out - code.data()));
  return finishCode(std::move(code));
}

std::optional<TByteString> RleDecode(const TRleFormat& f, std::span<const std::uint8_t> code) {
  if (!validElemSize(f.elemSize) || f.rawLength < 0) return std::nullopt;
  const std::optional<std::size_t> n = codeBytes(code, f.elemSize);
  if (!n) return std::nullopt;
  const std::uint32_t mask = runMask(effectiveRunBits(f));
  const auto size = static_cast<std::size_t>(f.elemSize);
  TByteString raw(static_cast<std::size_t>(f.rawLength), 0);
  const std::size_t end = raw.size();
  std::size_t pos = 0;
  const std::uint8_t* in = code.data() + kHeaderBytes;
  for (std::size_t i = 0; i < *n; i += size) {
    const std::uint32_t c = loadLE(in + i, f.elemSize);
    // c & mask can be 0xFFFFFFFF, so adding 1 has to be done in 64 bits.
    const std::uint64_t count = std::uint64_t{c & mask} + 1;
    // The comparison counts whole elements, so a trailing partial element of rawLength can never
    // be written.
    if (count > (end - pos) / size) return std::nullopt;
    for (std::uint64_t k = 0; k < count; ++k, pos += size) storeLE(raw.data() + pos, f.elemSize, c & ~mask);
  }
  return raw;
}

std::optional<TByteString> RleEncodeByte6(const TRleFormat& f, std::span<const std::uint8_t> raw, std::int32_t count) {
  return encodeFast<std::uint8_t, 6>(f, raw, count);
}
std::optional<TByteString> RleDecodeByte6(const TRleFormat& f, std::span<const std::uint8_t> code) {
  return decodeFast<std::uint8_t, 6>(f, code);
}
std::optional<TByteString> RleEncodeWord8(const TRleFormat& f, std::span<const std::uint8_t> raw, std::int32_t count) {
  return encodeFast<std::uint16_t, 8>(f, raw, count);
}
std::optional<TByteString> RleDecodeWord8(const TRleFormat& f, std::span<const std::uint8_t> code) {
  return decodeFast<std::uint16_t, 8>(f, code);
}

// Any other pair gets TRleCodec's defaults, the generic RleEncode and RleDecode.
TRleCodec SelectRleCodec(std::int32_t elemSize, std::uint8_t codecBits) {
  if (elemSize == 1 && codecBits == 6) return {&RleEncodeByte6, &RleDecodeByte6};
  if (elemSize == 2 && codecBits == 8) return {&RleEncodeWord8, &RleDecodeWord8};
  return {};
}

}  // namespace qv32
