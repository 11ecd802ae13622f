// Start-up values, constant tables and the system information of the global module.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/QV32Glob.h"

namespace {

using namespace qv32;

// Each test in this fixture starts after QV32GlobInitialize and ends with QV32GlobFinalize, so it
// sees the globals exactly as start-up leaves them.
class GlobalsAfterStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scribble over the values the start-up must set, so a missing assignment shows.
    MaxResolutionX = MaxResolutionY = MinResolutionX = MinResolutionY = -1;
    ThreadCount = JPEGQuality = -1;
    MemoryMode = 9;
    OptionFlags = 0xFF;
    CpuType = -1;
    SysInfo = TSysInfo{};
    DirectoryList = {"stale"};
    // Called only after every sentinel is written, so each value the tests check must come from
    // start-up itself.
    QV32GlobInitialize();
  }
  // In FinalizeReleasesDirectoryListAndTexts the test calls QV32GlobFinalize itself, so there
  // finalize runs a second time here.
  void TearDown() override { QV32GlobFinalize(); }
};

// Every value here differs from its sentinel: -1 becomes 4096, 24, 0 or 100, MemoryMode goes 9 to
// 1, OptionFlags 0xFF to 2. The "stale" entry must be gone, so start-up clears DirectoryList
// rather than adding to it.
TEST_F(GlobalsAfterStartUp, SetsLimitsAndOptionDefaults) {
  EXPECT_EQ(MaxResolutionX, 4096);
  EXPECT_EQ(MaxResolutionY, 4096);
  EXPECT_EQ(MinResolutionX, 24);
  EXPECT_EQ(MinResolutionY, 24);
  EXPECT_EQ(ThreadCount, 0);
  EXPECT_EQ(JPEGQuality, 100);
  EXPECT_EQ(MemoryMode, 1);
  EXPECT_EQ(OptionFlags, 2);
  EXPECT_TRUE(DirectoryList.empty());
}

TEST_F(GlobalsAfterStartUp, FillsProcessorAndSystemInformation) {
  // SetUp sets both to -1, so equality shows start-up writes the type into the global and into
  // SysInfo.
  EXPECT_EQ(SysInfo.CpuType, CpuType);
  EXPECT_GE(CpuType, 686) << "an x86-64 processor is at least of the P6 class";
  // Only the two P6 names are accepted, so the classification on the test machine must come out as
  // 686 or 786.
  EXPECT_TRUE(SysInfo.CpuText == "Pentium II (686)" || SysInfo.CpuText == "Pentium III (786)") << SysInfo.CpuText;
  EXPECT_TRUE(SysInfo.IsP6OrLater);
  EXPECT_FALSE(SysInfo.AltPath1);
  EXPECT_FALSE(SysInfo.AltPath2);
  EXPECT_GE(SysInfo.ProcessorCount, 1);
  EXPECT_TRUE(SysInfo.IsNT);
  EXPECT_FALSE(SysInfo.IsWin95);
  ASSERT_TRUE(SysInfo.OsText.starts_with("Linux ")) << SysInfo.OsText;
  // "Linux <major>.<minor>" and nothing more.
  const std::string_view version = std::string_view(SysInfo.OsText).substr(6);
  const std::size_t dot = version.find('.');
  ASSERT_NE(dot, std::string_view::npos);
  // A dot at 0 would mean no major number before it.
  EXPECT_GT(dot, 0u);
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string_view::npos) << SysInfo.OsText;
  // No second dot: "6.8" passes, "6.8.1" fails.
  EXPECT_EQ(version.find('.', dot + 1), std::string_view::npos) << SysInfo.OsText;
}

// Finalize must clear the list even after the test refilled it, and must empty both texts start-up
// filled.
TEST_F(GlobalsAfterStartUp, FinalizeReleasesDirectoryListAndTexts) {
  DirectoryList = {"/a", "/b"};
  QV32GlobFinalize();
  EXPECT_TRUE(DirectoryList.empty());
  EXPECT_TRUE(SysInfo.CpuText.empty());
  EXPECT_TRUE(SysInfo.OsText.empty());
}

// from_chars rounds the decimal text to the nearest long double. If the text cannot be read, the
// EXPECT fails and the untouched 0 is returned.
long double parsed(std::string_view text) {
  long double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_EQ(r.ec, std::errc());
  return v;
}

// Each constant must equal its decimal literal rounded straight to long double.
TEST(GlobalConstants, ThresholdsAndMaximaAreTheNearestExtendedValues) {
  EXPECT_EQ(ExtendedThresholds[0], parsed("1e-5"));
  EXPECT_EQ(ExtendedThresholds[1], parsed("1e-13"));
  EXPECT_EQ(ExtendedThresholds[2], parsed("1e-17"));
  EXPECT_EQ(ExtendedMaxima[0], parsed("1e38"));
  EXPECT_EQ(ExtendedMaxima[1], parsed("1e308"));
  EXPECT_EQ(ExtendedMaxima[2], parsed("1e4930"));
  // Held in extended, not rounded through double: 1e-5 differs from its double neighbour.
  EXPECT_NE(ExtendedThresholds[0], static_cast<long double>(1e-5));
  // 1e4930 must be finite yet above the largest double, so this maximum needs the wider long
  // double range.
  EXPECT_LT(ExtendedMaxima[2], std::numeric_limits<long double>::infinity());
  EXPECT_GT(ExtendedMaxima[2], static_cast<long double>(std::numeric_limits<double>::max()));
}

// The list and the named constants must agree entry by entry, and every tag is four characters.
TEST(GlobalConstants, FileTagsInOrder) {
  const std::vector<std::string_view> expected{"QV32", "P001", "F002", "E011", "A002", "T001", "Q004", "Y001"};
  ASSERT_EQ(FileTags.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(FileTags[i], expected[i]) << i;
    EXPECT_EQ(FileTags[i].size(), 4u);
  }
  EXPECT_EQ(ProductTag, "QV32");
  EXPECT_EQ(PaletteFileTag, "P001");
  EXPECT_EQ(FractalFileTag, "F002");
  EXPECT_EQ(EnvFileTag, "E011");
  EXPECT_EQ(AnimFileTag, "A002");
  EXPECT_EQ(TextFileTag, "T001");
  EXPECT_EQ(QuatFileTag, "Q004");
  EXPECT_EQ(PlayFileTag, "Y001");
}

// Type 586 is refined by level: 6 gives 686, 7 gives 786, any other level stays 586. Types outside
// the known set keep their raw number with the text "Unknown".
TEST(SystemInformation, ProcessorClassFromTypeAndLevel) {
  struct Case {
    std::int32_t type, level, expectedType;
    std::string_view text;
  };
  const Case cases[] = {
      {386, 3, 386, "386"},
      {486, 4, 486, "486"},
      {586, 5, 586, "Pentium I (586)"},
      {586, 6, 686, "Pentium II (686)"},
      {586, 7, 786, "Pentium III (786)"},
      {586, 15, 586, "Pentium I (586)"},  // only levels 6 and 7 have names of their own
      {586, 0, 586, "Pentium I (586)"},
      {8664, 6, 8664, "Unknown"},         // an unknown type keeps its raw number
      {0, 0, 0, "Unknown"},
  };
  for (const Case& c : cases) {
    // The returned pair carries both the possibly adjusted type and its display text.
    const CpuClass cpu = ClassifyProcessor(c.type, c.level);
    EXPECT_EQ(cpu.type, c.expectedType) << c.type << '/' << c.level;
    EXPECT_EQ(cpu.text, c.text) << c.type << '/' << c.level;
  }
}

// SysInfo is reset first, and OsText and the alternative paths are preset, so the test shows which
// fields GetCPUType writes and which it leaves.
TEST(SystemInformation, GetCPUTypeFillsOnlyProcessorFields) {
  SysInfo = TSysInfo{};
  SysInfo.OsText = "kept";
  SysInfo.AltPath1 = SysInfo.AltPath2 = true;
  const std::int32_t type = GetCPUType();
  EXPECT_EQ(SysInfo.IsP6OrLater, type >= 686);
  EXPECT_FALSE(SysInfo.AltPath1);
  EXPECT_FALSE(SysInfo.AltPath2);
  EXPECT_EQ(SysInfo.OsText, "kept");
  // GetCPUType returns the type but leaves CpuType at the reset value 0.
  EXPECT_EQ(SysInfo.CpuType, 0) << "the caller stores the type";
  EXPECT_EQ(SysInfo.CpuText, type == 786 ? "Pentium III (786)" : "Pentium II (686)");
  // SysInfo is a shared global, so it is reset again before later tests run.
  SysInfo = TSysInfo{};
}

TEST(SystemInformation, VersionFlagsAreOptional) {
  std::string text = "old";
  // Both flag pointers may be null; the text is still replaced.
  GetWindowsVersion(nullptr, nullptr, text);
  EXPECT_TRUE(text.starts_with("Linux ")) << text;
  bool isNT = false;
  bool isWin95 = true;
  GetWindowsVersion(&isNT, &isWin95, text);
  EXPECT_TRUE(isNT);
  EXPECT_FALSE(isWin95);
}

// The all-ones 64-bit value marks failure. The root directory must not give it, and a missing
// directory must.
TEST(SystemInformation, MemoryAndDiskFiguresArePlausible) {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
  GetMemoryStatus(total, available);
  // A total of 2^24 or less is treated as implausible.
  EXPECT_GT(total, std::uint64_t{1} << 24);
  EXPECT_NE(total, std::numeric_limits<std::uint64_t>::max());
  EXPECT_LE(available, total);
  EXPECT_NE(GetFreeDiskSpace("/"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(GetFreeDiskSpace("/no/such/directory/at/all"), std::numeric_limits<std::uint64_t>::max());
}

// Modes 1 to 4 have names, with 3 and 4 sharing "True color". Any mode outside 1 to 4, including 0
// and negatives, gives an empty name.
TEST(GlobalConstants, ColorModeNames) {
  EXPECT_EQ(ColorModeName(1), "Palette");
  EXPECT_EQ(ColorModeName(2), "High color");
  EXPECT_EQ(ColorModeName(3), "True color");
  EXPECT_EQ(ColorModeName(4), "True color");
  for (const TColorMode outside : {-1, 0, 5}) EXPECT_EQ(ColorModeName(outside), "") << outside;
  EXPECT_EQ(ColorModeNames.size(), 4u);
}

TEST(GlobalConstants, ColorSetModeNamesInModeOrder) {
  const char* const expected[30] = {"Standard", "Scales",   "Rings",   "Psycho",  "Parquet",   "Mixed",
                                    "Pimples",  "Tiles",    "Waves",   "Strings", "Craters",   "Peacock",
                                    "Check",    "Splinters", "Bulges", "Arcs",    "Holes",     "Network",
                                    "Pleats",   "Thorns",   "Parabolas", "Shells", "Circles",  "Cushions",
                                    "Jags",     "Notches",  "Grain",   "Mussels", "Fourfold",  "Normed"};
  // The list must hold exactly one name per mode, 30 in all, in the order of the expected array.
  ASSERT_EQ(ColorSetModeNames.size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(ColorSetModeNames[i], expected[i]) << i;
}

// The eleven texts as they must be stored, copied character for character.
const char* const kBuiltinTexts[11] = {
    "*22 64+8 48 56+8|*22 240-8 48 232|*22 64 48+8 232|*22 64 224 232-8|*22 64+8 224 56+8|*22 240 224 232-8|*22 240 224-8 56|*22 240-8 48 48",
    "*32 64+4 0+2 0|*32 192 64+4 0+2|*32 192-4 192 64|*32 64 192-4 64+4|*32 64+4 64-2 192|*32 192-4 0 192-6",
    "*32 96+4 32+2 32|*32 224 96+4 32+2|*32 224-4 224 96|*32 96 224-4 96+4|*32 96+4 96-2 224|*32 224-4 32 224-6",
    "*36 36+6 0+1 0|*36 252 36+6 0+1|*36 252-4 252 36|*36 36 252-6 36+6|*36 36+6 36-1 252|*36 252-6 0 252-7",
    "*16 64+8 0+4 0|*16 192+2 64+8 0|*16 224-4 192+2 0|*16 160-6 224 0+12|*16 64 224-8 192-2|*16 64 96-6 160-10",
    "*25 50+8 50+4 50+4|*25 250 150+4 150|*25 250-4 250-4 150|*25 150-4 150-4 150-4",
    "*17 0+8 128+4 0|*16 135+8 195+4 0|*15 253-2 251-4 0|*49 224-2 192-4 0|*31 124-4 4+4 0",
    "128 128 0|255 255 0|255 0 0|128 0 0|128 0 128|255 0 255|255 255 255|192 192 192|128 128 128|0 128 128|0 0 128|0 0 255|0 255 255|0 255 0|0 128 0",
    "*17 0 0+8 128+4|*16 0 135+8 195+4|*15 0 251-4 247-8|*17 0 192-4 128-8|*16 8+8 132+4 0|*16 135+8 195+4 0|*15 251-4 247-8 0|*17 192-4 128-8 0|*16 132+4 0 8+8|*16 195+4 0 135+8|*15 247-8 0 251-4|*16 128-8 0 192-4",
    "*2 255 128+5 128|*4 255 139+5 128|*3 255 160+5 128|*3 255 176+5 128|*4 255 192+5 128|*3 255 213+5 128|*4 255 229+5 128|*2 255 250+5 128|*2 250-6 255 128|*3 239-5 255 128|*3 223-5 255 128|*3 207-5 255 128|*4 191-5 255 128|*3 170-5 255 128|*4 154-5 255 128|*2 133-5 255 128|*2 128 255 133+6|*3 128 255 144+5|*3 128 255 160+5|*3 128 255 176+5|*4 128 255 192+5|*3 128 255 213+5|*4 128 255 229+5|*2 128 255 250+5|*2 128 250-6 255|*3 128 239-5 255|*3 128 223-5 255|*3 128 207-5 255|*4 128 191-5 255|*3 128 170-5 255|*4 128 154-5 255|*2 128 133-5 255|*2 133+6 128 255|*3 144+5 128 255|*3 160+5 128 255|*3 176+5 128 255|*4 192+5 128 255|*3 213+5 128 255|*4 229+5 128 255|*2 250+5 128 255|*2 255 128 250-6|*3 255 128 239-5|*3 255 128 223-5|*3 255 128 207-5|*4 255 128 191-5|*3 255 128 170-5|*4 255 128 154-5|255 128 133",
    "*17 0+8 192+2 128-4|*15 135+8 225+2 60-4|*16 255-4 255-8 0|*17 192-4 128-8 0|*32 128 4+4 4+4|*31 124-4 130+2 128|",
};

TEST(BuiltinPalettes, TextsAreStoredExactly) {
  // Each stored palette must match the text above character for character.
  ASSERT_EQ(BuiltinPalettes.size(), 11u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(BuiltinPalettes[i], kBuiltinTexts[i]) << "palette " << i;
}

// A minimal reading of the texts: "*m a+s b c-s" ramps and plain "r g b" colours.
struct Rgb {
  int r, g, b;
};

// The whole view must be consumed. A partial read such as "8x" reports a failure but still returns
// the digits read.
int integer(std::string_view s) {
  int v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(res.ec == std::errc() && res.ptr == s.data() + s.size()) << s;
  return v;
}

// Looks for '+' first and only then '-'. "240-8" gives start 240 and step -8, and "48" gives start
// 48 and step 0.
void startAndStep(std::string_view component, int& start, int& step) {
  std::size_t at = component.find('+');
  int sign = 1;
  if (at == std::string_view::npos) {
    at = component.find('-');
    sign = -1;
  }
  if (at == std::string_view::npos) {
    start = integer(component);
    step = 0;
    return;
  }
  start = integer(component.substr(0, at));
  step = sign * integer(component.substr(at + 1));
}

// Runs of separators and a trailing separator produce no empty parts. The last palette ends in '|'
// and so yields no extra entry.
std::vector<std::string> nonEmptyParts(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (c != separator) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A three-token entry is one colour. "*m a b c" expands to m colours, colour k having each
// component start + k*step. "*22 64+8 48 56+8" starts (64,48,56), (72,48,64).
std::vector<Rgb> colorsOf(std::string_view text) {
  std::vector<Rgb> colors;
  for (const std::string& entry : nonEmptyParts(text, '|')) {
    const std::vector<std::string> tokens = nonEmptyParts(entry, ' ');
    if (tokens.size() == 3) {
      colors.push_back({integer(tokens[0]), integer(tokens[1]), integer(tokens[2])});
      continue;
    }
    EXPECT_EQ(tokens.size(), 4u) << entry;
    EXPECT_EQ(tokens[0].front(), '*') << entry;
    const int m = integer(std::string_view(tokens[0]).substr(1));
    int start[3];
    int step[3];
    for (int c = 0; c < 3; ++c) startAndStep(tokens[static_cast<std::size_t>(c) + 1], start[c], step[c]);
    for (int k = 0; k < m; ++k) colors.push_back({start[0] + k * step[0], start[1] + k * step[1], start[2] + k * step[2]});
  }
  return colors;
}

TEST(BuiltinPalettes, ColourCountsAndRangeOfEveryText) {
  // Each count is the sum of the entries' repeat counts: palette 0 has eight ramps of 22, giving
  // 176, and palette 7 has fifteen plain colours.
  const std::size_t counts[11] = {176, 192, 192, 216, 96, 100, 128, 15, 192, 144, 128};
  for (std::size_t i = 0; i < 11; ++i) {
    const std::vector<Rgb> colors = colorsOf(BuiltinPalettes[i]);
    EXPECT_EQ(colors.size(), counts[i]) << "palette " << i;
    // Every palette must fit in at most 235 colours.
    EXPECT_LE(colors.size(), 235u);
    for (const Rgb& c : colors) {
      EXPECT_TRUE(c.r >= 0 && c.r <= 255 && c.g >= 0 && c.g <= 255 && c.b >= 0 && c.b <= 255)
          << "palette " << i << ": " << c.r << ' ' << c.g << ' ' << c.b;
    }
  }
  // The first three colours come from palette 0's first ramp, so they test the start and step
  // expansion directly.
  const std::vector<Rgb> chrome = colorsOf(BuiltinPalettes[0]);
  const Rgb first[3] = {{64, 48, 56}, {72, 48, 64}, {80, 48, 72}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(chrome[static_cast<std::size_t>(k)].r, first[k].r);
    EXPECT_EQ(chrome[static_cast<std::size_t>(k)].g, first[k].g);
    EXPECT_EQ(chrome[static_cast<std::size_t>(k)].b, first[k].b);
  }
}

}  // namespace
