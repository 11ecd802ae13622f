// Decimal text of the fixed-point numbers, checked against exact values computed
// here with GMP.
//
// Independent formulation (namespace ref): a digit string of at most 80 digits is the integer
// d1..d80 (the fraction times 10^80), so entry k of Pow2FracDigits is floor(10^80 / 2^k) for
// every k (exact for k <= 80, cut to 80 digits beyond). The conversions become integer
// loops on these values: StrToInt256 takes bit k when the remaining fraction is at least entry k
// and subtracts it; Int256ToStr adds the entries of its set bits and writes the first 70 (32)
// digits without trailing zeros.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/numerics/FixedWordsSupport.h"
#include "numerics/Conv256.h"

namespace {

using qv32::TInt128;
using qv32::TInt256;

using fixed_words::FracBits;
using fixed_words::H;
using fixed_words::Hex;
using fixed_words::Words;
template <std::size_t W>
constexpr std::size_t FracDigitsRead() {
  return W == 8 ? 75 : 37;
}
template <std::size_t W>
constexpr std::size_t FracDigitsWritten() {
  return W == 8 ? 70 : 32;
}

namespace ref {

mpz_class Pow2(unsigned k) {
  mpz_class r = 1;
  mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), k);
  return r;
}

mpz_class Pow10(unsigned k) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, k);
  return r;
}

using fixed_words::Signed;
using fixed_words::Unsigned;

template <std::size_t W>
Words<W> FromMpz(const mpz_class& v) {
  mpz_class x;
  mpz_fdiv_r_2exp(x.get_mpz_t(), v.get_mpz_t(), 32 * W);
  Words<W> a{};
  for (std::size_t i = W; i-- > 0;) {
    a[i] = static_cast<std::uint32_t>(mpz_get_ui(x.get_mpz_t()) & 0xFFFFFFFFul);
    mpz_fdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), 32);
  }
  return a;
}

// Entry k of the table as the integer d1..d80: floor(10^80 / 2^k).
mpz_class Entry80(unsigned k) {
  mpz_class r;
  mpz_class ten80 = Pow10(80);
  mpz_fdiv_q_2exp(r.get_mpz_t(), ten80.get_mpz_t(), k);
  return r;
}

// The first min(k, 80) digits after the point of 2^-k: floor(10^d / 2^k), d digits.
std::string TableEntry(unsigned k) {
  const unsigned d = k < 80 ? k : 80;
  mpz_class r = Pow10(d);
  mpz_fdiv_q_2exp(r.get_mpz_t(), r.get_mpz_t(), k);
  std::string s = r.get_str();
  return std::string(d - s.size(), '0') + s;
}

// Digits (at most 80) extended to 80 digits, as an integer.
mpz_class Digits80(const std::string& digits) {
  mpz_class r = digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
  return r * Pow10(80 - static_cast<unsigned>(digits.size()));
}

// The reference text-to-number algorithm for a valid text given as sign, integer value and
// fraction digits.
// digitsRead: the digits read (75 or 37); more only to show what the cut changes.
template <std::size_t W>
Words<W> StrToInt(bool negative, unsigned intValue, std::string frac,
                  std::size_t digitsRead = FracDigitsRead<W>()) {
  if (frac.size() > digitsRead) frac.resize(digitsRead);
  mpz_class f = Digits80(frac);
  mpz_class n = mpz_class(intValue) * Pow2(FracBits<W>());
  for (unsigned k = 1; k <= FracBits<W>(); ++k) {
    const mpz_class e = Entry80(k);
    if (f >= e) {
      f -= e;
      n += Pow2(FracBits<W>() - k);
    }
  }
  if (negative) n = -n;
  return FromMpz<W>(n);
}

// The reference number-to-text algorithm.
template <std::size_t W>
std::string IntToStr(const Words<W>& a) {
  const bool negative = (a[0] & 0x80000000u) != 0;
  mpz_class t = abs(Signed(a)) + 15;  // magnitude plus the nudge, modulo 2^W
  mpz_fdiv_r_2exp(t.get_mpz_t(), t.get_mpz_t(), 32 * W);
  mpz_class intPart;
  mpz_fdiv_q_2exp(intPart.get_mpz_t(), t.get_mpz_t(), FracBits<W>());
  mpz_class bits;
  mpz_fdiv_r_2exp(bits.get_mpz_t(), t.get_mpz_t(), FracBits<W>());
  mpz_class sum = 0;
  for (unsigned k = 1; k <= FracBits<W>(); ++k) {
    if (mpz_tstbit(bits.get_mpz_t(), FracBits<W>() - k)) sum += Entry80(k);
  }
  std::string digits = sum.get_str();
  digits = std::string(80 - digits.size(), '0') + digits;
  digits.resize(FracDigitsWritten<W>());
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  std::string s = (negative ? "-" : "") + intPart.get_str();
  if (!digits.empty()) s += "." + digits;
  return s;
}

}  // namespace ref



// Both widths behind one name.
bool StrToInt(std::string_view s, TInt256& r) { return qv32::StrToInt256(s, r); }
bool StrToInt(std::string_view s, TInt128& r) { return qv32::StrToInt128(s, r); }
std::string IntToStr(const TInt256& a) { return qv32::Int256ToStr(a); }
std::string IntToStr(const TInt128& a) { return qv32::Int128ToStr(a); }

template <std::size_t W>
Words<W> Parse(std::string_view s) {
  Words<W> r{};
  r.fill(0xA5A5A5A5u);
  EXPECT_TRUE(StrToInt(s, r)) << "'" << s << "'";
  return r;
}

// ---- the table ------------------------------------------------------------------------------

TEST(Conv256Table, EntriesAreTheCutDigitsOfPowersOfTwo) {
  const auto& t = qv32::Pow2FracDigits();
  EXPECT_EQ(t[1], "5");
  EXPECT_EQ(t[2], "25");
  EXPECT_EQ(t[3], "125");
  EXPECT_EQ(t[10], "0009765625");
  EXPECT_EQ(t[11], "00048828125");
  for (unsigned k = 1; k <= 256; ++k) {
    EXPECT_EQ(t[k], ref::TableEntry(k)) << "entry " << k;
    EXPECT_EQ(t[k].size(), k < 80 ? k : 80u) << "entry " << k;
  }
}

// ---- digit strings ----------------------------------------------------------------------------

TEST(Conv256DecStr, CompareAddSubtract) {
  EXPECT_EQ(qv32::DecStrCompare("5", "50"), 0);
  EXPECT_EQ(qv32::DecStrCompare("", "000"), 0);
  EXPECT_EQ(qv32::DecStrCompare("1", "09"), 1);
  EXPECT_EQ(qv32::DecStrCompare("09", "1"), -1);
  EXPECT_EQ(qv32::DecStrCompare("125", "1250001"), -1);

  EXPECT_EQ(qv32::DecStrAdd("5", "25"), "75");
  EXPECT_EQ(qv32::DecStrAdd("", ""), "");
  EXPECT_EQ(qv32::DecStrAdd("5", "5"), "1");  // carry: "1" in front of "0", zeros removed
  EXPECT_EQ(qv32::DecStrAdd("75", "25"), "1");
  EXPECT_EQ(qv32::DecStrAdd("5", "55"), "105");  // 0.5 + 0.55 = 1.05
  EXPECT_EQ(qv32::DecStrAdd("125", "0009765625"), "1259765625");

  EXPECT_EQ(qv32::DecStrSub("75", "25"), "5");
  EXPECT_EQ(qv32::DecStrSub("5", "5"), "0");  // empty becomes "0"
  EXPECT_EQ(qv32::DecStrSub("5", ""), "5");
  EXPECT_EQ(qv32::DecStrSub("1", "0009765625"), "0990234375");
  EXPECT_EQ(qv32::DecStrSub("25", "5"), "-75");  // borrow out of the first digit
  std::string r;
  qv32::DecStrAdd("0001", "0002", r);
  EXPECT_EQ(r, "0003");
  qv32::DecStrSub("0003", "0002", r);
  EXPECT_EQ(r, "0001");
}

// ---- IsDecimalNumber and bad text -------------------------------------------------------------

TEST(Conv256Text, IsDecimalNumber) {
  for (const char* s : {"12", "-0.5", "+3.", "007.25", "32767.999", "0", "-0", "32767", "-32767",
                        "0000000000000000000000000000000000012.5", "1.", "5.000000000000000000"}) {
    EXPECT_TRUE(qv32::IsDecimalNumber(s)) << "'" << s << "'";
  }
  for (const char* s :
       {"",     "-",    "+",     ".",      ".5",          "1e5",        "1.2.3", " 1",
        "1 ",   "1,5",  "32768", "-32768", "99999999999", "4294967297", "--1",   "+-1",
        "1.-5", "1.5x", "-.5",   "+.5",    "0x10",        "1.5 "}) {
    EXPECT_FALSE(qv32::IsDecimalNumber(s)) << "'" << s << "'";
  }
  EXPECT_FALSE(qv32::IsDecimalNumber(std::string_view("1\0", 2)));
  EXPECT_FALSE(qv32::IsDecimalNumber("1\xC3\xA4"));
}

template <std::size_t W>
void BadTextTest() {
  std::vector<std::string> bad = {
      "-.5",          "+.5",   "-",      "+",    "1e5",   "1 ",
      " 1",           "32768", "-32768", "abc",  "1.2.3", "..",
      "1..",          "1,5",   "--1",    "1.5x", "0x1",   "99999999999999999999999999",
      "4294967296.5", "\t1"};
  bad.push_back(std::string(100000, '9'));               // a huge integer part
  bad.push_back("1." + std::string(100000, '5') + "x");  // a late bad character
  bad.push_back(std::string("1\0", 2));
  bad.push_back("\xFF\xFE");
  for (const auto& s : bad) {
    Words<W> r{};
    r.fill(0x5A5A5A5Au);
    EXPECT_FALSE(StrToInt(s, r)) << "'" << s.substr(0, 40) << "'";
    EXPECT_EQ(r, Words<W>{}) << "R must be 0 after a refused text";
  }
  // Accepted as zero although IsDecimalNumber refuses them.
  for (const char* s : {"", "."}) {
    EXPECT_FALSE(qv32::IsDecimalNumber(s));
    EXPECT_EQ(Parse<W>(s), Words<W>{}) << "'" << s << "'";
  }
  // A huge but valid fraction: only the first digits count.
  const std::string longFrac = "1." + std::string(100000, '3');
  EXPECT_EQ(Parse<W>(longFrac), Parse<W>(longFrac.substr(0, 2 + FracDigitsRead<W>())));
  // Leading zeros of any length in the integer part.
  EXPECT_EQ(Parse<W>(std::string(10000, '0') + "7.25"), Parse<W>("7.25"));
}

TEST(Conv256Text, BadTextIsRefused256) { BadTextTest<8>(); }
TEST(Conv256Text, BadTextIsRefused128) { BadTextTest<4>(); }

// ---- named edge cases ---------------------------------------------------------------------------

template <std::size_t W>
void SimpleValuesTest() {
  EXPECT_EQ(Parse<W>("0.5"), H<W>({0x00008000}));
  EXPECT_EQ(Parse<W>("-1.25"), H<W>({0xFFFEC000}));
  EXPECT_EQ(Parse<W>("+2.75"), H<W>({0x0002C000}));
  EXPECT_EQ(Parse<W>("3"), H<W>({0x00030000}));
  EXPECT_EQ(Parse<W>("3."), H<W>({0x00030000}));
  EXPECT_EQ(Parse<W>(".5"), H<W>({0x00008000}));
  EXPECT_EQ(IntToStr(H<W>({0x00008000})), "0.5");
  EXPECT_EQ(IntToStr(H<W>({0xFFFEC000})), "-1.25");
  EXPECT_EQ(IntToStr(H<W>({0x0002C000})), "2.75");
  EXPECT_EQ(IntToStr(H<W>({0x00030000})), "3");
  EXPECT_EQ(IntToStr(Words<W>{}), "0");
  // 0.1
  Words<W> tenth{};
  tenth.fill(0x99999999u);
  tenth[0] = 0x00001999u;
  EXPECT_EQ(Parse<W>("0.1"), tenth) << Hex(Parse<W>("0.1"));
  EXPECT_EQ(IntToStr(tenth), "0.1");
  // -32768 and the numbers within 15 units below 32768.
  EXPECT_EQ(IntToStr(H<W>({0x80000000})), "-32768");
  Words<W> mx{};
  mx.fill(0xFFFFFFFFu);
  mx[0] = 0x7FFFFFFFu;
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(IntToStr(mx), "32768");
    mx[W - 1] -= 1;
  }
  // 2^-F and -2^-F
  Words<W> unit{};
  unit[W - 1] = 1;
  EXPECT_EQ(IntToStr(unit), "0");
  Words<W> ones{};
  ones.fill(0xFFFFFFFFu);
  EXPECT_EQ(IntToStr(ones), "-0");
}

TEST(Conv256Edge, SimpleValues256) { SimpleValuesTest<8>(); }
TEST(Conv256Edge, SimpleValues128) { SimpleValuesTest<4>(); }

TEST(Conv256Edge, EightyFractionDigits) {
  const std::string digits80 = [] {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "1234567890";
    return s;
  }();
  // Only the first 75 (37) digits are converted.
  EXPECT_EQ(Parse<8>("0." + digits80), Parse<8>("0." + digits80.substr(0, 75)));
  EXPECT_EQ(Parse<4>("0." + digits80), Parse<4>("0." + digits80.substr(0, 37)));
  // 2^-240 = 0.(72 zeros)5659799469...: with 80 digits the text below lies above 2^-240, but
  // its first 75 digits lie below, so it gives 0; raising digit 75 gives one unit.
  Words<8> unit{};
  unit[7] = 1;
  EXPECT_EQ(Parse<8>("0." + std::string(72, '0') + "56597995"), Words<8>{});
  EXPECT_EQ(Parse<8>("0." + std::string(72, '0') + "566"), unit);
  // 2^-112 = 0.(33 zeros)192592994...: 40 digits above it, the first 37 below.
  Words<4> unit1{};
  unit1[3] = 1;
  EXPECT_EQ(Parse<4>("0." + std::string(33, '0') + "1925930"), Words<4>{});
  EXPECT_EQ(Parse<4>("0." + std::string(33, '0') + "1926"), unit1);
  // Written back with 69 (32) fraction digits.
  EXPECT_EQ(IntToStr(Parse<8>("0." + digits80)), "0." + digits80.substr(0, 69));
  EXPECT_EQ(IntToStr(Parse<4>("0." + digits80)), "0." + digits80.substr(0, 32));
  // 80 nines: all fraction bits set, written back as "1".
  const std::string nines = "0." + std::string(80, '9');
  Words<8> all{};
  all.fill(0xFFFFFFFFu);
  all[0] = 0x0000FFFFu;
  EXPECT_EQ(Parse<8>(nines), all);
  EXPECT_EQ(IntToStr(Parse<8>(nines)), "1");
  Words<4> all1{};
  all1.fill(0xFFFFFFFFu);
  all1[0] = 0x0000FFFFu;
  EXPECT_EQ(Parse<4>(nines), all1);
  EXPECT_EQ(IntToStr(Parse<4>(nines)), "1");
  EXPECT_EQ(IntToStr(Parse<8>("-" + nines.substr(0))), "-1");
}

// A text of one digit more than is read, whose last digit alone lifts it to k units of 2^-F:
// the digit is ignored, so the result stays below k units. The text is the multiple k 2^-F
// rounded up at that digit, for the first k where that digit is not 0 and the text lies
// clearly (half a digit unit or more) above k 2^-F.
template <std::size_t W>
void DigitBeyondTheReadCountTest() {
  const unsigned n = static_cast<unsigned>(FracDigitsRead<W>()) + 1;  // 76 or 38 digits
  for (unsigned long k = 1; k < 1000; ++k) {
    const mpz_class num = mpz_class(k) * ref::Pow10(n);  // k 2^-F 10^n = num / 2^F
    mpz_class c, rem;
    mpz_cdiv_qr(c.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(),
                ref::Pow2(FracBits<W>()).get_mpz_t());
    // c = ceil(k 2^-F 10^n); -rem / 2^F = c - k 2^-F 10^n, the text's excess in digit units.
    if (c % 10 == 0 || -rem * 2 < ref::Pow2(FracBits<W>())) continue;
    std::string digits = c.get_str();
    digits = std::string(n - digits.size(), '0') + digits;
    const Words<W> got = Parse<W>("0." + digits);
    EXPECT_EQ(got, ref::FromMpz<W>(mpz_class(k - 1))) << "k = " << k << ", text 0." << digits;
    EXPECT_EQ(got, ref::StrToInt<W>(false, 0, digits));
    // Read in full, the same digits would reach k units: the ignored digit really matters.
    EXPECT_EQ(ref::StrToInt<W>(false, 0, digits, n), ref::FromMpz<W>(mpz_class(k)));
    return;
  }
  ADD_FAILURE() << "no suitable k found";
}

TEST(Conv256Edge, DigitBeyondTheReadCountIsIgnored256) { DigitBeyondTheReadCountTest<8>(); }
TEST(Conv256Edge, DigitBeyondTheReadCountIsIgnored128) { DigitBeyondTheReadCountTest<4>(); }

TEST(Conv256Edge, NumericTypeLimitsOfTheEngine) {
  // The texts the engine converts at start-up against the exact algorithm.
  const std::string e67 = "0." + std::string(66, '0') + "1";
  EXPECT_EQ(Parse<8>(e67), ref::StrToInt<8>(false, 0, e67.substr(2)));
  EXPECT_NE(Parse<8>(e67), Words<8>{});
  EXPECT_EQ(IntToStr(Parse<8>(e67)), e67);
  const std::string e30 = "0." + std::string(29, '0') + "1";
  EXPECT_EQ(Parse<4>(e30), ref::StrToInt<4>(false, 0, e30.substr(2)));
  EXPECT_EQ(IntToStr(Parse<4>(e30)), e30);
  EXPECT_EQ(IntToStr(Parse<4>("0.001")), "0.001");
}

TEST(Conv256Edge, ToExtended) {
  EXPECT_EQ(qv32::Int256ToExtended(H<8>({0x00018000})), 1.5L);
  EXPECT_EQ(qv32::Int256ToExtended(H<8>({0xFFFF4000})), -0.75L);
  EXPECT_EQ(qv32::Int256ToExtended(H<4>({0x00018000})), 1.5L);
  EXPECT_EQ(qv32::Int256ToExtended(H<4>({0xFFFF4000})), -0.75L);
  // 2^-49 lies in word 2: 0.
  Words<8> small{};
  small[2] = 0x80000000u;
  EXPECT_EQ(qv32::Int256ToExtended(small), 0.0L);
  Words<4> small1{};
  small1[2] = 0x80000000u;
  EXPECT_EQ(qv32::Int256ToExtended(small1), 0.0L);
  // -32768: its magnitude does not fit the 15 integer bits.
  EXPECT_EQ(qv32::Int256ToExtended(H<8>({0x80000000})), 0.0L);
  EXPECT_EQ(qv32::Int256ToExtended(H<4>({0x80000000})), 0.0L);
  // 2^-48 is the last bit seen; 32767.99999999999999644... keeps all 63 bits.
  EXPECT_EQ(qv32::Int256ToExtended(H<8>({0, 1})), std::ldexp(1.0L, -48));
  EXPECT_EQ(qv32::Int256ToExtended(H<8>({0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF})),
            32768.0L - std::ldexp(1.0L, -48));
  // The magnitude step: -2^-240 has the magnitude 2^-240, whose first words are zero.
  Words<8> ones{};
  ones.fill(0xFFFFFFFFu);
  EXPECT_EQ(qv32::Int256ToExtended(ones), 0.0L);
}

// The value the reference algorithm gives, bit by bit from its constant tables.
long double ExtendedByBits(const Words<4>& first4) {
  Words<4> a = first4;
  const bool negative = (a[0] & 0x80000000u) != 0;
  if (negative) a = ref::FromMpz<4>(-ref::Signed(a));
  long double sum = 0;
  for (int b = 30; b >= 0; --b) {
    if (a[0] & (1u << b)) sum += std::ldexp(1.0L, b - 16);  // Pow2Word0: 2^14 .. 2^-16
  }
  for (int b = 31; b >= 0; --b) {
    if (a[1] & (1u << b)) sum += std::ldexp(1.0L, b - 48);  // Pow2Word1: 2^-17 .. 2^-48
  }
  return negative ? -sum : sum;
}

TEST(Conv256Random, ToExtendedAgainstBits) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 5000; ++i) {
    Words<8> a{};
    for (auto& w : a) w = static_cast<std::uint32_t>(rng());
    if (i % 3 == 0) a[1] = a[2] = a[3] = (rng() & 1) ? 0u : 0xFFFFFFFFu;
    const Words<4> first{a[0], a[1], a[2], a[3]};
    const long double expect = ExtendedByBits(first);
    ASSERT_EQ(qv32::Int256ToExtended(a), expect) << Hex(a);
    ASSERT_EQ(qv32::Int256ToExtended(first), expect) << Hex(first);
  }
}

// ---- random texts -------------------------------------------------------------------------------

struct TextCase {
  std::string text;        // as given to StrToInt
  std::string normalised;  // as Int256ToStr should write it back
  bool negative;
  unsigned intValue;
  std::string frac;  // all fraction digits given
};

TextCase RandomText(std::mt19937_64& rng, std::size_t maxFrac) {
  TextCase c;
  const auto signPick = rng() % 3;
  c.negative = signPick == 1;
  const std::string sign = signPick == 0 ? "" : (signPick == 1 ? "-" : "+");
  switch (rng() % 4) {
    case 0:
      c.intValue = 0;
      break;
    case 1:
      c.intValue = static_cast<unsigned>(rng() % 10);
      break;
    case 2:
      c.intValue = 32767 - static_cast<unsigned>(rng() % 3);
      break;
    default:
      c.intValue = static_cast<unsigned>(rng() % 32768);
      break;
  }
  std::string intText = std::to_string(c.intValue);
  if (rng() % 5 == 0) intText = std::string(rng() % 4, '0') + intText;
  const std::size_t n = rng() % (maxFrac + 1);
  const auto style = rng() % 4;
  for (std::size_t i = 0; i < n; ++i) {
    char d = static_cast<char>('0' + rng() % 10);
    if (style == 1) d = (rng() % 8) ? '9' : d;  // runs of nines
    if (style == 2) d = (rng() % 8) ? '0' : d;  // runs of zeros
    c.frac.push_back(d);
  }
  const bool noPoint = c.frac.empty() && rng() % 2;
  c.text = sign + intText + (noPoint ? "" : "." + c.frac);
  std::string f = c.frac;
  while (!f.empty() && f.back() == '0') f.pop_back();
  const bool zero = c.intValue == 0 && f.empty();
  c.normalised =
      (c.negative && !zero ? "-" : "") + std::to_string(c.intValue) + (f.empty() ? "" : "." + f);
  return c;
}

template <std::size_t W>
void RoundTripTest(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < count; ++i) {
    const TextCase c = RandomText(rng, FracDigitsWritten<W>());
    Words<W> r{};
    ASSERT_TRUE(StrToInt(c.text, r)) << c.text;
    ASSERT_EQ(IntToStr(r), c.normalised) << "text " << c.text << " bits " << Hex(r);
  }
}

TEST(Conv256Random, RoundTrip256) { RoundTripTest<8>(1, 3000); }
TEST(Conv256Random, RoundTrip128) { RoundTripTest<4>(2, 3000); }

// StrToInt against the reference algorithm and against the exact rational truncated toward zero.
template <std::size_t W>
void StrToIntExactTest(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  int exactMatches = 0;
  for (int i = 0; i < count; ++i) {
    const TextCase c = RandomText(rng, 90);
    Words<W> r{};
    ASSERT_TRUE(StrToInt(c.text, r)) << c.text;
    ASSERT_EQ(r, ref::StrToInt<W>(c.negative, c.intValue, c.frac)) << c.text;
    // The exact value of the digits read, times 2^F, truncated toward zero.
    std::string frac = c.frac.substr(0, FracDigitsRead<W>());
    const mpz_class den = ref::Pow10(static_cast<unsigned>(frac.size()));
    mpz_class num =
        mpz_class(c.intValue) * den + (frac.empty() ? mpz_class(0) : mpz_class(frac, 10));
    num *= ref::Pow2(FracBits<W>());
    mpz_class q;
    mpz_class rem;
    mpz_fdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    const mpz_class mag = abs(ref::Signed(r));
    // The table entries beyond 2^-80 are cut at 80 digits, less than 160 * 10^-80 (about
    // 3e-5 units of 2^-240) in all: the result is the exact truncation unless the exact value
    // lies within that of a whole unit; there it may be one unit off.
    const mpz_class slack = den / 1000 + 1;
    if (rem > slack && den - rem > slack) {
      ASSERT_EQ(mag, q) << c.text;
      ++exactMatches;
    } else {
      ASSERT_TRUE(mag == q || mag == q + 1 || mag + 1 == q) << c.text;
    }
    if (c.negative) {
      ASSERT_TRUE(ref::Signed(r) <= 0);
    }
  }
  EXPECT_GT(exactMatches, count / 2);
}

TEST(Conv256Random, StrToIntExact256) { StrToIntExactTest<8>(3, 2000); }
TEST(Conv256Random, StrToIntExact128) { StrToIntExactTest<4>(4, 2000); }

// Int256ToStr of arbitrary bit patterns against the reference algorithm.
template <std::size_t W>
void IntToStrTest(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < count; ++i) {
    Words<W> a{};
    for (auto& w : a) w = static_cast<std::uint32_t>(rng());
    switch (i % 4) {
      case 1:
        a[0] = (rng() & 1) ? 0u : 0xFFFFFFFFu;
        break;
      case 2:
        for (std::size_t k = 1 + rng() % (W - 1); k < W; ++k) a[k] = (rng() & 1) ? 0u : 0xFFFFFFFFu;
        break;
      default:
        break;
    }
    std::string s = "garbage";
    if constexpr (W == 8) {
      ASSERT_TRUE(qv32::Int256ToStr(a, s));
    } else {
      ASSERT_TRUE(qv32::Int128ToStr(a, s));
    }
    ASSERT_EQ(s, ref::IntToStr(a)) << Hex(a);
  }
}

TEST(Conv256Random, IntToStr256) { IntToStrTest<8>(5, 2000); }
TEST(Conv256Random, IntToStr128) { IntToStrTest<4>(6, 2000); }

// ---- locale independence
// ----------------------------------------------------------------------------

TEST(Conv256Locale, GermanLocaleChangesNothing) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
  const char* got = nullptr;
  for (const char* n : names) {
    got = std::setlocale(LC_ALL, n);
    if (got) break;
  }
  if (!got) GTEST_SKIP() << "no German locale is installed (tried de_DE.UTF-8, de_DE.utf8, de_DE)";
  struct Restore {
    ~Restore() { std::setlocale(LC_ALL, "C"); }
  } restore;
  // The locale is really in force: the C library now writes a decimal comma.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5") << "setlocale(" << got << ") did not switch the decimal separator";
  EXPECT_FALSE(qv32::IsDecimalNumber("1,5"));
  EXPECT_EQ(Parse<8>("-1.25"), H<8>({0xFFFEC000}));
  EXPECT_EQ(IntToStr(H<8>({0xFFFEC000})), "-1.25");
  EXPECT_EQ(IntToStr(H<4>({0x0002C000})), "2.75");
  EXPECT_EQ(IntToStr(H<8>({0x7FFF0000})), "32767");
  EXPECT_EQ(qv32::Int256ToExtended(H<8>({0x00018000})), 1.5L);
  RoundTripTest<8>(11, 300);
  RoundTripTest<4>(12, 300);
  IntToStrTest<8>(13, 200);
}

}  // namespace
