// The relief's source size from the view's size and the typed ratio, and where the engine stops
// taking it: a source of exactly the largest calculable size is made, one pixel more is refused.
#include <gtest/gtest.h>

#include <cstdint>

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
      {"", 4096, 4096, 4096, 4096, true},       // unreadable: the view's own size
      {"x%", 4097, 64, 4097, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.ratio << "\" of " << c.width << " * " << c.height);
    const TSize source = ReliefSourceAtPercent(c.width, c.height, ReliefRatioPercent(c.ratio));
    EXPECT_EQ(source.Width, c.sourceWidth);
    EXPECT_EQ(source.Height, c.sourceHeight);
    EXPECT_EQ(IsCalculableSize(source.Width, source.Height), c.calculable);
  }
}

}  // namespace
}  // namespace qv32
