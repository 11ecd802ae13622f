/*
 * Fixed palettes built once on first use, plus the lookups that map an RGB colour to a palette
 * index and its colour. TFastColorLookup keeps a cache of 32768 cells, one for each
 * 5-bit-per-channel colour cell, and fills a cell with a linear search of the palette the first
 * time a colour in it is asked for. TGrayScaleLookup and TMonochromeLookup compute the index
 * directly, in the entry order of GreyScalePalette and MonochromePalette.
 */
#include "gif/ReductionPalettes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qv32::gif {

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

constexpr std::array<std::uint32_t, SystemColorCount> SystemColors = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),     Rgb(128, 128, 0),   Rgb(0, 0, 128),
    Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192), Rgb(192, 220, 192), Rgb(166, 202, 240),
    Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(0, 255, 0),
    Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255)};

template <typename Fill>
TReductionPalette MakePalette(int count, Fill fill) {
  TReductionPalette palette;
  palette.count = count;
  for (int i = 0; i < count; ++i) palette.entries[static_cast<std::size_t>(i)] = fill(static_cast<std::uint32_t>(i));
  return palette;
}

}  // namespace

const TReductionPalette& DefaultPalette() {
  static const TReductionPalette palette =
      MakePalette(SystemColorCount, [](std::uint32_t i) { return SystemColors[i]; });
  return palette;
}

const TReductionPalette& HalftonePalette() {
  // The layout is the first half of the static colours, a 6x6x6 cube in steps of 51, the greys,
  // then the second half. Cube entry c = 43 gives red 43 / 36 = 1, green 43 / 6 % 6 = 1 and blue
  // 43 % 6 = 1, so (51, 51, 51).
  static const TReductionPalette palette = MakePalette(256, [](std::uint32_t i) {
    constexpr std::uint32_t half = SystemColorCount / 2;
    if (i < half) return SystemColors[i];
    if (i >= 256 - half) return SystemColors[i - (256 - SystemColorCount)];
    if (i < half + 216) {
      const std::uint32_t c = i - half;
      return Rgb(51 * (c / 36), 51 * (c / 6 % 6), 51 * (c % 6));
    }
    // 20 greys spread between black and white, none on a cube level.
    const std::uint32_t k = i - (half + 216) + 1;
    // k runs 1..20, rounded to the nearest level in twenty-firsts of 255: k = 1 gives 12 and k =
    // 20 gives 243.
    const std::uint32_t v = (255 * k + 10) / 21;
    return Rgb(v, v, v);
  });
  return palette;
}

const TReductionPalette& FourGreyPalette() {
  static const TReductionPalette palette = MakePalette(4, [](std::uint32_t i) {
    constexpr std::array<std::uint32_t, 4> levels = {0, 128, 192, 255};
    return Rgb(levels[i], levels[i], levels[i]);
  });
  return palette;
}

const TReductionPalette& MonochromePalette() {
  static const TReductionPalette palette = MakePalette(2, [](std::uint32_t i) { return i == 0 ? 0u : 0xFFFFFFu; });
  return palette;
}

const TReductionPalette& GreyScalePalette() {
  static const TReductionPalette palette = MakePalette(256, [](std::uint32_t i) { return Rgb(i, i, i); });
  return palette;
}

namespace {

// Keeps the top 5 bits of each channel, with red lowest and blue highest, giving 0..32767 to match
// the cache size: white maps to 31 + 31 * 32 + 31 * 1024 = 32767.
int CellOf(int red, int green, int blue) { return (red >> 3) + (green & 0xF8) * 4 + (blue & 0xF8) * 128; }

int RedOf(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int GreenOf(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int BlueOf(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

}  // namespace

// Each palette colour first claims its own cell, with the earlier entry winning a shared cell, so
// colours in that cell return it without a search.
TFastColorLookup::TFastColorLookup(const platform::ColorTable& palette, int count)
    : cache_(std::size_t{1} << 15, Unknown) {
  Count = std::clamp(count, 0, 256);
  std::copy_n(palette.begin(), Count, palette_.begin());
  for (int i = 0; i < Count; ++i) {
    const std::uint32_t rgb = palette_[static_cast<std::size_t>(i)];
    std::uint16_t& cell = cache_[static_cast<std::size_t>(CellOf(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)))];
    if (cell == Unknown) cell = static_cast<std::uint16_t>(i);
  }
}

int TFastColorLookup::Nearest(int red, int green, int blue) const {
  int best = 0;
  // Starts above the largest possible Manhattan distance, 3 * 255. A tie keeps the lower index,
  // and with Count 0 the result is 0.
  int bestDistance = 0x30000;
  for (int i = 0; i < Count; ++i) {
    const std::uint32_t rgb = palette_[static_cast<std::size_t>(i)];
    const int distance =
        std::abs(RedOf(rgb) - red) + std::abs(GreenOf(rgb) - green) + std::abs(BlueOf(rgb) - blue);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

int TFastColorLookup::Lookup(int red, int green, int blue, int& R, int& G, int& B) {
  // The cell index must stay inside the cache whatever a caller passes.
  red = std::clamp(red, 0, 255);
  green = std::clamp(green, 0, 255);
  blue = std::clamp(blue, 0, 255);
  // The first colour looked up in a cell decides the answer for every later colour in that cell.
  std::uint16_t& cell = cache_[static_cast<std::size_t>(CellOf(red, green, blue))];
  if (cell == Unknown) cell = static_cast<std::uint16_t>(Nearest(red, green, blue));
  const std::uint32_t rgb = palette_[cell];
  R = RedOf(rgb);
  G = GreenOf(rgb);
  B = BlueOf(rgb);
  return cell;
}

int TGrayScaleLookup::Lookup(int red, int green, int blue, int& R, int& G, int& B) {
  // The weights add up to 256, so the shift keeps 0..255: white gives 255, which is also the index
  // in GreyScalePalette.
  const int y = (77 * red + 150 * green + 29 * blue) >> 8;
  R = G = B = y;
  return y;
}

int TMonochromeLookup::Lookup(int red, int green, int blue, int& R, int& G, int& B) {
  // 0x7F00 is 127 * 256, so white means a weighted grey level above 127.
  const bool white = 77 * red + 150 * green + 29 * blue > 0x7F00;
  R = G = B = white ? 255 : 0;
  return white ? 1 : 0;
}

}  // namespace qv32::gif
