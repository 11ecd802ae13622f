#pragma once
// A little-endian byte layout written by hand, independent of the platform writer, for
// comparing the stored forms of the animation's files with.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qv32::testing_support {

using Bytes = std::vector<std::uint8_t>;

struct Layout {
  Bytes b;
  Layout& u8(std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Layout& i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  Layout& f32(float v) {
    std::uint32_t u = 0;
    static_assert(sizeof u == sizeof v);
    std::memcpy(&u, &v, sizeof u);
    return i32(static_cast<std::int32_t>(u));
  }
  // A length-prefixed text whose characters are single bytes already.
  Layout& text(const std::string& s) {
    i32(static_cast<std::int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Layout& zeros(std::size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Layout& bytes(const Bytes& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Layout& raw(const Bytes& s) { return bytes(s); }
  Layout& counted(const Bytes& s) {
    i32(static_cast<std::int32_t>(s.size()));
    return bytes(s);
  }
};

}  // namespace qv32::testing_support
