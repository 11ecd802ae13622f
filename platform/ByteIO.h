#pragma once
// Little-endian binary fields, one at a time: every file format of the program is written and
// read through these, never by dumping a struct. The reader is bounds-checked and remembers its
// first failure, so a format reader is a straight list of field reads followed by one check.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv32::platform {

class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
  void u16(std::uint16_t v);
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u32(std::uint32_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v);
  void f64(double v);
  void f80(long double v);  // the 10-byte x87 extended format
  void raw(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void raw(const void* data, std::size_t size);
  // Exactly `width` bytes: the text's bytes, cut or padded with `fill`.
  void fixedText(std::string_view text, std::size_t width, std::uint8_t fill = 0);
  void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(bytes_); }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  // Each getter returns 0 (or empty) once the data is used up and marks the reader failed.
  std::uint8_t u8();
  std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
  std::uint16_t u16();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  float f32();
  double f64();
  long double f80();
  // Copies `size` bytes into `out`; on a short read copies nothing.
  bool raw(void* out, std::size_t size);
  std::span<const std::uint8_t> view(std::size_t size);
  std::string fixedText(std::size_t width);
  void skip(std::size_t count);

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] bool atEnd() const { return pos_ >= data_.size(); }
  [[nodiscard]] std::size_t position() const { return pos_; }
  [[nodiscard]] std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }

 private:
  bool take(std::size_t count);

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Extended <-> its 10 stored bytes (64-bit significand with explicit integer bit, then sign and
// 15-bit exponent), independent of how the compiler lays out long double.
void storeExtended(long double v, std::uint8_t out[10]);
long double loadExtended(const std::uint8_t in[10]);

}  // namespace qv32::platform
