#pragma once
// The arithmetic of the palette designer, free of widgets: blending anchor colours into a palette
// and the colours of the hue and grey pickers.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv32 {

struct PaletteRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const PaletteRgb&, const PaletteRgb&) = default;
};

// Anchor colours are held as 0x00BBGGRR.
constexpr PaletteRgb RgbOfAnchor(std::uint32_t color) {
  return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
          static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}
constexpr std::uint32_t AnchorOfRgb(PaletteRgb rgb) {
  return rgb.red | (std::uint32_t{rgb.green} << 8) | (std::uint32_t{rgb.blue} << 16);
}

// Neighbouring anchors blended in single precision, desired div segments colours per segment; a
// circular palette adds the segment from the last anchor back to the first. Each segment's end
// anchor is left to start the next one.
std::vector<PaletteRgb> BlendAnchors(std::span<const std::uint32_t> anchors, std::int32_t desired, bool circular);

// "red green blue", the form of a palette definition line.
std::string PaletteLine(PaletteRgb rgb);

// The twelve hue segments of the colour picker run between neighbouring entries; the last entry
// closes the circle.
inline constexpr std::array<PaletteRgb, 13> HueTable{{{128, 0, 0},
                                                     {192, 128, 0},
                                                     {255, 255, 0},
                                                     {128, 192, 0},
                                                     {0, 128, 0},
                                                     {0, 192, 128},
                                                     {0, 255, 255},
                                                     {0, 128, 192},
                                                     {0, 0, 128},
                                                     {128, 0, 192},
                                                     {255, 0, 255},
                                                     {192, 0, 128},
                                                     {128, 0, 0}}};

// One cell of the colour picker: `row` and `segment` count from 0, `step` within the segment.
struct HueCell {
  std::int32_t row = 0;
  std::int32_t segment = 0;
  std::int32_t step = 0;
  PaletteRgb color;
};

// The cells row by row, segment by segment; rows are brightened by (row offset + brightness) x 8
// per component, the row offsets running from firstOffset in steps of offsetStep.
std::vector<HueCell> HueCells(std::int32_t rows, std::int32_t steps, std::int32_t firstOffset,
                              std::int32_t offsetStep, std::int32_t brightness);

// The grey levels of the grey picker, darkest first, for a picker `height` pixels high with
// three pixel rows per level.
std::vector<std::uint8_t> GreyLevels(std::int32_t height);

}  // namespace qv32
