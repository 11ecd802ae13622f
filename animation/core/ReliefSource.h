#pragma once
// The size of the picture a relief is calculated from: the view's size scaled by the ratio the
// user typed ("125%"). Whether the engine can calculate that source decides if the relief is made.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Fractal.h"

namespace qv32 {

// The ratio field holds a whole percent in this range; emptied, it stands for the default.
inline constexpr std::int32_t kReliefRatioDefault = 125;
inline constexpr std::int32_t kReliefRatioMinimum = 25;
inline constexpr std::int32_t kReliefRatioMaximum = 999;

// The number of a typed ratio: the text without one '%' at its end ("125%", "125" and "125 %").
std::string RatioNumberText(std::string_view ratioText);

// The whole percent a typed ratio stands for: its number without the sign, rounded to a whole
// percent and held to the field's range; an emptied field is the default. Nothing when the number
// is no decimal: such a ratio is refused, never replaced by a guess.
std::optional<std::int32_t> ReliefRatioPercent(std::string_view ratioText);

// width and height times percent / 100 in single precision, each rounded.
TSize ReliefSourceAtPercent(std::int32_t width, std::int32_t height, std::int32_t percent);

}  // namespace qv32
