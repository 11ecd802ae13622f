// Cell operations whose results show only in the bytes of a cell (the sign of a floating zero
// reaches parameter records and files as it lies), and the automatic iteration limit and
// tolerance in every numeric type, with the steps written into the cells independently.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

class ReviewNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenColorMode = 4;
    FractalEngineInitialize();
  }
  platform::ScopedMessageRecorder messages;
};

// A cell holding a floating -0.0 of the type's width: only the sign bit of the value is set.
TFracNumber NegativeZero(TNumericType type) {
  TFracNumber cell;
  const std::size_t signByte = type == ntSingle ? 3 : (type == ntDouble ? 7 : 9);
  cell.Bytes[signByte] = 0x80;
  return cell;
}

TEST_F(ReviewNumberTest, AbsoluteValueOfNegativeZeroIsPositiveZero) {
  TFractal f(TFractalKind::Auxiliary);
  const TFracNumber positiveZero{};  // +0.0 of every width is all zero bits
  for (const TNumericType type : {ntSingle, ntDouble, ntExtended}) {
    f.SelectNumericType(type);
    TFracNumber cell = NegativeZero(type);
    f.NumAbs(cell);
    EXPECT_TRUE(cell == positiveZero) << NumericTypeNames[static_cast<std::size_t>(type)];
  }
}

TEST_F(ReviewNumberTest, SelfDefinedToleranceFromANegativeZeroTextIsPositiveZero) {
  const TFracNumber positiveZero{};
  for (const TNumericType type : {ntSingle, ntDouble, ntExtended}) {
    for (const char* text : {"-0", "-0.0", "-0.000"}) {
      TFractal f(TFractalKind::Auxiliary);
      f.SetNumericType(type);
      ASSERT_TRUE(f.SetOptimStr(text)) << text;
      EXPECT_EQ(f.OptimMode, 1) << text;
      EXPECT_TRUE(f.OptimTolerance == positiveZero) << NumericTypeNames[static_cast<std::size_t>(type)] << " " << text;
    }
  }
}

// The exact value of a plain decimal text "digits[.digits]".
mpq_class ExactDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
  const std::string whole(text.substr(0, point));
  mpz_class denominator;
  mpz_ui_pow_ui(denominator.get_mpz_t(), 10, fraction.size());
  mpq_class value(mpz_class(whole + fraction, 10), denominator);
  value.canonicalize();
  return value;
}

// A cell holding the text's value in the type: the nearest float of the width, or the
// fixed-point value truncated toward zero (16 integer bits, the rest fraction bits).
TFracNumber CellOf(TNumericType type, std::string_view text) {
  TFracNumber cell;
  long double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (type == ntSingle) {
    const float v = static_cast<float>(value);
    std::memcpy(cell.Bytes, &v, sizeof v);
  } else if (type == ntDouble) {
    const double v = static_cast<double>(value);
    std::memcpy(cell.Bytes, &v, sizeof v);
  } else if (type == ntExtended) {
    std::memcpy(cell.Bytes, &value, 10);
  } else {
    const std::size_t words = type == ntInt128 ? 4 : 8;
    const mpq_class exact = ExactDecimal(text);
    mpz_class scaled = exact.get_num() << static_cast<unsigned>(32 * words - 16);
    mpz_tdiv_q(scaled.get_mpz_t(), scaled.get_mpz_t(), exact.get_den().get_mpz_t());
    for (std::size_t i = 0; i < words; ++i) {
      const mpz_class word = (scaled >> static_cast<unsigned>(32 * (words - 1 - i))) & mpz_class(0xFFFFFFFFu);
      const std::uint32_t w = static_cast<std::uint32_t>(word.get_ui());
      std::memcpy(cell.Bytes + 4 * i, &w, sizeof w);
    }
  }
  return cell;
}

TEST_F(ReviewNumberTest, AutomaticIterationLimitInEveryNumericType) {
  // base 128 plus 128 for each value 0.001 x 4^-j (j = 0, 1, ...) that is >= the smaller step.
  struct Case {
    const char* step;
    std::int32_t passes;
  };
  const Case cases[] = {{"0.015625", 0}, {"0.001", 0},  {"0.0005", 1},  {"0.00001", 4},
                        {"0.00000001", 9}, {"0.000000000000001", 20}, {"0.000000000000000000000000000001", 45}};
  for (TNumericType type = ntSingle; type <= ntInt256; ++type) {
    for (const Case& c : cases) {
      TFractal f(TFractalKind::Auxiliary);
      f.SelectNumericType(type);
      f.StepX = CellOf(type, c.step);
      f.StepY = f.StepX;
      f.AutoIterations();
      EXPECT_EQ(f.MaxIter, 128 + 128 * c.passes) << NumericTypeNames[static_cast<std::size_t>(type)] << " " << c.step;
      EXPECT_EQ(f.OptimStart, f.MaxIter / 2);
    }
  }
}

TEST_F(ReviewNumberTest, AutomaticToleranceInEveryNumericType) {
  // 0.5 x 10^-j for the smallest j with 0.5 x 10^-j < step x 10^j.
  struct Case {
    const char* step;
    long double tolerance;
  };
  const Case cases[] = {{"1", 0.5L},           {"0.5", 0.05L},       {"0.015625", 0.05L},
                        {"0.00001", 0.0005L}, {"0.00000001", 5e-5L}, {"0.000000000000001", 5e-9L}};
  for (TNumericType type = ntSingle; type <= ntInt256; ++type) {
    for (const Case& c : cases) {
      TFractal f(TFractalKind::Auxiliary);
      f.SelectNumericType(type);
      f.StepX = CellOf(type, c.step);
      f.StepY = f.StepX;
      f.AutoOptim();
      const long double got = f.NumberToFloat(f.OptimTolerance);
      // The float view of a fixed-point cell keeps 48 fraction bits; Single rounds each tenth.
      EXPECT_NEAR(static_cast<double>(got / c.tolerance), 1.0, 1e-6)
          << NumericTypeNames[static_cast<std::size_t>(type)] << " " << c.step;
    }
  }
}

}  // namespace
}  // namespace qv32
