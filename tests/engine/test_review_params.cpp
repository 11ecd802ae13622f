// Mode fields read back from a 2D file as they were stored: only 0 means automatic to the
// iteration and tolerance texts and setters, only 1 means self-defined to the automatic rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

class ReviewParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenColorMode = 4;
    FractalEngineInitialize();
  }
  platform::ScopedMessageRecorder messages;
};

TEST_F(ReviewParamsTest, ZeroIterationsRecomputeTheLimitOnlyInAutomaticMode) {
  struct Case {
    std::int32_t iterMode;
    std::int32_t expectedMaxIter;
  };
  // The start view's automatic limit is 128; 77 stands for a limit the rule would not give.
  for (const Case c : {Case{0, 128}, Case{1, 77}, Case{2, 77}}) {
    TFractal f(TFractalKind::Auxiliary);
    f.IterMode = c.iterMode;
    f.MaxIter = 77;
    f.SetState(fsCalculated);
    f.SetIterations(0);
    EXPECT_EQ(f.MaxIter, c.expectedMaxIter) << c.iterMode;
    EXPECT_EQ(f.IterMode, c.iterMode) << c.iterMode;
    EXPECT_EQ(f.GetState(), fsChanged) << c.iterMode;
  }
}

TEST_F(ReviewParamsTest, ToleranceTextShowsTheMinusOnlyInAutomaticMode) {
  struct Case {
    std::int32_t optimMode;
    const char* expected;
  };
  for (const Case c : {Case{0, "-0.25"}, Case{1, "0.25"}, Case{2, "0.25"}}) {
    TFractal f(TFractalKind::Auxiliary);
    f.OptimTolerance = TFracNumber{};
    f.OptimTolerance.Bytes[3] = 0x3E;  // Single 0.25: sign 0, exponent 125, fraction 0
    f.OptimTolerance.Bytes[2] = 0x80;
    f.OptimMode = c.optimMode;
    std::string text;
    f.GetOptimStr(text);
    EXPECT_EQ(text, c.expected) << c.optimMode;
  }
}

}  // namespace
}  // namespace qv32
