// The iteration at which the periodicity check ends a pixel, pinned by the iteration limit: a
// pixel is counted as ended by the check only when its confirming iteration still lies below
// MaxIter. The orbits are exact (z^3 + c with z and c on the axes), so no tolerance is involved
// beyond telling equal moduli from different ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/kernels/KernelInput.h"

namespace qv32 {
namespace {

struct CheckCase {
  const char* what;
  long double z0;                 // real start point of both pixels
  long double cRe, cIm;           // Julia constant
  std::int32_t maxIter;
  std::int32_t optimStart;
  std::int32_t optimEnabled;
  long double tolerance;
  std::int32_t expectedEnds;      // pixels ended by the check
};

// Two pixels at the same point: the first is inside without the check (nothing precedes it),
// the second is the one the check may end.
std::int32_t EndsOfSecondPixel(const CheckCase& c, std::vector<std::uint8_t>& pixels) {
  kernels::KernelInput in;
  in.FractalType = 2;  // z^3 + c
  in.NumericType = 2;
  in.Julia = true;
  in.StepX = 0;
  in.StepY = 0;
  in.LimitSqr = 4;
  in.OptimTolerance = c.tolerance;
  in.JuliaRe = c.cRe;
  in.JuliaIm = c.cIm;
  in.XL = c.z0;
  in.YT = 0;
  in.MaxIter = c.maxIter;
  in.OptimStart = c.optimStart;
  in.OptimEnabled = c.optimEnabled;
  in.Width = 2;
  in.Height = 1;
  in.ColorCount = 235;
  in.ColorMode = 1;
  in.PixelBytes = 1;
  in.RowPadding = 2;
  pixels.assign(4, 0x11);
  in.Buffer = pixels.data();
  kernels::KernelOutput out;
  EXPECT_TRUE(kernels::RunKernel(in, out)) << c.what;
  return out.OptimCount;
}

TEST(KreviewPeriodicity, EndsAtTheIterationTheWalkThroughGives) {
  constexpr std::int32_t S = 10;
  // z0 = 1, c = 0: |z|^2 = 1 at every iteration. Reference at S, match at S + 1 (countdown 0),
  // confirmation and end at S + 2.
  // z0 = 0, c = i: 0, i, 0, i, ...: |z|^2 alternates 0 and 1. Reference 0 at S, no match at
  // S + 1, match at S + 2 (countdown 1), countdown at S + 3, confirmation and end at S + 4.
  const std::vector<CheckCase> cases{
      {"constant, confirmation inside the limit", 1, 0, 0, S + 3, S, -1, 0.25L, 1},
      {"constant, confirmation at the limit", 1, 0, 0, S + 2, S, -1, 0.25L, 0},
      {"alternating, confirmation inside the limit", 0, 0, 1, S + 5, S, -1, 0.25L, 1},
      {"alternating, confirmation at the limit", 0, 0, 1, S + 4, S, -1, 0.25L, 0},
      {"alternating within the tolerance acts like constant", 0, 0, 1, S + 3, S, -1, 2, 1},
      {"tolerance 0 never matches", 1, 0, 0, 100, S, -1, 0, 0},
      {"precision mode 2", 1, 0, 0, 100, S, 0, 0.25L, 0},
      {"start at the limit", 1, 0, 0, 100, 100, -1, 0.25L, 0},
      {"start from the first iteration", 1, 0, 0, 3, 0, -1, 0.25L, 1},
  };
  for (const CheckCase& c : cases) {
    std::vector<std::uint8_t> pixels;
    EXPECT_EQ(EndsOfSecondPixel(c, pixels), c.expectedEnds) << c.what;
    // Either way both pixels are points of the set, and the row padding stays untouched.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{235, 235, 0x11, 0x11})) << c.what;
  }
}

}  // namespace
}  // namespace qv32
