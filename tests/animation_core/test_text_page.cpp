// Text pages: the ".QVT" byte layout with its single-byte text, rejection of short or hostile
// files, the values the list positions stand for, and the page layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "tests/animation_core/LayoutSupport.h"
#include "tests/support/ScopedTempDir.h"
#include "animation/core/TextPage.h"

namespace qv32 {
namespace {

using testing_support::Bytes;

using testing_support::Layout;

// Every file starts with these four product bytes; the "other product" case below alters byte 2
// and is refused with kTextNoProductFile before the version is looked at.
const Bytes kProduct{'Q', 'V', '3', '2'};
// Only the letter 'T' is checked when reading: "T9x7" loads like this, while 'Y' (a play list) or
// a lower-case 't' gives kTextNoDefinitionFile.
const Bytes kVersion{'T', '0', '0', '1'};

// Effect, style, height, alignment, mode, colour, pause, speed, line distance.
Bytes qvtFile(const Bytes& version, const Bytes& text, const Bytes& font, const std::vector<std::int32_t>& indexes) {
  Layout l;
  // Layout: product, version, text and font each as a 32-bit length followed by their bytes, then
  // the nine list positions as 32-bit integers in the order given above.
  l.raw(kProduct).raw(version).counted(text).counted(font);
  for (const std::int32_t i : indexes) l.i32(i);
  return l.b;
}

// Every field holds a valid list position, and the text is made only of characters in
// Windows-1252, so it fits the single-byte form; the '|' is the line separator SplitTextLines cuts
// at.
TTextDefinition sampleDefinition() {
  TTextDefinition d;
  d.Text = "Caf\u00e9 \u20ac|\u201cx\u201d";
  d.FontName = "Times New Roman";
  d.Effect = 3;
  d.Style = 2;
  d.Height = 15;
  d.Alignment = 1;
  d.Mode = 1;
  d.Color = 9;
  d.Pause = 20;
  d.Speed = 4;
  d.LineDistance = 2;
  return d;
}

// The sample's text in Windows-1252: e-acute 0xE9, euro 0x80, curly quotes 0x93 and 0x94.
const Bytes kSampleText{'C', 'a', 'f', 0xE9, ' ', 0x80, '|', 0x93, 'x', 0x94};
const Bytes kSampleFont{'T', 'i', 'm', 'e', 's', ' ', 'N', 'e', 'w', ' ', 'R', 'o', 'm', 'a', 'n'};
// The same positions as sampleDefinition in file order: effect 3, style 2, height 15, alignment 1,
// mode 1, colour 9, pause 20, speed 4, distance 2.
const std::vector<std::int32_t> kSampleIndexes{3, 2, 15, 1, 1, 9, 20, 4, 2};

TEST(TextDefinitionFile, WritesSingleByteTextAndNineIndexes) {
  EXPECT_EQ(TextDefinitionFileBytes(sampleDefinition()), qvtFile(kVersion, kSampleText, kSampleFont, kSampleIndexes));
}

TEST(TextDefinitionFile, ReadsBackIntoUtf8) {
  TTextDefinition d;
  ASSERT_EQ(ReadTextDefinitionFile(qvtFile(kVersion, kSampleText, kSampleFont, kSampleIndexes), d), std::nullopt);
  EXPECT_EQ(d, sampleDefinition());
}

TEST(TextDefinitionFile, OtherDigitsAfterTheLetterLoadAlike) {
  TTextDefinition d;
  ASSERT_EQ(ReadTextDefinitionFile(qvtFile(Bytes{'T', '9', 'x', '7'}, kSampleText, kSampleFont, kSampleIndexes), d),
            std::nullopt);
  EXPECT_EQ(d, sampleDefinition());
}

// Each byte b with no character in the code page reads as U+00b, and writing turns U+00b back into
// that byte, so 0x81 comes back as 0x81.
TEST(TextDefinitionFile, StoredBytesWithoutACharacterSurviveARoundTrip) {
  // 0x81 is unassigned in the code page, yet a byte of the file like any other.
  TTextDefinition d;
  ASSERT_EQ(ReadTextDefinitionFile(qvtFile(kVersion, Bytes{0x81, 'a', 0xFF}, Bytes{}, kSampleIndexes), d),
            std::nullopt);
  EXPECT_EQ(d.Text, "\u0081a\u00ff");
  EXPECT_EQ(TextDefinitionFileBytes(d), qvtFile(kVersion, Bytes{0x81, 'a', 0xFF}, Bytes{}, kSampleIndexes));
  // All 256 byte values as one text: the read must give a string that writes back to the same 256
  // bytes, so no value may be lost or merged with another.
  Bytes every(256);
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(ReadTextDefinitionFile(qvtFile(kVersion, every, Bytes{}, kSampleIndexes), d), std::nullopt);
  EXPECT_EQ(TextDefinitionFileBytes(d), qvtFile(kVersion, every, Bytes{}, kSampleIndexes));
  // A character outside the code page and a stray byte: UTF-8 behind its mark, read back as it was.
  d.Text = "\u4e2d\xff";
  // The writer puts the whole text in UTF-8 behind the EF BB BF mark. The stray 0xFF goes out
  // unchanged, and the reader takes the mark to mean UTF-8 and gives the same string back.
  const Bytes marked = qvtFile(kVersion, Bytes{0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 0xFF}, Bytes{}, kSampleIndexes);
  EXPECT_EQ(TextDefinitionFileBytes(d), marked);
  TTextDefinition back;
  ASSERT_EQ(ReadTextDefinitionFile(marked, back), std::nullopt);
  EXPECT_EQ(back.Text, d.Text);
}

// A negative length is read as an empty text rather than as a failure. d starts out as the sample,
// so the empty results show the fields were really overwritten.
TEST(TextDefinitionFile, NegativeLengthReadsAsEmpty) {
  Layout l;
  l.raw(kProduct).raw(kVersion).i32(-5).i32(0);
  for (const std::int32_t i : kSampleIndexes) l.i32(i);
  TTextDefinition d = sampleDefinition();
  ASSERT_EQ(ReadTextDefinitionFile(l.b, d), std::nullopt);
  EXPECT_EQ(d.Text, "");
  EXPECT_EQ(d.FontName, "");
}

// A prefix shorter than the whole file must fail. The message tells how far the read got: under 4
// bytes there is no product, under 8 no version, beyond that the body is cut short. A failed read
// must leave the target default-constructed.
TEST(TextDefinitionFile, EveryShortPrefixIsRejectedAndTheSettingsKept) {
  const Bytes file = qvtFile(kVersion, kSampleText, kSampleFont, kSampleIndexes);
  for (std::size_t length = 0; length < file.size(); ++length) {
    TTextDefinition d;
    const auto message = ReadTextDefinitionFile(std::span(file.data(), length), d);
    const AnimFileMessage expected =
        length < 4 ? kTextNoProductFile : length < 8 ? kTextNoDefinitionFile : kTextLoadFailed;
    ASSERT_EQ(message, expected) << "length " << length;
    ASSERT_EQ(d, TTextDefinition{}) << "length " << length;
  }
}

// Each case starts from the sample and expects it unchanged afterwards, so a read has to check
// everything before assigning. The limits shown: effect 0..4, height 0..15, alignment 0..2, mode
// 0..1, colour 0..15, pause 0..20, distance 0..2, style not negative.
TEST(TextDefinitionFile, HostileFilesAreRejectedWithTheirMessage) {
  const auto withIndex = [](std::size_t at, std::int32_t value) {
    std::vector<std::int32_t> indexes = kSampleIndexes;
    indexes[at] = value;
    return qvtFile(kVersion, kSampleText, kSampleFont, indexes);
  };
  struct Case {
    const char* what;
    Bytes file;
    AnimFileMessage message;
  };
  const std::vector<Case> cases{
      {"other product",
       [] {
         Bytes b = qvtFile(kVersion, {}, {}, kSampleIndexes);
         b[2] = '4';
         return b;
       }(),
       kTextNoProductFile},
      {"play list", qvtFile(Bytes{'Y', '0', '0', '1'}, {}, {}, kSampleIndexes), kTextNoDefinitionFile},
      {"lower-case letter", qvtFile(Bytes{'t', '0', '0', '1'}, {}, {}, kSampleIndexes), kTextNoDefinitionFile},
      {"text longer than the file", Layout{}.raw(kProduct).raw(kVersion).i32(INT32_MAX).raw(Bytes(40, 'a')).b,
       kTextLoadFailed},
      {"font longer than the file", Layout{}.raw(kProduct).raw(kVersion).i32(0).i32(37).raw(Bytes(36, 0)).b,
       kTextLoadFailed},
      {"effect past its list", withIndex(0, 5), kTextLoadFailed},
      {"negative style", withIndex(1, -1), kTextLoadFailed},
      {"height past its list", withIndex(2, 16), kTextLoadFailed},
      {"alignment past its list", withIndex(3, 3), kTextLoadFailed},
      {"mode past its list", withIndex(4, 2), kTextLoadFailed},
      {"colour past its list", withIndex(5, 16), kTextLoadFailed},
      {"pause past its list", withIndex(6, 21), kTextLoadFailed},
      {"speed past its list", withIndex(7, INT32_MIN), kTextLoadFailed},
      {"distance past its list", withIndex(8, 3), kTextLoadFailed},
  };
  for (const Case& c : cases) {
    TTextDefinition d = sampleDefinition();
    EXPECT_EQ(ReadTextDefinitionFile(c.file, d), c.message) << c.what;
    EXPECT_EQ(d, sampleDefinition()) << c.what;
  }
}

// tempDir_ is declared before dir_ and so is built first; dir_ reads its path, and swapping the
// two declarations would read an unbuilt member.
class TextDefinitionDisk : public ::testing::Test {
 protected:
  const test::ScopedTempDir tempDir_{"qv32-text-page"};
  const std::filesystem::path dir_ = tempDir_.path();
};

TEST_F(TextDefinitionDisk, SavedDefinitionLoadsBackAndFailuresReport) {
  const auto path = dir_ / "page.QVT";
  ASSERT_EQ(SaveTextDefinition(path, sampleDefinition()), std::nullopt);
  TTextDefinition d;
  ASSERT_EQ(LoadTextDefinition(path, d), std::nullopt);
  EXPECT_EQ(d, sampleDefinition());
  // A folder that does not exist makes the save fail with kTextSaveFailed. A missing file is
  // reported as kTextLoadFailed.
  EXPECT_EQ(SaveTextDefinition(dir_ / "missing" / "page.QVT", d), kTextSaveFailed);
  EXPECT_EQ(LoadTextDefinition(dir_ / "absent.QVT", d), kTextLoadFailed);
}

// The definition's default positions must map to this page. The structs are compared whole, so any
// change to a default on either side shows up here.
TEST(TextPageValues, InitialChoicesGiveTheDefaultPage) {
  const TAnimTxtPars t = TextParsOf(TTextDefinition{});
  const TAnimTxtPars expected{"", "", 0, 128, 0xFFFFFF, 1, 1, 2, 5, 2, 1.0F};
  EXPECT_EQ(t, expected);
}

// Member pointers let one table check every list. The positions are not the values: height 0 gives
// 16 and 15 gives 256, effect 4 gives 5, and colours keep red in the low byte (Maroon is
// 0x000080).
TEST(TextPageValues, EachListPositionGivesItsValue) {
  struct Case {
    const char* what;
    std::int32_t TTextDefinition::*index;
    std::int32_t position;
    std::int32_t TAnimTxtPars::*value;
    std::int32_t expected;
  };
  const std::vector<Case> cases{
      {"height 16", &TTextDefinition::Height, 0, &TAnimTxtPars::FontHeight, 16},
      {"height 256", &TTextDefinition::Height, 15, &TAnimTxtPars::FontHeight, 256},
      {"Maroon", &TTextDefinition::Color, 1, &TAnimTxtPars::TextColor, 0x000080},
      {"Navy", &TTextDefinition::Color, 4, &TAnimTxtPars::TextColor, 0x800000},
      {"Silver", &TTextDefinition::Color, 8, &TAnimTxtPars::TextColor, 0xC0C0C0},
      {"Black", &TTextDefinition::Color, 0, &TAnimTxtPars::TextColor, 0},
      {"Tape continuous", &TTextDefinition::Effect, 4, &TAnimTxtPars::Effect, 5},
      {"Transpar.", &TTextDefinition::Mode, 1, &TAnimTxtPars::EffectMode, 2},
      {"Slowest", &TTextDefinition::Speed, 4, &TAnimTxtPars::TextSpeed, 4},
      {"Highest", &TTextDefinition::Speed, 0, &TAnimTxtPars::TextSpeed, 0},
      {"pause 1", &TTextDefinition::Pause, 0, &TAnimTxtPars::TextPause, 1},
      {"pause 10", &TTextDefinition::Pause, 9, &TAnimTxtPars::TextPause, 10},
      {"pause 15", &TTextDefinition::Pause, 10, &TAnimTxtPars::TextPause, 15},
      {"pause 60", &TTextDefinition::Pause, 19, &TAnimTxtPars::TextPause, 60},
      {"pause Esc", &TTextDefinition::Pause, 20, &TAnimTxtPars::TextPause, -1},
  };
  for (const Case& c : cases) {
    TTextDefinition d;
    d.*c.index = c.position;
    EXPECT_EQ(TextParsOf(d).*c.value, c.expected) << c.what;
  }
  // Style and alignment positions are reordered, not copied: style 1 gives 2 and style 2 gives 1;
  // alignment position 0 gives 2.
  const std::vector<std::pair<std::int32_t, std::uint8_t>> styles{{0, 0}, {1, 2}, {2, 1}, {3, 4}};
  for (const auto& [position, style] : styles) {
    TTextDefinition d;
    d.Style = position;
    EXPECT_EQ(TextParsOf(d).Style, style) << position;
  }
  const std::vector<std::pair<std::int32_t, std::uint8_t>> alignments{{0, 2}, {1, 0}, {2, 1}};
  for (const auto& [position, alignment] : alignments) {
    TTextDefinition d;
    d.Alignment = position;
    EXPECT_EQ(TextParsOf(d).Alignment, alignment) << position;
  }
  const std::vector<std::pair<std::int32_t, float>> distances{{0, 1.0F}, {1, 1.25F}, {2, 1.5F}};
  for (const auto& [position, distance] : distances) {
    TTextDefinition d;
    d.LineDistance = position;
    EXPECT_EQ(TextParsOf(d).LineDistance, distance) << position;
  }
}

// The page is named after its text in double quotes and has no instructions and zero steps. An
// empty text or any position outside its list (colour 16 here) gives no page at all.
TEST(TextPageValues, MakeTextPageNamesThePageAfterItsText) {
  TTextDefinition d = sampleDefinition();
  const auto page = MakeTextPage(d);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->Kind, akTextPage);
  EXPECT_EQ(page->Name, "\"" + d.Text + "\"");
  EXPECT_EQ(page->Pars.TxtPars.Text, d.Text);
  EXPECT_EQ(page->Pars.TxtPars.FontHeight, 256);
  EXPECT_EQ(page->Pars.TxtPars.TextPause, -1);
  EXPECT_TRUE(page->Instructions.empty());
  EXPECT_EQ(page->Pars.Steps, 0);
  d.Text.clear();
  EXPECT_FALSE(MakeTextPage(d).has_value());
  d.Text = "x";
  d.Color = 16;
  EXPECT_FALSE(MakeTextPage(d).has_value());
}

// Splitting and joining are inverses. An empty text is one empty line, and each leading or
// trailing bar adds an empty line, so "a||" has three lines.
TEST(TextPageEditing, SplitsAndJoinsAtTheBar) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"one", {"one"}}, {"a|b", {"a", "b"}}, {"", {""}}, {"a||", {"a", "", ""}}, {"|x", {"", "x"}}};
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
    EXPECT_EQ(JoinTextLines(c.lines), c.text) << c.text;
  }
}

// A name not in the list, or an empty list, falls back to index 0.
TEST(TextPageEditing, FontFoundByNameElseTheFirst) {
  const std::vector<std::string> fonts{"Arial", "Courier", "Times"};
  EXPECT_EQ(FontListIndex(fonts, "Times"), 2U);
  EXPECT_EQ(FontListIndex(fonts, "Arial"), 0U);
  EXPECT_EQ(FontListIndex(fonts, "Wingdings"), 0U);
  EXPECT_EQ(FontListIndex({}, "Arial"), 0U);
}

// Line height is Round(fontHeight x distance). The block is lines x lineHeight less the spacing of
// the last line, and top is (box - block) / 2 truncated toward zero. For example, 24 at 1.25 gives
// 30, a block of 24 and a top of (0 - 24) / 2 = -12.
TEST(TextPageLayout, LineHeightAndBlockTop) {
  struct Case {
    std::int32_t fontHeight;
    float distance;
    std::int32_t lines;
    std::int32_t boxHeight;
    std::int32_t lineHeight;
    std::int32_t top;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {128, 1.25F, 2, 600, 160, (600 - 288) / 2},  // block 2 x 160 - Round(0.2 x 160)
      {128, 1.0F, 3, 480, 128, (480 - 384) / 2},   // exactly n x height
      {128, 1.5F, 2, 480, 192, (480 - 320) / 2},   // 2 x 192 - Round(192 / 3)
      {16, 1.25F, 1, 100, 20, (100 - 16) / 2},     // 20 - Round(4)
      {128, 1.0F, 1, 101, 128, -13},               // (101 - 128) div 2 truncates toward zero
      {24, 1.25F, 1, 0, 30, -12},                  // 30 - Round(6.0) = 24
      {40, 1.5F, 1, 0, 60, -20},                   // 60 - Round(20) = 40
      {128, 0.0F, 2, 300, 128, 22},                // an unusable distance counts as one line
      {128, nan, 2, 300, 128, 22},
      {128, -1.0F, 2, 300, 128, 22},
  };
  for (const Case& c : cases) {
    const std::int32_t lh = TextLineHeight(c.fontHeight, c.distance);
    EXPECT_EQ(lh, c.lineHeight) << c.fontHeight << " " << c.distance;
    EXPECT_EQ(TextBlockTop(c.boxHeight, c.lines, lh, c.distance), c.top) << c.fontHeight << " " << c.distance;
  }
}

// Halves round to the even neighbour: 12.5 gives 12, 17.5 gives 18, 4.5 gives 4 and 7.5 gives 8.
// Rounding halves up would fail the first and third.
TEST(TextPageLayout, RoundingOfHalvesGoesToEven) {
  // Heights outside the font list: 10 x 1.25 = 12.5, 14 x 1.25 = 17.5, 3 x 1.5 = 4.5, 5 x 1.5 = 7.5.
  const std::vector<std::pair<std::int32_t, float>> halves{{10, 1.25F}, {14, 1.25F}, {3, 1.5F}, {5, 1.5F}};
  const std::vector<std::int32_t> rounded{12, 18, 4, 8};
  for (std::size_t i = 0; i < halves.size(); ++i)
    EXPECT_EQ(TextLineHeight(halves[i].first, halves[i].second), rounded[i]) << halves[i].first;
}

TEST(TextPageLayout, LineXByAlignment) {
  struct Case {
    std::uint8_t alignment;
    std::int32_t boxWidth;
    std::int32_t textWidth;
    std::int32_t x;
  };
  const std::vector<Case> cases{
      {0, 640, 100, 4},  {1, 640, 100, 536}, {2, 640, 100, 270}, {2, 641, 100, 270},
      {2, 100, 201, -50},  // (100 - 201) div 2 truncates toward zero
      {7, 640, 100, 270},  // no alignment of its own: centred
      {1, 100, 200, -104},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextLineX(c.alignment, c.boxWidth, c.textWidth), c.x) << int{c.alignment} << " " << c.boxWidth;
}

// Line wait is 500 ms per speed step and letter wait 250 ms; tape wait is speed to the fourth
// power (3 gives 81). Negative speeds give 0 and INT32_MAX saturates instead of overflowing.
TEST(TextPageLayout, EffectWaitsBySpeed) {
  struct Case {
    std::int32_t speed;
    std::int32_t line;
    std::int32_t letter;
    std::int32_t tape;
  };
  const std::vector<Case> cases{
      {0, 0, 0, 0}, {1, 500, 250, 1}, {2, 1000, 500, 16}, {3, 1500, 750, 81}, {4, 2000, 1000, 256},
      {-3, 0, 0, 0}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextLineWaitMs(c.speed), c.line) << c.speed;
    EXPECT_EQ(TextLetterWaitMs(c.speed), c.letter) << c.speed;
    EXPECT_EQ(TextTapeWaitMs(c.speed), c.tape) << c.speed;
  }
}

}  // namespace
}  // namespace qv32
