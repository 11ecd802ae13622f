#pragma once
// The fixed palettes of the colour reduction methods besides the 216-colour cube, and the
// lookups that pick an entry of them for a colour.
#include <cstdint>
#include <vector>

#include "gif/ColorReduction.h"
#include "platform/Bitmap.h"

namespace qv32::gif {

// A palette of `count` colours (0x00RRGGBB); entries from `count` on are black.
struct TReductionPalette {
  platform::ColorTable entries{};
  int count = 0;
};

constexpr int SystemColorCount = 20;

// The 20 static colours every palette display reserves: ten at the start, ten at the end.
[[nodiscard]] const TReductionPalette& DefaultPalette();
// 256 colours: the first ten static colours, the 216-colour cube, 20 greys between the cube's
// grey levels, the last ten static colours.
[[nodiscard]] const TReductionPalette& HalftonePalette();
// 0, 128, 192, 255.
[[nodiscard]] const TReductionPalette& FourGreyPalette();
[[nodiscard]] const TReductionPalette& MonochromePalette();
// Entry i is (i, i, i).
[[nodiscard]] const TReductionPalette& GreyScalePalette();

// Nearest entry by the sum of the channel distances, the first of equal entries winning. The
// answer is cached per 15-bit cell (5 bits of each channel): the cell of each palette entry is
// preset to the first entry inside it, every other cell keeps the answer found for the first
// colour that fell into it.
class TFastColorLookup final : public TColorLookup {
 public:
  // Takes the first `count` entries; a count outside 0..256 is clamped.
  TFastColorLookup(const platform::ColorTable& palette, int count);
  int Lookup(int red, int green, int blue, int& R, int& G, int& B) override;

 private:
  static constexpr std::uint16_t Unknown = 0xFFFF;
  [[nodiscard]] int Nearest(int red, int green, int blue) const;

  platform::ColorTable palette_{};
  std::vector<std::uint16_t> cache_;
};

// Luminance (77 red + 150 green + 29 blue) / 256 as the index into 256 greys.
class TGrayScaleLookup final : public TColorLookup {
 public:
  TGrayScaleLookup() { Count = 256; }
  int Lookup(int red, int green, int blue, int& R, int& G, int& B) override;
};

// White (index 1) above a luminance sum of 32512, else black (index 0).
class TMonochromeLookup final : public TColorLookup {
 public:
  TMonochromeLookup() { Count = 2; }
  int Lookup(int red, int green, int blue, int& R, int& G, int& B) override;
};

}  // namespace qv32::gif
