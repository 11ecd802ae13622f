#pragma once
// Inline bodies of the hot Calc256 operations (included by numerics/Calc256.h only).
//
// The numbers are stored as 32-bit words, most significant first; the code computes on 64-bit
// limbs, least significant first (limb k = words 2*(n-1-k) and 2*(n-1-k)+1), with
// unsigned __int128 for carries and products. Every result is bit-identical to the word loops
// of the reference method (tests/numerics/test_calc256*.cpp check them against GMP).
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "numerics/Calc256.h"

// x86-64 gets hand-scheduled paths (carry intrinsics, a few asm blocks); everything else, or a
// build with -DQV32_CALC256_PORTABLE, gets portable C++ with unsigned __int128. Both give the
// same bits.
#if defined(__x86_64__) && !defined(QV32_CALC256_PORTABLE)
#define QV32_CALC256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define QV32_CALC256_X86 0
#endif

// The hot paths must inline into the kernels' loops; GCC's -O2 heuristics would not inline the
// products on their own.
#define QV32_CALC_INLINE [[gnu::always_inline]] inline

namespace qv32::calc256_detail {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;  // GCC/Clang extension

// The processor offers MULX (BMI2) and ADCX/ADOX (ADX): the 256-bit product then uses them.
// Chosen by Calc256SelectProductPath() in the start-up routine; until then (and on other
// processors) the plain x86-64 code runs, which gives the same bits. Constant-initialised, so
// no global constructor decides it; not const, so that the tests can run every path.
inline bool DetectMulxAdx() noexcept {
#if QV32_CALC256_X86
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & (1u << 8)) != 0 && (ebx & (1u << 19)) != 0;  // BMI2, ADX
#else
  return false;
#endif
}
constinit inline bool gUseMulxAdx = false;

}  // namespace qv32::calc256_detail

namespace qv32 {

// The processor's path for the 256-bit product: MULX/ADX where the processor has them.
inline bool Calc256ProcessorHasMulxAdx() noexcept { return calc256_detail::DetectMulxAdx(); }
inline void Calc256SelectProductPath(bool useMulxAdx) noexcept { calc256_detail::gUseMulxAdx = useMulxAdx; }
inline bool Calc256UsesMulxAdx() noexcept { return calc256_detail::gUseMulxAdx; }
inline void Calc256SelectProductPath() noexcept { Calc256SelectProductPath(Calc256ProcessorHasMulxAdx()); }

}  // namespace qv32

namespace qv32::calc256_detail {

static_assert(std::endian::native == std::endian::little,
              "the limb loads below assume a little-endian machine");

// Limb k of a W-word number: words W-2-2k (high half) and W-1-2k (low half). In memory the
// two words lie high half first, so an 8-byte load needs its halves swapped.
template <std::size_t W>
QV32_CALC_INLINE void Load(const std::array<std::uint32_t, W>& a, u64 (&l)[W / 2]) noexcept {
  constexpr std::size_t N = W / 2;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) {
    u64 v;
    std::memcpy(&v, a.data() + (W - 2 - 2 * k), sizeof v);
    l[k] = std::rotl(v, 32);
  }
}

template <std::size_t W>
QV32_CALC_INLINE void Store(std::array<std::uint32_t, W>& a, const u64 (&l)[W / 2]) noexcept {
  constexpr std::size_t N = W / 2;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) {
    const u64 v = std::rotl(l[k], 32);
    std::memcpy(a.data() + (W - 2 - 2 * k), &v, sizeof v);
  }
}

// r := a + b + carry, returns the carry out (add/adc on x86-64).
QV32_CALC_INLINE unsigned char AddC(unsigned char c, u64 a, u64 b, u64& r) noexcept {
#if QV32_CALC256_X86
  unsigned long long t;
  c = _addcarry_u64(c, a, b, &t);
  r = t;
  return c;
#else
  const u128 s = static_cast<u128>(a) + b + c;
  r = static_cast<u64>(s);
  return static_cast<unsigned char>(s >> 64);
#endif
}

// r := a - b - borrow, returns the borrow out (sub/sbb on x86-64).
QV32_CALC_INLINE unsigned char SubB(unsigned char c, u64 a, u64 b, u64& r) noexcept {
#if QV32_CALC256_X86
  unsigned long long t;
  c = _subborrow_u64(c, a, b, &t);
  r = t;
  return c;
#else
  const u128 d = static_cast<u128>(a) - b - c;
  r = static_cast<u64>(d);
  return static_cast<unsigned char>((d >> 64) & 1u);
#endif
}

// x := x + y (mod 2^(64N)).
template <std::size_t N>
QV32_CALC_INLINE void AddL(u64 (&x)[N], const u64 (&y)[N]) noexcept {
  unsigned char c = 0;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) c = AddC(c, x[k], y[k], x[k]);
}

// x := x - y (mod 2^(64N)).
template <std::size_t N>
QV32_CALC_INLINE void SubL(u64 (&x)[N], const u64 (&y)[N]) noexcept {
  unsigned char c = 0;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) c = SubB(c, x[k], y[k], x[k]);
}

// Branch-free conditional negation: m is 0 (unchanged) or all ones: x := (x ^ m) - m, which is
// ~x + 1 = -x for m all ones.
template <std::size_t N>
QV32_CALC_INLINE void CondNegL(u64 (&x)[N], u64 m) noexcept {
#if QV32_CALC256_X86
  // One xor per limb, then one sub/sbb chain: written out, because the compiler otherwise
  // schedules other flag-setting instructions into the borrow chain. The limbs are early-
  // clobber operands: m must never share a register with a limb (the compiler would do so when
  // it can prove them equal, e.g. both -1).
  if constexpr (N == 4) {
    __asm__(
        "xorq %[m], %[x0]\n\txorq %[m], %[x1]\n\txorq %[m], %[x2]\n\txorq %[m], %[x3]\n\t"
        "subq %[m], %[x0]\n\tsbbq %[m], %[x1]\n\tsbbq %[m], %[x2]\n\tsbbq %[m], %[x3]"
        : [x0] "+&r"(x[0]), [x1] "+&r"(x[1]), [x2] "+&r"(x[2]), [x3] "+&r"(x[3])
        : [m] "r"(m)
        : "cc");
    return;
  } else if constexpr (N == 2) {
    __asm__("xorq %[m], %[x0]\n\txorq %[m], %[x1]\n\tsubq %[m], %[x0]\n\tsbbq %[m], %[x1]"
            : [x0] "+&r"(x[0]), [x1] "+&r"(x[1])
            : [m] "r"(m)
            : "cc");
    return;
  }
#endif
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) x[k] ^= m;
  unsigned char c = 0;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) c = SubB(c, x[k], m, x[k]);
}

// All ones when the sign bit of x is set, else 0.
template <std::size_t N>
QV32_CALC_INLINE u64 SignMask(const u64 (&x)[N]) noexcept {
  return static_cast<u64>(-static_cast<std::int64_t>(x[N - 1] >> 63));
}

// Full product p (2N limbs) of the unsigned N-limb magnitudes a and b (schoolbook, all partial
// products: the result needs the exact carries into its lowest kept bit).
template <std::size_t N>
QV32_CALC_INLINE void MulFull(const u64 (&a)[N], const u64 (&b)[N], u64 (&p)[2 * N]) noexcept {
  {
    u64 c = 0;
#pragma GCC unroll 8
    for (std::size_t j = 0; j < N; ++j) {
      const u128 t = static_cast<u128>(a[0]) * b[j] + c;
      p[j] = static_cast<u64>(t);
      c = static_cast<u64>(t >> 64);
    }
    p[N] = c;
  }
#pragma GCC unroll 8
  for (std::size_t i = 1; i < N; ++i) {
    u64 c = 0;
#pragma GCC unroll 8
    for (std::size_t j = 0; j < N; ++j) {
      const u128 t = static_cast<u128>(a[i]) * b[j] + p[i + j] + c;
      p[i + j] = static_cast<u64>(t);
      c = static_cast<u64>(t >> 64);
    }
    p[i + N] = c;
  }
}

// Result limbs r[k] = bits (64k + shift) .. of the product p, i.e. p >> (64*base + 48) cut to N
// limbs: 256 bits: base 3 (bit 240 = limb 3, bit 48); 128 bits: base 1 (bit 112 = limb 1, bit 48).
template <std::size_t N>
QV32_CALC_INLINE void TakeProduct(const u64 (&p)[2 * N], u64 (&r)[N]) noexcept {
  constexpr std::size_t base = N - 1;
#pragma GCC unroll 8
  for (std::size_t k = 0; k < N; ++k) {
    r[k] = (p[base + k] >> 48) | (p[base + k + 1] << 16);
  }
}

// ---- fast products (column-wise, "Comba") --------------------------------------------------
//
// A 192-bit column accumulator (c0 + c1 2^64 + c2 2^128) collects the partial products
// x_i y_j of one limb position i + j; Shift hands out its low limb and moves to the next column.
struct Acc {
  u64 c0 = 0, c1 = 0, c2 = 0;
};

QV32_CALC_INLINE void MulAdd(Acc& a, u64 x, u64 y) noexcept {
  const u128 p = static_cast<u128>(x) * y;
  unsigned char c = AddC(0, a.c0, static_cast<u64>(p), a.c0);
  c = AddC(c, a.c1, static_cast<u64>(p >> 64), a.c1);
  AddC(c, a.c2, 0, a.c2);
}

// a := x y (the first product of a column accumulator).
QV32_CALC_INLINE void MulSet(Acc& a, u64 x, u64 y) noexcept {
  const u128 p = static_cast<u128>(x) * y;
  a.c0 = static_cast<u64>(p);
  a.c1 = static_cast<u64>(p >> 64);
  a.c2 = 0;
}

// Bits s..s+63 of the 128-bit number hi:lo (0 < s < 64): one shrd.
QV32_CALC_INLINE u64 Funnel(u64 lo, u64 hi, unsigned s) noexcept {
  return static_cast<u64>(((static_cast<u128>(hi) << 64) | lo) >> s);
}

// a += 2 x y (the symmetric products of a square).
QV32_CALC_INLINE void MulAdd2(Acc& a, u64 x, u64 y) noexcept {
  const u128 p = static_cast<u128>(x) * y;
  u64 lo = static_cast<u64>(p);
  u64 hi = static_cast<u64>(p >> 64);
  a.c2 += hi >> 63;
  hi = (hi << 1) | (lo >> 63);
  lo <<= 1;
  unsigned char c = AddC(0, a.c0, lo, a.c0);
  c = AddC(c, a.c1, hi, a.c1);
  AddC(c, a.c2, 0, a.c2);
}

QV32_CALC_INLINE u64 Shift(Acc& a) noexcept {
  const u64 r = a.c0;
  a.c0 = a.c1;
  a.c1 = a.c2;
  a.c2 = 0;
  return r;
}

// The result limbs: bits 240.. of the product (limb 3, bit 48 onward) of the 256-bit
// magnitudes, or bits 112.. (limb 1, bit 48 onward) of the 128-bit ones.
QV32_CALC_INLINE void Take4(u64 p3, u64 p4, u64 p5, u64 p6, u64 p7, u64 (&r)[4]) noexcept {
  r[0] = Funnel(p3, p4, 48);
  r[1] = Funnel(p4, p5, 48);
  r[2] = Funnel(p5, p6, 48);
  r[3] = Funnel(p6, p7, 48);
}

// Shortcut of the 256-bit products, exact by this argument: write the product of the
// magnitudes as P = H + L, where L = x0 y0 + (x0 y1 + x1 y0) 2^64 holds the partial products of
// limb positions 0 and 1 and H all the others (a multiple of 2^128). L < 2^128 + 2^194 - 2^129
// < 2^194. The result is floor(P / 2^240) = floor(H / 2^240) + [(H mod 2^240) + L >= 2^240].
// When any of the bits 194..239 of H (bits 2..47 of its limb 3) is 0, H mod 2^240 <=
// 2^240 - 1 - 2^194, so (H mod 2^240) + L < 2^240 and the result is floor(H / 2^240): computed
// without L. Only when those 46 bits are all 1 (chance 2^-46 for random operands) does L
// decide, and the product is computed in full.
QV32_CALC_INLINE bool LowProductsMayCarry(u64 h3) noexcept {
  return (~h3 & 0x0000FFFFFFFFFFFCull) == 0;
}

// The cold paths recompute the whole product from the untouched operands (nothing has been
// stored yet), so the fast path need not keep its magnitudes in memory.
template <std::size_t W>
void MulPlain(std::array<std::uint32_t, W>& a, const std::array<std::uint32_t, W>& b) noexcept;

[[gnu::noinline, gnu::cold]] inline void Mul256Exact(
    std::array<std::uint32_t, 8>& a, const std::array<std::uint32_t, 8>& b) noexcept {
  MulPlain(a, b);
}

[[gnu::noinline, gnu::cold]] inline void Sqr256Exact(std::array<std::uint32_t, 8>& a) noexcept {
  const std::array<std::uint32_t, 8> b = a;
  MulPlain(a, b);
}

// False when the shortcut cannot decide (the caller then computes the product in full).
QV32_CALC_INLINE bool Mul4(const u64 (&x)[4], const u64 (&y)[4], u64 (&r)[4]) noexcept {
#if QV32_CALC256_X86
  if (gUseMulxAdx) {
    // The same 13 partial products row by row: MULX leaves the flags alone, ADCX adds the low
    // halves along the carry flag and ADOX the high halves along the overflow flag, two
    // independent carry chains; "xor z, z" clears both flags (and z) before each row. The sum
    // of the products taken so far stays below 2^(64 (row + 5)), so no row's last carry is lost.
    u64 t2, t3, t4, t5, t6, t7, lo, hi, z;
    __asm__(
        // row 0 (x0): y2 at position 2, y3 at 3
        "movq %[x0], %%rdx\n\t"
        "mulxq %[y2], %[t2], %[t3]\n\t"
        "mulxq %[y3], %[lo], %[t4]\n\t"
        "addq %[lo], %[t3]\n\t"
        "adcq $0, %[t4]\n\t"
        // row 1 (x1): y1..y3 at positions 2..4
        "xorl %k[z], %k[z]\n\t"
        "movq %[x1], %%rdx\n\t"
        "mulxq %[y1], %[lo], %[hi]\n\tadcxq %[lo], %[t2]\n\tadoxq %[hi], %[t3]\n\t"
        "mulxq %[y2], %[lo], %[hi]\n\tadcxq %[lo], %[t3]\n\tadoxq %[hi], %[t4]\n\t"
        "mulxq %[y3], %[lo], %[t5]\n\tadcxq %[lo], %[t4]\n\tadoxq %[z], %[t5]\n\t"
        "adcxq %[z], %[t5]\n\t"
        // row 2 (x2): y0..y3 at positions 2..5
        "xorl %k[z], %k[z]\n\t"
        "movq %[x2], %%rdx\n\t"
        "mulxq %[y0], %[lo], %[hi]\n\tadcxq %[lo], %[t2]\n\tadoxq %[hi], %[t3]\n\t"
        "mulxq %[y1], %[lo], %[hi]\n\tadcxq %[lo], %[t3]\n\tadoxq %[hi], %[t4]\n\t"
        "mulxq %[y2], %[lo], %[hi]\n\tadcxq %[lo], %[t4]\n\tadoxq %[hi], %[t5]\n\t"
        "mulxq %[y3], %[lo], %[t6]\n\tadcxq %[lo], %[t5]\n\tadoxq %[z], %[t6]\n\t"
        "adcxq %[z], %[t6]\n\t"
        // row 3 (x3): y0..y3 at positions 3..6
        "xorl %k[z], %k[z]\n\t"
        "movq %[x3], %%rdx\n\t"
        "mulxq %[y0], %[lo], %[hi]\n\tadcxq %[lo], %[t3]\n\tadoxq %[hi], %[t4]\n\t"
        "mulxq %[y1], %[lo], %[hi]\n\tadcxq %[lo], %[t4]\n\tadoxq %[hi], %[t5]\n\t"
        "mulxq %[y2], %[lo], %[hi]\n\tadcxq %[lo], %[t5]\n\tadoxq %[hi], %[t6]\n\t"
        "mulxq %[y3], %[lo], %[t7]\n\tadcxq %[lo], %[t6]\n\tadoxq %[z], %[t7]\n\t"
        "adcxq %[z], %[t7]"
        : [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4), [t5] "=&r"(t5), [t6] "=&r"(t6),
          [t7] "=&r"(t7), [lo] "=&r"(lo), [hi] "=&r"(hi), [z] "=&r"(z)
        : [x0] "rm"(x[0]), [x1] "rm"(x[1]), [x2] "rm"(x[2]), [x3] "rm"(x[3]), [y0] "rm"(y[0]),
          [y1] "rm"(y[1]), [y2] "rm"(y[2]), [y3] "rm"(y[3])
        : "rdx", "cc");
    Take4(t3, t4, t5, t6, t7, r);
    return !LowProductsMayCarry(t3);
  }
  // The same 13 partial products and column sums as the C code below, with the register use
  // written out: the column accumulator rotates through A, B, C and then through the registers
  // of x0 and x1 once those are no longer needed.
  u64 x0 = x[0], x1 = x[1];
  u64 A, B, C;
  // clang-format off
#define QV32_MULADD(xi, yj, lo, mid, hi)                                                   \
  "movq %[" #xi "], %%rax\n\tmulq %[" #yj "]\n\taddq %%rax, %[" #lo "]\n\tadcq %%rdx, %[" #mid \
  "]\n\tadcq $0, %[" #hi "]\n\t"
  __asm__(
      // limb position 2 into (A, B, C)
      "movq %[x0], %%rax\n\tmulq %[y2]\n\tmovq %%rax, %[A]\n\tmovq %%rdx, %[B]\n\t"
      "xorl %k[C], %k[C]\n\t"
      QV32_MULADD(x1, y1, A, B, C)
      QV32_MULADD(x2, y0, A, B, C)
      // position 3 into (B, C, A)
      "xorl %k[A], %k[A]\n\t"
      QV32_MULADD(x0, y3, B, C, A)
      QV32_MULADD(x1, y2, B, C, A)
      QV32_MULADD(x2, y1, B, C, A)
      QV32_MULADD(x3, y0, B, C, A)
      // position 4 into (C, A, x0): x0 is no longer needed
      "xorl %k[x0], %k[x0]\n\t"
      QV32_MULADD(x1, y3, C, A, x0)
      QV32_MULADD(x2, y2, C, A, x0)
      QV32_MULADD(x3, y1, C, A, x0)
      // position 5 into (A, x0, x1)
      "xorl %k[x1], %k[x1]\n\t"
      QV32_MULADD(x2, y3, A, x0, x1)
      QV32_MULADD(x3, y2, A, x0, x1)
      // position 6 into (x0, x1): the product is below 2^512, nothing leaves x1
      "movq %[x3], %%rax\n\tmulq %[y3]\n\taddq %%rax, %[x0]\n\tadcq %%rdx, %[x1]"
      : [A] "=&r"(A), [B] "=&r"(B), [C] "=&r"(C), [x0] "+&r"(x0), [x1] "+&r"(x1)
      : [x2] "r"(x[2]), [x3] "r"(x[3]), [y0] "rm"(y[0]), [y1] "rm"(y[1]), [y2] "rm"(y[2]),
        [y3] "rm"(y[3])
      : "rax", "rdx", "cc");
#undef QV32_MULADD
  // clang-format on
  // Limbs 3..7 of H: B, C, A, x0, x1.
  Take4(B, C, A, x0, x1, r);
  return !LowProductsMayCarry(B);
#else
  Acc a;
  MulSet(a, x[0], y[2]);  // limb position 2 (positions 0 and 1 are L, see above)
  MulAdd(a, x[1], y[1]);
  MulAdd(a, x[2], y[0]);
  Shift(a);
  MulAdd(a, x[0], y[3]);  // 3
  MulAdd(a, x[1], y[2]);
  MulAdd(a, x[2], y[1]);
  MulAdd(a, x[3], y[0]);
  const u64 h3 = Shift(a);
  MulAdd(a, x[1], y[3]);  // 4
  MulAdd(a, x[2], y[2]);
  MulAdd(a, x[3], y[1]);
  const u64 h4 = Shift(a);
  MulAdd(a, x[2], y[3]);  // 5
  MulAdd(a, x[3], y[2]);
  const u64 h5 = Shift(a);
  MulAdd(a, x[3], y[3]);  // 6
  const u64 h6 = Shift(a);
  const u64 h7 = a.c0;
  Take4(h3, h4, h5, h6, h7, r);
  return !LowProductsMayCarry(h3);
#endif
}

QV32_CALC_INLINE bool Sqr4(const u64 (&x)[4], u64 (&r)[4]) noexcept {
#if QV32_CALC256_X86
  // With MULX/ADX the 13 products of the multiplication beat the 10 of the square, whose
  // doubling needs the single carry flag.
  if (gUseMulxAdx) return Mul4(x, x, r);
#endif
  Acc a;
  MulSet(a, x[1], x[1]);  // limb position 2 (0 and 1 are L, as in Mul4)
  MulAdd2(a, x[0], x[2]);
  Shift(a);
  MulAdd2(a, x[0], x[3]);  // 3
  MulAdd2(a, x[1], x[2]);
  const u64 h3 = Shift(a);
  MulAdd2(a, x[1], x[3]);  // 4
  MulAdd(a, x[2], x[2]);
  const u64 h4 = Shift(a);
  MulAdd2(a, x[2], x[3]);  // 5
  const u64 h5 = Shift(a);
  MulAdd(a, x[3], x[3]);  // 6
  const u64 h6 = Shift(a);
  const u64 h7 = a.c0;
  Take4(h3, h4, h5, h6, h7, r);
  return !LowProductsMayCarry(h3);
}

// 128 bits: all four partial products (x0 y0 reaches bit 127, above the kept bit 112). The
// magnitudes are at most 2^127, so x1, y1 <= 2^63 and the sums below cannot overflow.
QV32_CALC_INLINE void Mul2(const u64 (&x)[2], const u64 (&y)[2], u64 (&r)[2]) noexcept {
#if QV32_CALC256_X86
  // As the C code below: of x0 y0 only the high half is needed (its low half is limb 0 alone,
  // nothing is added to it, so it carries nothing).
  u64 A, B, C;
  // clang-format off
  __asm__(
      "movq %[x0], %%rax\n\tmulq %[y0]\n\tmovq %%rdx, %[A]\n\t"
      "xorl %k[B], %k[B]\n\txorl %k[C], %k[C]\n\t"
      "movq %[x0], %%rax\n\tmulq %[y1]\n\taddq %%rax, %[A]\n\tadcq %%rdx, %[B]\n\tadcq $0, %[C]\n\t"
      "movq %[x1], %%rax\n\tmulq %[y0]\n\taddq %%rax, %[A]\n\tadcq %%rdx, %[B]\n\tadcq $0, %[C]\n\t"
      "movq %[x1], %%rax\n\tmulq %[y1]\n\taddq %%rax, %[B]\n\tadcq %%rdx, %[C]"
      : [A] "=&r"(A), [B] "=&r"(B), [C] "=&r"(C)
      : [x0] "r"(x[0]), [x1] "r"(x[1]), [y0] "rm"(y[0]), [y1] "rm"(y[1])
      : "rax", "rdx", "cc");
  // clang-format on
  // Limbs 1, 2, 3 of the product: A, B, C.
  r[0] = Funnel(A, B, 48);
  r[1] = Funnel(B, C, 48);
#else
  Acc a;
  MulSet(a, x[0], y[0]);
  Shift(a);
  MulAdd(a, x[0], y[1]);
  MulAdd(a, x[1], y[0]);
  const u64 p1 = Shift(a);
  MulAdd(a, x[1], y[1]);
  r[0] = Funnel(p1, a.c0, 48);
  r[1] = Funnel(a.c0, a.c1, 48);
#endif
}

QV32_CALC_INLINE void Sqr2(const u64 (&x)[2], u64 (&r)[2]) noexcept {
  const u128 lo = static_cast<u128>(x[0]) * x[0];
  const u128 m = static_cast<u128>(x[0]) * x[1];  // taken twice
  const u128 hi = static_cast<u128>(x[1]) * x[1];
  const u128 t = (lo >> 64) + static_cast<u64>(m) + static_cast<u64>(m);
  const u128 u = hi + (m >> 64) + (m >> 64) + (t >> 64);
  const u64 p1 = static_cast<u64>(t);
  const u64 p2 = static_cast<u64>(u);
  const u64 p3 = static_cast<u64>(u >> 64);
  r[0] = Funnel(p1, p2, 48);
  r[1] = Funnel(p2, p3, 48);
}

template <std::size_t W>
QV32_CALC_INLINE void MulImpl(std::array<std::uint32_t, W>& a,
                              const std::array<std::uint32_t, W>& b) noexcept {
  constexpr std::size_t N = W / 2;
  u64 x[N], y[N];
  Load(a, x);
  Load(b, y);  // copies B first: a and b may be the same variable
  const u64 mx = SignMask(x);
  const u64 my = SignMask(y);
  CondNegL(x, mx);
  CondNegL(y, my);
  u64 r[N];
  if constexpr (N == 4) {
    if (!Mul4(x, y, r)) [[unlikely]] {
      Mul256Exact(a, b);
      return;
    }
  } else {
    Mul2(x, y, r);
  }
  CondNegL(r, mx ^ my);
  Store(a, r);
}

template <std::size_t W>
QV32_CALC_INLINE void SqrImpl(std::array<std::uint32_t, W>& a) noexcept {
  constexpr std::size_t N = W / 2;
  u64 x[N];
  Load(a, x);
  CondNegL(x, SignMask(x));
  u64 r[N];
  if constexpr (N == 4) {
    if (!Sqr4(x, r)) [[unlikely]] {
      Sqr256Exact(a);
      return;
    }
  } else {
    Sqr2(x, r);
  }
  Store(a, r);  // the sign of a square is positive: A xor A = 0
}

// The plain product (all partial products, then the bits taken): the cold paths above.
template <std::size_t W>
inline void MulPlain(std::array<std::uint32_t, W>& a,
                     const std::array<std::uint32_t, W>& b) noexcept {
  constexpr std::size_t N = W / 2;
  u64 x[N], y[N];
  Load(a, x);
  Load(b, y);
  const u64 mx = SignMask(x);
  const u64 my = SignMask(y);
  CondNegL(x, mx);
  CondNegL(y, my);
  u64 p[2 * N];
  MulFull(x, y, p);
  u64 r[N];
  TakeProduct(p, r);
  CondNegL(r, mx ^ my);
  Store(a, r);
}

template <std::size_t W>
QV32_CALC_INLINE std::int32_t CompareImpl(const std::array<std::uint32_t, W>& a,
                                          const std::array<std::uint32_t, W>& b) noexcept {
  constexpr std::size_t N = W / 2;
  u64 x[N], y[N];
  Load(a, x);
  Load(b, y);
  // Top limb signed (word 0 signed, word 1 unsigned is the same order), then unsigned.
  const auto xt = static_cast<std::int64_t>(x[N - 1]);
  const auto yt = static_cast<std::int64_t>(y[N - 1]);
  if (xt != yt) return xt < yt ? -1 : 1;
  for (std::size_t k = N - 1; k-- > 0;) {
    if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
  }
  return 0;
}

template <std::size_t W>
QV32_CALC_INLINE void ShlNImpl(std::array<std::uint32_t, W>& a, std::int32_t n) noexcept {
  const unsigned s = static_cast<unsigned>(n) & 31u;
  if (s == 0) return;  // never evaluate x >> 32
#pragma GCC unroll 8
  for (std::size_t i = 0; i + 1 < W; ++i) a[i] = (a[i] << s) | (a[i + 1] >> (32u - s));
  a[W - 1] <<= s;
}

template <std::size_t W>
QV32_CALC_INLINE void Sar1Impl(std::array<std::uint32_t, W>& a) noexcept {
#pragma GCC unroll 8
  for (std::size_t i = W - 1; i > 0; --i) a[i] = (a[i] >> 1) | (a[i - 1] << 31);
  a[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(a[0]) >> 1);
}

template <std::size_t W>
QV32_CALC_INLINE void Shl1Impl(std::array<std::uint32_t, W>& a) noexcept {
#pragma GCC unroll 8
  for (std::size_t i = 0; i + 1 < W; ++i) a[i] = (a[i] << 1) | (a[i + 1] >> 31);
  a[W - 1] <<= 1;
}

template <std::size_t W>
QV32_CALC_INLINE void AddImpl(std::array<std::uint32_t, W>& a,
                              const std::array<std::uint32_t, W>& b) noexcept {
  u64 x[W / 2], y[W / 2];
  Load(a, x);
  Load(b, y);
  AddL(x, y);
  Store(a, x);
}

template <std::size_t W>
QV32_CALC_INLINE void SubImpl(std::array<std::uint32_t, W>& a,
                              const std::array<std::uint32_t, W>& b) noexcept {
  u64 x[W / 2], y[W / 2];
  Load(a, x);
  Load(b, y);
  SubL(x, y);
  Store(a, x);
}

template <std::size_t W>
QV32_CALC_INLINE void NegImpl(std::array<std::uint32_t, W>& a) noexcept {
  u64 x[W / 2];
  Load(a, x);
  CondNegL(x, ~u64{0});
  Store(a, x);
}

template <std::size_t W>
QV32_CALC_INLINE void AbsImpl(std::array<std::uint32_t, W>& a) noexcept {
  u64 x[W / 2];
  Load(a, x);
  CondNegL(x, SignMask(x));
  Store(a, x);
}

}  // namespace qv32::calc256_detail

namespace qv32 {

// ---- TInt256 ----------------------------------------------------------------------------
QV32_CALC_INLINE void Int256Copy(TInt256& dest, const TInt256& src) noexcept { dest = src; }
QV32_CALC_INLINE void Int256Clear(TInt256& a) noexcept { a = Int256Zero; }
QV32_CALC_INLINE void Int256Neg(TInt256& a) noexcept { calc256_detail::NegImpl(a); }
QV32_CALC_INLINE void Int256Add(TInt256& a, const TInt256& b) noexcept {
  calc256_detail::AddImpl(a, b);
}
QV32_CALC_INLINE void Int256Sub(TInt256& a, const TInt256& b) noexcept {
  calc256_detail::SubImpl(a, b);
}
QV32_CALC_INLINE void Int256Shl1(TInt256& a) noexcept { calc256_detail::Shl1Impl(a); }
QV32_CALC_INLINE void Int256Sar1(TInt256& a) noexcept { calc256_detail::Sar1Impl(a); }
QV32_CALC_INLINE void Int256ShlN(TInt256& a, std::int32_t n) noexcept {
  calc256_detail::ShlNImpl(a, n);
}
QV32_CALC_INLINE void Int256Mul(TInt256& a, const TInt256& b) noexcept {
  calc256_detail::MulImpl(a, b);
}
QV32_CALC_INLINE void Int256Sqr(TInt256& a) noexcept { calc256_detail::SqrImpl(a); }
QV32_CALC_INLINE std::int32_t Int256Compare(const TInt256& a, const TInt256& b) noexcept {
  return calc256_detail::CompareImpl(a, b);
}
QV32_CALC_INLINE void Int256Abs(TInt256& a) noexcept { calc256_detail::AbsImpl(a); }

// ---- TInt128 ----------------------------------------------------------------------------
QV32_CALC_INLINE void Int128Copy(TInt128& dest, const TInt128& src) noexcept { dest = src; }
QV32_CALC_INLINE void Int128Neg(TInt128& a) noexcept { calc256_detail::NegImpl(a); }
QV32_CALC_INLINE void Int128Add(TInt128& a, const TInt128& b) noexcept {
  calc256_detail::AddImpl(a, b);
}
QV32_CALC_INLINE void Int128Sub(TInt128& a, const TInt128& b) noexcept {
  calc256_detail::SubImpl(a, b);
}
QV32_CALC_INLINE void Int128Shl1(TInt128& a) noexcept { calc256_detail::Shl1Impl(a); }
QV32_CALC_INLINE void Int128Sar1(TInt128& a) noexcept { calc256_detail::Sar1Impl(a); }
QV32_CALC_INLINE void Int128ShlN(TInt128& a, std::int32_t n) noexcept {
  calc256_detail::ShlNImpl(a, n);
}
QV32_CALC_INLINE void Int128Mul(TInt128& a, const TInt128& b) noexcept {
  calc256_detail::MulImpl(a, b);
}
QV32_CALC_INLINE void Int128Sqr(TInt128& a) noexcept { calc256_detail::SqrImpl(a); }
QV32_CALC_INLINE std::int32_t Int128Compare(const TInt128& a, const TInt128& b) noexcept {
  return calc256_detail::CompareImpl(a, b);
}
QV32_CALC_INLINE void Int128Abs(TInt128& a) noexcept { calc256_detail::AbsImpl(a); }
QV32_CALC_INLINE std::int32_t Int128Sign(const TInt128& a) noexcept {
  const auto w0 = static_cast<std::int32_t>(a[0]);
  if (w0 > 0) return 1;
  if (w0 < 0) return -1;
  return Int128Compare(a, Int128Zero);
}

}  // namespace qv32

#undef QV32_CALC_INLINE
