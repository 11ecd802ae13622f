// The fixed-point operations checked against exact results computed here with GMP.
//
// The reference model (namespace ref) works on the signed integer N of each bit pattern
// (value = N / 2^F, F = 240 or 112) and states every operation's result directly:
//   add/sub/neg/shifts: the exact result modulo 2^256 (2^128);
//   mul: floor(|A| |B| / 2^F) mod 2^W, negated when exactly one sign bit is set;
//   div: floor(|A| 2^F / |B|) mod 2^W (all ones for B = 0), negated likewise;
//   compare: the sign of N(A) - N(B).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/numerics/FixedWordsSupport.h"
#include "numerics/Calc256.h"
#include "numerics/Calc256Detail.h"

namespace {

using qv32::TInt128;
using qv32::TInt256;

using fixed_words::FromMpz;
using fixed_words::H;
using fixed_words::Hex;
using fixed_words::Words;

namespace ref {

using fixed_words::Bits;
using fixed_words::FracBits;
using fixed_words::FromMpz;
using fixed_words::Modulus;
using fixed_words::Signed;
using fixed_words::Unsigned;

template <std::size_t W>
mpz_class Magnitude(const Words<W>& a) {
  return abs(Signed(a));  // -2^(W*32-1) has the magnitude 2^(W*32-1)
}

template <std::size_t W>
bool SignBit(const Words<W>& a) {
  return (a[0] & 0x80000000u) != 0;
}

template <std::size_t W>
Words<W> Add(const Words<W>& a, const Words<W>& b) {
  return FromMpz<W>(Signed(a) + Signed(b));
}
template <std::size_t W>
Words<W> Sub(const Words<W>& a, const Words<W>& b) {
  return FromMpz<W>(Signed(a) - Signed(b));
}
template <std::size_t W>
Words<W> Neg(const Words<W>& a) {
  return FromMpz<W>(-Signed(a));
}
template <std::size_t W>
Words<W> Abs(const Words<W>& a) {
  return FromMpz<W>(Magnitude(a));
}
template <std::size_t W>
Words<W> Shl(const Words<W>& a, unsigned n) {
  mpz_class r = Signed(a);
  mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), n);
  return FromMpz<W>(r);
}
template <std::size_t W>
Words<W> Sar1(const Words<W>& a) {
  mpz_class r = Signed(a);
  mpz_fdiv_q_2exp(r.get_mpz_t(), r.get_mpz_t(), 1);  // toward minus infinity
  return FromMpz<W>(r);
}
template <std::size_t W>
Words<W> Mul(const Words<W>& a, const Words<W>& b) {
  mpz_class p = Magnitude(a) * Magnitude(b);
  mpz_fdiv_q_2exp(p.get_mpz_t(), p.get_mpz_t(), FracBits<W>());
  mpz_fdiv_r_2exp(p.get_mpz_t(), p.get_mpz_t(), Bits<W>());
  if (SignBit(a) != SignBit(b)) p = -p;
  return FromMpz<W>(p);
}
template <std::size_t W>
Words<W> Div(const Words<W>& a, const Words<W>& b) {
  mpz_class q;
  const mpz_class d = Magnitude(b);
  if (d == 0) {
    q = Modulus<W>() - 1;  // every quotient bit is 1
  } else {
    mpz_class n = Magnitude(a);
    mpz_mul_2exp(n.get_mpz_t(), n.get_mpz_t(), FracBits<W>());
    mpz_fdiv_q(q.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    mpz_fdiv_r_2exp(q.get_mpz_t(), q.get_mpz_t(), Bits<W>());
  }
  if (SignBit(a) != SignBit(b)) q = -q;
  return FromMpz<W>(q);
}
template <std::size_t W>
std::int32_t Compare(const Words<W>& a, const Words<W>& b) {
  const int c = cmp(Signed(a), Signed(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace ref

// ---- the code under test, both widths behind one name ------------------------------------
struct Ops256 {
  static constexpr std::size_t W = 8;
  static void Add(TInt256& a, const TInt256& b) { qv32::Int256Add(a, b); }
  static void Sub(TInt256& a, const TInt256& b) { qv32::Int256Sub(a, b); }
  static void Mul(TInt256& a, const TInt256& b) { qv32::Int256Mul(a, b); }
  static void Div(TInt256& a, const TInt256& b) { qv32::Int256Div(a, b); }
  static void Sqr(TInt256& a) { qv32::Int256Sqr(a); }
  static void Neg(TInt256& a) { qv32::Int256Neg(a); }
  static void Abs(TInt256& a) { qv32::Int256Abs(a); }
  static void Shl1(TInt256& a) { qv32::Int256Shl1(a); }
  static void Sar1(TInt256& a) { qv32::Int256Sar1(a); }
  static void ShlN(TInt256& a, std::int32_t n) { qv32::Int256ShlN(a, n); }
  static std::int32_t Compare(const TInt256& a, const TInt256& b) {
    return qv32::Int256Compare(a, b);
  }
  static void Copy(TInt256& a, const TInt256& b) { qv32::Int256Copy(a, b); }
};
struct Ops128 {
  static constexpr std::size_t W = 4;
  static void Add(TInt128& a, const TInt128& b) { qv32::Int128Add(a, b); }
  static void Sub(TInt128& a, const TInt128& b) { qv32::Int128Sub(a, b); }
  static void Mul(TInt128& a, const TInt128& b) { qv32::Int128Mul(a, b); }
  static void Div(TInt128& a, const TInt128& b) { qv32::Int128Div(a, b); }
  static void Sqr(TInt128& a) { qv32::Int128Sqr(a); }
  static void Neg(TInt128& a) { qv32::Int128Neg(a); }
  static void Abs(TInt128& a) { qv32::Int128Abs(a); }
  static void Shl1(TInt128& a) { qv32::Int128Shl1(a); }
  static void Sar1(TInt128& a) { qv32::Int128Sar1(a); }
  static void ShlN(TInt128& a, std::int32_t n) { qv32::Int128ShlN(a, n); }
  static std::int32_t Compare(const TInt128& a, const TInt128& b) {
    return qv32::Int128Compare(a, b);
  }
  static void Copy(TInt128& a, const TInt128& b) { qv32::Int128Copy(a, b); }
};



// The special operands: zero, units, extremes, simple values of both signs and carries/borrows
// across every word boundary.
template <std::size_t W>
std::vector<Words<W>> SpecialValues() {
  std::vector<Words<W>> v;
  auto add = [&](const Words<W>& a) { v.push_back(a); };
  auto fromSigned = [&](const mpz_class& x) { add(ref::FromMpz<W>(x)); };
  const mpz_class one = mpz_class(1) << ref::FracBits<W>();  // the value 1.0
  add(Words<W>{});
  fromSigned(1);
  fromSigned(-1);
  fromSigned(2);
  fromSigned(-2);
  fromSigned(15);
  fromSigned(one);
  fromSigned(-one);
  fromSigned(one / 2);
  fromSigned(-one / 2);
  fromSigned(one * 3 / 2);
  fromSigned(-one * 5 / 4);
  fromSigned(one * 2);
  fromSigned(-one * 3);
  fromSigned(one / 3);
  fromSigned(-(one / 3));
  fromSigned(one - 1);  // 1 - 2^-F
  fromSigned(-(one - 1));
  fromSigned(one + 1);
  fromSigned(one * 16384);          // 16384
  fromSigned(one * 181 + one / 7);  // about sqrt(32768)
  fromSigned(one / 1000);
  fromSigned(-(one / 1000));
  {
    Words<W> mx{};
    mx.fill(0xFFFFFFFFu);
    mx[0] = 0x7FFFFFFFu;  // the largest value
    add(mx);
    Words<W> mn{};
    mn[0] = 0x80000000u;  // -32768
    add(mn);
    Words<W> mn1 = mn;
    mn1[W - 1] = 1;  // -32768 + 2^-F
    add(mn1);
    Words<W> ones{};
    ones.fill(0xFFFFFFFFu);  // -2^-F
    add(ones);
  }
  // Carries and borrows at every word boundary: 2^(32i) - 1, 2^(32i), their negations, and
  // single words set.
  for (unsigned i = 1; i < W; ++i) {
    mpz_class p = mpz_class(1) << (32 * i);
    fromSigned(p - 1);
    fromSigned(p);
    fromSigned(-(p - 1));
    fromSigned(-p);
    Words<W> single{};
    single[W - 1 - i] = 0x80000001u;
    add(single);
    Words<W> high{};
    high[W - 1 - i] = 0xFFFFFFFFu;
    high[W - i] = 0xFFFFFFFFu;
    add(high);
  }
  return v;
}

template <typename Ops>
void CheckAllOps(const Words<Ops::W>& a, const Words<Ops::W>& b) {
  constexpr std::size_t W = Ops::W;
  const std::string where = "a = " + Hex(a) + ", b = " + Hex(b);
  Words<W> r = a;
  Ops::Add(r, b);
  EXPECT_EQ(r, ref::Add(a, b)) << "add " << where;
  r = a;
  Ops::Sub(r, b);
  EXPECT_EQ(r, ref::Sub(a, b)) << "sub " << where;
  r = a;
  Ops::Mul(r, b);
  EXPECT_EQ(r, ref::Mul(a, b)) << "mul " << where << " got " << Hex(r);
  r = a;
  Ops::Div(r, b);
  EXPECT_EQ(r, ref::Div(a, b)) << "div " << where << " got " << Hex(r);
  EXPECT_EQ(Ops::Compare(a, b), ref::Compare(a, b)) << "compare " << where;
}

template <typename Ops>
void CheckUnaryOps(const Words<Ops::W>& a) {
  constexpr std::size_t W = Ops::W;
  const std::string where = "a = " + Hex(a);
  Words<W> r = a;
  Ops::Sqr(r);
  EXPECT_EQ(r, ref::Mul(a, a)) << "sqr " << where << " got " << Hex(r);
  r = a;
  Ops::Mul(r, r);  // aliasing: A and B the same variable
  EXPECT_EQ(r, ref::Mul(a, a)) << "mul aliased " << where;
  r = a;
  Ops::Add(r, r);
  EXPECT_EQ(r, ref::Add(a, a)) << "add aliased " << where;
  r = a;
  Ops::Sub(r, r);
  EXPECT_EQ(r, Words<W>{}) << "sub aliased " << where;
  r = a;
  Ops::Div(r, r);
  EXPECT_EQ(r, ref::Div(a, a)) << "div aliased " << where;
  r = a;
  Ops::Neg(r);
  EXPECT_EQ(r, ref::Neg(a)) << "neg " << where;
  r = a;
  Ops::Abs(r);
  EXPECT_EQ(r, ref::Abs(a)) << "abs " << where;
  r = a;
  Ops::Shl1(r);
  EXPECT_EQ(r, ref::Shl(a, 1)) << "shl1 " << where;
  r = a;
  Ops::Sar1(r);
  EXPECT_EQ(r, ref::Sar1(a)) << "sar1 " << where;
  for (std::int32_t n :
       {0, 1, 5, 16, 31, 32, 33, 63, 64, -1, -31, -32, 1000, INT32_MIN, INT32_MAX}) {
    r = a;
    Ops::ShlN(r, n);
    EXPECT_EQ(r, ref::Shl(a, static_cast<unsigned>(n) & 31u)) << "shlN " << n << " " << where;
  }
  Words<W> c{};
  Ops::Copy(c, a);
  EXPECT_EQ(c, a);
  EXPECT_EQ(Ops::Compare(a, a), 0);
}

template <typename Ops>
void TableTest() {
  const auto values = SpecialValues<Ops::W>();
  for (const auto& a : values) {
    CheckUnaryOps<Ops>(a);
    for (const auto& b : values) CheckAllOps<Ops>(a, b);
  }
}

TEST(Calc256Table, AllOperationsOnSpecialValues256) { TableTest<Ops256>(); }
TEST(Calc256Table, AllOperationsOnSpecialValues128) { TableTest<Ops128>(); }

// Random operands of several shapes: all bits random, small magnitudes (products stay in
// range), random words zeroed or set to all ones (long carry chains), divisors of few words.
template <std::size_t W>
Words<W> RandomOperand(std::mt19937_64& rng) {
  Words<W> a{};
  for (auto& w : a) w = static_cast<std::uint32_t>(rng());
  switch (rng() % 6) {
    case 0:
      break;   // all random
    case 1: {  // a small magnitude: the top words follow the sign
      const std::size_t keep = 1 + rng() % W;
      const std::uint32_t fill = (rng() & 1) ? 0xFFFFFFFFu : 0u;
      for (std::size_t i = 0; i + keep < W; ++i) a[i] = fill;
      break;
    }
    case 2:  // random words replaced by 0 or all ones
      for (auto& w : a) {
        const auto k = rng() % 4;
        if (k == 0) w = 0;
        if (k == 1) w = 0xFFFFFFFFu;
      }
      break;
    case 3: {  // values of moderate size: integer part below 256 in magnitude
      a[0] = (rng() & 1) ? static_cast<std::uint32_t>(rng() % 0x01000000u)
                         : 0xFFFFFFFFu - static_cast<std::uint32_t>(rng() % 0x01000000u);
      break;
    }
    case 4: {  // only a few low words (tiny divisors)
      const std::size_t keep = 1 + rng() % 2;
      for (std::size_t i = 0; i + keep < W; ++i) a[i] = 0;
      break;
    }
    default: {  // one word set
      a.fill(0);
      a[rng() % W] = static_cast<std::uint32_t>(rng());
      break;
    }
  }
  return a;
}

template <typename Ops>
void RandomTest(std::uint64_t seed, int pairs) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < pairs; ++i) {
    const auto a = RandomOperand<Ops::W>(rng);
    const auto b = RandomOperand<Ops::W>(rng);
    CheckAllOps<Ops>(a, b);
    CheckUnaryOps<Ops>(a);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "stopped after the first failing pair (seed " << seed << ", pair " << i
                    << ")";
      return;
    }
  }
}

TEST(Calc256Random, AgainstGmp256) { RandomTest<Ops256>(0x5eed256u, 4000); }
TEST(Calc256Random, AgainstGmp128) { RandomTest<Ops128>(0x5eed128u, 4000); }

// Dividends and divisors built so that Knuth's quotient estimate needs its corrections: the
// divisor's top limb is near a power of two and the dividend's top equals the divisor's top.
template <typename Ops>
void DivisionCornerTest() {
  constexpr std::size_t W = Ops::W;
  std::mt19937_64 rng(77);
  for (int i = 0; i < 3000; ++i) {
    Words<W> b{};
    for (auto& w : b) w = static_cast<std::uint32_t>(rng());
    const std::size_t start = rng() % W;
    for (std::size_t k = 0; k < start; ++k) b[k] = 0;
    b[start] = (rng() & 1) ? 0x80000000u >> (rng() % 32) : 0xFFFFFFFFu >> (rng() % 32);
    if (start == 0) b[0] &= 0x7FFFFFFFu;
    Words<W> a = b;
    for (std::size_t k = start + 1 + rng() % (W - start); k < W; ++k)
      a[k] = static_cast<std::uint32_t>(rng());
    if (rng() & 1) a = ref::Shl(a, static_cast<unsigned>(rng() % 20));
    if (rng() & 1) a = ref::Neg(a);
    if (rng() & 1) b = ref::Neg(b);
    Words<W> r = a;
    Ops::Div(r, b);
    ASSERT_EQ(r, ref::Div(a, b)) << "a = " << Hex(a) << ", b = " << Hex(b);
  }
}

TEST(Calc256Random, DivisionCorners256) { DivisionCornerTest<Ops256>(); }
TEST(Calc256Random, DivisionCorners128) { DivisionCornerTest<Ops128>(); }

// ---- every product path ------------------------------------------------------------------
// On x86-64 the 256-bit product has two paths: MULX/ADX (chosen when the processor has them)
// and plain MUL/ADC. Both are checked here against GMP, whichever the processor would choose.
struct ProductPath {
  explicit ProductPath(bool mulxAdx) : saved_(qv32::Calc256UsesMulxAdx()) {
    qv32::Calc256SelectProductPath(mulxAdx);
  }
  ~ProductPath() { qv32::Calc256SelectProductPath(saved_); }
  bool saved_;
};

TEST(Calc256Paths, PlainPathAgainstGmp) {
  ProductPath path(false);
  TableTest<Ops256>();
  RandomTest<Ops256>(0x9a7b, 4000);
}

TEST(Calc256Paths, MulxAdxPathAgainstGmp) {
  if (!qv32::Calc256ProcessorHasMulxAdx()) GTEST_SKIP() << "the processor has no BMI2/ADX";
  ProductPath path(true);
  TableTest<Ops256>();
  RandomTest<Ops256>(0x9a7c, 4000);
}

// The shortcut of the 256-bit product leaves out the partial products of limb positions 0 and
// 1 unless bits 194..239 of the rest are all ones. For (2^240 - 1)^2 they are, and there the
// left-out products do change the result: the fast path must hand over to the full product.
TEST(Calc256Paths, ShortcutHandsOverWhereTheLowProductsCarry) {
  using qv32::calc256_detail::u64;
  const u64 m[4] = {~0ull, ~0ull, ~0ull, 0x0000FFFFFFFFFFFFull};  // 2^240 - 1
  for (bool mulxAdx : {false, true}) {
    if (mulxAdx && !qv32::calc256_detail::DetectMulxAdx()) continue;
    ProductPath path(mulxAdx);
    u64 r[4];
    EXPECT_FALSE(qv32::calc256_detail::Mul4(m, m, r)) << "mulx/adx " << mulxAdx;
    EXPECT_FALSE(qv32::calc256_detail::Sqr4(m, r)) << "mulx/adx " << mulxAdx;
  }
  // Without the left-out products the result would be one unit too small.
  mpz_class p = (mpz_class(1) << 240) - 1;
  p *= p;
  mpz_class h = p - ((mpz_class(~0ul) * mpz_class(~0ul)) +
                     ((mpz_class(~0ul) * mpz_class(~0ul) * 2) << 64));  // minus L
  mpz_class exact, without;
  mpz_fdiv_q_2exp(exact.get_mpz_t(), p.get_mpz_t(), 240);
  mpz_fdiv_q_2exp(without.get_mpz_t(), h.get_mpz_t(), 240);
  EXPECT_EQ(exact, without + 1);
  // And ordinary operands take the shortcut.
  const u64 a[4] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x0F1E2D3C4B5A6978ull,
                    0x00001234ull};
  u64 r[4];
  EXPECT_TRUE(qv32::calc256_detail::Mul4(a, a, r));
}

// ---- the limb division behind Int256Div/Int128Div ---------------------------------------
// Knuth's algorithm D corrects its quotient estimate in rare cases (the "add back" step has a
// chance of about 2^-64 on random limbs), which fixed-point operands cannot be steered into.
// The cases of Hacker's Delight's divmnu test table that need these corrections, carried over
// from 32-bit to 64-bit limbs, and limbs drawn from a few critical values, are checked here
// against GMP.
using Limbs = std::vector<std::uint64_t>;

mpz_class LimbsToMpz(const Limbs& x) {
  mpz_class r = 0;
  for (std::size_t i = x.size(); i-- > 0;) {
    mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), 64);
    mpz_class limb;
    mpz_import(limb.get_mpz_t(), 1, 1, sizeof(std::uint64_t), 0, 0, &x[i]);
    r += limb;
  }
  return r;
}

void CheckDivLimbs(const Limbs& u, const Limbs& v) {
  const int m = static_cast<int>(u.size());
  const int n = static_cast<int>(v.size());
  ASSERT_TRUE(n >= 1 && n <= m && m <= qv32::calc256_detail::kDivMaxLimbs && v.back() != 0);
  Limbs q(static_cast<std::size_t>(m - n + 1), 0xDEADBEEFull);
  qv32::calc256_detail::DivLimbs(u.data(), m, v.data(), n, q.data());
  mpz_class expect;
  mpz_fdiv_q(expect.get_mpz_t(), LimbsToMpz(u).get_mpz_t(), LimbsToMpz(v).get_mpz_t());
  EXPECT_EQ(LimbsToMpz(q), expect)
      << "u = " << LimbsToMpz(u).get_str(16) << ", v = " << LimbsToMpz(v).get_str(16);
}

TEST(Calc256DivLimbs, CorrectionCasesOfHackersDelight) {
  constexpr std::uint64_t H = 0x8000000000000000ull;  // 0x80000000 of the 32-bit table
  constexpr std::uint64_t L = 0x7FFFFFFFFFFFFFFFull;  // 0x7fffffff
  constexpr std::uint64_t F = ~0ull;                  // 0xffffffff
  constexpr std::uint64_t h = 0x80000000ull;          // 0x8000 (half a limb)
  constexpr std::uint64_t l = 0x7FFFFFFFull;          // 0x7fff
  CheckDivLimbs({3}, {2});
  CheckDivLimbs({3, 0}, {2});
  CheckDivLimbs({0, 1}, {2});
  CheckDivLimbs({F, F}, {F});
  CheckDivLimbs({F, F}, {1});
  CheckDivLimbs({0, 0, 1}, {0, 1});
  CheckDivLimbs({0x7899BCDFull, 0x12345678ull, 0x9ABCDEF0ull}, {0, 1});
  CheckDivLimbs({0, 0xFFFEull, 0, 0x8000ull}, {0xFFFFull, 0x8000ull});
  CheckDivLimbs({0, 0xFFFE00000000ull, 0, H}, {0xFFFFFFFFull, H});  // qhat corrections
  CheckDivLimbs({0, 0, H, L}, {1, 0, H});                           // add back required
  CheckDivLimbs({3, 0, H}, {1, 0, H >> 2});                         // add back required
  CheckDivLimbs({0, 0, h, l}, {1, 0, h});                           // add back required
  CheckDivLimbs({0, F - 1, 0, h}, {F, h});                          // add back required
  CheckDivLimbs({F - 1, 0, h}, {F, h});                             // qhat correction
  CheckDivLimbs({0, F - 1, h}, {F, h});                             // qhat correction
  CheckDivLimbs({0, F, F, F, F, F, F, L}, {F, F, F, L});
  CheckDivLimbs({F, F, F, F, F, F, F, F}, {F, F, F, F});
  CheckDivLimbs({0, 0, 0, 0, 0, 0, H, L}, {1, 0, 0, H});
}

TEST(Calc256DivLimbs, CriticalLimbValuesAgainstGmp) {
  const std::uint64_t critical[] = {0,
                                    1,
                                    2,
                                    0x7FFFFFFFull,
                                    0x80000000ull,
                                    0xFFFFFFFFull,
                                    0x100000000ull,
                                    0x7FFFFFFFFFFFFFFFull,
                                    0x8000000000000000ull,
                                    0x8000000000000001ull,
                                    ~0ull - 1,
                                    ~0ull};
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 20000; ++i) {
    const int m = 1 + static_cast<int>(rng() % 8);
    const int n = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(m));
    auto limb = [&] { return (rng() % 3 == 0) ? rng() : critical[rng() % std::size(critical)]; };
    Limbs u(static_cast<std::size_t>(m));
    Limbs v(static_cast<std::size_t>(n));
    for (auto& x : u) x = limb();
    for (auto& x : v) x = limb();
    if (v.back() == 0) v.back() = critical[1 + rng() % (std::size(critical) - 1)];
    if (rng() % 2 && m > n) {  // the top of u next to the top of v: the quotient estimate is tight
      for (int k = 0; k < n; ++k)
        u[static_cast<std::size_t>(m - n + k)] = v[static_cast<std::size_t>(k)];
      if (rng() % 2) u[static_cast<std::size_t>(m - 1)] -= 1;
    }
    CheckDivLimbs(u, v);
    if (::testing::Test::HasFailure()) return;
  }
}

// ---- named edge cases ---------------------------------------------------------------------

const TInt256 kOne256 = H<8>({0x00010000});
const TInt128 kOne128 = H<4>({0x00010000});

TEST(Calc256Edge, BitPatternsOfTheDataModel) {
  // 1.0, 0.5, -1.25, -3, -2^-240, -32768 built arithmetically from 1.0.
  TInt256 half = kOne256;
  qv32::Int256Sar1(half);
  EXPECT_EQ(half, H<8>({0x00008000}));
  TInt256 m125 = kOne256;
  TInt256 q = half;
  qv32::Int256Sar1(q);  // 0.25
  qv32::Int256Add(m125, q);
  qv32::Int256Neg(m125);
  EXPECT_EQ(m125, H<8>({0xFFFEC000}));
  TInt256 unit{};
  unit[7] = 1;
  qv32::Int256Neg(unit);
  TInt256 ones{};
  ones.fill(0xFFFFFFFFu);
  EXPECT_EQ(unit, ones);
  EXPECT_EQ(qv32::Int256Zero, TInt256{});
}

TEST(Calc256Edge, Multiplication) {
  TInt256 a = H<8>({0x00018000});  // 1.5
  TInt256 b = H<8>({0xFFFE0000});  // -2
  qv32::Int256Mul(a, b);
  EXPECT_EQ(a, H<8>({0xFFFD0000})) << Hex(a);
  TInt256 c = H<8>({0xFFFF8000});  // -0.5
  TInt256 d = c;
  qv32::Int256Mul(c, d);
  EXPECT_EQ(c, H<8>({0x00004000}));

  TInt128 a1 = H<4>({0x00018000});
  TInt128 b1 = H<4>({0xFFFE0000});
  qv32::Int128Mul(a1, b1);
  EXPECT_EQ(a1, H<4>({0xFFFD0000}));
  TInt128 c1 = H<4>({0xFFFF8000});
  qv32::Int128Mul(c1, c1);
  EXPECT_EQ(c1, H<4>({0x00004000}));
}

TEST(Calc256Edge, SquareOfOneMinusUnit) {
  TInt256 a = H<8>({0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                    0xFFFFFFFF, 0xFFFFFFFF});  // 1 - 2^-240
  TInt256 s = a;
  qv32::Int256Sqr(s);
  EXPECT_EQ(s, H<8>({0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                     0xFFFFFFFF, 0xFFFFFFFE}))
      << Hex(s);
  TInt256 m = a;
  qv32::Int256Mul(m, a);
  EXPECT_EQ(m, s);
  TInt128 b = H<4>({0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  qv32::Int128Sqr(b);
  EXPECT_EQ(b, H<4>({0x0000FFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE})) << Hex(b);
}

TEST(Calc256Edge, ProductTruncatesTowardZero) {
  TInt256 a{};
  a.fill(0xFFFFFFFFu);             // -2^-240
  TInt256 h = H<8>({0x00008000});  // 0.5
  qv32::Int256Mul(a, h);
  EXPECT_EQ(a, TInt256{});
  TInt128 b{};
  b.fill(0xFFFFFFFFu);
  TInt128 h1 = H<4>({0x00008000});
  qv32::Int128Mul(b, h1);
  EXPECT_EQ(b, TInt128{});
  // (-a) x b and -(a x b) give the same bits.
  TInt256 x = H<8>({0x00012345, 0x6789ABCD, 0xEF012345, 0x6789ABCD, 0xEF012345, 0x6789ABCD,
                    0xEF012345, 0x6789ABCF});
  TInt256 y = H<8>({0x00000003, 0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555,
                    0x66666666, 0x77777777});
  TInt256 p1 = x;
  qv32::Int256Neg(p1);
  qv32::Int256Mul(p1, y);
  TInt256 p2 = x;
  qv32::Int256Mul(p2, y);
  qv32::Int256Neg(p2);
  EXPECT_EQ(p1, p2);
}

TEST(Calc256Edge, Division) {
  TInt256 three = H<8>({0x00030000});
  TInt256 a = kOne256;
  qv32::Int256Div(a, three);
  EXPECT_EQ(a, H<8>({0x00005555, 0x55555555, 0x55555555, 0x55555555, 0x55555555, 0x55555555,
                     0x55555555, 0x55555555}))
      << Hex(a);
  TInt256 m = kOne256;
  qv32::Int256Neg(m);
  qv32::Int256Div(m, three);
  EXPECT_EQ(m, H<8>({0xFFFFAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA,
                     0xAAAAAAAA, 0xAAAAAAAB}))
      << Hex(m);
  TInt256 x = H<8>({0x00018000});  // 1.5
  TInt256 y = H<8>({0xFFFE0000});  // -2
  qv32::Int256Div(x, y);
  EXPECT_EQ(x, H<8>({0xFFFF4000}));

  TInt128 three1 = H<4>({0x00030000});
  TInt128 a1 = kOne128;
  qv32::Int128Div(a1, three1);
  EXPECT_EQ(a1, H<4>({0x00005555, 0x55555555, 0x55555555, 0x55555555}));
  TInt128 m1 = kOne128;
  qv32::Int128Neg(m1);
  qv32::Int128Div(m1, three1);
  EXPECT_EQ(m1, H<4>({0xFFFFAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAB}));
  TInt128 x1 = H<4>({0x00018000});
  TInt128 y1 = H<4>({0xFFFE0000});
  qv32::Int128Div(x1, y1);
  EXPECT_EQ(x1, H<4>({0xFFFF4000}));
}

TEST(Calc256Edge, DivisionByZero) {
  TInt256 ones{};
  ones.fill(0xFFFFFFFFu);
  TInt256 unit{};
  unit[7] = 1;
  TInt256 a = kOne256;
  qv32::Int256Div(a, qv32::Int256Zero);
  EXPECT_EQ(a, ones);
  TInt256 z{};
  qv32::Int256Div(z, qv32::Int256Zero);
  EXPECT_EQ(z, ones);  // a zero dividend counts as positive
  TInt256 m = kOne256;
  qv32::Int256Neg(m);
  qv32::Int256Div(m, qv32::Int256Zero);
  EXPECT_EQ(m, unit);

  TInt128 ones1{};
  ones1.fill(0xFFFFFFFFu);
  TInt128 unit1{};
  unit1[3] = 1;
  TInt128 a1 = kOne128;
  qv32::Int128Div(a1, qv32::Int128Zero);
  EXPECT_EQ(a1, ones1);
  TInt128 m1 = kOne128;
  qv32::Int128Neg(m1);
  qv32::Int128Div(m1, qv32::Int128Zero);
  EXPECT_EQ(m1, unit1);
}

TEST(Calc256Edge, QuotientBeyondTheRangeWraps) {
  // 16384 / 2^-240 = 2^254 * 2^240: the magnitude reaches far beyond 32768 and keeps its low
  // 256 bits, here all zero.
  TInt256 a = H<8>({0x40000000});
  TInt256 unit{};
  unit[7] = 1;
  qv32::Int256Div(a, unit);
  EXPECT_EQ(a, ref::Div(H<8>({0x40000000}), unit));
  EXPECT_EQ(a, TInt256{});
  // 3 / 2^-8 = 768, beyond the range: 768 * 2^240 mod 2^256 = 3 * 2^248, word 0 03000000.
  TInt256 b = H<8>({0x00030000});
  TInt256 c = H<8>({0x00000100});  // 2^-8
  qv32::Int256Div(b, c);
  EXPECT_EQ(b, H<8>({0x03000000}));
}

TEST(Calc256Edge, CompareSeesEveryBit) {
  TInt256 a = H<8>({0x00012345, 1, 2, 3, 4, 5, 6, 0x10});
  TInt256 b = a;
  b[7] |= 1;
  EXPECT_EQ(qv32::Int256Compare(a, b), -1);
  EXPECT_EQ(qv32::Int256Compare(b, a), 1);
  EXPECT_EQ(qv32::Int256Compare(a, a), 0);
  TInt128 c = H<4>({0xFFFF0000, 7, 8, 0x20});
  TInt128 d = c;
  d[3] |= 1;
  EXPECT_EQ(qv32::Int128Compare(c, d), -1);
  EXPECT_EQ(qv32::Int128Compare(d, c), 1);
  // Word 0 signed, the rest unsigned.
  TInt256 neg{};
  neg.fill(0xFFFFFFFFu);
  EXPECT_EQ(qv32::Int256Compare(neg, qv32::Int256Zero), -1);
  EXPECT_EQ(qv32::Int256Compare(qv32::Int256Zero, neg), 1);
  TInt128 neg1{};
  neg1.fill(0xFFFFFFFFu);
  EXPECT_EQ(qv32::Int128Compare(neg1, qv32::Int128Zero), -1);
  TInt256 lowWordHigh = H<8>({0, 0x80000000});
  EXPECT_EQ(qv32::Int256Compare(lowWordHigh, qv32::Int256Zero), 1);  // word 1 unsigned
}

TEST(Calc256Edge, Int128Sign) {
  TInt128 unit{};
  unit[3] = 1;
  EXPECT_EQ(qv32::Int128Sign(unit), 1);
  EXPECT_EQ(qv32::Int128Sign(TInt128{}), 0);
  TInt128 m = unit;
  qv32::Int128Neg(m);
  EXPECT_EQ(qv32::Int128Sign(m), -1);
  EXPECT_EQ(qv32::Int128Sign(H<4>({0x00010000})), 1);
  EXPECT_EQ(qv32::Int128Sign(H<4>({0x80000000})), -1);
  EXPECT_EQ(qv32::Int128Sign(H<4>({0, 0x80000000})), 1);
  EXPECT_EQ(qv32::Int128Sign(H<4>({0, 0, 0x80000000})), 1);
}

TEST(Calc256Edge, ShiftCounts) {
  const TInt256 x = H<8>({0x00012345, 0x80000001, 0xF0000000, 3, 4, 5, 6, 0x80000007});
  TInt256 a = x;
  qv32::Int256ShlN(a, 33);
  TInt256 b = x;
  qv32::Int256Shl1(b);
  EXPECT_EQ(a, b);
  a = x;
  qv32::Int256ShlN(a, 32);
  EXPECT_EQ(a, x);
  a = x;
  qv32::Int256ShlN(a, 0);
  EXPECT_EQ(a, x);
  const TInt128 y = H<4>({0x00012345, 0x80000001, 0xF0000000, 0x80000007});
  TInt128 c = y;
  qv32::Int128ShlN(c, 33);
  TInt128 d = y;
  qv32::Int128Shl1(d);
  EXPECT_EQ(c, d);
  c = y;
  qv32::Int128ShlN(c, 32);
  EXPECT_EQ(c, y);
  // Halving rounds toward minus infinity: -2^-240 / 2 stays -2^-240.
  TInt256 ones{};
  ones.fill(0xFFFFFFFFu);
  TInt256 h = ones;
  qv32::Int256Sar1(h);
  EXPECT_EQ(h, ones);
}

TEST(Calc256Edge, MinusThirtyTwoThousand) {
  const TInt256 mn = H<8>({0x80000000});
  TInt256 a = mn;
  qv32::Int256Neg(a);
  EXPECT_EQ(a, mn);
  a = mn;
  qv32::Int256Abs(a);
  EXPECT_EQ(a, mn);
  TInt256 b = H<8>({0x40000000});  // 16384
  TInt256 two = H<8>({0x00020000});
  qv32::Int256Mul(b, two);
  EXPECT_EQ(b, mn);
  TInt256 c = H<8>({0x40000000});
  qv32::Int256Shl1(c);
  EXPECT_EQ(c, mn);

  const TInt128 mn1 = H<4>({0x80000000});
  TInt128 d = mn1;
  qv32::Int128Neg(d);
  EXPECT_EQ(d, mn1);
  d = mn1;
  qv32::Int128Abs(d);
  EXPECT_EQ(d, mn1);
  TInt128 e = H<4>({0x40000000});
  TInt128 two1 = H<4>({0x00020000});
  qv32::Int128Mul(e, two1);
  EXPECT_EQ(e, mn1);
  // -32768 x -32768: the magnitude 2^255 squared, shifted, keeps nothing of the range.
  TInt256 s = mn;
  qv32::Int256Sqr(s);
  EXPECT_EQ(s, ref::Mul(mn, mn));
}

TEST(Calc256Edge, AddSubWrapAndCarryThroughAllWords) {
  TInt256 mx{};
  mx.fill(0xFFFFFFFFu);
  mx[0] = 0x7FFFFFFFu;
  TInt256 unit{};
  unit[7] = 1;
  TInt256 a = mx;
  qv32::Int256Add(a, unit);
  EXPECT_EQ(a, H<8>({0x80000000}));
  qv32::Int256Sub(a, unit);
  EXPECT_EQ(a, mx);
  TInt256 ones{};
  ones.fill(0xFFFFFFFFu);
  TInt256 z = ones;
  qv32::Int256Add(z, unit);
  EXPECT_EQ(z, TInt256{});
  qv32::Int256Sub(z, unit);
  EXPECT_EQ(z, ones);
}

}  // namespace
