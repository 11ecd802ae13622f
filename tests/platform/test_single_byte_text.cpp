// Single-byte file text against the UTF-8 strings of the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SingleByteText.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qv32::Utf8ToWindows1252;
using qv32::Windows1252ToUtf8;

struct Pair {
  const char* utf8;
  Bytes stored;
};

// Characters that exist in the single-byte set, each written out as its UTF-8 bytes.
const Pair kPairs[] = {
    {"", {}},
    {"255 0 0", {'2', '5', '5', ' ', '0', ' ', '0'}},
    {"\xC3\xA9", {0xE9}},                 // é
    {"// Caf\xC3\xA9", {'/', '/', ' ', 'C', 'a', 'f', 0xE9}},
    {"\xE2\x82\xAC", {0x80}},             // €
    {"\xC2\xB4", {0xB4}},                 // ´, used in the program's own messages
    {"\xC3\xBF", {0xFF}},                 // ÿ
    {"\xC2\xA0", {0xA0}},                 // no-break space
    {"\xC5\xB8", {0x9F}},                 // Ÿ
    {"\xE2\x84\xA2", {0x99}},             // ™
    {"\xC2\x81", {0x81}},                 // an unassigned byte kept as its control character
    {"\xC2\x9D", {0x9D}},
};

TEST(SingleByteText, CharactersOfTheSetMapBothWays) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.utf8);
    EXPECT_EQ(Utf8ToWindows1252(p.utf8), p.stored);
    EXPECT_EQ(Windows1252ToUtf8(p.stored), p.utf8);
  }
}

TEST(SingleByteText, EveryByteSurvivesTheTripThroughUtf8) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const std::string text = Windows1252ToUtf8(all);
  EXPECT_EQ(Utf8ToWindows1252(text), all);
  // Bytes above 0x7F never pass through unchanged: the result must be UTF-8, not raw bytes.
  EXPECT_GT(text.size(), all.size());
}

TEST(SingleByteText, UnstorableTextBecomesOneQuestionMarkPerCharacter) {
  struct Case {
    std::string utf8;
    Bytes stored;
  };
  const Case cases[] = {
      {"a\xE4\xB8\xAD" "b", {'a', '?', 'b'}},         // 中: outside the set, one byte still
      {"\xF0\x9F\x98\x80", {'?'}},                     // a four-byte character
      {"\xC2\x80", {'?'}},                             // U+0080 has no byte of its own
      {"x\xC3", {'x', '?'}},                           // cut off sequence
      {"\xC3" "A", {'?', 'A'}},                        // lead byte without continuation
      {"\x80" "A", {'?', 'A'}},                        // stray continuation byte
      {"\xC0\xA9", {'?', '?'}},                        // overlong form of ')'
      {"\xED\xA0\x80", {'?', '?', '?'}},               // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.stored);
  }
}

}  // namespace
