// Texts as the program's files store them: single bytes where they hold the text, else UTF-8
// behind its byte-order mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SingleByteText.h"
#include "platform/StoredText.h"
#include "tests/support/TextsOfEveryScript.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qv32::DecodeStoredText;
using qv32::EncodeStoredText;

Bytes marked(const std::string& utf8) {
  Bytes b{0xEF, 0xBB, 0xBF};
  b.insert(b.end(), utf8.begin(), utf8.end());
  return b;
}

TEST(StoredText, SingleBytesWhereTheyHoldTheTextElseMarkedUtf8) {
  for (const qv32::testing::ScriptText& s : qv32::testing::TextsOfEveryScript()) {
    SCOPED_TRACE(s.script);
    const Bytes stored = EncodeStoredText(s.text);
    EXPECT_EQ(stored, s.westernBytes.value_or(marked(s.text)));
    EXPECT_EQ(DecodeStoredText(stored), s.text);
  }
}

// Texts the single bytes could hold but would not give back as they were.
TEST(StoredText, WhatSingleBytesWouldChangeIsStoredMarked) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      // A file name on Linux need not be UTF-8; the bytes still come back.
      {"a file name in another encoding", "/flights/vol\xE9.QVA"},
      {"a question mark after a cut sequence", "x\xC3?"},
      // The mark's own three letters at the start would read as the mark.
      {"a text beginning with the mark's letters", "\xC3\xAF\xC2\xBB\xC2\xBF" "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeStoredText(c.text), marked(c.text));
    EXPECT_EQ(DecodeStoredText(EncodeStoredText(c.text)), c.text);
  }
  // The same letters later in a text are plain single bytes.
  EXPECT_EQ(EncodeStoredText("a\xC3\xAF\xC2\xBB\xC2\xBF"), (Bytes{'a', 0xEF, 0xBB, 0xBF}));
}

TEST(StoredText, EveryTextOfOlderFilesReadsAsBefore) {
  // Every byte after a first byte that cannot begin the mark, and a mark cut short.
  Bytes all{'A'};
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  for (const Bytes& old : {all, Bytes{0xEF, 0xBB}, Bytes{0xEF}, Bytes{}}) {
    SCOPED_TRACE(testing::PrintToString(old));
    EXPECT_EQ(DecodeStoredText(old), qv32::Windows1252ToUtf8(old));
  }
}

}  // namespace
