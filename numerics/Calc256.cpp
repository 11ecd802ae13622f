// Division of the fixed-point numbers (the other operations are inline in
// Calc256Inline.h).
//
// The reference method is a restoring division of magnitudes, one quotient bit per step, whose
// result magnitude is floor(|A| * 2^240 / |B|) mod 2^256 (TInt128: floor(|A| * 2^112 / |B|)
// mod 2^128), and for B = 0 the all-ones magnitude. Here the same quotient is computed exactly
// with 64-bit limbs (Knuth's algorithm D, one 128-by-64-bit division per quotient limb); the
// tests compare it with GMP.
#include "numerics/Calc256.h"

#include "numerics/Calc256Detail.h"

namespace qv32 {
namespace {

using calc256_detail::u128;
using calc256_detail::u64;

// Quotient of (hi:lo) / d for hi < d (so the quotient fits 64 bits); r receives the remainder.
inline u64 Div128By64(u64 hi, u64 lo, u64 d, u64& r) noexcept {
#if QV32_CALC256_X86
  u64 q;
  u64 rem;
  __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  r = rem;
  return q;
#else
  const u128 n = (static_cast<u128>(hi) << 64) | lo;
  const u64 q = static_cast<u64>(n / d);
  r = static_cast<u64>(n - static_cast<u128>(q) * d);
  return q;
#endif
}

}  // namespace

namespace calc256_detail {

void DivLimbs(const u64* u, int m, const u64* v, int n, u64* q) noexcept {
  constexpr int MaxM = kDivMaxLimbs;
  if (n == 1) {
    u64 r = 0;
    for (int j = m - 1; j >= 0; --j) q[j] = Div128By64(r, u[j], v[0], r);
    return;
  }
  // Normalise so that the divisor's top bit is set.
  const int s = __builtin_clzll(v[n - 1]);
  u64 vn[MaxM];
  u64 un[MaxM + 1];
  if (s != 0) {
    for (int i = n - 1; i > 0; --i) vn[i] = (v[i] << s) | (v[i - 1] >> (64 - s));
    vn[0] = v[0] << s;
    un[m] = u[m - 1] >> (64 - s);
    for (int i = m - 1; i > 0; --i) un[i] = (u[i] << s) | (u[i - 1] >> (64 - s));
    un[0] = u[0] << s;
  } else {
    for (int i = 0; i < n; ++i) vn[i] = v[i];
    un[m] = 0;
    for (int i = 0; i < m; ++i) un[i] = u[i];
  }
  const u64 vTop = vn[n - 1];
  const u64 vNext = vn[n - 2];
  for (int j = m - n; j >= 0; --j) {
    // Estimate the quotient limb from the top two limbs of the remainder.
    u64 qhat;
    u64 rhat;
    bool rhatOverflow = false;
    if (un[j + n] >= vTop) {  // un[j+n] == vTop: the estimate would be 2^64 or more
      qhat = ~u64{0};
      const u128 rr =
          ((static_cast<u128>(un[j + n]) << 64) | un[j + n - 1]) - static_cast<u128>(qhat) * vTop;
      rhatOverflow = (rr >> 64) != 0;
      rhat = static_cast<u64>(rr);
    } else {
      qhat = Div128By64(un[j + n], un[j + n - 1], vTop, rhat);
    }
    while (!rhatOverflow &&
           static_cast<u128>(qhat) * vNext > ((static_cast<u128>(rhat) << 64) | un[j + n - 2])) {
      --qhat;
      const u64 old = rhat;
      rhat += vTop;
      rhatOverflow = rhat < old;
    }
    // Multiply and subtract.
    u64 k = 0;
    for (int i = 0; i < n; ++i) {
      const u128 p = static_cast<u128>(qhat) * vn[i] + k;
      const u64 plo = static_cast<u64>(p);
      const u64 t = un[i + j];
      un[i + j] = t - plo;
      k = static_cast<u64>(p >> 64) + (t < plo ? 1u : 0u);
    }
    const u64 top = un[j + n];
    un[j + n] = top - k;
    if (top < k) {  // subtracted too much: add the divisor back once
      --qhat;
      u64 c = 0;
      for (int i = 0; i < n; ++i) {
        const u128 sum = static_cast<u128>(un[i + j]) + vn[i] + c;
        un[i + j] = static_cast<u64>(sum);
        c = static_cast<u64>(sum >> 64);
      }
      un[j + n] += c;
    }
    q[j] = qhat;
  }
}

}  // namespace calc256_detail

namespace {

// a := a / b for W-word numbers with F = 32 * W - 16 fraction bits.
template <std::size_t W>
void DivImpl(std::array<std::uint32_t, W>& a, const std::array<std::uint32_t, W>& b) noexcept {
  using namespace calc256_detail;
  constexpr int N = static_cast<int>(W / 2);  // limbs of a number
  constexpr int M = 2 * N;                    // limbs of the shifted dividend
  u64 x[N], d[N];
  Load(a, x);
  Load(b, d);  // the divisor copy: a and b may be the same variable
  const u64 mx = SignMask(x);
  const u64 md = SignMask(d);
  CondNegL(x, mx);
  CondNegL(d, md);

  int n = N;
  while (n > 0 && d[n - 1] == 0) --n;
  u64 r[N];
  if (n == 0) {
    // Zero divisor: every step of the restoring division succeeds, all quotient bits are 1.
    for (int k = 0; k < N; ++k) r[k] = ~u64{0};
  } else {
    // Dividend |A| * 2^(64(N-1) + 48): the fraction bits are 240 = 3*64+48 or 112 = 64+48.
    u64 u[M] = {};
    for (int k = 0; k < N; ++k) {
      u[N - 1 + k] |= x[k] << 48;
      u[N + k] |= x[k] >> 16;
    }
    int m = M;
    while (m > n && u[m - 1] == 0) --m;
    u64 q[M + 1] = {};
    DivLimbs(u, m, d, n, q);
    for (int k = 0; k < N; ++k) r[k] = q[k];  // the quotient modulo 2^(64N)
  }
  CondNegL(r, mx ^ md);  // truncation toward zero
  Store(a, r);
}

}  // namespace

void Int256Div(TInt256& a, const TInt256& b) noexcept { DivImpl(a, b); }
void Int128Div(TInt128& a, const TInt128& b) noexcept { DivImpl(a, b); }

}  // namespace qv32
