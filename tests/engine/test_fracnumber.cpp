// The numeric-type layer: cells in the five numeric types, conversions between them and the
// choice of type by pixel extent. Expected fixed-point values come from exact GMP arithmetic.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

// Two's-complement words (most significant first) of round-toward-zero(value x 2^fractionBits).
template <std::size_t Words>
std::array<std::uint32_t, Words> Fixed(const mpq_class& value, unsigned fractionBits) {
  // Scaling the numerator before dividing keeps the result exact. For 1/3 with 112 fraction bits
  // this gives 2^112/3, and the division then rounds it toward zero.
  mpz_class scaled = value.get_num() << fractionBits;
  // mpz_tdiv_q rounds toward zero for either sign, so -1/3 gives the negation of the 1/3 result.
  mpz_tdiv_q(scaled.get_mpz_t(), scaled.get_mpz_t(), value.get_den().get_mpz_t());
  const mpz_class modulus = mpz_class(1) << (32 * Words);
  // A negative value becomes its two's-complement pattern by adding 2^(32 x Words). For Words 4
  // that is 2^128.
  if (scaled < 0) scaled += modulus;
  std::array<std::uint32_t, Words> words{};
  for (std::size_t i = 0; i < Words; ++i) {
    // Word i takes the 32 bits that start (Words - 1 - i) words up, so word 0 carries the sign and
    // the integer part. With Words 4, word 0 is the value shifted right by 96.
    const mpz_class word = (scaled >> (32 * (Words - 1 - i))) & mpz_class(0xFFFFFFFFu);
    words[i] = static_cast<std::uint32_t>(word.get_ui());
  }
  return words;
}

// 256 bits with 240 fraction bits leave 16 integer bits, sign included, so 1.0 reads {0x00010000,
// 0, ..., 0}.
TInt256 F256(const mpq_class& v) { return Fixed<8>(v, 240); }
// Same layout at 128 bits: 112 fraction bits and 16 integer bits, so 1.5 is {0x00018000, 0, 0, 0},
// as the Int128 literals further down spell out.
TInt128 F128(const mpq_class& v) { return Fixed<4>(v, 112); }

mpq_class PowTen(int exponent) {  // 10^exponent for exponent <= 0
  mpz_class den;
  // For exponent -5 the denominator becomes 10^5, so the result is 1/100000.
  mpz_ui_pow_ui(den.get_mpz_t(), 10, static_cast<unsigned long>(-exponent));
  return mpq_class(mpz_class(1), den);
}

// Reading in base 10 keeps the value exact, so "-65535/2" gives exactly -32767.5, with no binary
// rounding in between.
mpq_class Decimal(const char* text) { return mpq_class(text, 10); }  // "n/d" texts

// Each test gets a fresh fixture, so the messages recorded and the state of f never carry over
// from one test to the next.
class NumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global screen colour mode is set before the engine start-up call that follows.
    ScreenColorMode = 4;
    FractalEngineInitialize();
  }
  platform::ScopedMessageRecorder messages;
  // Members are built when the fixture is constructed, so f exists before SetUp runs
  // FractalEngineInitialize.
  TFractal f{TFractalKind::Auxiliary};
};

TEST_F(NumberTest, MinimumExtentsAreTheExactPowersOfTen) {
  // One exponent per numeric type, indexed the same way as the table, from Single (1e-5) down to
  // Int256 (1e-67).
  const int exponents[5] = {-5, -13, -17, -30, -67};
  for (std::size_t t = 0; t < 5; ++t) EXPECT_EQ(NumericTypeMinExtent()[t], F256(PowTen(exponents[t]))) << t;
  const TFixedPointLimits& limits = FixedPointLimits();
  // The zoom and modulus limits come as exact 128- and 256-bit patterns, so the values must match
  // bit for bit and closeness is not enough.
  EXPECT_EQ(limits.ZoomLimit128Low, F128(PowTen(-17)));
  EXPECT_EQ(limits.ZoomLimit128High, F128(PowTen(-30)));
  EXPECT_EQ(limits.ZoomLimit256, F256(PowTen(-65)));
  EXPECT_EQ(limits.MinModulus128, F128(PowTen(-3)));
  EXPECT_EQ(limits.MinModulus256, F256(PowTen(-3)));
}

// The cases pin each boundary from both sides. An extent exactly equal to a type's minimum already
// needs the next finer type, and one unit above it does not. For example, exactly 1e-5 gives
// Double and 1e-5 + 2^-240 gives Single.
TEST_F(NumberTest, NumericTypeForExtent) {
  const auto plusUnit = [](TInt256 v) {
    // Word 7 is the least significant, so adding 1 there raises the copy by 2^-240, the smallest
    // step the format has.
    Int256Add(v, TInt256{0, 0, 0, 0, 0, 0, 0, 1});
    return v;
  };
  struct Case {
    const char* name;
    TInt256 extent;
    TNumericType expected;
  };
  const Case cases[] = {
      {"1", F256(1), ntSingle},
      {"just above 1e-5", plusUnit(F256(PowTen(-5))), ntSingle},
      {"exactly 1e-5", F256(PowTen(-5)), ntDouble},
      {"just above 1e-13", plusUnit(F256(PowTen(-13))), ntDouble},
      {"exactly 1e-13", F256(PowTen(-13)), ntExtended},
      {"exactly 1e-17", F256(PowTen(-17)), ntInt128},
      {"1e-23", F256(PowTen(-23)), ntInt128},
      {"exactly 1e-30", F256(PowTen(-30)), ntInt256},
      {"1e-64", F256(PowTen(-64)), ntInt256},
      {"just above 1e-67", plusUnit(F256(PowTen(-67))), ntInt256},
      {"exactly 1e-67", F256(PowTen(-67)), ntNone},
      {"zero", TInt256{}, ntNone},
      {"negative", F256(-PowTen(-5)), ntNone},
  };
  // Zero, negative extents and anything at or below 1e-67 give ntNone.
  for (const Case& c : cases) EXPECT_EQ(NumericTypeForExtent(c.extent), c.expected) << c.name;
}

// Each case converts a copy of its input cell and compares the whole cell, so stray bytes left
// from the old width would also fail.
TEST_F(NumberTest, ConversionsBetweenTypes) {
  struct Case {
    const char* name;
    TNumericType from, to;
    TFracNumber in;
    TFracNumber expected;
  };
  // The lambdas fill a cell through the typed setters, so expected cells have the same byte layout
  // the engine writes.
  const auto single = [](float v) {
    TFracNumber c;
    c.set(v);
    return c;
  };
  const auto dbl = [](double v) {
    TFracNumber c;
    c.set(v);
    return c;
  };
  const auto ext = [](long double v) {
    TFracNumber c;
    c.set(v);
    return c;
  };
  const auto i128 = [](const TInt128& v) {
    TFracNumber c;
    c.setInt128(v);
    return c;
  };
  const auto i256 = [](const TInt256& v) {
    TFracNumber c;
    c.setInt256(v);
    return c;
  };
  const Case cases[] = {
      // Single 0.1 reaches Int256 as the 18 significant digits of the Single value.
      {"Single 0.1 up to Int256", ntSingle, ntInt256, single(0.1f),
       i256(F256(Decimal("100000001490116119/1000000000000000000")))},
      {"squared bailout 40000 leaves the range", ntSingle, ntInt128, single(40000.0f), i128(TInt128{})},
      {"32767.5 still fits", ntSingle, ntInt128, single(32767.5f), i128(TInt128{0x7FFF8000u, 0, 0, 0})},
      {"-32768 does not", ntDouble, ntInt128, dbl(-32768.0), i128(TInt128{})},
      {"-32767.5", ntExtended, ntInt256, ext(-32767.5L), i256(F256(Decimal("-65535/2")))},
      {"Extended 1e-20 to Int128", ntExtended, ntInt128, ext(1e-20L), i128(F128(PowTen(-20)))},
      {"Int256 0.1 down to Int128", ntInt256, ntInt128, i256(F256(PowTen(-1))), i128(F128(PowTen(-1)))},
      {"Int128 1.5 down to Extended", ntInt128, ntExtended, i128(TInt128{0x00018000u, 0, 0, 0}), ext(1.5L)},
      {"Int128 1/3 down to Double", ntInt128, ntDouble, i128(F128(mpq_class(1, 3))), dbl(1.0 / 3.0)},
      {"Double 0.1 down to Single", ntDouble, ntSingle, dbl(0.1), single(0.1f)},
      {"Single widening is exact", ntSingle, ntExtended, single(0.1f), ext(static_cast<long double>(0.1f))},
      {"Single infinity has no fixed-point value", ntSingle, ntInt256,
       single(std::numeric_limits<float>::infinity()), i256(TInt256{})},
      {"same type", ntInt128, ntInt128, i128(TInt128{1, 2, 3, 4}), i128(TInt128{1, 2, 3, 4})},
  };
  // ConvertNumber reports true even where the value falls outside the fixed-point range. Those
  // cases expect an all-zero cell, not a refusal.
  for (const Case& c : cases) {
    TFracNumber cell = c.in;
    // 40000 exceeds 16 signed integer bits, and -32768 is refused as well. Both become zero, while
    // 32767.5 converts to 0x7FFF8000.
    EXPECT_TRUE(ConvertNumber(c.from, c.to, cell)) << c.name;
    EXPECT_TRUE(cell == c.expected) << c.name;
  }
}

// A step that exists but has nothing to do returns true and keeps the cell. Steps that do not
// exist return false and must not touch it either, which the final comparison with the saved copy
// checks.
TEST_F(NumberTest, ConversionStepsThatDoNotExist) {
  TFracNumber cell;
  cell.set(1.25f);
  const TFracNumber before = cell;
  EXPECT_TRUE(ConvertNumberStep(ntSingle, true, cell));
  EXPECT_TRUE(cell == before);
  EXPECT_FALSE(ConvertNumberStep(ntInt256, false, cell));
  EXPECT_FALSE(ConvertNumberStep(ntNone, false, cell));
  // 5 and 7 are raw values outside the named numeric types, so both calls must be refused.
  EXPECT_FALSE(ConvertNumberStep(5, true, cell));
  EXPECT_FALSE(ConvertNumber(ntNone, ntExtended, cell));
  EXPECT_FALSE(ConvertNumber(7, ntSingle, cell));
  EXPECT_TRUE(cell == before);
}

// IntToNumber writes into the cell for whichever type was selected last, so each case selects its
// type first.
TEST_F(NumberTest, IntegersIntoCells) {
  struct Case {
    TNumericType type;
    std::int32_t value;
    TFracNumber expected;
  };
  TFracNumber pow24, i32767, minus32767, zero;
  pow24.set(16777216.0f);
  i32767.setInt128(TInt128{0x7FFF0000u, 0, 0, 0});
  // -32767 in 16.240 fixed point: 0x7FFF0000 negated modulo 2^32 gives 0x80010000 in the top word,
  // and the lower words stay zero.
  minus32767.setInt256(TInt256{0x80010000u, 0, 0, 0, 0, 0, 0, 0});
  const Case cases[] = {
      {ntSingle, (1 << 24) + 1, pow24},  // Single holds 24 bits
      {ntInt128, 32767, i32767},
      {ntInt128, 40000, zero},           // outside the fixed-point range
      {ntInt128, -32768, zero},          // the fixed-point text readers refuse it
      {ntInt256, -32767, minus32767},
  };
  for (const Case& c : cases) {
    f.SelectNumericType(c.type);
    TFracNumber cell;
    // The cell is filled with 123 first, so an expected zero proves IntToNumber overwrote it.
    cell.set(123.0f);
    // For Single, 2^24 + 1 = 16777217 lies halfway between 16777216 and 16777218. Round-to-even
    // picks 16777216.
    f.IntToNumber(c.value, cell);
    EXPECT_TRUE(cell == c.expected) << c.type << " " << c.value;
  }
}

// The fixed-point cell keeps 1e-16 exactly, since its resolution is 2^-112 or finer. The float
// view keeps only 48 fraction bits (2^-48 is about 3.6e-15), so it reads 0.
TEST_F(NumberTest, FixedPointValuesBelowTheFloatViewReadAsZero) {
  for (const TNumericType type : {ntInt128, ntInt256}) {
    f.SelectNumericType(type);
    TFracNumber cell;
    ASSERT_TRUE(f.StrToNumber("0.0000000000000001", cell));
    EXPECT_NE(cell, TFracNumber{});
    EXPECT_EQ(f.NumberToFloat(cell), 0.0L) << type;
    ASSERT_TRUE(f.StrToNumber("-1.5", cell));
    EXPECT_EQ(f.NumberToFloat(cell), -1.5L);
  }
}

// In the floating types +0.0 and -0.0 compare equal. NumCompare returns -1, 0 or 1.
TEST_F(NumberTest, Comparison) {
  TFracNumber plus, minus;
  for (const TNumericType type : {ntSingle, ntDouble, ntExtended}) {
    f.SelectNumericType(type);
    f.FloatToNumber(plus, 0.0L);
    f.FloatToNumber(minus, -0.0L);
    EXPECT_EQ(f.NumCompare(plus, minus), 0) << type;
    f.FloatToNumber(minus, -1.0L);
    EXPECT_EQ(f.NumCompare(plus, minus), 1) << type;
    EXPECT_EQ(f.NumCompare(minus, plus), -1) << type;
  }
  f.SelectNumericType(ntInt256);
  // The two values differ only in the least significant word, which is 2^-240 apart in value.
  plus.setInt256(TInt256{0, 0, 0, 0, 0, 0, 0, 2});
  minus.setInt256(TInt256{0, 0, 0, 0, 0, 0, 0, 3});
  EXPECT_EQ(f.NumCompare(plus, minus), -1);  // the lowest bit counts
  EXPECT_EQ(f.NumCompare(plus, plus), 0);
}

TEST_F(NumberTest, PixelToCoord) {
  TFracNumber re, im;
  // Pixel (0, 0) must map to the top-left corner exactly in every type. SetNumericType converts XL
  // and YT along with the other cells.
  for (TNumericType type = ntSingle; type <= ntInt256; ++type) {
    f.SetNumericType(type);
    f.PixelToCoord(0, 0, re, im);
    EXPECT_TRUE(re == f.XL) << type;
    EXPECT_TRUE(im == f.YT) << type;
  }
  // Single: one rounding for the product and one for the sum, each from extended.
  TFractal g(TFractalKind::Auxiliary);
  g.SetPrecisionMode(1);
  ASSERT_TRUE(g.SetAreaStr("-1.7", "0.9", "1.3", "-0.4"));
  ASSERT_TRUE(g.SetSize(77, 41));
  // The float reads below depend on the type being Single, so the test stops here if the size or
  // area picked another type.
  ASSERT_EQ(g.GetNumericType(), ntSingle);
  const float stepX = g.StepX.get<float>();
  const float stepY = g.StepY.get<float>();
  for (const std::int32_t x : {1, 13, 76}) {
    // x % 41 keeps y inside the 41 rows, giving rows 1, 13 and 35 for columns 1, 13 and 76.
    const std::int32_t y = x % 41;
    g.PixelToCoord(x, y, re, im);
    // The expected value is computed in long double with float rounding at the same two places:
    // first the product x·step, then the sum.
    const float expectedRe = static_cast<float>(static_cast<long double>(g.XL.get<float>()) +
                                                static_cast<float>(static_cast<long double>(x) * stepX));
    // The imaginary part subtracts, because rows count downward from the top edge YT.
    const float expectedIm = static_cast<float>(static_cast<long double>(g.YT.get<float>()) -
                                                static_cast<float>(static_cast<long double>(y) * stepY));
    EXPECT_EQ(re.get<float>(), expectedRe) << x;
    EXPECT_EQ(im.get<float>(), expectedIm) << x;
  }
}

// Floating types refuse malformed or out-of-range text and leave the cell alone. The fixed-point
// types accept any text, and what they cannot read becomes 0.
TEST_F(NumberTest, TextIntoCells) {
  struct Case {
    TNumericType type;
    const char* text;
    bool accepted;
    long double value;  // read back through NumberToFloat
  };
  const Case cases[] = {
      {ntSingle, "0.5", true, 0.5L},
      {ntSingle, "+1.5", true, 1.5L},
      {ntSingle, "1E-5", true, static_cast<long double>(1e-5f)},
      {ntSingle, " 2 ", true, 2.0L},
      {ntSingle, "1e39", false, 0},  // beyond Single
      {ntDouble, "1e39", true, static_cast<long double>(1e39)},
      {ntSingle, "abc", false, 0},
      {ntSingle, "1,5", false, 0},
      {ntSingle, "inf", false, 0},
      {ntDouble, "nan", false, 0},
      {ntDouble, "", false, 0},
      {ntExtended, "+-1", false, 0},
      {ntInt128, "abc", true, 0.0L},  // fixed point reads what it refuses as 0
      {ntInt128, "1E-5", true, 0.0L},
      {ntInt256, "-3.25", true, -3.25L},
      {ntInt256, "40000", true, 0.0L},
  };
  for (const Case& c : cases) {
    f.SelectNumericType(c.type);
    TFracNumber cell;
    // The cell holds 7 beforehand, so a refused text can be shown to leave it unchanged.
    cell.set(7.0f);
    const TFracNumber before = cell;
    EXPECT_EQ(f.StrToNumber(c.text, cell), c.accepted) << c.text;
    if (c.accepted)
      EXPECT_EQ(f.NumberToFloat(cell), c.value) << c.type << " " << c.text;
    else
      EXPECT_TRUE(cell == before) << c.text;
  }
}

TEST_F(NumberTest, ExtentFromTexts) {
  ASSERT_TRUE(f.SetSize(300, 200));
  TInt256 extent{};
  f.ExtentFromStr("-2", "2", "1", "-1", extent);  // 4/300 across, 2/200 down
  EXPECT_EQ(extent, F256(mpq_class(1, 100)));
  // A "*" or empty fourth text drops the vertical side, leaving only the horizontal step 4/300.
  f.ExtentFromStr("-2", "2", "1", "*", extent);
  EXPECT_EQ(extent, F256(mpq_class(4, 300)));
  f.ExtentFromStr("-2", "2", "1", "", extent);
  EXPECT_EQ(extent, F256(mpq_class(4, 300)));
  // Equal left and right edges give an extent of zero.
  f.ExtentFromStr("0.5", "0.5", "1", "", extent);
  EXPECT_EQ(extent, TInt256{});
  f.ExtentFromStr("0", "1E-5", "1", "", extent);  // exponent form reads as 0
  EXPECT_EQ(extent, TInt256{});
  // Each text is truncated to 240 bits first, then the difference is divided.
  f.ExtentFromStr("-0.1", "0.2", "0.3", "", extent);
  const mpz_class one = mpz_class(1) << 240;
  // one x 2 / 10 is trunc(0.2 x 2^240). Adding trunc(0.1 x 2^240) gives the truncated right edge
  // minus the truncated left one. The integer division by 300 then matches the engine's result
  // word for word.
  const mpz_class difference = one * 2 / 10 + one / 10;  // -0.1 truncates toward zero
  EXPECT_EQ(extent, F256(mpq_class(difference / 300, one)));
}

// Arithmetic calls act on the first operand in the currently selected type, so the same cells are
// read as Int128 words and then as Single floats.
TEST_F(NumberTest, ArithmeticDispatch) {
  TFracNumber a, b;
  f.SelectNumericType(ntInt128);
  a.setInt128(TInt128{0x00018000u, 0, 0, 0});  // 1.5
  b.setInt128(TInt128{0xFFFE0000u, 0, 0, 0});  // -2
  // 1.5 x -2 = -3, and -3 in the 16-bit integer part is 0xFFFD in the top half of word 0.
  f.NumMul(a, b);
  EXPECT_EQ(a.getInt128(), (TInt128{0xFFFD0000u, 0, 0, 0}));
  // Halving -3 gives -1.5, which is 0xFFFE8000.
  f.NumHalf(a);
  EXPECT_EQ(a.getInt128(), (TInt128{0xFFFE8000u, 0, 0, 0}));
  f.NumAbs(a);
  EXPECT_EQ(a.getInt128(), (TInt128{0x00018000u, 0, 0, 0}));

  f.SelectNumericType(ntSingle);
  a.set(1.0f);
  b.set(3.0f);
  f.NumDiv(a, b);
  EXPECT_EQ(a.get<float>(), 1.0f / 3.0f);

  // An unusable numeric type leaves operands alone and writes no text.
  f.NumericType = ntNone;
  a.set(2.0f);
  const TFracNumber before = a;
  f.NumAdd(a, b);
  f.NumNeg(a);
  f.NumHalf(a);
  EXPECT_TRUE(a == before);
  std::string text = "x";
  // The text is preset to "x", so the empty result shows that NumberToStr cleared it.
  f.NumberToStr(a, text);
  EXPECT_EQ(text, "");
  // This puts the fixture fractal back into a usable type.
  f.SetNumericType(ntSingle);
}

// ---- Results that show only in a cell's bytes, and the automatic rules in every type ----
// The sign of a floating zero reaches parameter records and files as it lies; the steps of the
// automatic iteration limit and tolerance are written into the cells independently.

// A cell holding a floating -0.0 of the type's width: only the sign bit of the value is set.
TFracNumber NegativeZero(TNumericType type) {
  TFracNumber cell;
  // The cells are little-endian, so the sign sits in the top bit of the last byte of each width:
  // byte 3 of a Single, byte 7 of a Double and byte 9 of the 10-byte Extended.
  const std::size_t signByte = type == ntSingle ? 3 : (type == ntDouble ? 7 : 9);
  cell.Bytes[signByte] = 0x80;
  return cell;
}

// The comparison runs over the whole cell, so a sign bit left behind by NumAbs would fail it.
TEST_F(NumberTest, AbsoluteValueOfNegativeZeroIsPositiveZero) {
  const TFracNumber positiveZero{};  // +0.0 of every width is all zero bits
  for (const TNumericType type : {ntSingle, ntDouble, ntExtended}) {
    f.SelectNumericType(type);
    TFracNumber cell = NegativeZero(type);
    f.NumAbs(cell);
    EXPECT_TRUE(cell == positiveZero) << NumericTypeNames[static_cast<std::size_t>(type)];
  }
}

TEST_F(NumberTest, SelfDefinedToleranceFromANegativeZeroTextIsPositiveZero) {
  const TFracNumber positiveZero{};
  for (const TNumericType type : {ntSingle, ntDouble, ntExtended}) {
    for (const char* text : {"-0", "-0.0", "-0.000"}) {
      TFractal own(TFractalKind::Auxiliary);
      own.SetNumericType(type);
      // Every spelling of negative zero is accepted as a self-defined tolerance. The stored cell
      // must still be +0.0, not -0.0.
      ASSERT_TRUE(own.SetOptimStr(text)) << text;
      EXPECT_EQ(own.OptimMode, 1) << text;
      EXPECT_TRUE(own.OptimTolerance == positiveZero) << NumericTypeNames[static_cast<std::size_t>(type)] << " " << text;
    }
  }
}

// The exact value of a plain decimal text "digits[.digits]".
mpq_class ExactDecimal(std::string_view text) {
  // For "0.0005" the fraction is "0005", so the denominator is 10^4 and the numerator 5, and
  // canonicalising reduces this to 1/2000. Text with no point has an empty fraction and a
  // denominator of 10^0 = 1.
  const std::size_t point = text.find('.');
  const std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
  const std::string whole(text.substr(0, point));
  mpz_class denominator;
  mpz_ui_pow_ui(denominator.get_mpz_t(), 10, fraction.size());
  mpq_class value(mpz_class(whole + fraction, 10), denominator);
  // Building from a numerator and denominator does not reduce the fraction, so canonicalize is
  // called before the value is used.
  value.canonicalize();
  return value;
}

// A cell holding the text's value in the type: the nearest float of the width, or the
// fixed-point value truncated toward zero (16 integer bits, the rest fraction bits).
TFracNumber CellOf(TNumericType type, std::string_view text) {
  TFracNumber cell;
  long double value = 0;
  // The float widths are rounded from a long double read. The fixed-point types below instead take
  // the exact decimal value, so they are not affected by binary rounding.
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (type == ntSingle) {
    const float v = static_cast<float>(value);
    std::memcpy(cell.Bytes, &v, sizeof v);
  } else if (type == ntDouble) {
    const double v = static_cast<double>(value);
    std::memcpy(cell.Bytes, &v, sizeof v);
  } else if (type == ntExtended) {
    // Extended copies the 10 significant bytes of the long double, which matches the x87 80-bit
    // layout the sign-byte index 9 above relies on.
    std::memcpy(cell.Bytes, &value, 10);
  } else {
    // 16 integer bits, the rest fraction bits.
    if (type == ntInt128) {
      // 4 x 32 - 16 = 112 fraction bits, the same layout as F128.
      const TInt128 words = Fixed<4>(ExactDecimal(text), 4 * 32 - 16);
      std::memcpy(cell.Bytes, words.data(), sizeof words);
    } else {
      const TInt256 words = Fixed<8>(ExactDecimal(text), 8 * 32 - 16);
      std::memcpy(cell.Bytes, words.data(), sizeof words);
    }
  }
  return cell;
}

// A fractal of the type whose pixel steps are both `step`, written straight into the cells.
void SelectTypeWithStep(TFractal& f, TNumericType type, std::string_view step) {
  f.SelectNumericType(type);
  // The step is written straight into the cell, without going through the area setters that would
  // recompute it from the edges.
  f.StepX = CellOf(type, step);
  f.StepY = f.StepX;
}

TEST_F(NumberTest, AutomaticIterationLimitInEveryNumericType) {
  // base 128 plus 128 for each value 0.001 x 4^-j (j = 0, 1, ...) that is >= the smaller step.
  struct Case {
    const char* step;
    std::int32_t passes;
  };
  const Case cases[] = {{"0.015625", 0}, {"0.001", 0},  {"0.0005", 1},  {"0.00001", 4},
                        {"0.00000001", 9}, {"0.000000000000001", 20}, {"0.000000000000000000000000000001", 45}};
  for (TNumericType type = ntSingle; type <= ntInt256; ++type) {
    for (const Case& c : cases) {
      TFractal own(TFractalKind::Auxiliary);
      SelectTypeWithStep(own, type, c.step);
      own.AutoIterations();
      EXPECT_EQ(own.MaxIter, 128 + 128 * c.passes) << NumericTypeNames[static_cast<std::size_t>(type)] << " " << c.step;
      // With the default percentage of 50, the periodicity check starts at half the new limit.
      EXPECT_EQ(own.OptimStart, own.MaxIter / 2);
    }
  }
}

TEST_F(NumberTest, AutomaticToleranceInEveryNumericType) {
  // 0.5 x 10^-j for the smallest j with 0.5 x 10^-j < step x 10^j.
  struct Case {
    const char* step;
    long double tolerance;
  };
  const Case cases[] = {{"1", 0.5L},           {"0.5", 0.05L},       {"0.015625", 0.05L},
                        {"0.00001", 0.0005L}, {"0.00000001", 5e-5L}, {"0.000000000000001", 5e-9L}};
  for (TNumericType type = ntSingle; type <= ntInt256; ++type) {
    for (const Case& c : cases) {
      TFractal own(TFractalKind::Auxiliary);
      SelectTypeWithStep(own, type, c.step);
      own.AutoOptim();
      const long double got = own.NumberToFloat(own.OptimTolerance);
      // The float view of a fixed-point cell keeps 48 fraction bits; Single rounds each tenth.
      EXPECT_NEAR(static_cast<double>(got / c.tolerance), 1.0, 1e-6)
          << NumericTypeNames[static_cast<std::size_t>(type)] << " " << c.step;
    }
  }
}

}  // namespace
}  // namespace qv32
