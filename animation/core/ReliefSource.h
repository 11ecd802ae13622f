#pragma once
// The size of the picture a relief is calculated from: the view's size scaled by the ratio the
// user typed ("125%"). Whether the engine can calculate that source decides if the relief is made.
#include <cstdint>
#include <string_view>

#include "engine/Fractal.h"

namespace qv32 {

// |the number before "%"| of a typed ratio; a text without a number is 100, the view's own size.
std::int32_t ReliefRatioPercent(std::string_view ratioText);

// width and height times percent / 100 in single precision, each rounded.
TSize ReliefSourceAtPercent(std::int32_t width, std::int32_t height, std::int32_t percent);

}  // namespace qv32
