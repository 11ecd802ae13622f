// The floating-point kernels against the plain reference iteration: every formula type, kind
// and width, the periodicity check, the count wrap, the drift of Single coordinates and the
// pixel values of every colour mode.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kernels/ColorSet.h"
#include "engine/kernels/KernelInput.h"
#include "tests/engine/KernelViewInput.h"
#include "test_kernel_reference.h"

namespace qv32 {
namespace {

using kernels::KernelInput;
using kernels::KernelOutput;
using testref::E;
using testref::View;
using testref::Width;

struct KernelRun {
  std::vector<std::uint8_t> buffer;
  std::int32_t rowBytes = 0;
  KernelOutput out;
  bool ok = false;
};

using testref::KernelInputOf;

KernelRun RunKernelOn(KernelInput in, std::uint8_t fill = 0xA5) {
  KernelRun r;
  r.rowBytes = in.PixelBytes * in.Width + in.RowPadding;
  r.buffer.assign(static_cast<std::size_t>(r.rowBytes * in.Height), fill);
  in.Buffer = r.buffer.data();
  r.ok = kernels::RunKernel(in, r.out);
  return r;
}

std::uint16_t Raw16(const KernelRun& r, std::int32_t x, std::int32_t y) {
  const std::size_t at = static_cast<std::size_t>(y * r.rowBytes + x * 2);
  return static_cast<std::uint16_t>(r.buffer[at] | (r.buffer[at + 1] << 8));
}

// Rounded cell values of a view in its width.
View MakeView(int type, Width w, bool julia, E xl, E yt, E step, std::int32_t width, std::int32_t height,
              std::int32_t maxIter) {
  View v;
  v.type = type;
  v.width = w;
  v.julia = julia;
  v.xl = testref::InWidth(w, xl);
  v.yt = testref::InWidth(w, yt);
  v.stepX = testref::InWidth(w, step);
  v.stepY = testref::InWidth(w, step);
  v.limitSqr = 4;
  v.juliaRe = testref::InWidth(w, -0.8L);
  v.juliaIm = testref::InWidth(w, 0.156L);
  v.maxIter = maxIter;
  v.w = width;
  v.h = height;
  return v;
}

void ExpectSameCounts(const View& v, const std::string& what) {
  const KernelRun r = RunKernelOn(KernelInputOf(v, -1));
  ASSERT_TRUE(r.ok) << what;
  const testref::Image ref = testref::Compute(v);
  int mismatches = 0;
  for (std::int32_t y = 0; y < v.h; ++y)
    for (std::int32_t x = 0; x < v.w; ++x)
      if (Raw16(r, x, y) != testref::RawCount(ref.at(x, y)) && ++mismatches <= 3)
        ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): kernel " << Raw16(r, x, y) << ", reference "
                      << testref::RawCount(ref.at(x, y));
  EXPECT_EQ(r.out.OptimCount, ref.optimEnds) << what;
}

// Each type's default window, with views off the grid so that coordinates round in every width.
TEST(KernelFrame, EveryTypeKindAndWidthMatchesTheReference) {
  const std::array<E, 8> halfWidth{2, 2, 2, 2, 4, 3, 3, 3};
  for (int type = 1; type <= 8; ++type) {
    for (Width w : {Width::Single, Width::Double, Width::Extended}) {
      for (bool julia : {false, true}) {
        const E hw = halfWidth[static_cast<std::size_t>(type - 1)];
        View v = MakeView(type, w, julia, -hw + 0.0137L, hw * 0.75L - 0.0071L, (2 * hw) / 32.3L, 32, 24, 200);
        for (bool optim : {false, true}) {
          v.optim = optim;
          v.tolerance = testref::InWidth(w, 0.05L);
          v.optimStart = 100;
          ExpectSameCounts(v, "type " + std::to_string(type) + " width " + std::to_string(static_cast<int>(w)) +
                                  (julia ? " Julia" : " Mandelbrot") + (optim ? " with" : " without") + " check");
        }
      }
    }
  }
}

// A deep Extended view where the iterate's extended precision decides counts, and a Single view
// where the drifting coordinates do.
TEST(KernelFrame, DeepAndDriftingViewsMatchTheReference) {
  View deep = MakeView(1, Width::Extended, false, -0.743643887037151L - 2e-13L, 0.131825904205330L + 1.5e-13L,
                       4e-13L / 32, 32, 24, 3000);
  ExpectSameCounts(deep, "deep Extended");
  View single = MakeView(1, Width::Single, false, -0.75L, 0.1L, 0.0001L, 32, 24, 1000);
  ExpectSameCounts(single, "drifting Single");
}

TEST(KernelFrame, SingleCoordinatesDriftAsARoundedRunningSum) {
  // One row from -2 in steps of the single nearest 0.01: after 100 advances the point is
  // -1 - 2^-20, so with a squared limit of 1 + 2^-20 pixel 100 escapes at once in Single and
  // not in Extended, whose running sum stays close to -1.
  for (Width w : {Width::Single, Width::Extended}) {
    View v;
    v.type = 1;
    v.width = w;
    v.julia = true;
    v.xl = -2;
    v.yt = 0;
    v.stepX = static_cast<float>(0.01);
    v.stepY = v.stepX;
    v.limitSqr = 1 + std::ldexp(1.0L, -20);
    v.maxIter = 1;
    v.w = 101;
    v.h = 1;
    const KernelRun r = RunKernelOn(KernelInputOf(v, -1));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Raw16(r, 100, 0), w == Width::Single ? 0 : 0xFFFF);
    EXPECT_EQ(Raw16(r, 99, 0), 0);  // -1.01 escapes in both
  }
  // The reference's running sum agrees bit for bit.
  E px = -2;
  for (int i = 0; i < 100; ++i) px = static_cast<float>(px + static_cast<float>(0.01));
  EXPECT_EQ(px, -1 - std::ldexp(1.0L, -20));
}

TEST(KernelFrame, EscapeTestBoundaries) {
  // p = (-2, 0) has R = 4, not below 4: escapes with 0; the origin is inside; no pixel escapes
  // with MaxIter.
  View v = MakeView(1, Width::Single, false, -2, 0, 2, 2, 1, 7);
  const KernelRun r = RunKernelOn(KernelInputOf(v, -1));
  EXPECT_EQ(Raw16(r, 0, 0), 0);
  EXPECT_EQ(Raw16(r, 1, 0), 0xFFFF);
  // Type 5, p = (0.5, 0): z0 = c = (2, -0), escapes at the first test.
  View inv = MakeView(5, Width::Single, false, 0.5L, 0, 1, 1, 1, 50);
  EXPECT_EQ(Raw16(RunKernelOn(KernelInputOf(inv, -1)), 0, 0), 0);
  // Types 5..8 at the origin: r is raised to 0.001, z stays 0, inside.
  for (int type = 5; type <= 8; ++type) {
    View origin = MakeView(type, Width::Double, false, 0, 0, 1, 1, 1, 50);
    EXPECT_EQ(Raw16(RunKernelOn(KernelInputOf(origin, -1)), 0, 0), 0xFFFF) << type;
  }
}

TEST(KernelFrame, WidthAndHeightZeroWriteNothing) {
  for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}}) {
    View v = MakeView(1, Width::Double, false, -2, 2, 0.1L, w, h, 10);
    KernelInput in = KernelInputOf(v, 1);
    std::vector<std::uint8_t> guard(16, 0x5A);
    in.Buffer = guard.data();
    KernelOutput out;
    EXPECT_TRUE(kernels::RunKernel(in, out));
    EXPECT_EQ(guard, std::vector<std::uint8_t>(16, 0x5A));
  }
}

// The periodicity check needs an inside predecessor in walk order; these rows put the origin
// (inside, never checked itself) before points whose squared modulus creeps up slowly.
TEST(KernelFrame, PeriodicityCheckEndsPixelsAfterAnInsidePixel) {
  struct Case {
    const char* what;
    E second;  // real point of the second pixel (Julia c = 0)
    E tolerance;
    std::int32_t optimStart;
    bool optim;
    bool endsInside;  // the check turns an escaping pixel into an inside one
  };
  const std::array<Case, 6> cases{{
      {"slow creep, tolerance wide", 1 + 1e-6L, 0.5L, 0, true, true},
      {"slow creep, late start", 1 + 1e-6L, 0.5L, 5, true, true},
      {"tolerance 0 never matches", 1 + 1e-6L, 0, 0, false, false},
      {"precision mode 2", 1 + 1e-6L, 0.5L, 0, false, false},
      {"start beyond the limit", 1 + 1e-6L, 0.5L, 1000, true, false},
      {"fast growth misses the tolerance", 1.2L, 0.01L, 0, true, false},
  }};
  for (const Case& c : cases) {
    View v = MakeView(1, Width::Extended, true, 0, 0, c.second, 2, 1, 1000);
    v.juliaRe = 0;
    v.juliaIm = 0;
    v.tolerance = c.tolerance;
    v.optimStart = c.optimStart;
    v.optim = c.optim;
    const KernelRun r = RunKernelOn(KernelInputOf(v, -1));
    EXPECT_EQ(Raw16(r, 0, 0), 0xFFFF) << c.what;
    EXPECT_EQ(Raw16(r, 1, 0) == 0xFFFF, c.endsInside) << c.what;
    EXPECT_EQ(r.out.OptimCount, c.endsInside ? 1 : 0) << c.what;
    ExpectSameCounts(v, c.what);
  }
  // The same point first in its row, or after an escaped pixel, is never checked.
  View first = MakeView(1, Width::Extended, true, 1 + 1e-6L, 0, 5, 2, 1, 1000);
  first.juliaRe = first.juliaIm = 0;
  first.tolerance = 0.5L;
  first.optim = true;
  const KernelRun r = RunKernelOn(KernelInputOf(first, -1));
  EXPECT_NE(Raw16(r, 0, 0), 0xFFFF);
  EXPECT_EQ(r.out.OptimCount, 0);
}

TEST(KernelFrame, PeriodicityCheckConfirmsAtTwiceTheMatchMinusTheStart) {
  // Julia c = 0 near the unit circle keeps |z| close to 1 for some 50 squarings: the modulus is
  // constant up to rounding, so the reference is taken at the start, matched one later and
  // confirmed one after that; every pixel but the first (which has no inside predecessor) ends.
  View v = MakeView(1, Width::Double, true, -0.6L, 0.8L, 0, 4, 3, 40);
  v.stepX = 0;
  v.stepY = 0;
  v.juliaRe = v.juliaIm = 0;
  v.tolerance = 1e-9L;
  v.optimStart = 10;
  v.optim = true;
  const KernelRun r = RunKernelOn(KernelInputOf(v, -1));
  EXPECT_EQ(r.out.OptimCount, 11);
  ExpectSameCounts(v, "unit circle");
}

// The iteration at which the periodicity check ends a pixel, pinned by the iteration limit: a
// pixel is counted as ended by the check only when its confirming iteration still lies below
// MaxIter. The orbits are exact (z^3 + c with z and c on the axes), so no tolerance is involved
// beyond telling equal moduli from different ones.
struct PeriodCase {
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
std::int32_t EndsOfSecondPixel(const PeriodCase& c, std::vector<std::uint8_t>& pixels) {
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

TEST(KernelFrame, PeriodicityCheckEndsAtTheIterationTheWalkThroughGives) {
  constexpr std::int32_t S = 10;
  // z0 = 1, c = 0: |z|^2 = 1 at every iteration. Reference at S, match at S + 1 (countdown 0),
  // confirmation and end at S + 2.
  // z0 = 0, c = i: 0, i, 0, i, ...: |z|^2 alternates 0 and 1. Reference 0 at S, no match at
  // S + 1, match at S + 2 (countdown 1), countdown at S + 3, confirmation and end at S + 4.
  const std::vector<PeriodCase> cases{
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
  for (const PeriodCase& c : cases) {
    std::vector<std::uint8_t> pixels;
    EXPECT_EQ(EndsOfSecondPixel(c, pixels), c.expectedEnds) << c.what;
    // Either way both pixels are points of the set, and the row padding stays untouched.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{235, 235, 0x11, 0x11})) << c.what;
  }
}

TEST(KernelFrame, CountsWrapAt65536) {
  // Just beyond the cusp at 1/4 the orbit lingers for about pi / sqrt(delta) iterations.
  View v = MakeView(1, Width::Extended, false, 0.25L + 2.0e-9L, 0, 1, 1, 1, 200000);
  const testref::Image ref = testref::Compute(v);
  const std::int32_t n = ref.at(0, 0).n;
  ASSERT_GE(n, 65536) << "the fixture must escape late";
  ASSERT_LT(n, 200000);
  EXPECT_EQ(Raw16(RunKernelOn(KernelInputOf(v, -1)), 0, 0), n & 0xFFFF);
  const KernelRun indexed = RunKernelOn(KernelInputOf(v, 1));
  EXPECT_EQ(indexed.buffer[0], static_cast<std::uint8_t>((n & 0xFFFF) % 235));
}

TEST(KernelFrame, PixelValuesOfEveryColorMode) {
  // Row: an escaping pixel with count 0, then the origin (inside), then one with count 1.
  View v = MakeView(1, Width::Double, false, -3, 0, 3, 3, 2, 20);
  v.stepY = 0;  // two equal rows: -3, 0, 3 give escape 0, inside, escape 0
  std::array<std::uint32_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0xA1B2C300u + static_cast<std::uint32_t>(i);
  struct Mode {
    std::int8_t mode;
    std::int32_t bytes;
    std::uint32_t escaped;
    std::uint32_t inside;
  };
  const std::array<Mode, 6> modes{{{-1, 2, 0, 0xFFFF},
                                   {0, 2, 0, 0xFFFF},
                                   {1, 1, 0, 235},
                                   {2, 2, 0xC300, 0},
                                   {3, 3, 0xB2C300, 0},
                                   {4, 4, 0xA1B2C300, 0}}};
  for (const Mode& m : modes) {
    KernelInput in = KernelInputOf(v, m.mode);
    in.ColorTable = table.data();
    const KernelRun r = RunKernelOn(in, 0xEE);
    const std::int32_t rowBytes = m.bytes * 3 + in.RowPadding;
    EXPECT_EQ(rowBytes % 4, 0);
    EXPECT_EQ(r.rowBytes, rowBytes);
    auto value = [&](std::int32_t x, std::int32_t y) {
      std::uint32_t val = 0;
      for (std::int32_t i = 0; i < m.bytes; ++i)
        val |= static_cast<std::uint32_t>(r.buffer[static_cast<std::size_t>(y * rowBytes + x * m.bytes + i)])
               << (8 * i);
      return val;
    };
    for (std::int32_t y = 0; y < 2; ++y) {
      EXPECT_EQ(value(0, y), m.escaped) << int{m.mode};
      EXPECT_EQ(value(1, y), m.inside) << int{m.mode};
      EXPECT_EQ(value(2, y), m.escaped) << int{m.mode};
      // Padding bytes are left as they were.
      for (std::int32_t i = 3 * m.bytes; i < rowBytes; ++i)
        EXPECT_EQ(r.buffer[static_cast<std::size_t>(y * rowBytes + i)], 0xEE) << int{m.mode};
    }
  }
}

TEST(KernelFrame, ColourIndexUsesTheEscapingIterate) {
  // Parquet combines the squares of the escaping iterate, Fourfold shows its quadrant, Normed
  // its count against MaxIter: each computed here from the reference's escape.
  View v = MakeView(3, Width::Double, true, -1.5L, 1.5L, 3.0L / 16, 16, 16, 40);
  v.limitSqr = 50;  // squares large enough for Parquet to tell iterates apart
  for (std::uint8_t mode : {std::uint8_t{4}, std::uint8_t{28}, std::uint8_t{29}}) {
    KernelInput in = KernelInputOf(v, 1);
    in.ColorSetMode = mode;
    in.ColorCount = 100;
    const KernelRun r = RunKernelOn(in);
    const testref::Image ref = testref::Compute(v);
    for (std::int32_t y = 0; y < 16; ++y)
      for (std::int32_t x = 0; x < 16; ++x) {
        const testref::Escape& e = ref.at(x, y);
        std::int32_t expected = 235;
        if (e.n >= 0 && mode == 4) {
          const auto parquet = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::nearbyint(e.YY)) ^
                                                          static_cast<std::int32_t>(std::nearbyint(e.XX)));
          expected = static_cast<std::int32_t>((parquet & 0xFFFFu) % 100u);
        } else if (e.n >= 0) {
          expected = mode == 28 ? (e.x > 0 ? 0 : 50) + (e.y > 0 ? 0 : 25)
                                : static_cast<std::int32_t>(std::nearbyint(static_cast<E>(e.n) / 40 * 100));
        }
        EXPECT_EQ(r.buffer[static_cast<std::size_t>(y * 16 + x)], expected) << int{mode} << " at " << x << "," << y;
      }
  }
}

TEST(KernelFrame, NoFloatingKernelForFixedPointOrBadTypes) {
  for (auto [type, numeric] : {std::pair{0, 0}, std::pair{9, 1}, std::pair{1, 3}, std::pair{1, -1}}) {
    KernelInput in;
    in.FractalType = type;
    in.NumericType = numeric;
    in.Width = 4;
    in.Height = 4;
    KernelOutput out;
    EXPECT_FALSE(kernels::RunKernel(in, out));
  }
}

}  // namespace
}  // namespace qv32
