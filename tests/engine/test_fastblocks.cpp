// Fast block mode against its definition (coarse samples, strips, filled or computed blocks),
// assembled by the reference iteration; the parallel run against the sequential one.
#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <vector>

#include "engine/kernels/FastBlocks.h"
#include "engine/kernels/KernelInput.h"
#include "tests/engine/KernelViewInput.h"
#include "test_kernel_reference.h"

namespace qv32 {
namespace {

using kernels::FastBlockInput;
using kernels::KernelOutput;
using testref::E;
using testref::View;
using testref::Width;

// One test case: the view, its right and bottom edges held apart for the driver's XR and YB, the
// block size, and the percentage from which the check's starting iteration is derived.
struct Scene {
  const char* what;
  View view;
  E xr, yb;
  std::int32_t block;
  std::int32_t percentage;
};

// The steps come from the edges and the size, each value first put into width w. For "start
// image", xl = -2, xr = 2 and width 256 give stepX = 4 / 256 = 0.015625. The Julia constant is set
// even when julia is false.
View MakeView(int type, Width w, bool julia, E xl, E xr, E yt, E yb, std::int32_t width, std::int32_t height,
              std::int32_t maxIter, E tolerance) {
  View v;
  v.type = type;
  v.width = w;
  v.julia = julia;
  v.xl = testref::InWidth(w, xl);
  v.yt = testref::InWidth(w, yt);
  v.stepX = testref::InWidth(w, (testref::InWidth(w, xr) - v.xl) / width);
  v.stepY = testref::InWidth(w, (v.yt - testref::InWidth(w, yb)) / height);
  v.limitSqr = 4;
  v.tolerance = testref::InWidth(w, tolerance);
  v.juliaRe = testref::InWidth(w, -0.8L);
  v.juliaIm = testref::InWidth(w, 0.156L);
  v.maxIter = maxIter;
  v.w = width;
  v.h = height;
  return v;
}

// xr and yb pass through the same InWidth as the view's own values, so the driver and the
// reference get identical edge values.
Scene MakeScene(const char* what, int type, Width w, bool julia, E xl, E xr, E yt, E yb, std::int32_t width,
                std::int32_t height, std::int32_t maxIter, E tolerance, std::int32_t block, std::int32_t pct) {
  const View v = MakeView(type, w, julia, xl, xr, yt, yb, width, height, maxIter, tolerance);
  return Scene{what, v, testref::InWidth(w, xr), testref::InWidth(w, yb), block, pct};
}

// done holds CalcFastBlockImage's return value, which is false when a stop was requested. rowBytes
// lets the checks index the buffer by pixel.
struct Result {
  std::vector<std::uint8_t> buffer;
  std::int32_t rowBytes = 0;
  KernelOutput out;
  bool done = false;
};

// Colour mode -1 is the mode these tests read back as two bytes per pixel through Raw16. Each call
// builds a fresh input, so runs share no state.
FastBlockInput InputOf(const Scene& s, std::int8_t colorMode, const std::uint32_t* table = nullptr) {
  FastBlockInput in;
  kernels::KernelInput& k = in.Image;
  k = testref::KernelInputOf(s.view, colorMode);
  k.OptimStart = 0;    // the driver derives the parts' start from the percentage
  k.OptimEnabled = 0;  // and switches the check on for its parts
  k.ColorSetMode = 5;
  k.ColorTable = table;
  in.XR = s.xr;
  in.YB = s.yb;
  in.BlockSize = s.block;
  in.OptimPercentage = s.percentage;
  return in;
}

// The buffer is pre-filled with fill, so any byte the driver does not write keeps that value. The
// stop test relies on this.
Result RunDriver(FastBlockInput in, std::int32_t threads, std::uint8_t fill = 0xC3) {
  Result r;
  r.rowBytes = in.Image.PixelBytes * in.Image.Width + in.Image.RowPadding;
  r.buffer.assign(static_cast<std::size_t>(r.rowBytes * in.Image.Height), fill);
  in.Image.Buffer = r.buffer.data();
  r.done = kernels::CalcFastBlockImage(in, threads, r.out);
  return r;
}

// Reads the pixel as two bytes, low byte first. It is only meaningful for runs in colour mode -1.
std::uint16_t Raw16(const Result& r, std::int32_t x, std::int32_t y) {
  const std::size_t at = static_cast<std::size_t>(y * r.rowBytes + x * 2);
  return static_cast<std::uint16_t>(r.buffer[at] | (r.buffer[at + 1] << 8));
}

// Each differing pixel fails the test, but only the first three are reported, so one scene cannot
// flood the log. The check count must also match the number of check endings the reference counts.
void ExpectMatchesDefinition(const Scene& s, std::int32_t threads) {
  const Result r = RunDriver(InputOf(s, -1), threads);
  ASSERT_TRUE(r.done) << s.what;
  const testref::Image ref = testref::ComputeFastBlocks(s.view, s.xr, s.yb, s.block, s.percentage);
  int mismatches = 0;
  for (std::int32_t y = 0; y < s.view.h; ++y)
    for (std::int32_t x = 0; x < s.view.w; ++x)
      if (Raw16(r, x, y) != testref::RawCount(ref.at(x, y)) && ++mismatches <= 3)
        ADD_FAILURE() << s.what << " pixel (" << x << ", " << y << "): driver " << Raw16(r, x, y) << ", definition "
                      << testref::RawCount(ref.at(x, y));
  EXPECT_EQ(r.out.OptimCount, ref.optimEnds) << s.what;
}

// Each scene's arguments are: fractal type, width, julia, xl, xr, yt, yb, pixels wide and high,
// max iterations, tolerance, block size and percentage.
std::vector<Scene> Scenes() {
  return {
      MakeScene("start image", 1, Width::Single, false, -2, 2, 2, -2, 256, 256, 128, 0.05L, 4, 50),
      MakeScene("seahorse valley, Double, blocks of 8", 1, Width::Double, false, -0.76L, -0.73L, 0.13L, 0.1L, 96, 80,
                300, 0.001L, 8, 50),
      MakeScene("Julia z^3 with inversion, odd block", 6, Width::Double, true, -3, 3, 3, -3, 60, 45, 100, 0.05L, 3, 33),
      MakeScene("deep Extended", 1, Width::Extended, false, -0.743643887037151L - 5e-11L, -0.743643887037151L + 5e-11L,
                0.131825904205330L + 5e-11L, 0.131825904205330L - 5e-11L, 64, 64, 2048, 1e-12L, 4, 50),
      MakeScene("z^5 with inversion, Single", 8, Width::Single, false, -3, 3, 3, -3, 48, 48, 64, 0.05L, 4, 33),
      MakeScene("two blocks high: strips only", 2, Width::Double, false, -2, 2, 2, -1.5L, 32, 8, 50, 0.05L, 4, 33),
      MakeScene("two blocks wide", 1, Width::Double, false, -2, 0, 1, -1, 8, 32, 50, 0.05L, 4, 50),
      // Every row ends inside the set, so each part of the walk hands the check on to the next.
      MakeScene("inside the cardioid", 1, Width::Double, false, -0.3L, 0.1L, 0.2L, -0.2L, 64, 64, 100, 1e-3L, 4, 50),
      MakeScene("three iterations", 1, Width::Double, false, -2, 2, 2, -2, 32, 32, 3, 0.05L, 4, 50),
  };
}

TEST(FastBlocks, MatchesTheBlockDefinition) {
  int filledDifferently = 0;
  for (const Scene& s : Scenes()) {
    // Each scene runs single-threaded here. Parallel runs are compared against the single-threaded
    // one in ParallelRunIsByteIdentical.
    ExpectMatchesDefinition(s, 1);
    // The scenes must contain filled pixels whose own count differs, or computing every pixel
    // would pass as well.
    testref::View whole = s.view;
    whole.optim = true;
    // Computed in 64 bits. For "start image", 128 * 50 / 100 gives 64; for the odd-block Julia
    // scene, 100 * 33 / 100 gives 33.
    whole.optimStart = static_cast<std::int32_t>(static_cast<std::int64_t>(whole.maxIter) * s.percentage / 100);
    const testref::Image exact = testref::Compute(whole);
    const testref::Image blocks = testref::ComputeFastBlocks(s.view, s.xr, s.yb, s.block, s.percentage);
    // Counts the pixels whose block-mode count differs from the exact per-pixel count. Across all
    // scenes at least one such pixel must exist.
    for (std::size_t i = 0; i < exact.pixels.size(); ++i) filledDifferently += exact.pixels[i].n != blocks.pixels[i].n;
  }
  EXPECT_GT(filledDifferently, 0);
}

TEST(FastBlocks, ParallelRunIsByteIdentical) {
  std::vector<std::uint32_t> table(256);
  // The entries are strictly increasing over the 256 indexes, so pixels with different indexes get
  // different bytes in palette and true-colour output.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0x010203u * static_cast<std::uint32_t>(i) + 7u;
  for (const Scene& s : Scenes()) {
    // Raw counts, palette indexes and true colour are each compared. Each of 2, 3 and 8 threads
    // must give the same bytes and the same check count as one thread.
    for (std::int8_t mode : {std::int8_t{-1}, std::int8_t{1}, std::int8_t{4}}) {
      const Result sequential = RunDriver(InputOf(s, mode, table.data()), 1);
      for (std::int32_t threads : {2, 3, 8}) {
        const Result parallel = RunDriver(InputOf(s, mode, table.data()), threads);
        EXPECT_EQ(parallel.buffer, sequential.buffer) << s.what << " mode " << int{mode} << " threads " << threads;
        EXPECT_EQ(parallel.out.OptimCount, sequential.out.OptimCount) << s.what;
      }
    }
  }
}

TEST(FastBlocks, UniformViewEqualsThePixelByPixelImage) {
  // Far outside the set every pixel escapes at once: every block is uniform and filled, and the
  // image is the one the kernel computes pixel by pixel.
  const Scene s = MakeScene("outside", 1, Width::Double, false, 10, 14, 12, 8, 64, 64, 50, 0.05L, 4, 50);
  const Result fast = RunDriver(InputOf(s, 1), 1);
  FastBlockInput whole = InputOf(s, 1);
  std::vector<std::uint8_t> exact(fast.buffer.size(), 0);
  whole.Image.Buffer = exact.data();
  // The reference image runs the kernel over every pixel of the same input instead of the block
  // driver.
  whole.Image.OptimEnabled = -1;
  KernelOutput out;
  ASSERT_TRUE(kernels::RunKernel(whole.Image, out));
  EXPECT_EQ(fast.buffer, exact);
}

// Each size is below two blocks of 4 in at least one direction. Even with 4 threads, the result
// must equal the per-pixel reference with the check on.
TEST(FastBlocks, ImagesBelowTwoBlocksAreComputedPixelByPixel) {
  for (auto [w, h] : {std::pair{4, 20}, std::pair{20, 4}, std::pair{6, 6}, std::pair{10, 13}}) {
    const Scene s = MakeScene("small", 1, Width::Double, false, -2, 1, 1.2L, -1.2L, w, h, 60, 0.05L, 4, 50);
    const Result fast = RunDriver(InputOf(s, -1), 4);
    View asMode1 = s.view;
    asMode1.optim = true;
    // 30 is 60 iterations times 50 percent.
    asMode1.optimStart = 30;
    const testref::Image ref = testref::Compute(asMode1);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x)
        EXPECT_EQ(Raw16(fast, x, y), testref::RawCount(ref.at(x, y))) << w << "x" << h << " at " << x << "," << y;
  }
}

TEST(FastBlocks, StopRequestSkipsTheInnerBlocks) {
  const Scene s = MakeScene("stopped", 1, Width::Double, false, -2, 2, 2, -2, 32, 32, 50, 0.05L, 4, 50);
  FastBlockInput in = InputOf(s, 1);
  // The stop is set before the call, so the driver sees it before it reaches the inner blocks.
  const std::atomic<bool> stop = true;
  in.StopRequest = &stop;
  const Result r = RunDriver(in, 1, 0xC3);
  EXPECT_FALSE(r.done);
  // The strips are there, the inner blocks untouched.
  EXPECT_NE(r.buffer[0], 0xC3);
  // Byte 16 of row 16 lies in the middle of the 32 by 32 image, away from the strips, so it must
  // still hold the fill value.
  EXPECT_EQ(r.buffer[static_cast<std::size_t>(16 * r.rowBytes + 16)], 0xC3);
}

// A block is filled when its sample shows the same pixel value as its four neighbours: with two
// colours, samples of different counts share a value, and such blocks are filled, not computed.
TEST(FastBlocks, UniformityComparesPixelValuesNotCounts) {
  constexpr std::int32_t kColors = 2;
  View v;
  v.type = 3;  // z^4 + c
  v.width = Width::Double;
  v.xl = -1.6L;
  v.yt = 1.2L;
  // The same step on both axes keeps the pixels square.
  v.stepX = v.stepY = 0.05L;
  v.limitSqr = 4;
  v.tolerance = 0.005L;
  v.maxIter = 60;
  v.w = 64;
  v.h = 48;
  // xr = -1.6 + 64 * 0.05 = 1.6 and yb = 1.2 - 48 * 0.05 = -1.2, so the edges match the steps
  // exactly.
  const Scene s{"two colours", v, v.xl + v.w * v.stepX, v.yt - v.h * v.stepY, 4, 50};
  FastBlockInput in = InputOf(s, 1);
  in.Image.ColorCount = kColors;
  in.Image.ColorSetMode = 0;
  const Result r = RunDriver(in, 1);
  ASSERT_TRUE(r.done);

  // Colour mode 1 with colour set mode 0: n mod NC, the set 235.
  const auto shown = [](const testref::Escape& e) -> std::uint32_t {
    // Points inside the set (n < 0) show 235. Any other count shows its low 16 bits mod 2, so
    // counts 7 and 9 both show 1.
    return e.n < 0 ? 235u : static_cast<std::uint32_t>(e.n & 0xFFFF) % kColors;
  };
  // byValue fills a block when the shown values match; byCount fills it only when the raw counts
  // match. The driver must agree with byValue.
  const testref::Image byValue = testref::ComputeFastBlocks(v, s.xr, s.yb, 4, 50, shown);
  const testref::Image byCount = testref::ComputeFastBlocks(
      v, s.xr, s.yb, 4, 50, [](const testref::Escape& e) { return static_cast<std::uint32_t>(e.n); });
  int differing = 0;
  int mismatches = 0;
  for (std::int32_t y = 0; y < v.h; ++y) {
    for (std::int32_t x = 0; x < v.w; ++x) {
      if (shown(byValue.at(x, y)) != shown(byCount.at(x, y))) ++differing;
      // Colour mode 1 writes one byte per pixel, so the byte at x is the pixel value.
      const std::uint32_t got = r.buffer[static_cast<std::size_t>(y * r.rowBytes + x)];
      if (got != shown(byValue.at(x, y)) && ++mismatches <= 3)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got << " expected " << shown(byValue.at(x, y));
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(differing, 0) << "the fixture must fill a block whose own pixels differ from its sample";
}

TEST(FastBlocks, OptimStartWrapsLikeThe32BitProduct) {
  // 1001 * 50 = 50050, and dividing by 100 truncates to 500.
  EXPECT_EQ(kernels::OptimStartFor(1001, 50), 500);
  EXPECT_EQ(kernels::OptimStartFor(100, 33), 33);
  // 1000000 x 5000 wraps to 705032704 in 32 bits.
  EXPECT_EQ(kernels::OptimStartFor(1000000, 5000), 7050327);
  // -5000000000 wraps to -705032704 in 32 bits, and dividing by 100 truncates toward zero to
  // -7050327.
  EXPECT_EQ(kernels::OptimStartFor(1000000, -5000), -7050327);
}

}  // namespace
}  // namespace qv32
