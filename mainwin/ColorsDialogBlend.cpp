/*
 * Blends anchor colours into palette entries, builds the hue picker's cells from HueTable with
 * per-row brightening, and spaces out the grey picker's levels. All the arithmetic is done in
 * float and passes through roundComponent, which rounds and clamps each value to 0..255.
 */
#include "mainwin/ColorsDialogBlend.h"

#include <algorithm>
#include <cmath>

namespace qv32 {
namespace {

// Ties to even, the rounding of the processor's default mode.
std::uint8_t roundComponent(float value) {
  // lrint returns a long, so the bounds are long too; 254.5 becomes 254, 300 becomes 255 and -3
  // becomes 0.
  return static_cast<std::uint8_t>(std::clamp(std::lrint(value), 0L, 255L));
}

PaletteRgb roundRgb(const std::array<float, 3>& running) {
  return {roundComponent(running[0]), roundComponent(running[1]), roundComponent(running[2])};
}

std::array<float, 3> components(PaletteRgb rgb) {
  return {static_cast<float>(rgb.red), static_cast<float>(rgb.green), static_cast<float>(rgb.blue)};
}

// The sum is done in int, so it can pass 255 before the clamp: component 250 at offset 2 gives
// 266, which is stored as 255.
std::uint8_t brightComponent(std::uint8_t component, std::int32_t offset) {
  return static_cast<std::uint8_t>(std::clamp(component + offset * 8, 0, 255));
}

}  // namespace

std::vector<PaletteRgb> BlendAnchors(std::span<const std::uint32_t> anchors, std::int32_t desired, bool circular) {
  const auto anchorCount = static_cast<std::int32_t>(anchors.size());
  const std::int32_t segments = circular ? anchorCount : anchorCount - 1;
  std::vector<PaletteRgb> colors;
  if (segments <= 0 || desired <= 0) return colors;
  // The remainder is dropped. Three anchors and 100 desired give two segments of 50 (100 colours),
  // or, when circular, three segments of 33 (99 colours). Asking for fewer colours than there are
  // segments gives an empty result.
  const std::int32_t perSegment = desired / segments;
  colors.reserve(static_cast<std::size_t>(segments * perSegment));
  for (std::int32_t s = 0; s < segments; ++s) {
    const std::array<float, 3> start = components(RgbOfAnchor(anchors[static_cast<std::size_t>(s)]));
    // Only the closing circular segment wraps back to anchor 0, so a lone circular anchor is
    // blended with itself into one flat colour.
    const std::size_t endIndex = s < anchorCount - 1 ? static_cast<std::size_t>(s + 1) : 0;
    const std::array<float, 3> end = components(RgbOfAnchor(anchors[endIndex]));
    std::array<float, 3> increment{};
    for (std::size_t c = 0; c < 3; ++c) increment[c] = (end[c] - start[c]) / static_cast<float>(perSegment);
    std::array<float, 3> running = start;
    for (std::int32_t j = 0; j < perSegment; ++j) {
      colors.push_back(roundRgb(running));
      for (std::size_t c = 0; c < 3; ++c) running[c] += increment[c];
    }
  }
  return colors;
}

std::string PaletteLine(PaletteRgb rgb) {
  // uint8_t promotes to int for to_string, so the line is written in decimal digits, for example
  // 255 0 128.
  return std::to_string(rgb.red) + ' ' + std::to_string(rgb.green) + ' ' + std::to_string(rgb.blue);
}

std::vector<HueCell> HueCells(std::int32_t rows, std::int32_t steps, std::int32_t firstOffset,
                              std::int32_t offsetStep, std::int32_t brightness) {
  std::vector<HueCell> cells;
  if (rows <= 0 || steps <= 0) return cells;
  const std::int32_t segments = static_cast<std::int32_t>(HueTable.size()) - 1;
  cells.reserve(static_cast<std::size_t>(rows * segments * steps));
  for (std::int32_t r = 0; r < rows; ++r) {
    // The brightness shift is added to every row's offset. With firstOffset 0, offsetStep 2 and
    // brightness 1, row 3 is brightened by 7 x 8 = 56 per component, clamped at 255.
    const std::int32_t offset = firstOffset + r * offsetStep + brightness;
    for (std::int32_t s = 0; s < segments; ++s) {
      const PaletteRgb from = HueTable[static_cast<std::size_t>(s)];
      const PaletteRgb to = HueTable[static_cast<std::size_t>(s + 1)];
      const std::array<float, 3> start = components(
          {brightComponent(from.red, offset), brightComponent(from.green, offset), brightComponent(from.blue, offset)});
      const std::array<float, 3> end =
          components({brightComponent(to.red, offset), brightComponent(to.green, offset), brightComponent(to.blue, offset)});
      std::array<float, 3> increment{};
      for (std::size_t c = 0; c < 3; ++c) increment[c] = (end[c] - start[c]) / static_cast<float>(steps);
      std::array<float, 3> running = start;
      for (std::int32_t j = 0; j < steps; ++j) {
        cells.push_back({r, s, j, roundRgb(running)});
        for (std::size_t c = 0; c < 3; ++c) running[c] = std::min(std::max(running[c] + increment[c], 0.0f), 255.0f);
      }
    }
  }
  return cells;
}

std::vector<std::uint8_t> GreyLevels(std::int32_t height) {
  // The level count is height / 3 rounded, so a picker under two pixels high gets no levels.
  // Height 30 gives 10 levels spaced 259 / 10 = 25.9 apart, running 0, 26, 52 and so on up to 233.
  const auto levels = static_cast<std::int32_t>(std::lrint(height / 3.0));
  std::vector<std::uint8_t> greys;
  if (levels <= 0) return greys;
  const float step = 259.0f / static_cast<float>(levels);
  float g = 0;
  for (std::int32_t level = 0; level < levels; ++level) {
    greys.push_back(roundComponent(g));
    g += step;
    if (g >= 255) g = 255;
  }
  return greys;
}

}  // namespace qv32
