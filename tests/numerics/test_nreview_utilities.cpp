// Corner cases of the small helpers where the obvious shortcut gives a different result from
// the helper's own sequence of steps: crossed clamping bounds, separators whose end can start
// a second match, and row lengths beyond 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "numerics/QV32Glob.h"

namespace {

using namespace qv32;
using Strings = std::vector<std::string>;

// The lower bound is applied first and the upper bound is then tested on the raised value, so
// with crossed bounds (min > max) a small value ends at max, not at min.
TEST(NreviewClamp, UpperBoundIsTestedAfterTheLowerOne) {
  struct Case {
    std::int32_t value, min, max, after;
    bool changed;
  };
  const Case cases[] = {
      {5, 10, 0, 0, true},     // raised to 10, then lowered to 0
      {-3, 7, 2, 2, true},     // raised to 7, then lowered to 2
      {20, 10, 0, 0, true},    // above both: lowered only
      {4, 10, 4, 4, true},     // raised to 10, then lowered to 4
      {7, 25, 999, 25, true},  // ordinary bounds stay as they were
      {500, 25, 999, 500, false},
  };
  for (const Case& c : cases) {
    std::int32_t v = c.value;
    EXPECT_EQ(ClampVariant(v, c.min, c.max), c.changed) << c.value << " in " << c.min << ".." << c.max;
    EXPECT_EQ(v, c.after) << c.value << " in " << c.min << ".." << c.max;
  }
}

// The text gets the separator appended and is then cut at the first separator again and again
// while one remains. A separator whose end can begin another match ("||" after a trailing '|')
// therefore cuts at the text's last character, and what is left after the last cut is dropped.
TEST(NreviewSplit, SeparatorMatchingAcrossTheAppendedCopy) {
  struct Case {
    const char* text;
    const char* separator;
    Strings list, strings;
  };
  const Case cases[] = {
      // "ab|" + "||" = "ab|||": cut "ab", the rest "|" holds no separator.
      {"ab|", "||", {"ab"}, {"ab"}},
      // "x||y|" + "||" = "x||y|||": "x", then "y", rest "|".
      {"x||y|", "||", {"x", "y"}, {"x", "y"}},
      // "aXa" + "aa" = "aXaaa": "aX", rest "a".
      {"aXa", "aa", {"aX"}, {"aX"}},
      // Without such an overlap the appended copy only closes the last part.
      {"ab", "||", {"ab"}, {"ab"}},
      {"a||||b", "||", {"a", "b"}, {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    Strings list{"old"};
    EXPECT_TRUE(SplitToList(c.text, c.separator, &list)) << c.text;
    EXPECT_EQ(list, c.list) << c.text;
    Strings strings{"old"};
    SplitToStrings(c.text, c.separator, &strings);
    EXPECT_EQ(strings, c.strings) << c.text;
  }
}

// Row lengths are 32-bit values: widths no picture has wrap modulo 2^32 instead of overflowing.
TEST(NreviewRowBytes, HugeWidthsWrapToThirtyTwoBits) {
  struct Case {
    TColorMode mode;
    std::int32_t width;
    std::int64_t exact;  // padding + width x bytes per pixel, not yet cut to 32 bits
  };
  const Case cases[] = {
      {4, 0x20000000, 0x80000000LL},             // 2^31
      {4, 0x40000000, 0x100000000LL},            // 2^32
      {3, 0x2AAAAAAB, 3LL * 0x2AAAAAAB + 3},     // 0x80000001 bytes, 3 padding
      {2, std::numeric_limits<std::int32_t>::max(), 2LL * 0x7FFFFFFF + 2},
  };
  for (const Case& c : cases) {
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.exact & 0xFFFFFFFFLL));
    EXPECT_EQ(RowBytes(c.mode, c.width), wrapped) << c.mode << ',' << c.width;
  }
}

}  // namespace
