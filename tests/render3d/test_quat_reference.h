#pragma once
// Reference iteration of the quaternion map, written out plainly from the formulas: each power's
// real part and vector factor, components rounded to T after every step, sums in extended.
#include <cstdint>

namespace qv32::test {

struct RefQuat {
  long double a = 0, b = 0, c = 0, d = 0;
};

template <typename T>
RefQuat RoundTo(const RefQuat& q) {
  return {static_cast<T>(q.a), static_cast<T>(q.b), static_cast<T>(q.c), static_cast<T>(q.d)};
}

// One step q := q^n + c, from the rounded components; n is 2..5.
inline RefQuat RefStep(const RefQuat& q, int n, const RefQuat& k) {
  const long double aa = q.a * q.a, v2 = q.b * q.b + (q.c * q.c + q.d * q.d);
  long double re = 0, factor = 0;
  switch (n) {
    case 2:
      re = aa - q.b * q.b - q.c * q.c - q.d * q.d;
      factor = 2 * q.a;
      break;
    case 3:
      re = q.a * (aa - 3 * v2);
      factor = 3 * aa - v2;
      break;
    case 4: {
      const long double p = aa - v2;
      const long double a4 = 4 * q.a;
      return {p * p - 4 * aa * v2 + k.a, (a4 * q.b) * p + k.b, (a4 * q.c) * p + k.c, (a4 * q.d) * p + k.d};
    }
    default: {
      const long double p = aa - v2;
      const long double r = p * p - 4 * aa * v2;
      re = q.a * (r - 4 * p * v2);
      factor = r + 4 * aa * p;
      break;
    }
  }
  return {re + k.a, factor * q.b + k.b, factor * q.c + k.c, factor * q.d + k.d};
}

// 1 or 0 as the kernel of formula 1..8 answers for start value q0 and constant c (both already
// in T). Formulas 5-8 answer 1 for an escaping orbit.
template <typename T>
int RefIterate(int formula, RefQuat q0, RefQuat k, long double bailoutSquare, std::int32_t maxIterations) {
  const bool reciprocal = formula >= 5;
  const int n = reciprocal ? formula - 3 : formula + 1;
  RefQuat q = RoundTo<T>(q0);
  k = RoundTo<T>(k);
  for (std::int32_t i = 0; i < maxIterations; ++i) {
    const long double aa = q.a * q.a, bb = q.b * q.b, cc = q.c * q.c, dd = q.d * q.d;
    const long double modulus = n == 2 ? dd + cc + bb + aa : aa + bb + cc + dd;
    if (!(modulus < bailoutSquare)) return reciprocal ? 1 : 0;
    q = RoundTo<T>(RefStep(q, n, k));
  }
  return reciprocal ? 0 : 1;
}

// The reciprocal point the scans hand to formulas 5-8 (the origin maps to itself).
template <typename T>
RefQuat RefReciprocal(const RefQuat& p) {
  const T s = static_cast<T>(p.a * p.a + p.b * p.b + p.c * p.c + p.d * p.d);
  const T f = s == 0 ? static_cast<T>(100000) : static_cast<T>(1.0L / s);
  return RoundTo<T>({p.a * f, -p.b * f, -p.c * f, -p.d * f});
}

}  // namespace qv32::test
