// The display depth the program starts with comes from the environment, not from the screen.
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

class DisplayDepth : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("QV32_DISPLAY_BPP"); }
};

TEST_F(DisplayDepth, ComesFromTheVariableAndIsUnreadableAsZero) {
  struct Case {
    std::optional<std::string> value;  // nullopt: not set
    std::int32_t bpp;
  };
  const Case cases[] = {
      {std::nullopt, 32}, {"", 32},  {"8", 8},    {"16", 16},  {"24", 24}, {"32", 32},
      {"4", 4},           {"abc", 0}, {"16bit", 0}, {" 16", 0}, {"-8", -8}, {"99999999999", 0},
  };
  for (const Case& c : cases) {
    if (c.value) {
      ::setenv("QV32_DISPLAY_BPP", c.value->c_str(), 1);
    } else {
      ::unsetenv("QV32_DISPLAY_BPP");
    }
    EXPECT_EQ(qv32::platform::displayBitsPerPixel(), c.bpp) << (c.value ? *c.value : "(not set)");
  }
}

}  // namespace
