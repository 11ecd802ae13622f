// Colour indexes of the fixed-point kernels: 64-bit rounding, the signed reduction of the low
// 32 bits, and the rules where these kernels colour differently from the floating ones.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/fixed/FixedColor.h"
#include "platform/X87.h"

namespace qv32::fixed {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct ColourCase {
  const char* what;
  std::uint8_t mode;
  std::int32_t n;
  long double x, y, XX, YY, R;
  std::int32_t nc;
  std::int32_t maxIter;
  std::int32_t expected;
};

const ColourCase kCases[] = {
    // Standard: the whole count modulo NC, not its low 16 bits.
    {"standard 300", 0, 300, 0, 0, 0, 0, 0, 235, 1000, 65},
    {"standard 70000", 0, 70000, 0, 0, 0, 0, 0, 235, 100000, 205},
    {"standard 65536", 0, 65536, 0, 0, 0, 0, 0, 235, 100000, 65536 % 235},
    // Rounding into 64 bits: 2.4e9 keeps its value, whose low 32 bits are negative, and the
    // signed remainder follows the dividend.
    {"scales past 2^31", 1, 600000000, 0, 0, 4, 4, 8, 235, 1000000, -(1894967296 % 235)},
    {"mixed past 2^31", 5, 750000000, 0, 0, 4, 0, 4, 235, 1000000, -(1294967296 % 235)},
    // Psycho rounds half up and reduces, so it never reaches NC.
    {"psycho below the half", 3, 0, 0, 0, 15.3L, 1, 15.3L, 235, 100, 234},
    {"psycho above NC - 0.5", 3, 0, 0, 0, 15.32L, 1, 15.32L, 235, 100, 0},
    {"psycho exact", 3, 1, 0, 0, 4, 2, 6, 10, 100, 2},
    // Pimples squares the count in 32 bits: 46341^2 wraps to -2147479015.
    {"pimples wraps", 6, 46341, kPi / 2, 0, 0, 0, 0, 235, 100000, 2147479015 % 235},
    // Strings reduces like Psycho: 0.2347 / 0.001 = 234.7 gives 0, never NC.
    {"strings reduces below NC", 9, 1, 0, 0, 0, 0, 0.2347L, 235, 100, 0},
    {"strings plain", 9, 2, 0, 0, 0, 0, 0.05L, 235, 100, 100},
    // Thorns divides R rounded to a double in its second quotient: 2.5 + 2^-60 becomes 2.5,
    // which rounds to the even 2 (R itself would give 3); the first quotient is 0.
    {"thorns second quotient in double", 19, 0, 1.0e6L, 0, 0, 0, 2.5L + 0x1p-60L, 235, 100, 2},
    // Tiles rounds the coordinates with their signs: 5 xor -1 xor 0 = -6, magnitude 6.
    {"tiles signed", 7, 5, -1.2L, 0, 0, 0, 0, 235, 100, 6},
    // Circles: n enters by exclusive-or: (1 xor 0) xor 1.
    {"circles xor", 22, 1, 0, 0, 0.75L, 0.25L, 1, 235, 100, 0},
    // Jags with a zero divisor.
    {"jags zero divisor", 24, 3, 0.3L, 0.3L, 0.1L, 0.1L, 0.2L, 235, 100, 0},
    // Notches and Grain round to nearest: |-2.896| gives 3 and 7 * 0.95 = 6.65 gives 7.
    {"notches nearest", 25, 0, 2.5L, -1.25L, 6.25L, 1.5625L, 7.8125L, 235, 100, 3},
    {"grain nearest", 26, 0, 0, 0, 0, 0, 7.95L, 235, 100, 7},
    // Mussels: the magnitude before the count: 3 + |0 xor round(cos(pi) * 7)| = 10.
    {"mussels", 27, 3, 0, kPi, 7, 0, 7, 235, 100, 10},
    // Fourfold: the quarters of 235 are 0, 58, 117 and 3 * 58.
    {"fourfold ++", 28, 0, 1, 1, 1, 1, 2, 235, 100, 0},
    {"fourfold -+", 28, 0, -1, 1, 1, 1, 2, 235, 100, 117},
    {"fourfold +-", 28, 0, 1, -1, 1, 1, 2, 235, 100, 58},
    {"fourfold --", 28, 0, -1, -1, 1, 1, 2, 235, 100, 174},
    {"fourfold x zero", 28, 0, 0, 1, 0, 1, 1, 235, 100, 117},
    {"fourfold y zero", 28, 0, 1, 0, 1, 0, 1, 235, 100, 58},
    // Normed may reach NC, the black index.
    {"normed 0", 29, 0, 0, 0, 0, 0, 0, 235, 1000, 0},
    {"normed 2", 29, 2, 0, 0, 0, 0, 0, 235, 1000, 0},
    {"normed 3", 29, 3, 0, 0, 0, 0, 0, 235, 1000, 1},
    {"normed 997", 29, 997, 0, 0, 0, 0, 0, 235, 1000, 234},
    {"normed 998", 29, 998, 0, 0, 0, 0, 0, 235, 1000, 235},
    {"normed 999", 29, 999, 0, 0, 0, 0, 0, 235, 1000, 235},
    {"normed without iterations", 29, 5, 0, 0, 0, 0, 0, 235, 0, 234},
};

TEST(FixedColors, RulesWhereTheFixedPointKernelsDiffer) {
  const platform::X87CalcScope calc;
  for (const ColourCase& c : kCases) {
    const FixedEscape e{c.n, c.x, c.y, c.XX, c.YY, c.R};
    FixedColorParams p;
    p.ColorCount = c.nc;
    p.MaxIter = c.maxIter;
    EXPECT_EQ(FixedColorIndex(c.mode, e, p), c.expected) << c.what;
  }
}

TEST(FixedColors, EveryRuleStaysWithinTheColourCountForOrdinaryEscapes) {
  // An escaping iterate just outside the bailout circle: every rule must give an index from
  // -(NC - 1) to NC, whatever the count, and nothing may trap.
  const platform::X87CalcScope calc;
  for (std::uint8_t mode = 0; mode < kFixedColorModes; ++mode) {
    for (const std::int32_t n : {0, 1, 17, 46341, 999999}) {
      for (const long double x : {-1.75L, 0.0L, 1.5L}) {
        const long double y = 1.25L;
        const FixedEscape e{n, x, y, x * x, y * y, x * x + y * y};
        FixedColorParams p;
        p.ColorCount = 200;
        p.MaxIter = 1000000;
        const std::int32_t c = FixedColorIndex(mode, e, p);
        EXPECT_GT(c, -200) << +mode << " n " << n;
        EXPECT_LE(c, 200) << +mode << " n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace qv32::fixed
