// The palette definition language, the palette record of a fractal and its colour table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "engine/PaletteDef.h"
#include "engine/TypeDefaults.h"
#include "platform/MemoryPaintBox.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

// Colour triple with plain int components, so ramp expectations can be built with negative steps
// before masking; the defaulted equality lets whole vectors of colours be compared at once.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The ramp rule written out: component k is (start + k x step) mod 256.
std::vector<Rgb> Ramp(int m, Rgb start, Rgb step) {
  std::vector<Rgb> colours;
  for (int k = 0; k < m; ++k)
    colours.push_back(Rgb{(start.r + k * step.r) & 255, (start.g + k * step.g) & 255, (start.b + k * step.b) & 255});
  return colours;
}

// Concatenates the parts in the order given, so a ramp followed by plain colours forms one
// expected list.
std::vector<Rgb> Join(std::initializer_list<std::vector<Rgb>> parts) {
  std::vector<Rgb> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// ScreenColorMode is set before the engine starts and before each test, so tables expected as
// 0x00RRGGBB hold even after a test leaves another mode behind.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenColorMode = 4;
    FractalEngineInitialize();
  }
  // Colours 0..count-1 of the fractal's palette.
  static std::vector<Rgb> Colours(const TFractal& f) {
    std::vector<Rgb> colours;
    for (std::int32_t i = 0; i < f.GetColorCount(); ++i) {
      const TPaletteEntry& e = f.GetLogPalette().entries[static_cast<std::size_t>(i)];
      colours.push_back(Rgb{e.r, e.g, e.b});
    }
    return colours;
  }
  // Entries past the colours are black, 255 is white; every colour entry carries flags 1.
  static void ExpectLayout(const TFractal& f) {
    const auto& entries = f.GetLogPalette().entries;
    for (std::int32_t i = 0; i < 255; ++i) {
      const TPaletteEntry& e = entries[static_cast<std::size_t>(i)];
      EXPECT_EQ(e.flags, 1) << i;
      if (i >= f.GetColorCount()) {
        EXPECT_EQ(e.r + e.g + e.b, 0) << i;
      }
    }
    EXPECT_EQ(entries[255], (TPaletteEntry{255, 255, 255, 0}));
  }
  // Records the messages the engine raises, so each case can demand none, or exactly one with a
  // given text.
  platform::ScopedMessageRecorder messages;
};

TEST_F(PaletteTest, BuiltinPalettes) {
  // One count per built-in palette #0..#10; "#11" is rejected in the failure cases below.
  const std::int32_t counts[11] = {176, 192, 192, 216, 96, 100, 128, 15, 192, 144, 128};
  TFractal f(TFractalKind::Auxiliary);
  for (std::int32_t n = 0; n < 11; ++n) {
    f.SetPaletteDef("#" + std::to_string(n));
    EXPECT_EQ(f.GetError(), 0) << n;
    EXPECT_EQ(f.GetColorCount(), counts[n]) << n;
    ExpectLayout(f);
  }
  EXPECT_EQ(messages->count(), 0u);

  f.SetPaletteDef("#0");
  const std::vector<Rgb> chrome = Colours(f);
  EXPECT_EQ(std::vector<Rgb>(chrome.begin(), chrome.begin() + 3),
            (std::vector<Rgb>{{64, 48, 56}, {72, 48, 64}, {80, 48, 72}}));
  // Entries 22..43 of #0 equal the ramp "*22 240-8 48 232" tested as a definition below: 240 - 21
  // x 8 = 72 for the last red.
  EXPECT_EQ(std::vector<Rgb>(chrome.begin() + 22, chrome.begin() + 44), Ramp(22, {240, 48, 232}, {-8, 0, 0}));

  f.SetPaletteDef("#7");
  EXPECT_EQ(Colours(f), (std::vector<Rgb>{{128, 128, 0}, {255, 255, 0}, {255, 0, 0}, {128, 0, 0}, {128, 0, 128},
                                          {255, 0, 255}, {255, 255, 255}, {192, 192, 192}, {128, 128, 128},
                                          {0, 128, 128}, {0, 0, 128}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0},
                                          {0, 128, 0}}));
}

// Every case starts on a fresh fractal marked calculated, so a definition that applies shows
// itself by the state turning to changed.
TEST_F(PaletteTest, DefinitionsThatApply) {
  struct Case {
    std::string text;
    std::vector<Rgb> colours;
  };
  const Case cases[] = {
      {"*22 240-8 48 232", Ramp(22, {240, 48, 232}, {-8, 0, 0})},
      {"*16 192+2 64+8 0", Ramp(16, {192, 64, 0}, {2, 8, 0})},
      {"128 128 0|255 255 0|255 0 0", {{128, 128, 0}, {255, 255, 0}, {255, 0, 0}}},
      {"*3 250+4 0 10-20", {{250, 0, 10}, {254, 0, 246}, {2, 0, 226}}},
      {"*2 -5+3 5+-3 5--3", {{251, 5, 5}, {254, 2, 8}}},
      {"*2 255+1 0 0", {{255, 0, 0}, {0, 0, 0}}},
      {"-1 260 $1FF", {{255, 4, 255}}},
      {"*0x10 1 2 3", Ramp(16, {1, 2, 3}, {0, 0, 0})},
      {"*$3 x10 X10 0X10", Ramp(3, {16, 16, 16}, {0, 0, 0})},
      {"*0 1 2 3|4 5 6", {{4, 5, 6}}},
      {"*-4 1 2 3|4 5 6", {{4, 5, 6}}},
      {"; comment|// another|| *2 1+1 2 3 |   |10   20 30|", {{1, 2, 3}, {2, 2, 3}, {10, 20, 30}}},
      {"\t\n 7 8 9 \r", {{7, 8, 9}}},
      {"*2 1+$10 0 0", {{1, 0, 0}, {17, 0, 0}}},
  };
  // Messages are cleared per case so the zero-count check sees only this definition.
  for (const Case& c : cases) {
    messages->clear();
    TFractal f(TFractalKind::Auxiliary);
    f.SetState(fsCalculated);
    f.SetPaletteDef(c.text);
    EXPECT_EQ(f.GetError(), 0) << c.text;
    EXPECT_EQ(messages->count(), 0u) << c.text;
    EXPECT_EQ(f.GetState(), fsChanged) << c.text;
    EXPECT_EQ(Colours(f), c.colours) << c.text;
    ExpectLayout(f);
  }
}

// The number after '#' may carry spaces, a sign and the '$' or '0x' prefixes.
TEST_F(PaletteTest, ReferencesToBuiltinPalettes) {
  struct Case {
    const char* text;
    std::int32_t count;
  };
  for (const Case c : {Case{"  #3  ", 216}, Case{"#$A", 128}, Case{"#0x7", 15}, Case{"# 5", 100}, Case{"#+1", 192}}) {
    TFractal f(TFractalKind::Auxiliary);
    f.SetPaletteDef(c.text);
    EXPECT_EQ(f.GetColorCount(), c.count) << c.text;
    EXPECT_EQ(f.GetError(), 0) << c.text;
  }
}

// Each failing definition must leave the earlier palette #7, its 15 colours, table, state and
// auxiliary exactly as they were.
TEST_F(PaletteTest, DefinitionsThatFailChangeNothing) {
  struct Case {
    std::string text;
    std::int32_t error;
  };
  // 200 + 36 = 236 ramp colours together exceed the 235 the next cases allow, though each ramp
  // alone is within it.
  const std::string tooManyRampColours = "*200 0 0 0|*36 1 1 1";
  const Case cases[] = {
      {"", 5},
      {" \t ", 5},
      {"#", 5},
      {"#x", 5},
      {"#3a", 5},
      {"#11", 10},
      {"#-1", 10},
      {"#$FFFFFFFF", 10},
      {"1 2", 24},
      {"1 2 3 4 5", 24},
      {"1 2 3|4 5", 24},  // after earlier entries: still nothing applied
      {"1\t2 3", 24},     // only the space separates
      {"1\t2 3 4", 5},
      {"1 2 3 4", 23},
      {"* 1 2 3", 23},
      {"*a 1 2 3", 23},
      {"*2x 1 2 3", 23},
      {"*99999999999 1 2 3", 23},
      {"*2 1 2 x", 5},
      {"*2 -5 0 0", 5},
      {"*2 -5-3 0 0", 5},
      {"*2 5+ 0 0", 5},
      {"*2 +5+1 0 0", 5},
      {"*1 +5 +6 +7", 5},  // a component's first '+' splits it, even a sign
      {"a b c", 5},
      {"1 2 3.5", 5},
      {"0x 1 2", 5},
      {"2147483648 0 0", 5},
      {"*0 1 2 3", 7},
      {"; only a comment", 7},
      {"||", 7},
      {"*236 0 0 0", 7},
      {tooManyRampColours, 7},
  };
  // An OffScreen fractal is used so the check on Aux1 below can confirm the failure did not reach
  // the auxiliary either.
  for (const Case& c : cases) {
    messages->clear();
    TFractal f(TFractalKind::OffScreen);
    f.SetPaletteDef("#7");
    f.SetState(fsCalculated);
    const TPalette256 palette = f.GetLogPalette();
    const TColorTable table = f.GetColorTable();
    f.SetPaletteDef(c.text);
    EXPECT_EQ(f.GetError(), c.error) << "'" << c.text << "'";
    // Exactly one message per failure, with the text stored at the error's index.
    EXPECT_EQ(messages->count(), 1u) << c.text;
    EXPECT_EQ(messages->lastText(), FractalErrorMessages[static_cast<std::size_t>(c.error)]) << c.text;
    EXPECT_EQ(f.GetColorCount(), 15) << c.text;
    EXPECT_TRUE(f.GetLogPalette() == palette) << c.text;
    EXPECT_TRUE(f.GetColorTable() == table) << c.text;
    EXPECT_EQ(f.GetState(), fsCalculated) << c.text;
    EXPECT_EQ(f.Aux1->GetColorCount(), 15) << c.text;
  }
}

// 235 plain colours apply silently; a 236th raises error 7 yet the first 235 still apply and the
// error reads 0 afterwards.
TEST_F(PaletteTest, PlainColoursStopAtTheLimitAndStillApply) {
  std::string text235, text236;
  // Colour i is (i, 255 - i, 7), so the 235th, i = 234, is (234, 21, 7).
  for (int i = 0; i < 236; ++i) {
    const std::string entry = std::to_string(i) + " " + std::to_string(255 - i) + " 7|";
    if (i < 235) text235 += entry;
    text236 += entry;
  }
  TFractal f(TFractalKind::Auxiliary);
  f.SetPaletteDef(text235);
  EXPECT_EQ(f.GetColorCount(), 235);
  EXPECT_EQ(messages->count(), 0u);

  f.SetPaletteDef("#7");
  // The malformed "1 2" would give error 24 if read; the single message here has error 7's text
  // instead.
  f.SetPaletteDef(text236 + "|1 2");  // the list ends at the 236th colour: the bad entry is never read
  EXPECT_EQ(messages->count(), 1u);
  EXPECT_EQ(messages->lastText(), FractalErrorMessages[7]);
  EXPECT_EQ(f.GetError(), 0);  // cleared by the change that applied the 235 colours
  EXPECT_EQ(f.GetColorCount(), 235);
  EXPECT_EQ(Colours(f).back(), (Rgb{234, 21, 7}));
  ExpectLayout(f);
}

// Each mode packs a colour differently: mode 1 as r + g x 256 + b x 65536 with the flags in the
// top byte, mode 2 as five bits each at shifts 11, 6 and 0, mode 4 as 0xRRGGBB.
TEST_F(PaletteTest, ColourTableInEachScreenMode) {
  struct Case {
    std::int32_t mode;
    std::uint32_t (*pixel)(Rgb, int flags);
  };
  const Case cases[] = {
      {1, [](Rgb c, int flags) { return std::uint32_t(c.r + c.g * 256 + c.b * 65536 + flags * 16777216); }},
      {2, [](Rgb c, int) { return std::uint32_t(((c.r >> 3) << 11) | ((c.g >> 3) << 6) | (c.b >> 3)); }},
      {4, [](Rgb c, int) { return std::uint32_t((c.r << 16) | (c.g << 8) | c.b); }},
  };
  for (const Case& c : cases) {
    // The mode is set before the fractal is built and given its palette, so its table follows the
    // mode of this case.
    ScreenColorMode = c.mode;
    TFractal f(TFractalKind::Auxiliary);
    f.SetPaletteDef("*20 3+11 250-7 17+13|255 128 1");
    // The 20 ramp colours plus one plain colour give 21 table entries; entries 21..254 must read
    // 0.
    const std::vector<Rgb> colours = Join({Ramp(20, {3, 250, 17}, {11, -7, 13}), {{255, 128, 1}}});
    const TColorTable& table = f.GetColorTable();
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(table[i], c.pixel(colours[i], 1)) << c.mode << " " << i;
    for (std::size_t i = colours.size(); i < 255; ++i) EXPECT_EQ(table[i], 0u) << c.mode << " " << i;
    EXPECT_EQ(table[255], c.pixel({255, 255, 255}, 0)) << c.mode;
  }
  // White in mode 2 packs to (31 << 11) | (31 << 6) | 31 = 0xFFDF, even on a fractal given no
  // definition.
  ScreenColorMode = 2;
  TFractal f(TFractalKind::Auxiliary);
  EXPECT_EQ(f.GetColorTable()[255], 0xFFDFu);
}

// Binding the fractal to a paint box makes a definition realise the box's palette, stored as
// 0x00RRGGBB: (10, 20, 30) becomes 0x000A141E.
TEST_F(PaletteTest, PaletteReachesPaintBoxBitmapAndAuxiliaries) {
  platform::MemoryPaintBox box(300, 300);
  TFractal f(&box);
  const int realisations = box.paletteRealisations();
  f.SetPaletteDef("10 20 30|40 50 60");
  EXPECT_GT(box.paletteRealisations(), realisations);
  EXPECT_EQ(box.palette()[0], 0x000A141Eu);
  EXPECT_EQ(box.palette()[1], 0x0028323Cu);
  EXPECT_EQ(box.palette()[2], 0u);
  EXPECT_EQ(box.palette()[255], 0x00FFFFFFu);
  EXPECT_EQ(f.GetBitmap()->colorTable(), box.palette());
  // All three auxiliaries take the same two colours, record and table as the main fractal.
  for (const TFractal* aux : {f.Aux1.get(), f.Aux2.get(), f.Aux3.get()}) {
    EXPECT_EQ(aux->GetColorCount(), 2);
    EXPECT_TRUE(aux->GetLogPalette() == f.GetLogPalette());
    EXPECT_TRUE(aux->GetColorTable() == f.GetColorTable());
  }
}

// SetPalette copies a whole 256-entry record without moving the fractal out of the calculated
// state.
TEST_F(PaletteTest, SetPaletteCopiesRecordsWithoutMarkingAChange) {
  TFractal f(TFractalKind::OffScreen);
  TPalette256 record{};
  record.version = 0x1234;  // a file's palette marker stays for the caller to restore
  // Entry i is (i, 1, 2), so table entry 9 reads 0x00090102 and entry 255 reads 0x00FF0102, while
  // entries past the count of 10 read 0.
  for (std::size_t i = 0; i < 256; ++i) record.entries[i] = TPaletteEntry{std::uint8_t(i), 1, 2, 1};
  f.SetState(fsCalculated);

  f.SetPalette(10, &record);
  EXPECT_EQ(f.GetColorCount(), 10);
  EXPECT_TRUE(f.GetLogPalette() == record);
  EXPECT_EQ(f.GetColorTable()[9], 0x00090102u);
  EXPECT_EQ(f.GetColorTable()[10], 0u);
  EXPECT_EQ(f.GetColorTable()[255], 0x00FF0102u);
  EXPECT_EQ(f.GetState(), fsCalculated);
  EXPECT_EQ(f.Aux2->GetColorCount(), 10);

  // -2 copies and hands on the record but leaves every colour table alone.
  const TColorTable table = f.GetColorTable();
  const TColorTable auxTable = f.Aux3->GetColorTable();
  TPalette256 other = record;
  other.entries[0] = TPaletteEntry{200, 100, 50, 1};
  f.SetPalette(-2, &other);
  EXPECT_TRUE(f.GetLogPalette() == other);
  EXPECT_TRUE(f.Aux3->GetLogPalette() == other);
  EXPECT_TRUE(f.GetColorTable() == table);
  EXPECT_TRUE(f.Aux3->GetColorTable() == auxTable);
  EXPECT_EQ(f.GetColorCount(), 10);

  // -1 keeps the count and rebuilds the table.
  f.SetPalette(-1, &other);
  // Entry 0 of other is (200, 100, 50), which packs to 0x00C86432.
  EXPECT_EQ(f.GetColorTable()[0], 0x00C86432u);

  // A bad count is reported, yet the record is copied and the table rebuilt with the old count.
  f.SetPalette(300, &record);
  EXPECT_EQ(f.GetError(), 7);
  EXPECT_EQ(f.GetColorCount(), 10);
  EXPECT_TRUE(f.GetLogPalette() == record);
  EXPECT_EQ(f.GetColorTable()[0], 0x00000102u);

  // No record: nothing at all, not even the count.
  f.SetPalette(3, nullptr);
  EXPECT_EQ(f.GetColorCount(), 10);

  // SetLogPalette replaces the record but keeps the count of 10.
  f.SetLogPalette(other);
  EXPECT_EQ(f.GetColorCount(), 10);
  EXPECT_TRUE(f.GetLogPalette() == other);
  std::int32_t count = 0;
  const TPalette256* palette = nullptr;
  f.GetPalette(count, palette);
  EXPECT_EQ(count, 10);
  // GetPalette hands back the address of the fractal's own record, not a copy.
  EXPECT_EQ(palette, &f.GetLogPalette());
  EXPECT_EQ(f.GetState(), fsCalculated);
}

// Accepted forms: optional sign, '$' or 0x, 0X and x prefixes; hex wraps to 32 bits ($FFFFFFFF
// gives -1), decimal past the int range fails, and any trailing character, even a space, fails.
TEST_F(PaletteTest, PaletteIntegers) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},          {"  42", true, 42},       {"-7", true, -7},
      {"+7", true, 7},         {"$ff", true, 255},       {"0X10", true, 16},
      {"x1F", true, 31},       {"-$10", true, -16},      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},                  {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"$100000000", false, 0}, {"", false, 0},
      {"-", false, 0},         {"$", false, 0},          {"12 ", false, 0},
      {"1e3", false, 0},       {"0x", false, 0},         {"--1", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(ParsePaletteInt(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace qv32
