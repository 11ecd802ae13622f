// Seeded mutants of valid palette files (both editions) and environment files: each is refused
// with one of its documented statuses and hands out nothing it did not read whole, or is accepted
// with lines or settings that are written again and read back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mainwin/files/Environment.h"
#include "mainwin/files/PaletteFile.h"
#include "tests/support/FileMutator.h"

namespace qv32 {
namespace {

using test::Mutant;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMutantsPerFormat = 3000;

const std::vector<std::string> kLines = {"// Gr\u00fcn \u20ac", "0 255 0|0 128 0", "", "#3", "255 255 255"};

// The 16-bit edition's layout: "QVC:", u16 line count, per line a u8 length and its bytes.
Bytes OldEditionFile() {
  Bytes file = {'Q', 'V', 'C', ':', 3, 0};
  for (const std::string line : {"// old", "0 0 255|255 0 0", "#1"}) {
    file.push_back(static_cast<std::uint8_t>(line.size()));
    file.insert(file.end(), line.begin(), line.end());
  }
  return file;
}

void CheckPaletteFile(const Mutant& m) {
  const PaletteLoadResult result = DecodePaletteFile(m.bytes);
  if (result.status != PaletteLoadStatus::Ok) {
    EXPECT_TRUE(result.status == PaletteLoadStatus::NoQV32File || result.status == PaletteLoadStatus::NoPaletteFile ||
                result.status == PaletteLoadStatus::Damaged)
        << static_cast<int>(result.status);
    EXPECT_TRUE(result.lines.empty());
    return;
  }
  EXPECT_LE(result.lines.size(), static_cast<std::size_t>(kMaxPaletteFileLines));
  const PaletteLoadResult again = DecodePaletteFile(EncodePaletteFile(result.lines, PaletteLineFilter::AllLines));
  EXPECT_EQ(again.status, PaletteLoadStatus::Ok);
  EXPECT_EQ(again.lines, result.lines);
}

// A record in which most fields differ from the defaults, the base of every load another one.
EnvironmentRecord StoredSettings() {
  EnvironmentRecord e;
  e.sizeMode = 3;
  e.maxWidth = 3000;
  e.maxHeight = 2000;
  e.threads = 2;
  e.jpegQuality = 85;
  e.browserPath = "/usr/bin/firefox";
  e.viewsPage = 3;
  e.threeD.shadowing = "Soft";
  e.threeD.buffer = -300;
  e.threeD.relief = "0.5";
  e.fourD.numbers[0] = "-1.5";
  e.fourD.numbers[12] = "200";
  e.fourD.magnification = 9;
  e.userPalettes = {{"Gr\u00fcn", "// Gr\u00fcn|0 255 0"}, {"Second", "#3"}};
  e.paletteCount = kEnvBuiltinPalettes + 2;
  e.directories = {"/a/", "/b/", "/c/", "/d/", "/e/", "/f/", "/g/"};
  return e;
}

// The current file under an older tag: read by that layout's rules, which lack later fields.
Bytes OlderLayout(const char* tag) {
  Bytes file = EncodeEnvironment(StoredSettings());
  std::copy_n(tag, 4, file.begin() + 4);
  return file;
}

// The stored settings with a folder in Cyrillic letters: the edition whose texts are UTF-8.
EnvironmentRecord StoredSettingsInCyrillic() {
  EnvironmentRecord e = StoredSettings();
  e.directories[0] = "/home/anna/\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B/qv32/";
  return e;
}

EnvironmentRecord LoadBase() {
  EnvironmentRecord base;
  base.zoomFactor = 7;
  base.directories = {"/base/"};
  return base;
}

void CheckEnvironmentFile(const Mutant& m) {
  const EnvironmentRecord base = LoadBase();
  const EnvReadResult result = DecodeEnvironment(m.bytes, base);
  switch (result.status) {
    case EnvReadStatus::WrongProduct:
    case EnvReadStatus::WrongKind:
      EXPECT_EQ(result.record, base);
      return;
    case EnvReadStatus::RestoreOff: {
      EnvironmentRecord expected = base;
      expected.restore = 0;
      EXPECT_EQ(result.record, expected);
      return;
    }
    case EnvReadStatus::Damaged:
    case EnvReadStatus::Restored:
      break;
  }
  // What was taken, whole blocks of a damaged file included, must be a record the program can
  // save and restore again. Short texts lose their blanks when written, so the file written is
  // compared, not the record.
  const EnvironmentRecord& e = result.record;
  EXPECT_LE(e.userPalettes.size(), static_cast<std::size_t>(kEnvMaxPalettes - kEnvBuiltinPalettes));
  EXPECT_LE(e.directories.size(), kEnvDirectoryCount);
  const Bytes saved = EncodeEnvironment(e);
  const EnvReadResult again = DecodeEnvironment(saved, base);
  EXPECT_EQ(again.status, EnvReadStatus::Restored);
  EXPECT_EQ(EncodeEnvironment(again.record), saved);
}

using Format = test::MutationFormat;

TEST(SettingsFileMutations, EveryMutantIsRefusedCleanlyOrReadsBackAsWritten) {
  const std::vector<Format> formats = {
      {"palette file", EncodePaletteFile(kLines, PaletteLineFilter::AllLines), CheckPaletteFile},
      {"16-bit palette file", OldEditionFile(), CheckPaletteFile},
      {"environment", EncodeEnvironment(StoredSettings()), CheckEnvironmentFile},
      {"environment in UTF-8", EncodeEnvironment(StoredSettingsInCyrillic()), CheckEnvironmentFile},
      {"environment of an older layout", OlderLayout("E005"), CheckEnvironmentFile},
      {"environment of the layout before the 4D block", OlderLayout("E010"), CheckEnvironmentFile},
  };
  test::MutateEachFormat(formats, 20261213, kMutantsPerFormat);
}

}  // namespace
}  // namespace qv32
