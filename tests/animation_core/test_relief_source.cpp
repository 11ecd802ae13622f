// The relief's source size from the view's size and the typed ratio, and where the engine stops
// taking it: a source of exactly the largest calculable size is made, one pixel more is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "animation/core/ReliefSource.h"
#include "engine/FracParams.h"

namespace qv32 {
namespace {

TEST(ReliefSource, ScaledByTheRatioUpToTheLargestCalculableSize) {
  struct Case {
    const char* ratio;
    std::int32_t width, height;
    std::int32_t sourceWidth, sourceHeight;
    bool calculable;
  };
  const Case cases[] = {
      {"400%", 1024, 1024, 4096, 4096, true},   // exactly the largest source
      {"401%", 1024, 1024, 4106, 4106, false},
      {"400%", 1025, 1024, 4100, 4096, false},  // one side too large is enough
      {"999%", 410, 410, 4096, 4096, true},     // 4095.9 rounds up to the limit
      {"999%", 411, 411, 4106, 4106, false},
      {"125%", 3277, 3277, 4096, 4096, true},   // 4096.25 rounds down to it
      {"125%", 96, 64, 120, 80, true},
      {"400", 1024, 768, 4096, 3072, true},     // typed without "%"
      {"-400%", 1024, 1024, 4096, 4096, true},  // the sign is dropped
      {"25%", 64, 64, 16, 16, true},
      {"", 3277, 3277, 4096, 4096, true},       // emptied: the field's default 125 %
      {"327.75%", 1249, 1249, 4097, 4097, false},  // rounded to 328 %, not cut to 327
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.ratio << "\" of " << c.width << " * " << c.height);
    const std::optional<std::int32_t> percent = ReliefRatioPercent(c.ratio);
    ASSERT_TRUE(percent.has_value());
    const TSize source = ReliefSourceAtPercent(c.width, c.height, *percent);
    EXPECT_EQ(source.Width, c.sourceWidth);
    EXPECT_EQ(source.Height, c.sourceHeight);
    EXPECT_EQ(IsCalculableSize(source.Width, source.Height), c.calculable);
  }
}

// A typed ratio is a whole percent of 25 to 999, read with a point whatever the desktop's language;
// a text that is no number gives none, so that nothing goes on with a size the user did not ask for.
TEST(ReliefSource, ATypedRatioIsAWholePercentInItsRangeOrNone) {
  const struct {
    const char* typed;
    std::optional<std::int32_t> percent;
  } cases[] = {
      {"125%", 125},   {" 1 25 % ", 125}, {"+80", 80},        {"12.5%", 25},   {"112.5%", 113},
      {"998.5", 999},  {"1e9%", 999},     {"-0.4%", 25},      {"%", 125},      {"", 125},
      {"0,5", std::nullopt}, {"12,5%", std::nullopt}, {"x%", std::nullopt}, {"12%%", std::nullopt},
      {"12%x", std::nullopt}, {"nan%", std::nullopt}, {"1e999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ReliefRatioPercent(c.typed), c.percent);
  }
}

}  // namespace
}  // namespace qv32
