// Fast block mode in the fixed-point numeric types, which runs through the auxiliary fractals:
// on a grid of exact steps its strips and computed blocks equal the whole image computed pixel
// by pixel, and its filled blocks hold the coarse sample of a separately computed coarse image.
#include <gtest/gtest.h>

#include <string>

#include "engine/Fractal.h"
#include "tests/engine/EngineTestSupport.h"
#include "engine/TypeDefaults.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

class FixedFastBlocks : public testing_support::EngineTest {};

std::uint16_t Raw16(const TFractal& f, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = f.Buffer + y * (f.BufferSize / f.Height) + x * 2;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A fractal over the given area in raw counts, in the given numeric type, without the check's
// effect (tolerance 0), with a Julia constant when asked.
void Configure(TFractal& f, std::int32_t w, std::int32_t h, const char* xl, const char* xr, const char* yt,
               const char* yb, TNumericType type, std::uint8_t precision, std::int32_t iterations, bool julia) {
  f.SetColorMode(-1);
  f.SetPrecisionMode(precision);
  ASSERT_TRUE(f.SetSize(w, h));
  ASSERT_TRUE(f.SetAreaStr(xl, xr, yt, yb));
  f.SetNumericType(type);
  ASSERT_EQ(f.NumericType, type);
  f.SetIterations(iterations);
  TFracNumber zero;
  f.NumZero(zero);
  f.SetOptim(zero);
  if (julia) {
    ASSERT_TRUE(f.SetJuliaStr("-0.75", "0.125"));
  }
}

TEST_F(FixedFastBlocks, PartsFollowTheBlockDefinition) {
  for (TNumericType type : {ntInt128, ntInt256}) {
    for (bool julia : {false, true}) {
      const std::string what = std::string(type == ntInt128 ? "Int128" : "Int256") + (julia ? " Julia" : "");
      TFractal fast(TFractalKind::OffScreen);
      Configure(fast, 64, 64, "-1", "0", "0.5", "-0.5", type, 0, 50, julia);
      ASSERT_TRUE(fast.Calculate()) << what;
      EXPECT_EQ(fast.GetError(), 0) << what;

      TFractal whole(TFractalKind::OffScreen);
      Configure(whole, 64, 64, "-1", "0", "0.5", "-0.5", type, 1, 50, julia);
      ASSERT_TRUE(whole.Calculate());

      // Samples: one pixel into the first block, two pixels wider, 48 iterations (50 cut to a
      // multiple of 4). Steps of 1/64: every edge is exact.
      TFractal coarse(TFractalKind::OffScreen);
      Configure(coarse, 16, 16, "-0.984375", "0.046875", "0.484375", "-0.546875", type, 1, 48, julia);
      ASSERT_TRUE(coarse.Calculate());

      int mismatches = 0;
      int filled = 0;
      for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 64; ++x) {
          const std::int32_t i = x / 4, j = y / 4;
          std::uint16_t expected = Raw16(whole, x, y);
          if (i > 0 && j > 0 && i < 15 && j < 15) {
            const std::uint16_t c = Raw16(coarse, i, j);
            if (c == Raw16(coarse, i - 1, j) && c == Raw16(coarse, i + 1, j) && c == Raw16(coarse, i, j - 1) &&
                c == Raw16(coarse, i, j + 1)) {
              filled += expected != c ? 1 : 0;
              expected = c;
            }
          }
          if (Raw16(fast, x, y) != expected && ++mismatches <= 3)
            ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): " << Raw16(fast, x, y) << " expected "
                          << expected;
        }
      }
      // The fixture needs filled pixels that differ from their own count, or a driver that
      // computed every pixel would pass too.
      EXPECT_GT(filled, 0) << what;
    }
  }
}

}  // namespace
}  // namespace qv32
