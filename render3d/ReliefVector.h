#pragma once
// The vector operations of the relief renderer on the X, Y and Z of TVector4 (W is carried
// along from the first operand), worked in double and stored back as Singles.
#include <cmath>
#include <cstdint>
#include <limits>

#include "render3d/ReliefTypes.h"

namespace qv32::relief {

inline double Dot(const TVector4& a, const TVector4& b) {
  return double{a.X} * b.X + double{a.Y} * b.Y + double{a.Z} * b.Z;
}
inline TVector4 Add(const TVector4& a, const TVector4& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W}; }
inline TVector4 Sub(const TVector4& a, const TVector4& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, a.W}; }
inline TVector4 Negate(const TVector4& a) { return {-a.X, -a.Y, -a.Z, a.W}; }
inline double Length(const TVector4& a) { return std::sqrt(Dot(a, a)); }
inline TVector4 Scale(const TVector4& a, double f) {
  return {static_cast<float>(a.X * f), static_cast<float>(a.Y * f), static_cast<float>(a.Z * f), a.W};
}
inline TVector4 MulComponents(const TVector4& a, const TVector4& b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z, a.W}; }
// The zero vector stays zero.
inline TVector4 Normalize(const TVector4& a) {
  const double len = Length(a);
  return len == 0.0 ? a : Scale(a, 1.0 / len);
}
// 0.5 when either vector has no length: an unlit normal gets half the light.
inline double CosAngle(const TVector4& a, const TVector4& b) {
  const double root = std::sqrt(Dot(a, a) * Dot(b, b));
  return root == 0.0 ? 0.5 : Dot(a, b) / root;
}

// Exact products for the small integral exponents the light focus normally takes.
inline double Power(double base, double exponent) {
  if (exponent == std::floor(exponent) && std::fabs(exponent) < 2147483647.0) {
    const auto n = static_cast<std::int32_t>(exponent);
    switch (n) {
      case 1: return base;
      case 2: return base * base;
      case 3: return base * base * base;
      case 4: { const double s = base * base; return s * s; }
      case 5: { const double s = base * base; return s * s * base; }
      case 6: { const double s = base * base; return s * s * s; }
      case 7: { const double s = base * base; return s * s * s * base; }
      case 8: { const double s = base * base; const double q = s * s; return q * q; }
      case 9: { const double s = base * base; const double q = s * s; return q * q * base; }
      default: {
        // Integer power by squaring; a negative exponent is the reciprocal.
        std::uint32_t e = n < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(n)) : static_cast<std::uint32_t>(n);
        double result = 1.0;
        double b = base;
        while (e != 0) {
          if ((e & 1u) != 0) result *= b;
          b *= b;
          e >>= 1;
        }
        return n < 0 ? 1.0 / result : result;
      }
    }
  }
  return std::pow(base, exponent);
}

// Round to nearest, ties to even (the default rounding of the floating-point unit).
inline double RoundEven(double v) { return std::nearbyint(v); }

// The rounded value as a 32-bit integer; false for NaN and values outside the range, which no
// pixel, voxel or depth can take.
inline bool RoundToInt(double v, std::int32_t& out) {
  const double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

// Rounded and saturated into the 32-bit range; NaN gives `fallback`.
inline std::int32_t RoundSat(double v, std::int32_t fallback = 0) {
  if (std::isnan(v)) return fallback;
  const double r = std::nearbyint(v);
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace qv32::relief
