/*
 * Maps a pixel's escape state to a colour index through a table of thirty rules, one per colour
 * set mode. Each rule mixes the count n, the escaping iterate and its squares in extended
 * precision through the X87 helpers. It then reduces the value to an index, mostly with Mod16 and
 * in a few rules with the x87 partial remainder against the colour count. Integer steps use
 * WrapAdd and WrapAbs so 32-bit results wrap instead of overflowing.
 */
#include "engine/kernels/ColorSet.h"

#include <array>
#include <cmath>

#include "engine/kernels/X87Ops.h"

namespace qv32::kernels {
namespace {

using L = long double;

// Converts under the x87 control word in force, which is why ColorIndex must run with the
// calculation control word set.
std::int32_t Round(L v) { return X87ToInt32(v); }
L Sin(L v) { return X87Sin(v); }
L Cos(L v) { return X87Cos(v); }
L Sqrt(L v) { return X87Sqrt(v); }
L Abs(L v) { return std::fabs(v); }
L Rem(L a, L b) { return X87PartialRemainder(a, b); }
// The squared modulus, since XX and YY hold the squares of the iterate: x = 3, y = 4 gives 9 + 16
// = 25.
L R(const EscapeState& e) { return e.YY + e.XX; }
L N(const EscapeState& e) { return static_cast<L>(e.n); }
L NC(const ColorSetParams& p) { return static_cast<L>(p.ColorCount); }

// Mod16 keeps only the low 16 bits: n = 70000 gives 4464, and with 16 colours 4464 % 16 = 0.
std::int32_t Standard(const EscapeState& e, const ColorSetParams& p) { return Mod16(e.n, p.ColorCount); }

std::int32_t Scales(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(Round(Sqrt(e.YY * e.XX) * N(e)), p.ColorCount);
}

std::int32_t Rings(const EscapeState& e, const ColorSetParams& p) {
  // With R = 25 and n = 16, s = 5 + 4 = 9 and s squared is 81, which 16 colours turn into 1.
  const L s = Sqrt(R(e)) + Sqrt(N(e));
  return Mod16(Round(s * s), p.ColorCount);
}

std::int32_t Psycho(const EscapeState& e, const ColorSetParams& p) {
  const L prod = e.YY * e.XX;
  // WrapAdd keeps n + 1 from overflowing when n is the largest integer; the sum then wraps to the
  // smallest one.
  const L q = (prod * prod) / static_cast<L>(WrapAdd(e.n, 1));
  return Round(Rem(q, NC(p)));
}

std::int32_t Parquet(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(Round(e.YY) ^ Round(e.XX), p.ColorCount);
}

std::int32_t Mixed(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(Round(R(e) * N(e)) ^ Round(e.YY * e.XX), p.ColorCount);
}

std::int32_t Pimples(const EscapeState& e, const ColorSetParams& p) {
  const L nn = N(e) * N(e);  // in extended: the 32-bit square would wrap
  return Round(Rem(Abs((Sin(e.x) * Cos(e.y)) * nn), NC(p)));
}

std::int32_t Tiles(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(WrapAbs((e.n ^ Round(Abs(e.x))) ^ Round(Abs(e.y))), p.ColorCount);
}

std::int32_t Waves(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(WrapAbs(Round(Cos(e.YY) * N(e)) ^ Round(R(e) * Sin(e.XX))), p.ColorCount);
}

std::int32_t Strings(const EscapeState& e, const ColorSetParams& p) {
  // MinModulus keeps the divisor at least that large (0.001 by default) when sin y is zero.
  const L q = Abs(((Cos(e.x) / (Abs(Sin(e.y)) + static_cast<L>(p.MinModulus))) * R(e)) * N(e));
  return Round(Rem(q, NC(p)));
}

std::int32_t Craters(const EscapeState& e, const ColorSetParams& p) {
  const L r = R(e);
  return Mod16(WrapAbs((Round(r) ^ e.n) ^ Round(((Sin(e.x) * Cos(e.y)) * r) * N(e))), p.ColorCount);
}

std::int32_t Peacock(const EscapeState& e, const ColorSetParams& p) {
  const L r = R(e);
  return Mod16(Round(Abs(((r * r) * Sin(e.x)) * Cos(e.y))), p.ColorCount);
}

std::int32_t Check(const EscapeState& e, const ColorSetParams& p) {
  const L k = static_cast<L>(Round(Abs(e.x)) ^ Round(Abs(e.y)));
  return Mod16(Round(Abs(R(e) * ((Sin(k) * Cos(k)) * N(e)))), p.ColorCount);
}

std::int32_t Splinters(const EscapeState& e, const ColorSetParams& p) {
  const L n = N(e);
  // Epsilon keeps the divisor positive when cos n times XX is zero, for example for an iterate
  // with x = 0.
  const L q = (Sin(n) * e.YY) / (Abs(Cos(n) * e.XX) + static_cast<L>(p.Epsilon));
  return Mod16(WrapAbs(Round(R(e)) ^ Round(q)), p.ColorCount);
}

std::int32_t Bulges(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(WrapAbs(Round(Abs((N(e) - R(e)) * e.y)) ^ Round(Abs((e.XX - e.YY) * e.x))), p.ColorCount);
}

std::int32_t Arcs(const EscapeState& e, const ColorSetParams& p) {
  const L d = e.XX - e.YY;
  return Mod16(Round(Abs(Sin(d) * N(e) + Cos(d) * R(e))), p.ColorCount);
}

std::int32_t Holes(const EscapeState& e, const ColorSetParams& p) {
  const L s = Sin(e.x);
  const L c = Cos(e.y);
  return Mod16(Round(Sqrt(s * s + c * c) * N(e)), p.ColorCount);
}

std::int32_t Network(const EscapeState& e, const ColorSetParams& p) {
  const L eps = static_cast<L>(p.Epsilon);
  const std::int32_t k = Round(L{1} / Abs(Cos(e.x) + eps)) ^ Round(L{1} / Abs(Sin(e.y) + eps));
  // The magnitude is taken of the extended value, so the smallest integer gives sqrt(2^31).
  return Mod16(Round(Abs((N(e) - R(e)) * Sqrt(Abs(static_cast<L>(k))))), p.ColorCount);
}

std::int32_t Pleats(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(Round(R(e) * Abs(Sin(Cos(e.y) * e.x)) + N(e)), p.ColorCount);
}

std::int32_t Thorns(const EscapeState& e, const ColorSetParams& p) {
  const L r = R(e);
  // b divides r after it was rounded to double, so a and b can differ by that rounding as well as
  // by the use of x or y.
  const auto rDouble = static_cast<double>(r);
  const std::int32_t a = Round(r / (Abs(e.x) + 1));
  const std::int32_t b = Round(static_cast<L>(rDouble) / (Abs(e.y) + 1));
  return Mod16((e.n ^ a) ^ b, p.ColorCount);
}

std::int32_t Parabolas(const EscapeState& e, const ColorSetParams& p) {
  const L m = static_cast<L>(WrapAdd(e.n, 1));
  // n = 3, R = 12, XX = 9, YY = 0 give m = 4, (4 + 12) / 2 = 8, a rounded root of 3, so 24, which
  // 16 colours turn into 8.
  const L v = ((m + R(e)) / Sqrt(m)) * X87RoundInt(Sqrt(Abs(e.XX - e.YY)));
  return Mod16(Round(Abs(v)), p.ColorCount);
}

std::int32_t Shells(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(WrapAbs((e.n ^ Round(Sin(e.XX) * e.YY)) ^ Round(Cos(e.YY) * e.XX)), p.ColorCount);
}

std::int32_t Circles(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(WrapAdd(e.n, Round(R(e)) ^ Round(Abs(e.XX - e.YY))), p.ColorCount);
}

std::int32_t Cushions(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(Round(Abs((Sin(e.XX) + Cos(e.YY)) * (R(e) + N(e)))), p.ColorCount);
}

std::int32_t Jags(const EscapeState& e, const ColorSetParams& p) {
  const L r = R(e);
  const std::int32_t a = Round((r * r) / (1 + e.XX));
  const std::int32_t b = Round((r * r) / (1 + e.YY));
  // b = 0 makes the remainder a NaN, which converts to the indefinite integer and so index 0.
  return Mod16(Round(Abs(Rem(static_cast<L>(a), static_cast<L>(b)))), p.ColorCount);
}

std::int32_t Mussels(const EscapeState& e, const ColorSetParams& p) {
  return Mod16(WrapAbs(WrapAdd(e.n, Round(Sin(e.x) * e.YY) ^ Round(Cos(e.y) * e.XX))), p.ColorCount);
}

std::int32_t Fourfold(const EscapeState& e, const ColorSetParams& p) {
  // Picks a quadrant without Mod16. With 16 colours, x > 0 and y > 0 give 0, x <= 0 adds 8 and y
  // <= 0 adds 4, so both non-positive give 12.
  const std::int32_t half = p.ColorCount / 2;
  return (e.x > 0 ? 0 : half) + (e.y > 0 ? 0 : half / 2);
}

std::int32_t Normed(const EscapeState& e, const ColorSetParams& p) {
  // MaxIter = 0 would divide by zero, so the last colour is used; otherwise n = 50, MaxIter = 200
  // and 16 colours give 4.
  if (p.MaxIter == 0) return p.ColorCount - 1;
  return Round((N(e) / static_cast<L>(p.MaxIter)) * NC(p));
}

// The position is the mode number; entries 25 and 26 are the rules compiled to switch to rounding
// toward zero.
constexpr std::array<ColorSetRule, kColorSetModeCount> kRules = {
    Standard, Scales,          Rings,         Psycho,  Parquet,   Mixed,     Pimples, Tiles,
    Waves,    Strings,         Craters,       Peacock, Check,     Splinters, Bulges,  Arcs,
    Holes,    Network,         Pleats,        Thorns,  Parabolas, Shells,    Circles, Cushions,
    Jags,     ColorSetNotches, ColorSetGrain, Mussels, Fourfold,  Normed};

}  // namespace

std::int32_t ColorIndex(std::uint8_t mode, const EscapeState& e, const ColorSetParams& p) {
  return kRules[mode < kColorSetModeCount ? mode : 0](e, p);
}

}  // namespace qv32::kernels
