#include "engine/fixed/FixedColor.h"

#include <cmath>

#include "engine/kernels/X87Ops.h"

namespace qv32::fixed {
namespace {

using L = long double;
using kernels::X87Cos;
using kernels::X87RoundInt;
using kernels::X87Sin;
using kernels::X87Sqrt;
using kernels::X87YLog2X;

// Nearest 64-bit integer; a NaN, an infinity or a value out of range gives the integer
// indefinite (the smallest 64-bit value), as the conversion instruction does.
std::int64_t Round64(L v) {
  std::int64_t result;
  asm volatile("fistpll %0" : "=m"(result) : "t"(v) : "st");
  return result;
}

// The same toward zero whatever the control word says.
std::int64_t Trunc64(L v) {
  std::int64_t result;
  asm volatile("fisttpll %0" : "=m"(result) : "t"(v) : "st");
  return result;
}

std::int32_t Low32(std::int64_t k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(k)); }

// Magnitude in two's complement; the smallest value stays itself instead of overflowing.
std::int64_t Abs64(std::int64_t k) {
  const auto u = static_cast<std::uint64_t>(k);
  return static_cast<std::int64_t>(k < 0 ? 0u - u : u);
}

std::int64_t Add64(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Low 32 bits as a signed number, remainder by the colour count with the dividend's sign.
std::int32_t Reduce(std::int64_t k, std::int32_t nc) { return Low32(k) % nc; }

// Rounds half up toward +infinity by truncation of q + 0.5, then reduces in 64 bits; the
// result stays below the colour count, so these modes never give the black index.
std::int32_t RoundedRemainder(L q, std::int32_t nc) {
  const std::int64_t i = Trunc64(q + 0.5L);
  return static_cast<std::int32_t>(i % nc);
}

L N(const FixedEscape& e) { return static_cast<L>(e.n); }
std::int32_t NPlus1(std::int32_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u); }
L Frac(L v) { return v - std::trunc(v); }

}  // namespace

std::int32_t FixedColorIndex(std::uint8_t mode, const FixedEscape& e, const FixedColorParams& p) {
  const std::int32_t nc = p.ColorCount;
  const L n = N(e);
  switch (mode) {
    case 0:  // Standard
      return e.n % nc;
    case 1:  // Scales
      return Reduce(Round64(X87Sqrt(e.YY * e.XX) * n), nc);
    case 2: {  // Rings
      const L s = X87Sqrt(e.R) + X87Sqrt(n);
      return Reduce(Round64(s * s), nc);
    }
    case 3: {  // Psycho
      const L prod = e.XX * e.YY;
      return RoundedRemainder((prod * prod) / static_cast<L>(NPlus1(e.n)), nc);
    }
    case 4:  // Parquet
      return Reduce(Round64(e.YY) ^ Round64(e.XX), nc);
    case 5:  // Mixed
      return Reduce(Round64(e.R * n) ^ Round64(e.YY * e.XX), nc);
    case 6: {  // Pimples: the square of the count wraps in 32 bits
      const auto nn = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.n) * static_cast<std::uint32_t>(e.n));
      return RoundedRemainder(std::fabs((X87Sin(e.x) * X87Cos(e.y)) * static_cast<L>(nn)), nc);
    }
    case 7:  // Tiles: the coordinates are rounded with their signs
      return Reduce(Abs64((static_cast<std::int64_t>(e.n) ^ Round64(e.x)) ^ Round64(e.y)), nc);
    case 8: {  // Waves
      const L r = e.XX + e.YY;
      return Reduce(Abs64(Round64(X87Cos(e.YY) * n) ^ Round64(r * X87Sin(e.XX))), nc);
    }
    case 9:  // Strings
      return RoundedRemainder(std::fabs(X87Cos(e.x) * (n * e.R) / (std::fabs(X87Sin(e.y)) + p.MinModulus)), nc);
    case 10:  // Craters
      return Reduce(Abs64((Round64(e.R) ^ static_cast<std::int64_t>(e.n)) ^
                          Round64(((X87Sin(e.x) * X87Cos(e.y)) * e.R) * n)),
                    nc);
    case 11:  // Peacock
      return Reduce(Round64(std::fabs(((e.R * e.R) * X87Sin(e.x)) * X87Cos(e.y))), nc);
    case 12: {  // Check
      const L k = static_cast<L>(Round64(std::fabs(e.x)) ^ Round64(std::fabs(e.y)));
      return Reduce(Round64(std::fabs(e.R * ((X87Sin(k) * X87Cos(k)) * n))), nc);
    }
    case 13:  // Splinters
      return Reduce(Abs64(Round64(e.R) ^ Round64((X87Sin(n) * e.YY) / (std::fabs(X87Cos(n) * e.XX) + p.Epsilon))),
                    nc);
    case 14:  // Bulges
      return Reduce(Abs64(Round64(std::fabs((n - e.R) * e.y)) ^ Round64(std::fabs((e.XX - e.YY) * e.x))), nc);
    case 15: {  // Arcs
      const L d = e.XX - e.YY;
      return Reduce(Round64(std::fabs(X87Sin(d) * n + X87Cos(d) * e.R)), nc);
    }
    case 16: {  // Holes
      const L s = X87Sin(e.x);
      const L c = X87Cos(e.y);
      return Reduce(Round64(X87Sqrt(s * s + c * c) * n), nc);
    }
    case 17: {  // Network: exclusive-or of 32-bit values
      const std::int32_t k = Low32(Round64(1.0L / std::fabs(X87Cos(e.x) + p.Epsilon))) ^
                             Low32(Round64(1.0L / std::fabs(X87Sin(e.y) + p.Epsilon)));
      return Reduce(Round64(std::fabs((n - e.R) * X87Sqrt(std::fabs(static_cast<L>(k))))), nc);
    }
    case 18:  // Pleats
      return Reduce(Round64(e.R * std::fabs(X87Sin(X87Cos(e.y) * e.x)) + n), nc);
    case 19: {  // Thorns: the second quotient divides the modulus rounded to a double
      const auto r2 = static_cast<L>(static_cast<double>(e.R));
      const std::int32_t k = (e.n ^ Low32(Round64(e.R / (std::fabs(e.x) + 1)))) ^
                             Low32(Round64(r2 / (std::fabs(e.y) + 1)));
      return Reduce(k, nc);
    }
    case 20: {  // Parabolas
      const L m = static_cast<L>(NPlus1(e.n));
      return Reduce(Round64(std::fabs(((m + e.R) / X87Sqrt(m)) * X87RoundInt(X87Sqrt(std::fabs(e.XX - e.YY))))), nc);
    }
    case 21:  // Shells
      return Reduce(Abs64((static_cast<std::int64_t>(e.n) ^ Round64(X87Sin(e.XX) * e.YY)) ^
                          Round64(X87Cos(e.YY) * e.XX)),
                    nc);
    case 22: {  // Circles: the count enters by exclusive-or
      const L r = e.XX + e.YY;
      const std::int32_t k = (Low32(Round64(r)) ^ Low32(Round64(std::fabs(e.XX - e.YY)))) ^ e.n;
      return Reduce(k, nc);
    }
    case 23:  // Cushions
      return Reduce(Round64(std::fabs((X87Sin(e.XX) + X87Cos(e.YY)) * (e.R + n))), nc);
    case 24: {  // Jags
      const L rr = e.R * e.R;
      const std::int64_t a = Round64(rr / (e.XX + 1));
      const std::int64_t b = Round64(rr / (e.YY + 1));
      // b is never negative except as the indefinite value; -1 would trap on the smallest a.
      const std::int64_t rem = (b == 0 || b == -1) ? 0 : a % b;
      return Reduce(Abs64(rem), nc);
    }
    case 25:  // Notches, rounded to nearest
      return Reduce(Abs64(Round64(X87YLog2X(e.R, e.R) * Frac(e.x) * Frac(e.y))), nc);
    case 26:  // Grain, rounded to nearest
      return Reduce(Round64(std::fabs(std::trunc(e.R) * Frac(e.R))), nc);
    case 27: {  // Mussels: the magnitude is taken before the count is added
      const std::int64_t k = static_cast<std::int64_t>(Low32(Round64(X87Sin(e.x) * e.YY))) ^
                             Round64(X87Cos(e.y) * e.XX);
      return Reduce(Add64(e.n, Abs64(k)), nc);
    }
    case 28: {  // Fourfold
      const std::int32_t quarter = nc >> 2;
      const bool right = e.x > 0;
      const bool upper = e.y > 0;
      if (right) return upper ? 0 : quarter;
      return upper ? (nc >> 1) : 3 * quarter;
    }
    case 29:  // Normed
      if (p.MaxIter == 0) return nc - 1;
      return Low32(Round64((n / static_cast<L>(p.MaxIter)) * static_cast<L>(nc)));
    default:
      return 0;
  }
}

}  // namespace qv32::fixed
