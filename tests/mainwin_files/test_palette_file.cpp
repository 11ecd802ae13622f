// Palette definition files and the 16-bit edition's palette files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "mainwin/files/PaletteFile.h"
#include "tests/mainwin_files/DiskTestSupport.h"
#include "tests/support/TextsOfEveryScript.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using qv32::DecodePaletteFile;
using qv32::EncodePaletteFile;
using qv32::LoadPaletteFile;
using qv32::PaletteLineFilter;
using qv32::PaletteLoadStatus;
using qv32::PaletteSaveStatus;
using qv32::SavePaletteFile;

// Fixtures are written byte by byte, the way the formats lay them out.
struct Fixture {
  // Every builder method appends to bytes and returns *this, so a file can be written as one
  // chained expression.
  Bytes bytes;
  // The characters are appended with no length and no terminator, which is how tags and record
  // bodies appear in the file.
  Fixture& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Fixture& raw(std::initializer_list<std::uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Fixture& raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  Fixture& u8(std::uint8_t v) { return raw({v}); }
  // The value is little-endian: 0x1234 is stored as 34 12.
  Fixture& u16(std::uint16_t v) { return raw({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); }
  Fixture& i32(std::int32_t v) {
    // Going through uint32_t stores a negative count in two's complement, so -1 becomes FF FF FF
    // FF, as the negative cases need.
    const auto u = static_cast<std::uint32_t>(v);
    return raw({static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
                static_cast<std::uint8_t>(u >> 24)});
  }
  // A record of the current format: i32 length, then the bytes.
  Fixture& line32(const std::string& s) { return i32(static_cast<std::int32_t>(s.size())).text(s); }
  // A record of the 16-bit edition: u8 length, then the bytes.
  Fixture& line8(const std::string& s) { return u8(static_cast<std::uint8_t>(s.size())).text(s); }
};

// The header is 12 bytes: a 4-byte tag, a 4-byte version and the count as an i32.
Fixture currentHeader(std::int32_t count) { return Fixture{}.text("QV32").text("P001").i32(count); }
// The old header is 6 bytes: a 4-byte tag and the count as a u16.
Fixture oldHeader(std::uint16_t count) { return Fixture{}.text("QVC:").u16(count); }

TEST(PaletteFileEncode, SheetSkipsEmptyLinesDesignerKeepsThem) {
  // Only "" counts as empty here, so with SkipEmptyLines two of the three lines are stored.
  const Lines memo{"255 0 0", "", "  "};
  // A line of blanks is not empty and is stored as it is.
  EXPECT_EQ(EncodePaletteFile(memo, PaletteLineFilter::SkipEmptyLines),
            currentHeader(2).line32("255 0 0").line32("  ").bytes);
  EXPECT_EQ(EncodePaletteFile(memo, PaletteLineFilter::AllLines),
            currentHeader(3).line32("255 0 0").line32("").line32("  ").bytes);
  // No lines at all gives just the header, with a count of 0.
  EXPECT_EQ(EncodePaletteFile({}, PaletteLineFilter::AllLines), currentHeader(0).bytes);
}

TEST(PaletteFileEncode, NamesAreStoredAsSingleBytesWithMatchingLengths) {
  // "é" is two bytes in memory and one in the file; the stored length must count the file's bytes.
  const Bytes bytes = EncodePaletteFile({"// Caf\xC3\xA9", "*10 0+5 0 0"}, PaletteLineFilter::AllLines);
  // The stored length is 7: six bytes of "// Caf" plus the single byte 0xE9. In memory the name
  // takes 8 bytes.
  Fixture expected = currentHeader(2).i32(7).text("// Caf").u8(0xE9).line32("*10 0+5 0 0");
  EXPECT_EQ(bytes, expected.bytes);
}

// The palette designer names its palette in the first line: a Western name keeps the bytes it
// always had, any other comes back as typed.
TEST(PaletteFileEncode, NamesOfEveryScriptComeBack) {
  for (const qv32::testing::ScriptText& s : qv32::testing::TextsOfEveryScript()) {
    SCOPED_TRACE(s.script);
    const Lines lines{"// " + s.text, "255 0 0"};
    const Bytes bytes = EncodePaletteFile(lines, PaletteLineFilter::AllLines);
    // The exact byte layout is checked only for scripts that have a Western single-byte form.
    // Every script is still checked by the round trip below.
    if (s.westernBytes) {
      EXPECT_EQ(bytes, currentHeader(2)
                           .i32(static_cast<std::int32_t>(3 + s.westernBytes->size()))
                           .text("// ")
                           .raw(*s.westernBytes)
                           .line32("255 0 0")
                           .bytes);
    }
    // Decoding the bytes must give back the lines exactly as they were typed, whatever the script.
    const qv32::PaletteLoadResult result = DecodePaletteFile(bytes);
    EXPECT_EQ(result.status, PaletteLoadStatus::Ok);
    EXPECT_EQ(result.lines, lines);
  }
}

TEST(PaletteFileDecode, ReadsCurrentAndOldFormats) {
  struct Case {
    const char* name;
    Bytes file;
    Lines lines;
  };
  const Case cases[] = {
      {"current", currentHeader(3).line32("// Sunset").line32("255 0 0").line32("0 0 255").bytes,
       {"// Sunset", "255 0 0", "0 0 255"}},
      {"current, empty line kept", currentHeader(2).line32("").line32("1 2 3").bytes, {"", "1 2 3"}},
      {"current, no lines", currentHeader(0).bytes, {}},
      // Only the letter of the version tag tells the kind of file.
      {"current, other palette version", Fixture{}.text("QV32P999").i32(1).line32("#3").bytes, {"#3"}},
      {"current, bytes after the records are ignored", currentHeader(1).line32("#1").raw({1, 2, 3}).bytes, {"#1"}},
      {"current, single-byte name", currentHeader(1).i32(4).text("// ").u8(0xE9).bytes, {"// \xC3\xA9"}},
      {"old, lengths 5, 0, 7", oldHeader(3).line8("1 2 3").line8("").line8("4 5 6 7").bytes,
       {"1 2 3", "", "4 5 6 7"}},
      {"old, no lines", oldHeader(0).bytes, {}},
      {"old, single-byte text", oldHeader(1).u8(5).text("Gr").u8(0xFC).text("n").u8(0x80).bytes,
       {"Gr\xC3\xBCn\xE2\x82\xAC"}},
  };
  // Every case must decode with Ok and give exactly the expected lines, in order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qv32::PaletteLoadResult result = DecodePaletteFile(c.file);
    EXPECT_EQ(result.status, PaletteLoadStatus::Ok);
    EXPECT_EQ(result.lines, c.lines);
  }
}

// These are the largest values the old fields can hold: a u8 length of 255 and a u16 count of
// 65535.
TEST(PaletteFileDecode, LongestOldRecordAndLargestOldCount) {
  const std::string longest(255, 'x');
  Fixture f = oldHeader(65535);
  // Only the first record is full length, which keeps the fixture at 6 + 256 + 65534 bytes.
  for (int i = 0; i < 65535; ++i) f.line8(i == 0 ? longest : "");
  const qv32::PaletteLoadResult result = DecodePaletteFile(f.bytes);
  ASSERT_EQ(result.status, PaletteLoadStatus::Ok);
  ASSERT_EQ(result.lines.size(), 65535u);
  EXPECT_EQ(result.lines.front(), longest);
}

TEST(PaletteFileDecode, BadFilesAreRefusedWithTheirMessage) {
  struct Case {
    const char* name;
    Bytes file;
    PaletteLoadStatus status;
  };
  const Case cases[] = {
      {"other tag", Fixture{}.text("ABCD").i32(0).bytes, PaletteLoadStatus::NoQV32File},
      {"old tag in lower case", Fixture{}.text("qvc:").u16(0).bytes, PaletteLoadStatus::NoQV32File},
      {"fractal file", Fixture{}.text("QV32F002").i32(0).bytes, PaletteLoadStatus::NoPaletteFile},
      {"lower-case version letter", Fixture{}.text("QV32p001").i32(0).bytes, PaletteLoadStatus::NoPaletteFile},
      {"empty file", {}, PaletteLoadStatus::Damaged},
      {"tag cut short", Fixture{}.text("QV3").bytes, PaletteLoadStatus::Damaged},
      {"version cut short", Fixture{}.text("QV32P0").bytes, PaletteLoadStatus::Damaged},
      {"count cut short", Fixture{}.text("QV32P001").raw({1, 0}).bytes, PaletteLoadStatus::Damaged},
      {"fewer records than counted", currentHeader(3).line32("1 2 3").line32("4 5 6").bytes,
       PaletteLoadStatus::Damaged},
      {"length beyond the end", currentHeader(1).i32(100).text("1 2 3").bytes, PaletteLoadStatus::Damaged},
      {"huge count", currentHeader(0x7FFFFFFF).line32("1 2 3").bytes, PaletteLoadStatus::Damaged},
      {"huge length", currentHeader(1).i32(0x7FFFFFFF).text("1 2 3").bytes, PaletteLoadStatus::Damaged},
      {"negative count", currentHeader(-1).line32("1 2 3").bytes, PaletteLoadStatus::Damaged},
      {"negative length", currentHeader(1).i32(-5).text("1 2 3").bytes, PaletteLoadStatus::Damaged},
      {"count above the line limit", currentHeader(65536).bytes, PaletteLoadStatus::Damaged},
      {"old count cut short", Fixture{}.text("QVC:").u8(1).bytes, PaletteLoadStatus::Damaged},
      {"old, fewer records than counted", oldHeader(65535).line8("1 2 3").bytes, PaletteLoadStatus::Damaged},
      {"old, length beyond the end", oldHeader(1).u8(200).text("1 2 3").bytes, PaletteLoadStatus::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each broken file must produce its own status, not just any failure.
    const qv32::PaletteLoadResult result = DecodePaletteFile(c.file);
    EXPECT_EQ(result.status, c.status);
    // Nothing of a refused file may reach the caller's lines.
    EXPECT_TRUE(result.lines.empty());
  }
}

TEST(PaletteFileDecode, EveryCutOfAGoodFileIsRefused) {
  // The single-byte name in the first file gets cuts through a name record as well as through
  // numbers.
  const Bytes files[] = {currentHeader(2).line32("// \xE9t\xE9").line32("0 0 255").bytes,
                         oldHeader(2).line8("1 2 3").line8("4 5 6").bytes};
  for (const Bytes& file : files) {
    ASSERT_EQ(DecodePaletteFile(file).status, PaletteLoadStatus::Ok);
    // Every prefix shorter than the whole file is tried, from 0 bytes up to one byte short.
    for (std::size_t size = 0; size < file.size(); ++size) {
      SCOPED_TRACE(size);
      // A copy of exactly `size` bytes, so the sanitizer sees any read past it.
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      const qv32::PaletteLoadResult result = DecodePaletteFile(cut);
      // Each cut must come back Damaged, never Ok, and never as one of the tag statuses.
      EXPECT_EQ(result.status, PaletteLoadStatus::Damaged);
      EXPECT_TRUE(result.lines.empty());
    }
  }
}

TEST(PaletteFileMessages, TheWindowsNumberedTextsAndOwnTexts) {
  // Only the two tag statuses carry a message number, 11 and 12. Damaged and CannotOpen carry 0
  // but still have text.
  EXPECT_EQ(qv32::MessageFor(PaletteLoadStatus::NoQV32File).number, 11);
  EXPECT_EQ(qv32::MessageFor(PaletteLoadStatus::NoQV32File).text, "No QV32 file at all.");
  EXPECT_EQ(qv32::MessageFor(PaletteLoadStatus::NoPaletteFile).number, 12);
  EXPECT_EQ(qv32::MessageFor(PaletteLoadStatus::NoPaletteFile).text, "No palette definition file.");
  for (const PaletteLoadStatus s : {PaletteLoadStatus::Damaged, PaletteLoadStatus::CannotOpen}) {
    EXPECT_EQ(qv32::MessageFor(s).number, 0);
    EXPECT_FALSE(qv32::MessageFor(s).text.empty());
  }
  EXPECT_TRUE(qv32::MessageFor(PaletteLoadStatus::Ok).text.empty());
  // All three save failures share one message text.
  EXPECT_EQ(qv32::MessageFor(PaletteSaveStatus::WriteFailed), "Error while saving palette definition.");
  EXPECT_EQ(qv32::MessageFor(PaletteSaveStatus::DirectoryMissing), "Error while saving palette definition.");
  EXPECT_EQ(qv32::MessageFor(PaletteSaveStatus::TooManyLines), "Error while saving palette definition.");
  EXPECT_TRUE(qv32::MessageFor(PaletteSaveStatus::Ok).empty());
}

class PaletteFileDisk : public qv32::test::DiskTest {};

TEST_F(PaletteFileDisk, SaveThenLoadGivesTheLinesBack) {
  // The empty line is dropped by SkipEmptyLines. The blanks around "0 0 255" are kept in both
  // modes.
  const Lines memo{"// Br\xC3\xA9sil", "*20 0+10 128 0", "", "  0 0 255  "};
  const fs::path file = dir_ / "BRASIL.QVC";
  ASSERT_EQ(SavePaletteFile(file, memo, PaletteLineFilter::SkipEmptyLines), PaletteSaveStatus::Ok);
  // 9 is the five bytes of "// Br", plus the one byte 0xE9, plus the three bytes of "sil".
  EXPECT_EQ(contents(file),
            currentHeader(3).i32(9).text("// Br").u8(0xE9).text("sil").line32("*20 0+10 128 0")
                .line32("  0 0 255  ").bytes);
  const qv32::PaletteLoadResult loaded = LoadPaletteFile(file);
  EXPECT_EQ(loaded.status, PaletteLoadStatus::Ok);
  EXPECT_EQ(loaded.lines, (Lines{"// Br\xC3\xA9sil", "*20 0+10 128 0", "  0 0 255  "}));

  // With AllLines the empty line is also stored, so loading gives back memo unchanged.
  ASSERT_EQ(SavePaletteFile(file, memo, PaletteLineFilter::AllLines), PaletteSaveStatus::Ok);
  EXPECT_EQ(LoadPaletteFile(file).lines, memo);
  EXPECT_EQ(entriesInDir(), 1u);  // no temporary file left behind
}

TEST_F(PaletteFileDisk, LineLimitHoldsForWritingAsForReading) {
  const fs::path file = dir_ / "MANY.QVC";
  // Empty lines the sheet drops do not count against the limit.
  Lines many(qv32::kMaxPaletteFileLines, "0 0 0");
  many.push_back("");
  ASSERT_EQ(SavePaletteFile(file, many, PaletteLineFilter::SkipEmptyLines), PaletteSaveStatus::Ok);
  EXPECT_EQ(LoadPaletteFile(file).lines.size(), static_cast<std::size_t>(qv32::kMaxPaletteFileLines));

  const Bytes before = contents(file);
  // Storing every line makes one line more than the limit. The save is refused, and the earlier
  // file keeps its bytes.
  EXPECT_EQ(SavePaletteFile(file, many, PaletteLineFilter::AllLines), PaletteSaveStatus::TooManyLines);
  EXPECT_EQ(contents(file), before);
}

TEST_F(PaletteFileDisk, LoadsAnOldEditionFileFromDisk) {
  // put writes the fixture bytes as the file, just as the 16-bit edition laid them out.
  put(dir_ / "OLD.QVC", oldHeader(2).line8("#4").line8("255 255 0").bytes);
  const qv32::PaletteLoadResult loaded = LoadPaletteFile(dir_ / "OLD.QVC");
  EXPECT_EQ(loaded.status, PaletteLoadStatus::Ok);
  EXPECT_EQ(loaded.lines, (Lines{"#4", "255 255 0"}));
}

TEST_F(PaletteFileDisk, MissingOrUnreadableFileCannotBeOpened) {
  EXPECT_EQ(LoadPaletteFile(dir_ / "NONE.QVC").status, PaletteLoadStatus::CannotOpen);
  // Passing a directory where a file is expected is reported the same as a missing file.
  EXPECT_EQ(LoadPaletteFile(dir_).status, PaletteLoadStatus::CannotOpen);  // a directory
}

TEST_F(PaletteFileDisk, FailedSavesAreReportedAndKeepTheOldFile) {
  EXPECT_EQ(SavePaletteFile(dir_ / "no-such-dir" / "A.QVC", {"1 2 3"}, PaletteLineFilter::AllLines),
            PaletteSaveStatus::DirectoryMissing);
  // The missing directory is reported and is not created.
  EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));

  // The target's place is taken by a directory: the rename fails and the temporary file goes.
  fs::create_directories(dir_ / "TAKEN.QVC" / "inside");
  EXPECT_EQ(SavePaletteFile(dir_ / "TAKEN.QVC", {"1 2 3"}, PaletteLineFilter::AllLines),
            PaletteSaveStatus::WriteFailed);
  EXPECT_TRUE(fs::is_directory(dir_ / "TAKEN.QVC" / "inside"));
  // The only entry left is the TAKEN.QVC directory, so no temporary file remains.
  EXPECT_EQ(entriesInDir(), 1u);

  // A parent that is a file, not a directory.
  put(dir_ / "GOOD.QVC", currentHeader(1).line32("#2").bytes);
  // A regular file standing as the parent is reported as a missing directory, and that file keeps
  // its bytes.
  EXPECT_EQ(SavePaletteFile(dir_ / "GOOD.QVC" / "B.QVC", {"1 2 3"}, PaletteLineFilter::AllLines),
            PaletteSaveStatus::DirectoryMissing);
  EXPECT_EQ(contents(dir_ / "GOOD.QVC"), currentHeader(1).line32("#2").bytes);
}

}  // namespace
