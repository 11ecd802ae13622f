// A kernel call cut into segments of its walk: once settled, the segments must give every byte
// and the final check state of the whole call, whatever the segment length and the state the
// call starts in. The lines cross the set's interior with the periodicity check acting early, so
// the check's state changes many times along each walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kernels/KernelInput.h"
#include "engine/kernels/WalkSegments.h"

namespace qv32 {
namespace {

using kernels::KernelInput;
using kernels::WalkSegment;

long double InWidth(int numericType, long double v) {
  if (numericType == 0) return static_cast<float>(v);
  if (numericType == 1) return static_cast<double>(v);
  return v;
}

struct CallCase {
  const char* name;
  long double xl, yt, stepX, stepY;
  std::int32_t width, height;
  long double tolerance = 1e-9L;
  std::int32_t optimStart = 24;
};

// Rows and columns through the main cardioid and the period-2 bulb, and a pan strip.
const CallCase kCalls[] = {
    {"row", -1.9L, 0.1L, 2.4L / 311, 0, 311, 1},
    {"column", -0.2L, 1.2L, 0, 2.4L / 250, 1, 250},
    {"strip of 5 columns", -1.3L, 0.5L, 0.0123L, 0.0087L, 5, 97},
    // A tolerance so loose that the check also ends orbits that would escape: a pixel then ends
    // otherwise with the check than without, and mending runs on past it.
    {"row, loose check", -1.9L, 0.02L, 2.4L / 301, 0, 301, 1, 1.0L, 2},
};

KernelInput InputOf(const CallCase& c, int numericType, std::int8_t colorMode,
                    const std::vector<std::uint32_t>& table) {
  KernelInput in;
  in.FractalType = 1;
  in.NumericType = numericType;
  in.XL = InWidth(numericType, c.xl);
  in.YT = InWidth(numericType, c.yt);
  in.StepX = InWidth(numericType, c.stepX);
  in.StepY = InWidth(numericType, c.stepY);
  in.LimitSqr = 4;
  in.OptimTolerance = InWidth(numericType, c.tolerance);
  in.MaxIter = 400;
  in.OptimStart = c.optimStart;
  in.OptimEnabled = -1;
  in.Width = c.width;
  in.Height = c.height;
  in.ColorCount = 200;
  in.ColorMode = colorMode;
  in.ColorTable = table.data();
  in.PixelBytes = kernels::KernelPixelBytes(colorMode);
  in.RowPadding = kernels::KernelRowPadding(in.PixelBytes, c.width);
  return in;
}

std::size_t BufferBytes(const KernelInput& in) {
  return static_cast<std::size_t>((in.PixelBytes * in.Width + in.RowPadding) * in.Height);
}

TEST(WalkSegments, SettledSegmentsGiveTheWholeCall) {
  std::vector<std::uint32_t> table(256);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint32_t>(0x01000193u * (i + 7));
  for (const CallCase& c : kCalls) {
    for (const int numericType : {0, 1, 2}) {
      for (const std::int8_t colorMode : {std::int8_t{1}, std::int8_t{4}}) {
        for (const bool startsOn : {false, true}) {
          KernelInput whole = InputOf(c, numericType, colorMode, table);
          whole.PeriodEnabledAtStart = startsOn;
          const std::int32_t pixels = whole.Width * whole.Height;
          std::vector<std::uint8_t> expected(BufferBytes(whole), 0x5A);
          whole.Buffer = expected.data();
          kernels::KernelOutput wholeOut;
          ASSERT_TRUE(kernels::RunKernel(whole, wholeOut));

          std::int32_t mended = 0;
          for (const std::int32_t length : {1, 2, 3, 7, 64, pixels - 1, pixels}) {
            const std::string what = std::string(c.name) + ", type " + std::to_string(numericType) + ", colour mode " +
                                     std::to_string(colorMode) + (startsOn ? ", check on" : ", check off") +
                                     ", segments of " + std::to_string(length);
            std::vector<std::uint8_t> got(expected.size(), 0x5A);
            KernelInput image = whole;
            image.Buffer = got.data();
            std::vector<WalkSegment> segments;
            kernels::SplitWalk(image, length, segments);
            ASSERT_EQ(segments.size(), static_cast<std::size_t>((pixels + length - 1) / length)) << what;
            // Segments are independent until settled: run them last first.
            std::for_each(segments.rbegin(), segments.rend(), [&](WalkSegment& s) { ASSERT_TRUE(RunSegment(s)); });
            for (std::size_t k = 1; k < segments.size(); ++k)
              mended += segments[k].periodEnabledAtStart != segments[k - 1].periodEnabledAtEnd ? 1 : 0;
            kernels::SettleWalk(segments);
            EXPECT_EQ(got, expected) << what;
            EXPECT_EQ(segments.back().periodEnabledAtEnd, wholeOut.PeriodEnabledAtEnd) << what;
          }
          // The walks must give the settling something to do, or the comparison proves nothing.
          EXPECT_GT(mended, 10) << c.name << ", type " << numericType;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv32
