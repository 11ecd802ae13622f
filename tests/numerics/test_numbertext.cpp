// Plain decimal text of extended values and the tolerant parsers of the edit fields. The plain
// text is checked against an exact rational rounding done with GMP.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numerics/QV32Glob.h"

namespace {

using namespace qv32;

// Builds runs of zeros so that long expected texts, such as 74 zeros after the point, stay
// readable.
std::string zeros(std::size_t n) { return std::string(n, '0'); }

TEST(FloatToPlainStr, NamedCases) {
  struct Case {
    long double value;
    std::string expected;
  };
  const Case cases[] = {
      {0.5L, "0.5"},
      {123.0L, "123"},
      {-7.0L, "-7"},
      {0.0L, "0"},
      {-0.0L, "0"},
      {1234.5L, "1234.5"},
      {0.000125L, "0.000125"},
      {1e-4L, "0.0001"},
      {1e-5L, "0.00001"},
      {1e20L, "1" + zeros(20) + ".0"},
      {-1.5e20L, "-15" + zeros(19) + ".0"},
      {-2e18L, "-2" + zeros(18) + ".0"},
      {1e18L, "1" + zeros(18) + ".0"},
      {123456789012345678.0L, "123456789012345678"},
      {999999999999999999.5L, "1" + zeros(18) + ".0"},  // rounds up into the exponent form
      {1.5e-10L, "0.00000000015"},
      {-2.5e-5L, "-0.000025"},
      {1e-75L, "0." + zeros(74) + "1"},
      {-1e-75L, "-0." + zeros(74) + "1"},
      {1e-76L, "0.0"},
      {-1e-76L, "0.0"},
      {1.0L / 3.0L, "0.333333333333333333"},
      {2.0L / 3.0L * 1e-9L, "0.000000000666666666666666667"},
  };
  // The value is cast to double only to label a failure message.
  for (const Case& c : cases) EXPECT_EQ(FloatToPlainStr(c.value), c.expected) << static_cast<double>(c.value);
}

// Infinities and NaN come back as the words INF, -INF and NAN rather than as digit strings.
TEST(FloatToPlainStr, NonFiniteValuesAreNotTurnedIntoNumbers) {
  EXPECT_EQ(FloatToPlainStr(std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(FloatToPlainStr(-std::numeric_limits<long double>::infinity()), "-INF");
  EXPECT_EQ(FloatToPlainStr(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

// The value as an exact rational: a 64-bit significand times a power of two.
mpq_class exactValue(long double x) {
  int exponent = 0;
  // frexp gives a fraction in [0.5, 1), so scaling it by 2^64 gives the significand as a whole
  // number in [2^63, 2^64) for a long double with at most 64 significand bits. For x = 3: fraction
  // 0.75, exponent 2, significand 3*2^62, shift -62, so q comes out as 3.
  const long double fraction = std::frexp(std::fabs(x), &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  mpz_class m;
  // mpz_import takes the one 64-bit word in native byte order, so the full significand is kept
  // even where unsigned long has only 32 bits.
  mpz_import(m.get_mpz_t(), 1, 1, sizeof significand, 0, 0, &significand);
  mpq_class q(m);
  const int shift = exponent - 64;
  mpz_class power = 1;
  // 2^|shift| is built once, then multiplies or divides depending on the sign of the shift.
  mpz_mul_2exp(power.get_mpz_t(), power.get_mpz_t(), static_cast<mp_bitcnt_t>(shift < 0 ? -shift : shift));
  if (shift >= 0)
    q *= power;
  else
    q /= power;
  q.canonicalize();
  // The sign is applied last because the significand was taken from the magnitude.
  return x < 0 ? mpq_class(-q) : q;
}

mpz_class pow10(int n) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
  return p;
}

// 18 significant digits rounded half to even, written out in full.
std::string referencePlain(long double x) {
  // Zero is handled first: with a zero magnitude the downward exponent search below would never
  // stop.
  if (x == 0) return "0";
  const mpq_class value = exactValue(x);
  const mpq_class magnitude = abs(value);
  // The two loops walk e up or down. For 0.000125 the second loop stops at e = -4, since 10^-4 <=
  // 0.000125 < 10^-3.
  int e = 0;  // 10^e <= magnitude < 10^(e+1)
  while (magnitude >= mpq_class(pow10(e + 1))) ++e;
  while (magnitude < (e >= 0 ? mpq_class(pow10(e)) : mpq_class(1, pow10(-e)))) --e;
  // Scaling by 10^(17-e) puts 18 digits before the point: 1234.5 has e = 3 and becomes
  // 123450000000000000 exactly.
  const int shift = 17 - e;
  mpq_class scaled = magnitude * (shift >= 0 ? mpq_class(pow10(shift)) : mpq_class(1, pow10(-shift)));
  scaled.canonicalize();
  // Numerator over denominator floors the positive fraction, and rest is the part that rounding
  // decides on.
  mpz_class digits = scaled.get_num() / scaled.get_den();
  const mpq_class rest = scaled - mpq_class(digits);
  // A rest above one half rounds up; exactly one half rounds up only when the kept digits end odd,
  // so ties go to the even neighbour.
  if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && mpz_odd_p(digits.get_mpz_t()))) ++digits;
  // A carry to 10^18 means 19 digits, so the digits drop back to 10^17 and e grows.
  // 999999999999999999.5 has e = 17, rounds up to 10^18 and so ends at e = 18 in the ".0" form.
  if (digits == pow10(18)) {
    digits = pow10(17);
    ++e;
  }
  std::string d = digits.get_str();
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  const std::string sign = x < 0 ? "-" : "";
  // Below 10^-75 the result is "0.0" without a sign, which is why -1e-76 gives "0.0".
  if (e < -75) return "0.0";
  // From e = 18 on: the digits, zeros up to e+1 places, then ".0". 1e20 gives 1, twenty zeros and
  // ".0".
  if (e >= 18) return sign + d + zeros(static_cast<std::size_t>(e + 1) - d.size()) + ".0";
  // Below 1 there are -e-1 zeros after the point: 1e-5 has e = -5 and gives "0.00001".
  if (e < 0) return sign + "0." + zeros(static_cast<std::size_t>(-e - 1)) + d;
  const auto intDigits = static_cast<std::size_t>(e + 1);
  // Whole values are padded with zeros and written without a point.
  if (d.size() <= intDigits) return sign + d + zeros(intDigits - d.size());
  return sign + d.substr(0, intDigits) + "." + d.substr(intDigits);
}

TEST(FloatToPlainStr, MatchesExactRoundingOverTheWholeRange) {
  // A fixed seed keeps every run on the same 20000 values.
  std::mt19937_64 random(20261212);
  std::uniform_int_distribution<int> binaryExponent(-270, 270);  // about 1e-81 .. 1e81
  for (int i = 0; i < 20000; ++i) {
    // Setting the top bit fills the whole significand, so after scaling by 2^-63 each value lies
    // in [2^k, 2^(k+1)) for the drawn k.
    const std::uint64_t bits = random() | (std::uint64_t{1} << 63);
    long double x = std::ldexp(static_cast<long double>(bits), binaryExponent(random) - 63);
    // Every second value is negated so the sign is tried in each format.
    if (i % 2 == 1) x = -x;
    // ASSERT stops at the first mismatch, so one fault does not print thousands of lines.
    ASSERT_EQ(FloatToPlainStr(x), referencePlain(x)) << "case " << i;
  }
}

TEST(FloatToPlainStr, WholeNumbersAroundTheFormatBoundaries) {
  // Powers of ten from 10^0 to 10^25, with their neighbours, triples and negations, cross the
  // switch to the ".0" form at 10^18.
  for (int e = 0; e <= 25; ++e) {
    const long double p = std::pow(10.0L, static_cast<long double>(e));
    for (const long double x : {p, p - 1, p + 1, 3 * p, -p}) ASSERT_EQ(FloatToPlainStr(x), referencePlain(x)) << e;
  }
  // A 19-digit whole number exactly halfway between two 18-digit roundings.
  const long double tie = 1234567890123456785.0L;
  // Half to even keeps the 18 digits 123456789012345678 with e = 18, so the reference writes them,
  // one zero and ".0".
  EXPECT_EQ(FloatToPlainStr(tie), referencePlain(tie));
}

// Switches the C locale to German for one test and puts the previous locale back afterwards.
class GermanLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is copied into a string because the pointer setlocale returns may be overwritten by
    // the next setlocale call.
    saved_ = std::setlocale(LC_ALL, nullptr);
    // A machine without this locale skips the test instead of failing it.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
      GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed on this machine";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

// Under a locale whose decimal separator is the comma, the text still uses a point and the parser
// still refuses "1,25", so neither follows the C locale.
TEST_F(GermanLocale, NumberTextKeepsThePoint) {
  EXPECT_EQ(FloatToPlainStr(1234.5L), "1234.5");
  EXPECT_EQ(FloatToPlainStr(1.5e-10L), "0.00000000015");
  EXPECT_EQ(StrToFloatNoBlanks("1.25", 0), 1.25L);
  EXPECT_EQ(StrToFloatNoBlanks("1,25", -1), -1.0L);
  EXPECT_EQ(StrToIntBeforePercent("75 %", 0), 75);
}

// Blanks anywhere are dropped before parsing, as "1 000.25" shows. One sign, an optional point and
// an exponent with digits are accepted. Infinities, NaN, hex, doubled signs, a lone point and
// exponents out of range give the default.
TEST(StrToFloatNoBlanks, Table) {
  const long double def = -999.0L;
  struct Case {
    const char* text;
    long double expected;
  };
  const Case cases[] = {
      {"1.5", 1.5L},
      {" 1.5 ", 1.5L},
      {"1 000.25", 1000.25L},
      {"\t7\n", 7.0L},
      {"-2.5e3", -2500.0L},
      {"2.5E-3", 0.0025L},
      {"+3", 3.0L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {"0.1", 0.1L},  // the nearest extended value, not the double one
      {"-0.000000000000000001", -1e-18L},
      {"", def},
      {"   ", def},
      {"abc", def},
      {"1,5", def},
      {"1.5x", def},
      {"inf", def},
      {"nan", def},
      {"-inf", def},
      {"0x10", def},
      {"1e", def},
      {"--1", def},
      {"+-1", def},
      {"-+1", def},
      {".", def},
      {"1e99999", def},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToFloatNoBlanks(c.text, def), c.expected) << '"' << c.text << '"';
}

using Texts = std::vector<std::string>;

// Any comma in any of the texts yields the hint; texts with no comma, or no texts at all, yield an
// empty text.
TEST(DecimalCommaHint, OnlyACommaInOneOfTheTextsAsksForAPoint) {
  const std::string_view point = "\nUse a point as the decimal separator.";
  EXPECT_EQ(DecimalCommaHint(Texts{"0,5"}), point);
  EXPECT_EQ(DecimalCommaHint(Texts{"1.5", "", "1,2,3"}), point);
  EXPECT_EQ(DecimalCommaHint(Texts{"1.2.3", "abc", ""}), "");
  EXPECT_EQ(DecimalCommaHint(Texts{}), "");
}

// The result is nullopt when every text is blank or a number. Otherwise it is the hint if a
// refused text holds a comma, and an empty text if none of the refused ones does, as "1.2.3"
// beside "0.5" shows.
TEST(DecimalRefusal, RefusesTextsThatAreNoNumberAndNamesACommaOnlyInThose) {
  const std::string_view point = "\nUse a point as the decimal separator.";
  EXPECT_EQ(DecimalRefusal(Texts{"0.5", " -1.5 ", "2"}), std::nullopt);
  EXPECT_EQ(DecimalRefusal(Texts{"0.5", "0,5"}), point);
  EXPECT_EQ(DecimalRefusal(Texts{"1,2,3", "x"}), point);
  EXPECT_EQ(DecimalRefusal(Texts{"x", "1,2,3"}), point);
  EXPECT_EQ(DecimalRefusal(Texts{"", " \t", "0.5"}), std::nullopt);  // blank: the field's default
  EXPECT_EQ(DecimalRefusal(Texts{"", "-"}), "");
  EXPECT_EQ(DecimalRefusal(Texts{"1.2.3", "0.5"}), "");
}

// Blanks are dropped and the text before the first '%' is read, or the whole text if there is
// none, as an int32 with one optional sign. Text after the '%' is ignored. An empty or non-digit
// part before it, or a value beyond int32, gives the default.
TEST(StrToIntBeforePercent, Table) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {" 75 %", 75},
      {"75", 75},
      {"%", -1},
      {"12x%", -1},
      {"-3%", -3},
      {"+4%", 4},
      {" 8 %% 9", 8},
      {"50%x", 50},
      {"", -1},
      {"%5", -1},
      {"1 2%", 12},  // blanks among the digits are dropped, as in a decimal
      {"2147483647", 2147483647},
      {"2147483648", -1},
      {"-2147483648", -2147483647 - 1},
      {"1.5%", -1},
      {"--2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntBeforePercent(c.text, -1), c.expected) << '"' << c.text << '"';
}

}  // namespace
