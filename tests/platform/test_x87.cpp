// The x87 control word: calculations run in extended precision, round to nearest, and give the
// caller's setting back.
#include <gtest/gtest.h>

#include "platform/X87.h"

namespace {

using namespace qv32::platform;

// A third in the precision and rounding the unit is set to.
long double third() {
  volatile long double one = 1.0L;
  volatile long double three = 3.0L;
  return one / three;
}

class X87Test : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = x87ControlWord(); }
  void TearDown() override { setX87ControlWord(saved_); }

 private:
  std::uint16_t saved_ = 0;
};

TEST_F(X87Test, CalcScopeSetsExtendedPrecisionAndRestores) {
  constexpr std::uint16_t kDoublePrecision = 0x027F;
  setX87ControlWord(kDoublePrecision);
  const long double roundedToDouble = third();
  EXPECT_EQ(roundedToDouble, static_cast<long double>(1.0 / 3.0));
  {
    const X87CalcScope scope;
    EXPECT_EQ(x87ControlWord(), kCalcControlWord);
    EXPECT_NE(third(), roundedToDouble) << "64-bit significand inside the scope";
  }
  EXPECT_EQ(x87ControlWord(), kDoublePrecision);
}

// The scope resets the unit's register stack; a value the compiler loaded into a register before
// the scope began must still be there after it.
TEST_F(X87Test, CalcScopeKeepsValuesLoadedBeforeIt) {
  volatile long double source[] = {1.5L, -2.0L, 0.25L};
  const long double a = source[0], b = source[1], c = source[2];
  const X87CalcScope scope;
  EXPECT_EQ(a * b, -3.0L);
  EXPECT_EQ(b * c, -0.5L);
  EXPECT_GT(a, 0.0L);
}

TEST_F(X87Test, ResetLoadsTheCalculationWord) {
  setX87ControlWord(0x0C7F);
  resetX87();
  EXPECT_EQ(x87ControlWord(), kCalcControlWord);
}

TEST_F(X87Test, RoundingScopeChangesOnlyTheRoundingField) {
  setX87ControlWord(kCalcControlWord);
  const long double nearest = third();
  struct Case {
    std::uint16_t rounding, word;
  };
  long double results[3] = {};
  int i = 0;
  for (const Case& c : {Case{kRoundDown, 0x077F}, Case{kRoundUp, 0x0B7F}, Case{kRoundTowardZero, 0x0F7F}}) {
    {
      const X87RoundingScope scope(c.rounding);
      EXPECT_EQ(x87ControlWord(), c.word);
      results[i++] = third();
    }
    EXPECT_EQ(x87ControlWord(), kCalcControlWord);
  }
  const long double down = results[0], up = results[1], towardZero = results[2];
  EXPECT_LT(down, up) << "a third is not exact, so the two directions differ";
  EXPECT_EQ(towardZero, down) << "a positive value rounds toward zero as it rounds down";
  EXPECT_TRUE(nearest == down || nearest == up);
}

}  // namespace
