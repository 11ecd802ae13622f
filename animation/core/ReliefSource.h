#pragma once
// The size of the picture a relief is calculated from: the view's size scaled by the ratio the
// user typed ("125%"). Whether the engine can calculate that source decides if the relief is made.
#include <cstdint>
#include <string_view>

#include "engine/Fractal.h"

namespace qv32 {

// width and height times |the number before "%"| / 100 in single precision, each rounded; a text
// without a number gives the view's own size.
TSize ReliefSourceAtRatio(std::int32_t width, std::int32_t height, std::string_view ratioText);

}  // namespace qv32
