#pragma once
// Helpers shared by the record, file and worker tests: an engine set up for tests, and byte
// layouts written out by hand (little-endian, at explicit offsets) to compare stored forms with.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "numerics/Globals.h"
#include "platform/Messages.h"
#include "tests/engine/EngineTestSupport.h"

namespace qv32::testing_support {

// A byte image built field by field at the offsets a format gives.
class Layout {
 public:
  explicit Layout(std::size_t size) : bytes_(size, 0) {}
  void u8(std::size_t at, std::uint8_t v) { bytes_.at(at) = v; }
  void u16(std::size_t at, std::uint16_t v) {
    u8(at, static_cast<std::uint8_t>(v));
    u8(at + 1, static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) u8(at + i, static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(std::size_t at, std::int32_t v) { u32(at, static_cast<std::uint32_t>(v)); }
  void u64(std::size_t at, std::uint64_t v) {
    u32(at, static_cast<std::uint32_t>(v));
    u32(at + 4, static_cast<std::uint32_t>(v >> 32));
  }
  void text(std::size_t at, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) u8(at + i, static_cast<std::uint8_t>(s[i]));
  }
  void bytes(std::size_t at, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < b.size(); ++i) u8(at + i, b[i]);
  }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The 10 stored bytes of an extended value: 64-bit significand with its integer bit, then the
// sign and the biased 15-bit exponent. Only for finite values exact in 64 bits.
inline std::vector<std::uint8_t> ExtendedBytes(long double v) {
  std::vector<std::uint8_t> out(10, 0);
  if (v == 0) return out;
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(v), &exponent);  // [0.5, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const auto top = static_cast<std::uint16_t>((v < 0 ? 0x8000 : 0) | (exponent - 1 + 16383));
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  out[8] = static_cast<std::uint8_t>(top);
  out[9] = static_cast<std::uint8_t>(top >> 8);
  return out;
}

// The 32 stored bytes of a cell holding v in a floating type (0 Single, 1 Double, 2 Extended);
// the unused rest is zero.
inline std::vector<std::uint8_t> FloatCellBytes(long double v, std::int32_t type) {
  Layout cell(32);
  if (type == 0) cell.u32(0, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
  if (type == 1) cell.u64(0, std::bit_cast<std::uint64_t>(static_cast<double>(v)));
  if (type == 2) cell.bytes(0, ExtendedBytes(v));
  return cell.bytes();
}

// The stored bytes of a fixed-point cell given as its words, most significant first.
inline std::vector<std::uint8_t> FixedCellBytes(const std::vector<std::uint32_t>& words) {
  Layout cell(32);
  for (std::size_t i = 0; i < words.size(); ++i) cell.u32(4 * i, words[i]);
  return cell.bytes();
}

// The fixed-point value k / 2^16 as the words of an n-word number: word 0 holds the integer
// part in its upper and the first 16 fraction bits in its lower half; the other words are 0
// whatever the sign (two's complement of a number whose low words are zero).
inline std::vector<std::uint32_t> FixedWords(std::int32_t k, std::size_t n) {
  std::vector<std::uint32_t> words(n, 0u);
  words[0] = static_cast<std::uint32_t>(k);
  return words;
}

// A cell as the engine holds it, from stored bytes.
inline TFracNumber CellFromBytes(const std::vector<std::uint8_t>& bytes) {
  TFracNumber cell;
  std::memcpy(cell.Bytes, bytes.data(), 32);
  return cell;
}

// Stored bytes of a cell holding v (a multiple of 2^-16) in numeric type `type`.
inline std::vector<std::uint8_t> CellBytes(long double v, TNumericType type) {
  if (type <= ntExtended) return FloatCellBytes(v, type);
  return FixedCellBytes(FixedWords(static_cast<std::int32_t>(v * 65536), type == ntInt128 ? 4 : 8));
}

// The pixels of every row without the row padding, which no calculation writes.
inline std::vector<std::uint8_t> ImagePixels(const TFractal& f) {
  const std::int32_t pixelBytes = f.ColorMode <= 0 ? 2 : f.ColorMode;
  const std::int32_t row = f.BufferSize / f.Height;
  std::vector<std::uint8_t> pixels;
  for (std::int32_t y = 0; y < f.Height; ++y) {
    pixels.insert(pixels.end(), f.Buffer + y * row, f.Buffer + y * row + f.Width * pixelBytes);
  }
  return pixels;
}

}  // namespace qv32::testing_support
