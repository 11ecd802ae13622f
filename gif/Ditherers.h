#pragma once
// Error-diffusion ditherers with wider kernels than Floyd-Steinberg: Stucki, Sierra,
// Jarvis-Judice-Ninke, Stevenson-Arce and Burkes. Each corrects a pixel by the error gathered
// at its place, picks the palette colour and spreads the difference to pixels ahead in the row
// and to the rows below, in whole multiples of the kernel weights; the sum is divided once per
// pixel, rounding half away from zero by adding half the divisor and truncating toward zero.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gif/ColorReduction.h"

namespace qv32::gif {

// One weight of a kernel: `row` rows below the current one, `offset` pixels along the direction
// of travel (negative: behind).
struct TDiffusionWeight {
  int row;
  int offset;
  int weight;
};

class TErrorDiffusionDitherer : public TDitherEngine {
 public:
  int Dither(int red, int green, int blue, int& R, int& G, int& B) override;
  void NextLine() override;

  [[nodiscard]] int Divisor() const { return divisor_; }

 protected:
  TErrorDiffusionDitherer(int width, TColorLookup& lookup, std::span<const TDiffusionWeight> kernel, int divisor);

 private:
  [[nodiscard]] std::size_t EntryOf(int column) const { return static_cast<std::size_t>(column + margin_); }

  std::vector<TDiffusionWeight> kernel_;
  int divisor_;
  int margin_ = 0;  // entries on each side of a row that catch what spills past its ends
  // rows_[r][c]: error row r below the current one (0 = current) for channel c, column x at
  // entry x + margin_.
  std::vector<std::array<std::vector<std::int32_t>, 3>> rows_;
};

class TStuckiDitherer final : public TErrorDiffusionDitherer {
 public:
  TStuckiDitherer(int width, TColorLookup& lookup);
};

class TSierraDitherer final : public TErrorDiffusionDitherer {
 public:
  TSierraDitherer(int width, TColorLookup& lookup);
};

class TJaJuNiDitherer final : public TErrorDiffusionDitherer {
 public:
  TJaJuNiDitherer(int width, TColorLookup& lookup);
};

class TSteveArcheDitherer final : public TErrorDiffusionDitherer {
 public:
  TSteveArcheDitherer(int width, TColorLookup& lookup);
};

class TBurkesDitherer final : public TErrorDiffusionDitherer {
 public:
  TBurkesDitherer(int width, TColorLookup& lookup);
};

}  // namespace qv32::gif
