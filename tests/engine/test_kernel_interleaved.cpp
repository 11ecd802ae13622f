// The interleaved z^2 + c frame against the plain one-pixel frame it replaces: every byte of the
// buffer (padding included), the number of pixels the periodicity check ended and the check state
// handed to the next call, on views where the check decides a lot, in every width and kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/kernels/KernelFrame.h"
#include "engine/kernels/KernelInput.h"
#include "platform/X87.h"

namespace qv32 {
namespace {

using kernels::KernelInput;
using kernels::KernelOutput;
using E = long double;

struct ViewCase {
  const char* name;
  bool julia;
  E xl, yt, stepX, stepY;
  std::int32_t width, height, maxIter, optimStart;
  E tolerance;
  E limitSqr = 4;
  E juliaRe = -0.8L, juliaIm = 0.156L;
};

E InWidth(int numericType, E v) {
  if (numericType == 0) return static_cast<float>(v);
  if (numericType == 1) return static_cast<double>(v);
  return v;
}

KernelInput InputOf(const ViewCase& c, int numericType, std::int8_t colorMode, std::uint8_t colorSetMode) {
  KernelInput in;
  in.FractalType = 1;
  in.NumericType = numericType;
  in.Julia = c.julia;
  in.XL = InWidth(numericType, c.xl);
  in.YT = InWidth(numericType, c.yt);
  in.StepX = InWidth(numericType, c.stepX);
  in.StepY = InWidth(numericType, c.stepY);
  in.LimitSqr = InWidth(numericType, c.limitSqr);
  in.OptimTolerance = InWidth(numericType, c.tolerance);
  in.JuliaRe = InWidth(numericType, c.juliaRe);
  in.JuliaIm = InWidth(numericType, c.juliaIm);
  in.MaxIter = c.maxIter;
  in.OptimStart = c.optimStart;
  in.OptimEnabled = -1;
  in.Width = c.width;
  in.Height = c.height;
  in.ColorCount = 200;
  in.ColorSetMode = colorSetMode;
  in.ColorMode = colorMode;
  in.PixelBytes = kernels::KernelPixelBytes(colorMode);
  in.RowPadding = kernels::KernelRowPadding(in.PixelBytes, c.width);
  return in;
}

std::vector<std::uint32_t> ColorTable() {
  std::vector<std::uint32_t> table(256);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint32_t>(0x01000193u * (i + 7));
  return table;
}

struct Result {
  std::vector<std::uint8_t> buffer;
  KernelOutput out;
};

template <typename W, bool Julia>
Result RunReference(KernelInput in) {
  Result r;
  r.buffer.assign(static_cast<std::size_t>((in.PixelBytes * in.Width + in.RowPadding) * in.Height), 0x5A);
  in.Buffer = r.buffer.data();
  const platform::X87CalcScope calc;
  kernels::KernelFrame<1, W, Julia>(in, r.out);
  return r;
}

Result RunReferenceOf(const KernelInput& in) {
  switch (in.NumericType) {
    case 0:
      return in.Julia ? RunReference<float, true>(in) : RunReference<float, false>(in);
    case 1:
      return in.Julia ? RunReference<double, true>(in) : RunReference<double, false>(in);
    default:
      return in.Julia ? RunReference<long double, true>(in) : RunReference<long double, false>(in);
  }
}

Result RunFast(KernelInput in) {
  Result r;
  r.buffer.assign(static_cast<std::size_t>((in.PixelBytes * in.Width + in.RowPadding) * in.Height), 0x5A);
  in.Buffer = r.buffer.data();
  EXPECT_TRUE(kernels::RunKernel(in, r.out));
  return r;
}

// Compares the whole buffer and the outputs; reports the first few differing pixels. Returns the
// number of pixels the check ended in the plain frame.
std::int32_t ExpectSame(const KernelInput& in, const std::string& what) {
  const Result ref = RunReferenceOf(in);
  const Result fast = RunFast(in);
  EXPECT_EQ(fast.out.OptimCount, ref.out.OptimCount) << what;
  EXPECT_EQ(fast.out.PeriodEnabledAtEnd, ref.out.PeriodEnabledAtEnd) << what;
  EXPECT_EQ(fast.buffer.size(), ref.buffer.size());
  if (fast.buffer.size() != ref.buffer.size()) return ref.out.OptimCount;
  int reported = 0;
  const std::size_t rowBytes = static_cast<std::size_t>(in.PixelBytes * in.Width + in.RowPadding);
  for (std::size_t i = 0; i < ref.buffer.size() && reported < 3; ++i) {
    if (fast.buffer[i] != ref.buffer[i]) {
      ++reported;
      ADD_FAILURE() << what << ": byte " << i << " (row " << i / rowBytes << ", column "
                    << (i % rowBytes) / static_cast<std::size_t>(in.PixelBytes) << ") is " << int{fast.buffer[i]}
                    << ", the plain frame writes " << int{ref.buffer[i]};
    }
  }
  return ref.out.OptimCount;
}

// Views: the whole set, the seahorse valley deep in Extended, Julia sets, views where nearly every
// pixel is ended by the check (and its matches fall at odd distances), views where the check
// never confirms, and strips one pixel wide or high.
const std::vector<ViewCase>& Views() {
  static const std::vector<ViewCase> views{
      {"whole set", false, -2.5L, 2, 4.0L / 61, 4.0L / 47, 61, 47, 256, 128, 1e-6L},
      {"whole set, check from 0", false, -2.5L, 2, 4.0L / 61, 4.0L / 47, 61, 47, 200, 0, 1e-4L},
      {"seahorse valley, deep", false, -0.743643887037151L - 2e-11L, 0.131825904205330L + 1.5e-11L, 4e-11L / 37,
       4e-11L / 37, 37, 29, 3000, 1500, 1e-9L},
      {"cardioid interior, wide tolerance", false, -0.6L, 0.35L, 0.013L, 0.011L, 33, 21, 400, 10, 1e-2L},
      {"period-2 bulb", false, -1.25L, 0.2L, 0.0123L, 0.0131L, 23, 31, 300, 7, 1e-5L},
      {"bulb edges, check rarely confirms", false, -0.80L, 0.20L, 0.0031L, 0.0027L, 40, 40, 500, 50, 1e-12L},
      {"Julia", true, -1.6L, 1, 3.2L / 45, 2.0L / 29, 45, 29, 512, 256, 1e-6L},
      {"Julia, check from 3", true, -1.6L, 1, 3.2L / 45, 2.0L / 29, 45, 29, 300, 3, 1e-3L},
      {"Julia, connected, mostly inside", true, -0.9L, 0.6L, 0.04L, 0.04L, 44, 30, 600, 100, 1e-7L, 4, -0.12L, 0.75L},
      {"one column", false, -0.3L, 1.2L, 0.1L, 0.05L, 1, 48, 250, 20, 1e-5L},
      {"one row", false, -2.2L, 0.01L, 0.07L, 0.1L, 57, 1, 250, 20, 1e-5L},
      {"one pixel", false, -0.1L, 0.1L, 0.1L, 0.1L, 1, 1, 100, 0, 1e-3L},
      // The shortest lines that run interleaved, across the cardioid's edge with the check acting.
      {"short row", false, -0.62L, 0.43L, 0.0071L, 0.1L, 16, 1, 400, 10, 1e-2L},
      {"short column", false, -0.21L, 0.70L, 0.1L, 0.0093L, 1, 17, 400, 10, 1e-2L},
      {"rows longer than the kept real parts", false, -1.9L, 0.02L, 2.3L / 1200, 0.01L, 1201, 3, 120, 30, 1e-4L},
      // Points and constants that doubles hold exactly, in every width (the extended loop reads
      // them as doubles then).
      {"dyadic grid", false, -2, 1.25L, 1.0L / 16, 1.0L / 32, 49, 81, 300, 100, 1e-6L},
      {"dyadic Julia", true, -1.5L, 1, 1.0L / 16, 1.0L / 16, 48, 33, 300, 20, 1e-5L, 4, -0.75L, 0.125L},
      {"large limit", false, -2.5L, 2, 4.0L / 31, 4.0L / 27, 31, 27, 150, 40, 1e-4L, 1e6L},
      {"small limit", false, -1.5L, 1.5L, 3.0L / 25, 3.0L / 19, 25, 19, 150, 40, 1e-4L, 0.3L},
  };
  return views;
}

TEST(InterleavedKernelFrame, EveryWidthAndKindMatchesThePlainFrameOnEveryView) {
  // Views that must give the check work to do (speculation, parking and settling).
  const std::set<std::string> checkActs{"whole set", "cardioid interior, wide tolerance", "period-2 bulb",
                                        "Julia, connected, mostly inside", "dyadic grid"};
  const std::set<std::string> checkActsOnSome{"short row", "short column"};
  for (const ViewCase& c : Views()) {
    for (int numericType = 0; numericType <= 2; ++numericType) {
      const std::string what = std::string(c.name) + ", width " + std::to_string(numericType);
      const std::int32_t ended = ExpectSame(InputOf(c, numericType, -1, 0), what);
      if (checkActs.count(c.name) != 0) {
        EXPECT_GT(ended, 20) << what << ": the fixture must let the check end pixels";
      }
      if (checkActsOnSome.count(c.name) != 0) {
        EXPECT_GT(ended, 2) << what << ": the fixture must let the check end pixels";
      }
    }
  }
}

TEST(InterleavedKernelFrame, ColourModesAndColourSetModesMatch) {
  const std::vector<std::uint32_t> table = ColorTable();
  const std::int8_t colorModes[] = {-1, 0, 1, 2, 3, 4};
  // Standard, Psycho, Pimples, Parquet, Notches, Grain, Fourfold, Normed and a mode without a rule.
  const std::uint8_t colorSetModes[] = {0, 3, 6, 4, 25, 26, 28, 29, 31};
  for (const ViewCase& c : Views()) {
    for (const std::int8_t colorMode : colorModes) {
      for (const std::uint8_t setMode : colorSetModes) {
        const int numericType = (colorMode + setMode + 3) % 3;  // each combination in some width
        KernelInput in = InputOf(c, numericType, colorMode, setMode);
        in.ColorTable = table.data();
        ExpectSame(in, std::string(c.name) + ", colour mode " + std::to_string(colorMode) + ", set mode " +
                           std::to_string(setMode) + ", width " + std::to_string(numericType));
      }
    }
  }
}

TEST(InterleavedKernelFrame, CheckStateCarriedIntoAndOutOfACall) {
  for (const ViewCase& c : Views()) {
    for (const bool enabledAtStart : {false, true}) {
      for (const std::int32_t optimEnabled : {0, -1}) {
        for (int numericType = 0; numericType <= 2; ++numericType) {
          KernelInput in = InputOf(c, numericType, 1, 0);
          in.PeriodEnabledAtStart = enabledAtStart;
          in.OptimEnabled = optimEnabled;
          ExpectSame(in, std::string(c.name) + (enabledAtStart ? ", check on at start" : "") +
                             (optimEnabled ? "" : ", check not allowed") + ", width " + std::to_string(numericType));
        }
      }
    }
  }
}

// Edge values of the parameters that the pair loop treats specially: limits that let nothing in,
// that are infinite or whose quarter is no bound, a tolerance of 0 or one that every modulus
// meets (so the check confirms even where the escape test fails), a start beyond the limit, a
// single iteration, a negative start.
TEST(InterleavedKernelFrame, ParameterCornersMatch) {
  struct Corner {
    const char* name;
    E limitSqr, tolerance;
    std::int32_t maxIter, optimStart;
  };
  const Corner corners[] = {
      {"limit 0", 0, 1e-3L, 50, 10},
      {"negative limit", -1, 1e-3L, 50, 10},
      {"tolerance 0", 4, 0, 200, 10},
      {"start beyond the limit", 4, 1e-3L, 100, 150},
      {"one iteration", 4, 1e-3L, 1, 0},
      {"two iterations", 4, 1e-3L, 2, 1},
      {"negative start", 4, 1e-4L, 120, -5},
      {"infinite limit", 1e4000L, 1e-4L, 60, 5},
      {"huge tolerance", 4, 1e30L, 80, 5},
      {"limit not a binary fraction", 4.1L, 1e-4L, 90, 20},
      {"limit with an inexact quarter", 1e-4940L, 1e-4L, 30, 5},
  };
  for (const Corner& k : corners) {
    for (int numericType = 0; numericType <= 2; ++numericType) {
      for (const bool julia : {false, true}) {
        ViewCase c{k.name, julia, -2.1L, 1.3L, 0.13L, 0.11L, 27, 23, k.maxIter, k.optimStart, k.tolerance, k.limitSqr};
        ExpectSame(InputOf(c, numericType, -1, 0),
                   std::string(k.name) + ", width " + std::to_string(numericType) + (julia ? ", Julia" : ""));
      }
    }
  }
}

}  // namespace
}  // namespace qv32
