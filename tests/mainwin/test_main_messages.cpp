/*
 * Pins the main window's message table and start-up texts to exact bytes. MainErrorMessages is
 * indexed directly by error number, so each test reads a slot by its number and compares it with a
 * fixed string.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "mainwin/MainMessages.h"

namespace qv32 {
namespace {

// The texts as users have always read them, slips included; the acute accent is U+00B4 in UTF-8.
TEST(MainMessagesTest, TextsAreKeptByteForByte) {
  const struct {
    std::int32_t number;
    std::string_view text;
  } cases[] = {
      {0, "No error."},
      {1, "Wrong iteration value: take 1 <= Iter <= 1000000."},
      {3, "Wrong numeric value in XL, XR, YT, YB or Lim.\nNote: -32767 <= value <= 32767)."},
      {4, "Wrong numeric value in Optim.\nNote: -32767 <= Optim <= 32767)."},
      {13, "Wrong numeric value in JX or JY.\nNote: -32767 <= JX/JY <= 32767)."},
      {14, "Screen size to small for selected resolution."},
      {16, "Use main fractal with numeric type `Single\xC2\xB4 or `Double\xC2\xB4\nto perform desired action."},
      {17, "Desired fractal width/height exceeds\nminimum/maximum width/height. Size unchanged."},
      {18, "Environment file `QV32.QVE\xC2\xB4 is possibly damaged.\nPlease remove it first."},
      {21,
       "Please enter valid volume coordinates for\n ZF and/or ZB (or any of XL/XR/YT/YB).\nNote either that XL < XR, "
       "YB < YT, and ZF < ZB."},
      {29, "Not enough memory for this action."},
  };
  // The cast turns the signed number into an index. Streaming the number names the failing case in
  // the test output.
  for (const auto& c : cases) EXPECT_EQ(MainErrorMessages[static_cast<std::size_t>(c.number)], c.text) << c.number;
}

TEST(MainMessagesTest, UnusedSlotsAreEmptyAndEveryOtherSlotHasText) {
  for (std::size_t n = 0; n < MainErrorMessages.size(); ++n) {
    // Slots 26 to 28 are the only ones that must stay empty. Any other slot without text fails
    // here, so adding a number to the table needs a text with it.
    if (n >= 26 && n <= 28) {
      EXPECT_TRUE(MainErrorMessages[n].empty()) << n;
    } else {
      EXPECT_FALSE(MainErrorMessages[n].empty()) << n;
    }
  }
}

TEST(MainMessagesTest, StartUpTextsKeepTheirAccentsAndLineBreaks) {
  // Only this fragment of the depth text is pinned, through find, so the surrounding wording may
  // change.
  EXPECT_NE(kUnsupportedDepthText.find("select `Properties\xC2\xB4 (3) click `Settings\xC2\xB4 (last sheet)"),
            std::string_view::npos);
  EXPECT_EQ(kUndetectableErrorText,
            "An undetectable error occurred while running QV32.\nMost probably, there is not enough memory available "
            "to proceed.\nClose all applications and restart.");
  // The trailing space belongs to the text and is compared like any other byte.
  EXPECT_EQ(kNotEnoughMemoryText, "Not enough memory to proceed.\nClose all applications and try to restart. ");
}

}  // namespace
}  // namespace qv32
