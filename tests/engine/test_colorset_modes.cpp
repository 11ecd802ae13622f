// The thirty colour set modes: each against a reference written with the C library's functions on
// escapes that reach its branches, and the corners (indefinite conversions, remainders by zero,
// the logarithm of zero, index NC, rounding toward zero in modes 25 and 26).
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/kernels/ColorSet.h"
#include "engine/kernels/X87Ops.h"
#include "platform/X87.h"

namespace qv32 {
namespace {

using kernels::ColorIndex;
using kernels::ColorSetParams;
using kernels::EscapeState;
using L = long double;

std::int32_t RoundRef(L v) {
  const L r = std::nearbyint(v);
  if (!std::isfinite(r) || r < -2147483648.0L || r > 2147483647.0L) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}
std::int32_t M16(std::int64_t k, std::int32_t nc) {
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(k) & 0xFFFFu) % static_cast<std::uint32_t>(nc));
}
std::int64_t AbsRef(std::int32_t k) { return k == INT32_MIN ? k : (k < 0 ? -static_cast<std::int64_t>(k) : k); }
std::int32_t Wrap(std::int64_t k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(k)); }

struct Fixture {
  std::int32_t n;
  L x, y;
  std::int32_t nc;
  std::int32_t maxIter;
};

EscapeState EscapeOf(const Fixture& f) { return EscapeState{f.n, f.x, f.y, f.x * f.x, f.y * f.y}; }

// The unit's sine and cosine return arguments of magnitude 2^63 and more unchanged.
L SinRef(L v) { return std::fabs(v) >= 0x1p63L ? v : std::sin(v); }
L CosRef(L v) { return std::fabs(v) >= 0x1p63L ? v : std::cos(v); }

// Modes 0..24 and 27..29 written out again from their formulas.
std::int32_t Reference(int mode, const Fixture& f) {
  const L x = f.x, y = f.y, XX = x * x, YY = y * y, R = YY + XX, n = f.n, nc = f.nc;
  const std::int32_t in = f.n;
  const L eps = 0.00001, minMod = 0.001;
  switch (mode) {
    case 0:
      return M16(in, f.nc);
    case 1:
      return M16(RoundRef(std::sqrt(YY * XX) * n), f.nc);
    case 2: {
      const L s = std::sqrt(R) + std::sqrt(n);
      return M16(RoundRef(s * s), f.nc);
    }
    case 3:
      return RoundRef(std::fmod(((YY * XX) * (YY * XX)) / (n + 1), nc));
    case 4:
      return M16(RoundRef(YY) ^ RoundRef(XX), f.nc);
    case 5:
      return M16(RoundRef(R * n) ^ RoundRef(YY * XX), f.nc);
    case 6:
      return RoundRef(std::fmod(std::fabs((SinRef(x) * CosRef(y)) * (n * n)), nc));
    case 7:
      return M16(AbsRef((in ^ RoundRef(std::fabs(x))) ^ RoundRef(std::fabs(y))), f.nc);
    case 8:
      return M16(AbsRef(RoundRef(CosRef(YY) * n) ^ RoundRef(R * SinRef(XX))), f.nc);
    case 9:
      return RoundRef(std::fmod(std::fabs(((CosRef(x) / (std::fabs(SinRef(y)) + minMod)) * R) * n), nc));
    case 10:
      return M16(AbsRef((RoundRef(R) ^ in) ^ RoundRef(((SinRef(x) * CosRef(y)) * R) * n)), f.nc);
    case 11:
      return M16(RoundRef(std::fabs(((R * R) * SinRef(x)) * CosRef(y))), f.nc);
    case 12: {
      const L k = RoundRef(std::fabs(x)) ^ RoundRef(std::fabs(y));
      return M16(RoundRef(std::fabs(R * ((SinRef(k) * CosRef(k)) * n))), f.nc);
    }
    case 13:
      return M16(AbsRef(RoundRef(R) ^ RoundRef((SinRef(n) * YY) / (std::fabs(CosRef(n) * XX) + eps))), f.nc);
    case 14:
      return M16(AbsRef(RoundRef(std::fabs((n - R) * y)) ^ RoundRef(std::fabs((XX - YY) * x))), f.nc);
    case 15: {
      const L d = XX - YY;
      return M16(RoundRef(std::fabs(SinRef(d) * n + CosRef(d) * R)), f.nc);
    }
    case 16:
      return M16(RoundRef(std::sqrt(SinRef(x) * SinRef(x) + CosRef(y) * CosRef(y)) * n), f.nc);
    case 17: {
      const std::int32_t k = RoundRef(1 / std::fabs(CosRef(x) + eps)) ^ RoundRef(1 / std::fabs(SinRef(y) + eps));
      return M16(RoundRef(std::fabs((n - R) * std::sqrt(std::fabs(static_cast<L>(k))))), f.nc);
    }
    case 18:
      return M16(RoundRef(R * std::fabs(SinRef(CosRef(y) * x)) + n), f.nc);
    case 19: {
      const double r2 = static_cast<double>(R);
      return M16((in ^ RoundRef(R / (std::fabs(x) + 1))) ^ RoundRef(r2 / (std::fabs(y) + 1)), f.nc);
    }
    case 20: {
      const L m = in + 1;
      return M16(RoundRef(std::fabs(((m + R) / std::sqrt(m)) * std::nearbyint(std::sqrt(std::fabs(XX - YY))))), f.nc);
    }
    case 21:
      return M16(AbsRef((in ^ RoundRef(SinRef(XX) * YY)) ^ RoundRef(CosRef(YY) * XX)), f.nc);
    case 22:
      return M16(Wrap(static_cast<std::int64_t>(in) + (RoundRef(R) ^ RoundRef(std::fabs(XX - YY)))), f.nc);
    case 23:
      return M16(RoundRef(std::fabs((SinRef(XX) + CosRef(YY)) * (R + n))), f.nc);
    case 24: {
      const std::int32_t a = RoundRef((R * R) / (1 + XX)), b = RoundRef((R * R) / (1 + YY));
      return b == 0 ? 0 : M16(RoundRef(std::fabs(std::fmod(static_cast<L>(a), static_cast<L>(b)))), f.nc);
    }
    case 27:
      return M16(AbsRef(Wrap(static_cast<std::int64_t>(in) + (RoundRef(SinRef(x) * YY) ^ RoundRef(CosRef(y) * XX)))),
                 f.nc);
    case 28:
      return (x > 0 ? 0 : f.nc / 2) + (y > 0 ? 0 : f.nc / 4);
    case 29:
      return f.maxIter == 0 ? f.nc - 1 : RoundRef((n / f.maxIter) * nc);
    default:
      return -1;
  }
}

ColorSetParams ParamsOf(const Fixture& f) { return ColorSetParams{f.nc, f.maxIter, 0.001, 0.00001}; }

std::int32_t Index(int mode, const Fixture& f) {
  const platform::X87CalcScope calc;
  return ColorIndex(static_cast<std::uint8_t>(mode), EscapeOf(f), ParamsOf(f));
}

// Escapes from small to huge, with both signs, counts from 0 to beyond 65535.
const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures{
      {0, 2.5L, 0.3L, 235, 128},        {1, -1.7L, 1.9L, 235, 128},       {7, 0.2L, -2.1L, 176, 500},
      {37, -3.3L, -0.4L, 235, 1000},    {127, 1.0e3L, -2.5e2L, 235, 128}, {999, -0.001L, 2.0001L, 10, 1000},
      {70000, 1.5L, 1.5L, 235, 100000}, {3, 4.0e5L, 3.0e5L, 97, 16},      {12, -6.0e9L, 1.0e-3L, 235, 64},
      {65535, 0.7L, -1.9L, 1, 65536},   {250, 2.0L, 0.0L, 235, 500},      {5, 0.0L, -2.0L, 235, 5},
      {42, 1.0e10L, 1.0e10L, 235, 128}, {0, 0.0L, 0.0L, 235, 0},          {88, -2.2L, 0.9L, 3, 89},
  };
  return fixtures;
}

TEST(ColorSetModes, EveryModeMatchesItsFormula) {
  for (int mode = 0; mode < 30; ++mode) {
    if (mode == 25 || mode == 26) continue;  // rounding toward zero: below
    for (const Fixture& f : Fixtures()) {
      // Dividends of 2^64 and more get one step of the partial remainder, not an exact one.
      const L XX = f.x * f.x, YY = f.y * f.y;
      if (mode == 3 && (YY * XX) * (YY * XX) / (f.n + 1) >= 0x1p64L) continue;
      if (mode == 9 && std::fabs(XX + YY) * f.n / (std::fabs(std::sin(f.y)) + 0.001L) >= 0x1p63L) continue;
      const std::int32_t got = Index(mode, f);
      EXPECT_EQ(got, Reference(mode, f)) << "mode " << mode << " n " << f.n << " x " << static_cast<double>(f.x)
                                         << " y " << static_cast<double>(f.y);
      // Only modes 3, 6, 9 and 29 can give NC, and only the indefinite integer lies outside 0..NC.
      if (got != INT32_MIN) {
        EXPECT_GE(got, 0) << mode;
        EXPECT_LE(got, f.nc) << mode;
        if (mode != 3 && mode != 6 && mode != 9 && mode != 29) {
          EXPECT_LT(got, f.nc) << mode;
        }
      }
    }
  }
}

TEST(ColorSetModes, WorkedValues) {
  struct Case {
    const char* what;
    int mode;
    std::int32_t n;
    L x, y;  // escaping iterate; XX and YY are its squares
    std::int32_t nc, maxIter, expected;
  };
  const L s63 = std::sqrt(6.3L);
  const std::vector<Case> cases{
      {"standard 300", 0, 300, 3, 0, 235, 1000, 65},
      {"standard 65535", 0, 65535, 3, 0, 235, 100000, 205},
      {"standard 65536 wraps", 0, 65536, 3, 0, 235, 100000, 0},
      {"standard 65537 wraps", 0, 65537, 3, 0, 235, 100000, 1},
      {"standard 70000", 0, 70000, 3, 0, 235, 100000, 234},
      {"normed 0", 29, 0, 3, 0, 235, 1000, 0},
      {"normed 2", 29, 2, 3, 0, 235, 1000, 0},
      {"normed 3", 29, 3, 3, 0, 235, 1000, 1},
      {"normed 997", 29, 997, 3, 0, 235, 1000, 234},
      {"normed 998 is black", 29, 998, 3, 0, 235, 1000, 235},
      {"normed 999 is black", 29, 999, 3, 0, 235, 1000, 235},
      {"normed without iterations", 29, 5, 3, 0, 235, 0, 234},
      {"fourfold ++", 28, 9, 1, 1, 235, 10, 0},
      {"fourfold -+", 28, 9, -1, 1, 235, 10, 117},
      {"fourfold +-", 28, 9, 1, -1, 235, 10, 58},
      {"fourfold --", 28, 9, -1, -1, 235, 10, 175},
      {"fourfold zero x", 28, 9, 0, 1, 235, 10, 117},
      {"fourfold zero y", 28, 9, 1, 0, 235, 10, 58},
      {"fourfold minus zero", 28, 9, -0.0L, 1, 235, 10, 117},
      {"fourfold NaN", 28, 9, NAN, NAN, 235, 10, 175},
      {"psycho rounds to NC", 3, 0, 1, s63, 10, 10, 10},
      {"scales beyond 2^31", 1, 3000, 1000, 1000, 235, 5000, 0},
      {"jags divisor 0", 24, 4, 0.3L, 0.3L, 235, 10, 0},
      {"psycho of zero", 3, 4, 0, 0, 235, 10, 0},
      {"pimples NaN", 6, 4, INFINITY, 0, 235, 10, INT32_MIN},
      {"strings infinite", 9, 4, 0, INFINITY, 235, 10, INT32_MIN},
  };
  for (const Case& c : cases) {
    const Fixture f{c.n, c.x, c.y, c.nc, c.maxIter};
    EXPECT_EQ(Index(c.mode, f), c.expected) << c.what;
  }
}

TEST(ColorSetModes, NotchesAndGrainTruncate) {
  struct Case {
    const char* what;
    int mode;
    L x, y;
    std::int32_t expected;
  };
  const std::vector<Case> cases{
      // R log2 R x 0.5 x (-0.25) is about -2.896: truncated 2, not the nearest 3.
      {"notches example", 25, 2.5L, -1.25L, 2},
      {"notches of R = 0 (logarithm of zero)", 25, 0, 0, 0},
      {"notches with whole x", 25, 3, 1.5L, 0},
      // R = 7.9: tint 7, 7 x 0.9 = 6.3: 6. R = 7.99: 6.93 truncates to 6, not 7.
      {"grain 7.9", 26, std::sqrt(7.9L), 0, 6},
      {"grain 7.99", 26, std::sqrt(7.99L), 0, 6},
      {"grain below 1", 26, 0.5L, 0.5L, 0},
      {"grain infinite", 26, INFINITY, 0, 0},
  };
  for (const Case& c : cases) {
    const platform::X87CalcScope calc;
    const std::uint16_t before = platform::x87ControlWord();
    const Fixture f{5, c.x, c.y, 235, 10};
    EXPECT_EQ(ColorIndex(static_cast<std::uint8_t>(c.mode), EscapeOf(f), ParamsOf(f)), c.expected) << c.what;
    EXPECT_EQ(platform::x87ControlWord(), before) << c.what << ": rounding must be restored";
  }
  // grain 7.99 reaches 6.93 only because the product rounds toward zero too; its R is formed to
  // nearest first, so its square root input gives exactly the intended R.
  const platform::X87CalcScope calc;
  EXPECT_EQ(ColorIndex(1, EscapeState{1, 0, 0, 3.5L, 3.5L}, ColorSetParams{235, 10, 0.001, 0.00001}), 4)
      << "3.5 rounds to nearest (even) again after modes 25 and 26";
}

TEST(ColorSetModes, SineAndCosineKeepHugeArguments) {
  // Waves uses cos(YY) and sin(XX): with XX and YY beyond 2^63 the unit returns them unchanged,
  // so round() of the products overflows to the indefinite integer, whose low bits are 0.
  const Fixture f{3, std::ldexp(1.0L, 40), std::ldexp(1.0L, 40), 235, 10};
  EXPECT_EQ(Index(8, f), 0);
  // Cushions: (sin(XX) + cos(YY)) (R + n) with huge unchanged arguments: again indefinite.
  EXPECT_EQ(Index(23, f), 0);
}

TEST(ColorSetModes, PartialRemainderTakesOneStepOnHugeDividends) {
  // The modes take one step of the unit's remainder: below an exponent gap of 64 that is the
  // exact remainder, beyond it only a partial one that keeps the dividend's residue class.
  const long double b = 3.0L;
  for (int exponent : {10, 50, 62}) {
    const long double a = std::ldexp(1.2345L, exponent);
    EXPECT_EQ(kernels::X87PartialRemainder(a, b), std::fmod(a, b)) << exponent;
  }
  for (int exponent : {70, 100, 1000}) {
    SCOPED_TRACE(exponent);
    const long double a = std::ldexp(1.2345L, exponent);
    const long double r = kernels::X87PartialRemainder(a, b);
    EXPECT_LT(std::fabs(r), std::fabs(a));
    EXPECT_GE(std::fabs(r), b) << "one step cannot bridge an exponent gap of 64 or more";
    EXPECT_EQ(std::fmod(r, b), std::fmod(a, b));
    EXPECT_EQ(-kernels::X87PartialRemainder(-a, b), r) << "the quotient truncates toward zero";
  }
  EXPECT_TRUE(std::isnan(kernels::X87PartialRemainder(5.0L, 0.0L)));
  EXPECT_TRUE(std::isnan(kernels::X87PartialRemainder(std::numeric_limits<long double>::infinity(), b)));
}

TEST(ColorSetModes, ModesOutsideTheTableColourLikeStandard) {
  for (int mode : {30, 31, 200, 255}) {
    const Fixture f{300, 2, 1, 235, 1000};
    EXPECT_EQ(Index(mode, f), 65) << mode;
  }
}

}  // namespace
}  // namespace qv32
