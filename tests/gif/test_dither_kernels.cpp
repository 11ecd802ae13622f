// The wide-kernel error-diffusion ditherers (Stucki, Sierra, Jarvis-Judice-Ninke,
// Stevenson-Arce, Burkes) against a plain whole-picture diffusion written from their weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/ColorReduction.h"
#include "gif/Ditherers.h"
#include "gif/ReductionPalettes.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::NoiseRgb;
using testing::PutRgb;
using testing::SeenRgb;
using testing::To24;

// rows below, offset along the direction of travel, weight
struct Weight {
  int row, offset, weight;
};

struct Kernel {
  const char* name;
  int mode;
  int divisor;
  std::vector<Weight> weights;
};

const std::vector<Kernel>& Kernels() {
  static const std::vector<Kernel> kernels = {
      {"Stucki", 2, 42, {{0, 1, 8}, {0, 2, 4},
                         {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
                         {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}},
      {"Sierra", 3, 32, {{0, 1, 5}, {0, 2, 3},
                         {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
                         {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}},
      {"JarvisJudiceNinke", 4, 48, {{0, 1, 7}, {0, 2, 5},
                                    {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
                                    {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}},
      {"StevensonArce", 5, 200, {{0, 2, 32},
                                 {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},
                                 {2, -2, 12}, {2, 0, 26}, {2, 2, 12},
                                 {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}},
      {"Burkes", 6, 32, {{0, 1, 8}, {0, 2, 4},
                         {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}},
  };
  return kernels;
}


// The palette colour the reference picks for a corrected colour, by reduction method.
struct Choice {
  int index;
  int rgb[3];
};
Choice Choose(int method, const int v[3]) {
  switch (method) {
    case 4: {
      const bool white = 77 * v[0] + 150 * v[1] + 29 * v[2] > 32512;
      const int level = white ? 255 : 0;
      return {white ? 1 : 0, {level, level, level}};
    }
    case 5: {
      const int y = (77 * v[0] + 150 * v[1] + 29 * v[2]) / 256;
      return {y, {y, y, y}};
    }
    default: {
      int level[3];
      for (int c = 0; c < 3; ++c) level[c] = (v[c] + 3) / 51;
      return {36 * level[0] + 6 * level[1] + level[2], {51 * level[0], 51 * level[1], 51 * level[2]}};
    }
  }
}

// Serpentine rows over a whole error plane; spills past the picture are dropped.
std::vector<std::uint8_t> ReferenceDiffusion(const platform::Bitmap& bgr24, const Kernel& kernel, int method) {
  const int w = bgr24.width();
  const int h = bgr24.height();
  std::vector<std::int64_t> error(static_cast<std::size_t>(w * h * 3), 0);
  std::vector<std::uint8_t> result(static_cast<std::size_t>(w * h));
  const auto at = [&](int x, int y, int c) -> std::int64_t& {
    return error[static_cast<std::size_t>((y * w + x) * 3 + c)];
  };
  for (int y = 0; y < h; ++y) {
    const int d = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = d == 1 ? i : w - 1 - i;
      const std::uint8_t* px = bgr24.scanLine(y) + 3 * x;
      const int input[3] = {px[2], px[1], px[0]};
      int corrected[3];
      for (int c = 0; c < 3; ++c) {
        // Rounded half away from zero by adding half the divisor and truncating toward zero.
        const std::int64_t e = at(x, y, c);
        corrected[c] = static_cast<int>(std::clamp<std::int64_t>(input[c] + (e + kernel.divisor / 2) / kernel.divisor, 0, 255));
      }
      const Choice choice = Choose(method, corrected);
      result[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(choice.index);
      for (int c = 0; c < 3; ++c) {
        const int err = corrected[c] - choice.rgb[c];
        for (const Weight& k : kernel.weights) {
          const int tx = x + k.offset * d;
          const int ty = y + k.row;
          if (tx >= 0 && tx < w && ty < h) at(tx, ty, c) += k.weight * err;
        }
      }
    }
  }
  return result;
}

std::vector<std::uint8_t> Indexes(const platform::Bitmap& bitmap) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < bitmap.height(); ++y) out.insert(out.end(), bitmap.scanLine(y), bitmap.scanLine(y) + bitmap.width());
  return out;
}

TEST(WideKernelDitherers, MatchAWholePictureReference) {
  const struct {
    const char* name;
    int width, height, bitsPerPixel;
    std::uint32_t seed;
  } pictures[] = {{"one_pixel", 1, 1, 24, 3},   {"width_one", 1, 9, 24, 4},  {"width_two", 2, 7, 24, 5},
                  {"width_three", 3, 6, 24, 6}, {"noise_13x9", 13, 9, 24, 7}, {"noise_32_bits", 17, 11, 32, 8},
                  {"noise_16_bits", 11, 8, 16, 9}};
  for (const auto& picture : pictures) {
    const std::vector<std::uint32_t> rgb = NoiseRgb(picture.width, picture.height, picture.seed);
    platform::Bitmap source(picture.width, picture.height, picture.bitsPerPixel);
    std::vector<std::uint32_t> seen(rgb.size());
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const auto i = static_cast<std::size_t>(y * picture.width + x);
        PutRgb(source, x, y, rgb[i]);
        seen[i] = SeenRgb(picture.bitsPerPixel, rgb[i]);
      }
    const platform::Bitmap plain = To24(picture.width, picture.height, seen);
    for (const Kernel& kernel : Kernels())
      for (const int method : {4, 5, 6}) {
        const platform::Bitmap reduced = ReduceColors(source, method, kernel.mode, 8);
        EXPECT_EQ(Indexes(reduced), ReferenceDiffusion(plain, kernel, method))
            << picture.name << " " << kernel.name << " method " << method;
      }
  }
}

TEST(WideKernelDitherers, SmoothGradientOverManyRows) {
  // Long serpentine runs with small errors: the rotation of the error rows over many rows shows.
  const int w = 37, h = 29;
  std::vector<std::uint32_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgb.push_back(static_cast<std::uint32_t>((x * 7 % 256) << 16 | (y * 9 % 256) << 8 | ((x + 2 * y) * 3 % 256)));
  const platform::Bitmap source = To24(w, h, rgb);
  for (const Kernel& kernel : Kernels())
    EXPECT_EQ(Indexes(ReduceColors(source, 6, kernel.mode, 8)), ReferenceDiffusion(source, kernel, 6)) << kernel.name;
}

// Returns the colour asked for, except once: at call number `at` it returns the asked value less
// `amount`, so exactly one pixel leaves an error. Grey in, grey out.
class ImpulseLookup final : public TColorLookup {
 public:
  ImpulseLookup(int at, int amount) : at_(at), amount_(amount) { Count = 256; }
  int Lookup(int red, int green, int blue, int& R, int& G, int& B) override {
    asked.push_back(red);
    R = red;
    G = green;
    B = blue;
    if (calls_++ == at_) R = G = B = red - amount_;
    return R;
  }
  std::vector<int> asked;

 private:
  int at_;
  int amount_;
  int calls_ = 0;
};

TEST(WideKernelDitherers, SpreadOneErrorByTheirWeights) {
  // An error of exactly the divisor adds each weight itself to the pixels it reaches. The
  // impulse sits in row 0 (walked left to right) or in row 1 (walked right to left), away from
  // the edges, so the whole kernel lands inside the picture.
  const int w = 9, h = 6, column = 4, base = 100;
  for (const Kernel& kernel : Kernels())
    for (const int row : {0, 1}) {
      const int d = row == 0 ? 1 : -1;
      const int call = row * w + (d == 1 ? column : w - 1 - column);
      ImpulseLookup lookup(call, kernel.divisor);
      const auto ditherer = MakeDitherer(kernel.mode, w, lookup);
      std::vector<int> seen(static_cast<std::size_t>(w * h), -1);
      int R = 0, G = 0, B = 0;
      for (int y = 0; y < h; ++y) {
        while (ditherer->Column >= 0 && ditherer->Column < w) {
          const int x = ditherer->Column;
          const int input = x == column && y == row ? 255 : base;
          ditherer->Dither(input, input, input, R, G, B);
          seen[static_cast<std::size_t>(y * w + x)] = lookup.asked.back() - input;
        }
        ditherer->NextLine();
      }
      std::vector<int> expected(static_cast<std::size_t>(w * h), 0);
      for (const Weight& k : kernel.weights)
        expected[static_cast<std::size_t>((row + k.row) * w + column + k.offset * d)] = k.weight;
      EXPECT_EQ(seen, expected) << kernel.name << " impulse in row " << row;
      int total = 0;
      for (const int v : seen) total += v;
      EXPECT_EQ(total, kernel.divisor) << kernel.name << ": a constant error is neither amplified nor lost";
    }
}

TEST(WideKernelDitherers, SteppingPastTheRowLeavesTheErrorRowsAlone) {
  // A caller that keeps dithering past the row's end must neither read nor write outside it.
  for (const Kernel& kernel : Kernels()) {
    TNetscapeColorLookup lookup;
    const auto ditherer = MakeDitherer(kernel.mode, 2, lookup);
    int R = 0, G = 0, B = 0;
    for (int i = 0; i < 6; ++i) {
      const int index = ditherer->Dither(25, 25, 25, R, G, B);
      if (i >= 2) {
        EXPECT_EQ(index, 0) << kernel.name << " call " << i << " is a plain nearest colour";
      }
    }
    EXPECT_EQ(ditherer->Column, 6) << kernel.name;
  }
}

}  // namespace
}  // namespace qv32::gif
