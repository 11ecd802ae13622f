#pragma once
// Little-endian fields of a file image, read and patched by hand: the tests check the program's
// own readers and writers against these, so they use none of the program's byte code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv32::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t u32At(const Bytes& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

inline std::int32_t i32At(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32At(b, at)); }

inline void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putI32(Bytes& b, std::size_t at, std::int32_t v) { putU32(b, at, static_cast<std::uint32_t>(v)); }

inline std::string textAt(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

}  // namespace qv32::testing
