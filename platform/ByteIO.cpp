/*
 * Little-endian serialisation. ByteWriter appends to a growing vector, and ByteReader consumes a
 * span from a position. Every read goes through take, which sets a lasting failure once a request
 * runs past the end; after that, reads return zero or empty and the position stays put. Extended
 * values travel as the first 10 bytes of the long double.
 */
#include "platform/ByteIO.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace qv32::platform {

void ByteWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

void ByteWriter::f64(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  u32(static_cast<std::uint32_t>(bits));
  u32(static_cast<std::uint32_t>(bits >> 32));
}

void ByteWriter::f80(long double v) {
  std::uint8_t bytes[10];
  storeExtended(v, bytes);
  raw(bytes, 10);
}

void ByteWriter::raw(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::fixedText(std::string_view text, std::size_t width, std::uint8_t fill) {
  const std::size_t n = std::min(text.size(), width);
  raw(text.data(), n);
  // Longer text is cut and shorter text is padded with fill, so exactly width bytes go out: "ab"
  // at width 4 gives 'a', 'b', fill, fill.
  bytes_.insert(bytes_.end(), width - n, fill);
}

bool ByteReader::take(std::size_t count) {
  // Comparing against the remaining size avoids the overflow that pos_ + count could reach with
  // huge counts. ok_ stays false, so every later read fails too.
  if (!ok_ || count > data_.size() - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return data_[pos_++];
}

std::uint16_t ByteReader::u16() {
  if (!take(2)) return 0;
  const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t ByteReader::u32() {
  if (!take(4)) return 0;
  std::uint32_t v = 0;
  // Bytes are folded from the highest address down, so 01 02 03 04 reads as 0x04030201.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return v;
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

double ByteReader::f64() {
  // Low word first, the same order as ByteWriter::f64.
  const std::uint64_t lo = u32();
  const std::uint64_t hi = u32();
  return std::bit_cast<double>(lo | (hi << 32));
}

long double ByteReader::f80() {
  std::uint8_t bytes[10];
  if (!raw(bytes, 10)) return 0.0L;
  return loadExtended(bytes);
}

bool ByteReader::raw(void* out, std::size_t size) {
  if (!take(size)) return false;
  if (size > 0) std::memcpy(out, data_.data() + pos_, size);
  pos_ += size;
  return true;
}

std::span<const std::uint8_t> ByteReader::view(std::size_t size) {
  if (!take(size)) return {};
  const auto v = data_.subspan(pos_, size);
  pos_ += size;
  return v;
}

std::string ByteReader::fixedText(std::size_t width) {
  const auto v = view(width);
  return {v.begin(), v.end()};
}

void ByteReader::skip(std::size_t count) {
  if (take(count)) pos_ += count;
}

void storeExtended(long double v, std::uint8_t out[10]) {
  static_assert(sizeof(long double) >= 10 && std::numeric_limits<long double>::digits == 64,
                "long double must be the x87 extended format");
  std::uint8_t raw[sizeof(long double)] = {};
  std::memcpy(raw, &v, sizeof(long double));
  std::memcpy(out, raw, 10);
}

long double loadExtended(const std::uint8_t in[10]) {
  std::uint8_t raw[sizeof(long double)] = {};
  // Bytes past the tenth stay zero, so the rest of the long double is defined.
  std::memcpy(raw, in, 10);
  long double v = 0;
  std::memcpy(&v, raw, sizeof(long double));
  return v;
}

}  // namespace qv32::platform
