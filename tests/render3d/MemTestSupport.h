#pragma once
// Shared by the 2-D and 3-D element buffer tests: element widths, the run bits a coded buffer
// keeps free, stored bytes and the buffer layouts the tests run through.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/Memory.h"

namespace qv32::memtest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t widthMask(std::int32_t size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// The run bits a coded buffer of this element size keeps free.
inline std::uint8_t codecBitsFor(std::int32_t size) { return size == 1 ? 6 : size == 2 ? 8 : 2; }

// An element's stored bytes, least significant first.
inline void append(Bytes& out, std::uint32_t v, std::int32_t size) {
  for (std::int32_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Layout {
  TMemMode mode;
  std::int32_t elemSize;
};

inline std::string layoutName(const testing::TestParamInfo<Layout>& info) {
  return "mode" + std::to_string(info.param.mode) + "_size" + std::to_string(info.param.elemSize);
}

}  // namespace qv32::memtest
