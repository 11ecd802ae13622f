// The fixed-point fast block driver on the shared pool: the image, the coarse samples and every
// count come out byte for byte as when the driver runs on the calling thread alone.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/CalcContext.h"
#include "engine/Fractal.h"
#include "engine/kernels/JobPool.h"
#include "tests/engine/EngineTestSupport.h"

namespace qv32 {
namespace {

class FixedFastBlockThreads : public testing_support::EngineTest {};

struct View {
  const char* name;
  const char *xl, *xr, *yt, *yb;
  bool julia;
  std::int32_t iterations;
};

// The start view, a view 1e-20 wide round the point i (on the set's edge, with detail at every
// scale), and a Julia view.
constexpr View kViews[] = {
    {"start", "-2.5", "1.5", "1.5", "-1.5", false, 200},
    {"1e-20 wide", "-0.000000000000000000005", "0.000000000000000000005", "1.000000000000000000003",
     "0.999999999999999999997", false, 400},
    {"Julia", "-1.6", "1.6", "1.2", "-1.2", true, 150},
};

struct Shape {
  std::int32_t width, height, blockSize;
  std::int8_t colorMode;
};

// Sizes whose block rows do not divide among two or more threads evenly, in raw counts, palette
// indexes (the colour index carries from pixel to pixel) and true colour.
constexpr Shape kShapes[] = {{76, 44, 4, -1}, {54, 30, 2, 1}, {120, 24, 8, 4}};

struct Outcome {
  std::vector<std::uint8_t> image, samples;
  std::int32_t optimCount = 0, contextOptimCount = 0, coarseOptimCount = 0;
  bool done = false;
};

// Precision mode 0 is the fast block driver, 1 the kernel over the whole image (in bands of rows).
Outcome Render(const View& v, const Shape& s, TNumericType type, std::uint8_t precision, bool sequential) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(s.colorMode);
  f.SetPrecisionMode(precision);
  f.SetJulia(v.julia ? 1 : 0);
  if (v.julia) {
    EXPECT_TRUE(f.SetJuliaStr("-0.75", "0.125"));
  }
  f.BlockSize = s.blockSize;
  EXPECT_TRUE(f.SetSize(s.width, s.height));
  EXPECT_TRUE(f.SetAreaStr(v.xl, v.xr, v.yt, v.yb));
  f.SetNumericType(type);
  EXPECT_EQ(f.NumericType, type);
  f.SetIterations(v.iterations);
  Outcome o;
  {
    // A limit of one thread is the sequential driver; without one it runs on the pool.
    const kernels::ThreadLimit limit(sequential ? 1 : kernels::AvailableThreads());
    o.done = f.Calculate();
  }
  o.image.assign(f.Buffer, f.Buffer + f.BufferSize);
  o.samples.assign(f.Aux1->Buffer, f.Aux1->Buffer + f.Aux1->BufferSize);
  o.optimCount = f.OptimCount;
  o.contextOptimCount = f.CalcContext->OptimCount;
  o.coarseOptimCount = f.Aux1->OptimCount;
  EXPECT_EQ(f.Width, s.width);
  EXPECT_EQ(f.Height, s.height);
  return o;
}

TEST_F(FixedFastBlockThreads, ParallelImageEqualsTheSequentialOne) {
  ASSERT_GT(kernels::AvailableThreads(), 1) << "the comparison needs a second core";
  for (TNumericType type : {ntInt128, ntInt256}) {
    for (const View& v : kViews) {
      for (const Shape& s : kShapes) {
        SCOPED_TRACE(std::string(type == ntInt128 ? "Int128 " : "Int256 ") + v.name + " " + std::to_string(s.width) +
                     "x" + std::to_string(s.height) + " blocks " + std::to_string(s.blockSize));
        const Outcome sequential = Render(v, s, type, 0, true);
        const Outcome parallel = Render(v, s, type, 0, false);
        ASSERT_TRUE(sequential.done);
        // A view of one colour would let a driver that mixed up its blocks pass.
        EXPECT_GT(std::set<std::uint8_t>(sequential.image.begin(), sequential.image.end()).size(), 4u);
        EXPECT_TRUE(parallel.done);
        EXPECT_TRUE(parallel.image == sequential.image);
        EXPECT_TRUE(parallel.samples == sequential.samples);
        EXPECT_EQ(parallel.optimCount, sequential.optimCount);
        EXPECT_EQ(parallel.contextOptimCount, sequential.contextOptimCount);
        EXPECT_EQ(parallel.coarseOptimCount, sequential.coarseOptimCount);
      }
    }
  }
}

// A kernel call over a large enough image runs its rows in bands. Where the set reaches the right
// edge, a band follows a row that ends inside the set, whose check stays on into the next row:
// such bands must start with it on, as the single call does.
TEST_F(FixedFastBlockThreads, KernelInBandsEqualsTheSingleCall) {
  ASSERT_GT(kernels::AvailableThreads(), 1) << "the comparison needs a second core";
  const View views[] = {{"set at the right edge", "-1.3", "0.2", "0.6", "-0.6", false, 120}, kViews[0]};
  const Shape shape{150, 122, 4, -1};
  for (TNumericType type : {ntInt128, ntInt256}) {
    for (const View& v : views) {
      SCOPED_TRACE(std::string(type == ntInt128 ? "Int128 " : "Int256 ") + v.name);
      const Outcome sequential = Render(v, shape, type, 1, true);
      const Outcome parallel = Render(v, shape, type, 1, false);
      ASSERT_TRUE(sequential.done);
      EXPECT_TRUE(parallel.done);
      EXPECT_GT(sequential.optimCount, 0);
      EXPECT_TRUE(parallel.image == sequential.image);
      EXPECT_EQ(parallel.optimCount, sequential.optimCount);
      EXPECT_EQ(parallel.contextOptimCount, sequential.contextOptimCount);
    }
  }
}

TEST_F(FixedFastBlockThreads, StopRequestedBeforeTheBlocksLeavesThemUnwritten) {
  TFractal f(TFractalKind::OffScreen);
  f.SetColorMode(-1);
  f.SetPrecisionMode(0);
  ASSERT_TRUE(f.SetSize(64, 64));
  f.SetNumericType(ntInt128);
  ASSERT_NE(f.Aux1, nullptr);
  // Computing the whole image first fills the buffer; a stop that is already set when the driver
  // reaches the blocks must leave the blocks as they were.
  std::memset(f.Buffer, 0xC3, static_cast<std::size_t>(f.BufferSize));
  f.CalcContext->StopRequest = true;
  EXPECT_FALSE(f.CalcFastBlocks());
  const std::int64_t rowBytes = f.BufferSize / f.Height;
  EXPECT_NE(f.Buffer[0], 0xC3);
  EXPECT_EQ(f.Buffer[32 * rowBytes + 64], 0xC3);
}

}  // namespace
}  // namespace qv32
