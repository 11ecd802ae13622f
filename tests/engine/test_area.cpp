// Area texts, numeric-type choice, image size and pixel buffer, and the automatic iteration
// and tolerance rules.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Fractal.h"
#include "tests/engine/EngineTestSupport.h"
#include "engine/TypeDefaults.h"
#include "platform/MemoryPaintBox.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

// 10^-exponent as plain decimal text.
std::string PowTenText(int exponent) { return "0." + std::string(static_cast<std::size_t>(exponent - 1), '0') + "1"; }

mpz_class PowTen(unsigned exponent) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, exponent);
  return p;
}

class AreaTest : public testing_support::EngineTest {
 protected:
  // A fractal of the given size without block rounding.
  static void Resize(TFractal& f, std::int32_t w, std::int32_t h) {
    f.SetPrecisionMode(1);
    ASSERT_TRUE(f.SetSize(w, h));
  }
};

TEST_F(AreaTest, StartViewInSingle) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetNumericType(ntDouble);
  ASSERT_TRUE(f.SetAreaStr("-2", "2", "2", "-2"));
  EXPECT_EQ(f.GetNumericType(), ntSingle);
  EXPECT_EQ(f.StepX.get<float>(), 0.015625f);
  EXPECT_EQ(f.StepY.get<float>(), 0.015625f);
  EXPECT_EQ(f.MaxIter, 128);
  EXPECT_EQ(f.OptimTolerance.get<float>(), static_cast<float>(0.5L * static_cast<float>(0.1L)));
  EXPECT_EQ(f.GetState(), fsChanged);
  std::string xl, xr, yt, yb;
  f.GetAreaStr(xl, xr, yt, yb);
  EXPECT_EQ(xl + " " + xr + " " + yt + " " + yb, "-2 2 2 -2");
}

TEST_F(AreaTest, BottomEdgeFromTheAspectRatio) {
  struct Case {
    const char* yb;
    float yt, bottom;
  };
  for (const Case c : {Case{"", 1.5f, -0.75f}, Case{"*", 1.125f, -1.125f}}) {
    TFractal f(TFractalKind::Auxiliary);
    Resize(f, 400, 300);
    ASSERT_TRUE(f.SetAreaStr("-2", "1", "1.5", c.yb));
    ASSERT_EQ(f.GetNumericType(), ntSingle);
    EXPECT_EQ(f.YT.get<float>(), c.yt) << c.yb;
    EXPECT_EQ(f.YB.get<float>(), c.bottom) << c.yb;
  }
  // The same shape 1e32 times smaller, in Int256, with the ratio 0.75 as a fixed-point cell.
  TFractal g(TFractalKind::Auxiliary);
  Resize(g, 400, 300);
  ASSERT_TRUE(g.SetAreaStr("-0.00000000000000000000000000000002", "0.00000000000000000000000000000001",
                           "0.000000000000000000000000000000015", "*"));
  ASSERT_EQ(g.GetNumericType(), ntInt256);
  const mpz_class one = mpz_class(1) << 240;
  const mpz_class w = one / PowTen(32) + one * 2 / PowTen(32);
  const mpz_class h = w * (one * 3 / 4) / one;
  const mpz_class yt = one * 15 / PowTen(33) - (w - h) / 2;
  const auto words = [](mpz_class v) {
    if (v < 0) v += mpz_class(1) << 256;
    TInt256 r{};
    for (std::size_t i = 0; i < 8; ++i)
      r[i] = static_cast<std::uint32_t>(mpz_class((v >> (32 * (7 - i))) & mpz_class(0xFFFFFFFFu)).get_ui());
    return r;
  };
  EXPECT_EQ(g.YT.getInt256(), words(yt));
  EXPECT_EQ(g.YB.getInt256(), words(yt - h));
}

TEST_F(AreaTest, NumericTypeFollowsThePixelExtent) {
  struct Case {
    std::string xr;  // XL is 0, 1000 pixels, YB derived
    TNumericType expected;
  };
  const Case cases[] = {
      {"0.0100001", ntSingle},
      {PowTenText(2), ntDouble},  // exactly 1e-5 per pixel is not enough for Single
      {PowTenText(10), ntExtended}, {PowTenText(14), ntInt128}, {PowTenText(21), ntInt128},
      {PowTenText(27), ntInt256},   {PowTenText(61), ntInt256},
  };
  for (const Case& c : cases) {
    TFractal f(TFractalKind::Auxiliary);
    Resize(f, 1000, 1000);
    EXPECT_TRUE(f.SetAreaStr("0", c.xr, "0", "")) << c.xr;
    EXPECT_EQ(f.GetNumericType(), c.expected) << c.xr;
    EXPECT_EQ(f.Kernel, KernelFor(1, c.expected, 0)) << c.xr;
  }
}

TEST_F(AreaTest, DeepAreaConvertsTheKeptCells) {
  TFractal f(TFractalKind::Auxiliary);
  Resize(f, 1000, 1000);
  ASSERT_TRUE(f.SetJuliaStr("0.25", "-0.5"));
  ASSERT_TRUE(f.SetAreaStr("0", "0.00000000000000000001", "0", ""));  // 1e-23 per pixel
  ASSERT_EQ(f.GetNumericType(), ntInt128);
  EXPECT_EQ(f.Limit.getInt128(), (TInt128{0x00020000u, 0, 0, 0}));
  EXPECT_EQ(f.LimitSqr.getInt128(), (TInt128{0x00040000u, 0, 0, 0}));
  EXPECT_EQ(f.JuliaRe.getInt128(), (TInt128{0x00004000u, 0, 0, 0}));
  EXPECT_EQ(f.JuliaIm.getInt128(), (TInt128{0xFFFF8000u, 0, 0, 0}));
  // Nothing of the old Single values is left in the rest of the cells.
  for (std::size_t i = 16; i < 32; ++i) EXPECT_EQ(f.Limit.Bytes[i], 0);
  EXPECT_EQ(f.GetIterations(), -(128 + 128 * 34));  // 0.001 x 4^-j >= 1e-23 for j = 0..33

  // A bailout of 200 squares to 40000, beyond the fixed-point range: the square saturates
  // instead of converting to 0, which would let every pixel escape at once.
  TFractal g(TFractalKind::Auxiliary);
  Resize(g, 1000, 1000);
  ASSERT_TRUE(g.SetLimitStr("200"));
  ASSERT_TRUE(g.SetAreaStr("0", "0.00000000000000000001", "0", ""));
  ASSERT_EQ(g.GetNumericType(), ntInt128);
  EXPECT_EQ(g.Limit.getInt128(), (TInt128{0x00C80000u, 0, 0, 0}));
  EXPECT_EQ(g.LimitSqr.getInt128(), (TInt128{0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST_F(AreaTest, RefusedAreasLeaveEverythingButTheType) {
  struct Case {
    std::string xl, xr, yt, yb;
    std::int32_t error;
  };
  const Case cases[] = {
      {"1", "1", "1", "-1", 25},          {"0", "1", "-1", "1", 25},          // empty width, YB above YT
      {"-20000", "20000", "1", "", 25},   // the width leaves the fixed-point range
      {"0", PowTenText(64), "0", "", 25},  // 1e-64 over 1000 pixels: exactly 1e-67 per pixel
      {"16778", "-22136", "1", "", 25},   // XR below XL, by a width that wraps to positive
      {"40000", "1", "1", "-1", 25},      // read as 0 for the extent, yet XL lies right of XR
      {"-1", "1", "0.5a", "-1", 11},      // a number the Single reader refuses
      {"-1", "1", "1", "x", 11},
  };
  for (const Case& c : cases) {
    messages->clear();
    TFractal f(TFractalKind::Auxiliary);
    Resize(f, 1000, 1000);
    f.SetNumericType(ntDouble);
    const TFracArea areaBefore{f.XL, f.XR, f.YT, f.YB};
    const TFracNumber stepBefore = f.StepX;
    const TFracNumber limitBefore = f.Limit;
    const KernelFn kernelBefore = f.Kernel;
    f.SetState(fsCalculated);
    EXPECT_FALSE(f.SetAreaStr(c.xl, c.xr, c.yt, c.yb)) << c.xl << " " << c.xr;
    EXPECT_EQ(f.GetError(), c.error) << c.xl << " " << c.xr;
    EXPECT_EQ(messages->count(), 1u);
    EXPECT_EQ(f.GetNumericType(), ntNone);
    EXPECT_EQ(f.GetState(), fsCalculated);

    std::string xl, xr, yt, yb;
    f.GetAreaStr(xl, xr, yt, yb);
    EXPECT_EQ(xl + xr + yt + yb, "0.00.00.00.0");
    EXPECT_EQ(f.GetError(), 17);

    // Selecting the old type again restores the fractal as it was.
    f.SetNumericType(ntDouble);
    EXPECT_EQ(f.GetNumericType(), ntDouble);
    EXPECT_TRUE((TFracArea{f.XL, f.XR, f.YT, f.YB}) == areaBefore);
    EXPECT_TRUE(f.StepX == stepBefore);
    EXPECT_TRUE(f.Limit == limitBefore);
    EXPECT_EQ(f.Kernel, kernelBefore);
  }
}

TEST_F(AreaTest, FractalTypeRecoversFromAnUnusableNumericType) {
  TFractal f(TFractalKind::Auxiliary);
  EXPECT_FALSE(f.SetAreaStr("1", "1", "1", "1"));
  f.SetJulia(1);  // needs a usable type: ignored for the kernel, no crash
  f.SetFractalType(3);
  EXPECT_EQ(f.GetNumericType(), ntSingle);
  EXPECT_EQ(f.Kernel, KernelFor(3, ntSingle, f.GetJulia()));
}

TEST_F(AreaTest, SizeRoundingToTheBlock) {
  struct Case {
    const char* name;
    std::uint8_t precisionMode;
    std::int32_t blockSize, threads, width, height, expectedW, expectedH;
  };
  const Case cases[] = {
      {"fast mode", 0, 4, 0, 250, 250, 252, 252},
      {"fast mode with workers", 0, 4, 2, 250, 250, 256, 256},
      {"kernel mode", 1, 4, 0, 250, 250, 250, 250},
      {"kernel mode with workers", 1, 4, 4, 251, 3, 252, 4},
      {"block size 8", 0, 8, 0, 1, 9, 8, 16},
      {"damaged block size 0", 0, 0, 0, 250, 251, 250, 251},
      {"damaged negative block size", 0, -3, 0, 7, 5, 7, 5},
      {"largest size", 0, 4, 0, 4096, 4096, 4096, 4096},
  };
  for (const Case& c : cases) {
    TFractal f(TFractalKind::Auxiliary);
    f.SetPrecisionMode(c.precisionMode);
    f.BlockSize = c.blockSize;
    f.ThreadCount = c.threads;  // only the rounding reads it here
    EXPECT_TRUE(f.SetSize(c.width, c.height)) << c.name;
    EXPECT_EQ(f.GetWidth(), c.expectedW) << c.name;
    EXPECT_EQ(f.GetHeight(), c.expectedH) << c.name;
    f.ThreadCount = 0;
  }
}

TEST_F(AreaTest, SizeChangesAndStates) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetState(fsCalculated);
  EXPECT_TRUE(f.SetSize(256, 256));  // the same size is still a change
  EXPECT_EQ(f.GetState(), fsChanged);
  f.SetState(fsCalculated);
  f.SetSizeNoCheck(TSize{256, 256});
  EXPECT_EQ(f.GetState(), fsCalculated);
  f.SetSizeNoCheck(TSize{5000, 8});  // no upper limit without the check
  EXPECT_EQ(f.GetWidth(), 5000);
  EXPECT_EQ(f.GetState(), fsChanged);
  EXPECT_EQ(f.StepX.get<float>(), static_cast<float>(4.0L / 5000));
}

TEST_F(AreaTest, BufferLayoutFollowsTheColourMode) {
  struct Case {
    std::int32_t colorMode, width, height, bufferSize;
  };
  const Case cases[] = {
      {1, 250, 10, 2520}, {0, 250, 10, 5000}, {-1, 3, 2, 16}, {2, 3, 2, 16}, {3, 5, 2, 32}, {4, 7, 3, 84},
  };
  for (const Case& c : cases) {
    TFractal f(TFractalKind::Auxiliary);
    f.SetColorMode(c.colorMode);
    Resize(f, c.width, c.height);
    EXPECT_EQ(f.GetBufferSize(), c.bufferSize) << c.colorMode;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.GetBuffer()) % 16, 0u);
    EXPECT_GE(f.GetBuffer(), f.RawBuffer.get());
    EXPECT_LE(f.GetBuffer() + f.GetBufferSize(), f.RawBuffer.get() + f.GetBufferSize() + 16);
  }
}

TEST_F(AreaTest, BufferThatCannotBeHadKeepsTheOldOne) {
  MaxResolutionX = 1000000;
  MaxResolutionY = 1000000;
  platform::MemoryPaintBox box(64, 64);
  TFractal f(&box);
  std::uint8_t* const buffer = f.GetBuffer();
  // 100000 x 100000 true-colour pixels do not fit the 32-bit buffer size.
  EXPECT_FALSE(f.SetSize(100000, 100000));
  EXPECT_EQ(f.GetError(), 2);
  EXPECT_EQ(messages->lastText(), "Not enough memory to proceed.");
  EXPECT_EQ(f.GetWidth(), 256);
  EXPECT_EQ(f.GetHeight(), 256);
  EXPECT_EQ(f.GetBuffer(), buffer);
  EXPECT_EQ(f.GetBufferSize(), 256 * 256 * 4);
  EXPECT_EQ(f.GetBitmap()->width(), 256);
  f.SetSizeNoCheck(TSize{60000, 60000});
  EXPECT_EQ(f.GetError(), 2);
  EXPECT_EQ(f.GetBuffer(), buffer);
  // Nor may a size without a new buffer outgrow the old one.
  f.SetSizeRaw(300, 300);
  EXPECT_EQ(f.GetWidth(), 256);
  f.SetSizeRaw(100, 50);
  EXPECT_EQ(f.GetWidth(), 100);
  EXPECT_EQ(f.GetBufferSize(), 256 * 256 * 4);
}

TEST_F(AreaTest, AutomaticIterations) {
  struct Case {
    long double step;
    std::int32_t addition, expected;
  };
  const Case cases[] = {
      {0.015625L, 128, 128}, {0.001L, 128, 128}, {0.0005L, 128, 256}, {0.0001L, 128, 384},
      {1e-5L, 128, 640},     {1e-8L, 128, 1280}, {1e-15L, 128, 2688}, {1e-30L, 128, 5888},
      {1e-60L, 128, 9728},   {1e-200L, 128, 9728}, {1e-15L, 100000, 1000000},
      {1e-60L, 2000000000, 1000000},  // a sum beyond 32 bits is still bounded
  };
  TFractal f(TFractalKind::Auxiliary);
  f.SetNumericType(ntExtended);
  for (const Case& c : cases) {
    f.StepX.set(c.step * 2);
    f.StepY.set(c.step);
    f.IterAddition = c.addition;
    f.MaxIter = 1;
    f.AutoIterations();
    EXPECT_EQ(f.MaxIter, c.expected) << static_cast<double>(c.step);
    EXPECT_EQ(f.OptimStart, c.expected / 2);
  }
  // No addition: the limit stays but its periodicity start follows the percentage.
  f.IterAddition = 0;
  f.MaxIter = 1000;
  f.OptimStart = 3;
  f.AutoIterations();
  EXPECT_EQ(f.MaxIter, 1000);
  EXPECT_EQ(f.OptimStart, 500);
  // Self-defined: nothing at all.
  f.IterAddition = 128;
  f.SetIterations(77);
  f.OptimStart = 3;
  f.AutoIterations();
  EXPECT_EQ(f.MaxIter, 77);
  EXPECT_EQ(f.OptimStart, 3);
}

TEST_F(AreaTest, AutomaticTolerance) {
  struct Case {
    long double step, expected;
  };
  const Case cases[] = {
      {1.0L, 0.5L},    {0.5L, 0.05L},   {0.015625L, 0.05L}, {0.001L, 0.005L}, {0.0001L, 0.005L},
      {1e-5L, 5e-4L},  {1e-8L, 5e-5L},  {1e-15L, 5e-9L},    {1e-30L, 5e-16L}, {1e-60L, 5e-31L},
  };
  TFractal f(TFractalKind::Auxiliary);
  f.SetNumericType(ntExtended);
  for (const Case& c : cases) {
    f.StepX.set(c.step);
    f.StepY.set(c.step);
    f.AutoOptim();
    const long double got = f.OptimTolerance.get<long double>();
    EXPECT_NEAR(static_cast<double>(got / c.expected), 1.0, 1e-15) << static_cast<double>(c.step);
  }
  // A step no tenfold scaling reaches: the default.
  f.StepX.set(0.0L);
  f.StepY.set(0.0L);
  f.AutoOptim();
  EXPECT_EQ(f.OptimTolerance.get<long double>(), 0.5L);
}

}  // namespace
}  // namespace qv32
