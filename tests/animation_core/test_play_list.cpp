// Play lists: the ".QVP" byte layout, round trips, rejection of short or hostile files, the
// type check of added files, insertion at the selection and the control panel's steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/animation_core/LayoutSupport.h"
#include "tests/support/ScopedTempDir.h"
#include "animation/core/AnimRecord.h"
#include "animation/core/PlayList.h"
#include "engine/FracNumber.h"
#include "engine/FracParams.h"

namespace qv32 {
namespace {

using testing_support::Bytes;

using testing_support::Layout;

// A text page: kind, sub mode, name, text, font, then the 36 fixed bytes.
Bytes textPageLayout(const std::string& name, const std::string& text, std::int32_t pause) {
  // Kind 5 and sub mode 0 come first, then three length-prefixed strings. The 36 fixed bytes
  // follow textPage's TxtPars field by field: 1 padded to four bytes, 64, colour 0x00FFFF, 3, 2, 0
  // padded, the pause, 4 and 1.5 as a float.
  Layout l;
  l.u8(5).u8(0).text(name).text(text).text("Arial");
  l.u8(1).zeros(3).i32(64).i32(0x00FFFF).i32(3).i32(2).u8(0).zeros(3).i32(pause).i32(4).f32(1.5F);
  return l.b;
}

// The parameters of a small Mandelbrot picture, as the engine would take them.
TFracParams pictureParams() {
  // A window from -2 to 1 by -1.5 to 1.5, stored as single-precision cells, at 64 × 64 pixels.
  // Fractal type, iterations, colour count and block size are nonzero; the damage tests change one
  // of these at a time.
  TFracParams p;
  StoreFloatCell(p.XL, ntSingle, -2.0L);
  StoreFloatCell(p.XR, ntSingle, 1.0L);
  StoreFloatCell(p.YT, ntSingle, 1.5L);
  StoreFloatCell(p.YB, ntSingle, -1.5L);
  p.Width = 64;
  p.Height = 64;
  p.FractalType = 1;
  p.Iterations = 64;
  p.ColorCount = 200;
  p.BlockSize = 4;
  return p;
}

// Every record but a text page: the fields of a fractal record, then the stored image.
Bytes recordLayout(TAnimObjKind kind, const std::string& name, std::int32_t pause, const TFracParams& params,
                   const Bytes& image) {
  // Kind, sub mode 0 and the name, then five flag bytes, the parameter block and 1028 zero palette
  // bytes. After those come steps and pause, the image behind its size, zoom quality, 52 zero
  // bytes and an instruction count of 0.
  Layout l;
  l.u8(kind).u8(0).text(name);
  // 0xFF is -1 as a signed byte, matching the -1 that picture() sets.
  l.u8(1).u8(0).u8(0xFF).u8(0xFF).u8(0);  // FullSize, Aspect43, InfoCorner -1, ResolIndex -1, cycling
  l.bytes(params.toBytes()).zeros(1028);  // parameters, palette
  l.i32(0).i32(pause);                    // steps, pause
  l.i32(static_cast<std::int32_t>(image.size())).bytes(image).i32(0);  // image, zoom quality
  l.zeros(52).i32(0);                     // 3D block, no instructions
  return l.b;
}

// A picture without pixels (a ".QVR" item, calculated when played).
Bytes pictureLayout(const std::string& name, std::int32_t pause, const TFracParams& params = pictureParams()) {
  // An empty image is written as size 0 with no pixel bytes.
  return recordLayout(akPicture, name, pause, params, {});
}

// A recorded zoom with its cached start image (64 * 64 colour indexes of two bytes), and a relief
// with its renderer's stream: both replay from their parameters, whatever image they carry.
Bytes animationLayout(const std::string& name, const TFracParams& params = pictureParams()) {
  // Writes 8192 zero image bytes and pause 1.
  return recordLayout(ak2D, name, 1, params, Bytes(64 * 64 * 2, 0));
}
Bytes reliefLayout(const std::string& name, const TFracParams& params = pictureParams()) {
  // Writes a 16-byte image of 0x5A and pause 1.
  return recordLayout(ak3DRelief, name, 1, params, Bytes(16, 0x5A));
}

// A text page with empty name, text and font: 50 bytes.
Bytes smallestRecord() {
  Layout l;
  // Zero-length name, text and font (three i32 zeros) sit between the two kind bytes and the 36
  // fixed bytes: 2 + 12 + 36 = 50.
  l.u8(5).u8(0).i32(0).i32(0).i32(0).zeros(36);
  return l.b;
}

// The header is "QV32", four version bytes and a 32-bit count: 12 bytes before the first record.
// The count is written as given, so tests can make it disagree with the records.
Bytes playFile(const std::string& version, std::int32_t count, const std::vector<Bytes>& records) {
  Layout l;
  l.bytes(Bytes{'Q', 'V', '3', '2'}).bytes(Bytes(version.begin(), version.end())).i32(count);
  for (const Bytes& r : records) l.bytes(r);
  return l.b;
}

TAnimObj textPage(const std::string& name, const std::string& text, std::int32_t pause) {
  TAnimObj r;
  r.Kind = akTextPage;
  r.Name = name;
  // Same values in the same order as textPageLayout's fixed bytes, so written and expected bytes
  // match.
  r.Pars.TxtPars = {text, "Arial", 1, 64, 0x00FFFF, 3, 2, 0, pause, 4, 1.5F};
  return r;
}

TAnimObj picture(const std::string& name, std::int32_t pause) {
  TAnimObj r;
  r.Kind = akPicture;
  r.Name = name;
  // These three fields match the bytes recordLayout writes for a picture.
  r.FullSize = 1;
  r.InfoCorner = -1;
  r.ResolIndex = -1;
  r.Pars.Pause = pause;
  r.Pars.Params = pictureParams();
  return r;
}

// The pieces of a record the play list is about: which record, in which place, with which pause.
struct ItemSummary {
  std::uint8_t kind;
  std::string name;
  std::int32_t pause;
  friend bool operator==(const ItemSummary&, const ItemSummary&) = default;
  friend void PrintTo(const ItemSummary& s, std::ostream* os) {
    *os << "{kind " << int{s.kind} << ", \"" << s.name << "\", pause " << s.pause << '}';
  }
};

std::vector<ItemSummary> summary(const TPlayList& list) {
  std::vector<ItemSummary> out;
  for (const TAnimObj& r : list)
    out.push_back({r.Kind, r.Name, r.Kind == akTextPage ? r.Pars.TxtPars.TextPause : r.Pars.Pause});
  return out;
}

TEST(PlayListFile, WritesTagsCountAndRecordsInOrder) {
  // Quoted names and paths are written unchanged, under version "Y001".
  const TPlayList list{textPage("\"Hi\"", "Hi|there", 7), picture("/pics/a.QVR", -1)};
  const Bytes expected =
      playFile("Y001", 2, {textPageLayout("\"Hi\"", "Hi|there", 7), pictureLayout("/pics/a.QVR", -1)});
  EXPECT_EQ(PlayListFileBytes(list), expected);
}

TEST(PlayListFile, ReadsThreeItemsWithTheirStoredPauses) {
  const Bytes file = playFile("Y001", 3,
                              {pictureLayout("a.QVR", 15), textPageLayout("\"T\"", "T", -1),
                               pictureLayout("b.QVF", 0)});
  // The list starts with an item that reading must replace; nullopt means success.
  TPlayList list{picture("old", 1)};
  ASSERT_EQ(ReadPlayListFile(file, list), std::nullopt);
  const std::vector<ItemSummary> expected{{4, "a.QVR", 15}, {5, "\"T\"", -1}, {4, "b.QVF", 0}};
  EXPECT_EQ(summary(list), expected);
  EXPECT_EQ(list[1].Pars.TxtPars, textPage("\"T\"", "T", -1).Pars.TxtPars);
  EXPECT_EQ(list[0].InfoCorner, -1);
  // After reading, the record's parameters point at its own palette.
  EXPECT_EQ(list[0].Pars.Params.Palette, &list[0].Pars.Palette);
}

// The records the player starts from their parameters load when those parameters are good, up to
// a picture of exactly the largest size the engine calculates.
TEST(PlayListFile, RecordsThatPlayFromTheirParametersLoad) {
  TFracParams largest = pictureParams();
  // A picture exactly at the engine's size limits must still load.
  largest.Width = MaxResolutionX;
  largest.Height = MaxResolutionY;
  const Bytes file =
      playFile("Y001", 3, {animationLayout("z.QVA"), reliefLayout("r.QVA"), pictureLayout("big.QVR", 2, largest)});
  TPlayList list;
  ASSERT_EQ(ReadPlayListFile(file, list), std::nullopt);
  const std::vector<ItemSummary> expected{{ak2D, "z.QVA", 1}, {ak3DRelief, "r.QVA", 1}, {akPicture, "big.QVR", 2}};
  EXPECT_EQ(summary(list), expected);
  // The cached image is read whole: 64 × 64 × 2 = 8192 bytes.
  EXPECT_EQ(list[0].Pars.Image.size(), 64U * 64U * 2U);
  EXPECT_EQ(list[2].Pars.Params.Width, 4096);
  EXPECT_EQ(list[2].Pars.Params.Height, 4096);
}

TEST(PlayListFile, CountZeroReadsNoRecords) {
  TPlayList list{picture("old", 1)};
  // Records behind a count of zero are not part of the list.
  ASSERT_EQ(ReadPlayListFile(playFile("Y001", 0, {pictureLayout("x", 2)}), list), std::nullopt);
  // Count zero empties the list rather than keeping the old item.
  EXPECT_TRUE(list.empty());
}

TEST(PlayListFile, AddingAPlayListAppendsToTheItemsThere) {
  // ReadPlayList starts at the count, without the eight tag bytes.
  const Bytes body = Layout{}.i32(2).bytes(pictureLayout("p", 3)).bytes(textPageLayout("\"q\"", "q", 4)).b;
  TPlayList list{picture("first", 1)};
  platform::ByteReader in(body);
  // Unlike ReadPlayListFile, it appends to what the list already holds and reports with a bool.
  ASSERT_TRUE(ReadPlayList(in, list));
  const std::vector<ItemSummary> expected{{4, "first", 1}, {4, "p", 3}, {5, "\"q\"", 4}};
  EXPECT_EQ(summary(list), expected);
}

TEST(PlayListFile, EveryShortPrefixIsRejectedAndTheListKept) {
  const Bytes file = playFile("Y001", 2, {pictureLayout("a", 1), textPageLayout("\"b\"", "b", 2)});
  // Below 4 bytes the product tag is missing and below 8 the play-list tag. Any longer prefix cuts
  // the count or a record. In every case the list stays as it was.
  for (std::size_t length = 0; length < file.size(); ++length) {
    TPlayList list{picture("kept", 9)};
    const auto message = ReadPlayListFile(std::span(file.data(), length), list);
    const AnimFileMessage expected = length < 4 ? kPlayNoProductFile : length < 8 ? kPlayNoPlayFile : kPlayLoadFailed;
    ASSERT_EQ(message, expected) << "length " << length;
    ASSERT_EQ(summary(list), (std::vector<ItemSummary>{{4, "kept", 9}})) << "length " << length;
  }
}

TEST(PlayListFile, SmallestRecordsStillRead) {
  // A count is checked against the bytes left; records of the smallest size must all fit.
  const Bytes file = playFile("Y001", 3, {smallestRecord(), smallestRecord(), smallestRecord()});
  // Three 50-byte records after the 12-byte header make 162 bytes in all.
  TPlayList list;
  ASSERT_EQ(ReadPlayListFile(file, list), std::nullopt);
  ASSERT_EQ(list.size(), 3U);
  EXPECT_EQ(list[2].Kind, akTextPage);
  EXPECT_EQ(list[2].Name, "");
}

TEST(PlayListFile, AListOfExactlyTheLargestCountIsReadWhole) {
  // One item more is refused as damage; this many is a list a user may really have made.
  std::vector<Bytes> records(static_cast<std::size_t>(kMaxPlayItems), smallestRecord());
  // Distinct first and last records show that order is kept at both ends.
  records.front() = textPageLayout("\"first\"", "a", 1);
  records.back() = textPageLayout("\"last\"", "z", 2);
  TPlayList list{picture("old", 1)};
  ASSERT_EQ(ReadPlayListFile(playFile("Y001", kMaxPlayItems, records), list), std::nullopt);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kMaxPlayItems));
  EXPECT_EQ(summary({list.front()}), (std::vector<ItemSummary>{{5, "\"first\"", 1}}));
  // A smallest record reads as a text page with an empty name and pause 0.
  EXPECT_EQ(summary({list[1]}), (std::vector<ItemSummary>{{5, "", 0}}));
  EXPECT_EQ(summary({list.back()}), (std::vector<ItemSummary>{{5, "\"last\"", 2}}));
}

TEST(PlayListFile, HostileFilesAreRejectedWithTheirMessage) {
  // Offset 12 skips the header and 2 more skip kind and sub mode, landing on the low byte of the
  // little-endian name length.
  Bytes hugeName = playFile("Y001", 1, {pictureLayout("a", 1)});
  hugeName[12 + 2] = 0xFF;  // the first record's name length becomes 0x7F0000FF
  hugeName[12 + 5] = 0x7F;
  struct Case {
    const char* what;
    Bytes file;
    AnimFileMessage message;
  };
  // Changing the fourth tag byte makes another product, and version letters must match in case.
  // Y002 gets its own wrong-version message. Counts of INT32_MAX or above the records present fail
  // against the bytes left, and one item past kMaxPlayItems is refused.
  const std::vector<Case> cases{
      {"other product", [] { Bytes b = playFile("Y001", 0, {}); b[3] = '1'; return b; }(), kPlayNoProductFile},
      {"animation file", playFile("A002", 1, {pictureLayout("a", 1)}), kPlayNoPlayFile},
      {"lower-case letter", playFile("y001", 0, {}), kPlayNoPlayFile},
      {"other version", playFile("Y002", 0, {}), kPlayWrongVersion},
      {"absurd count", playFile("Y001", INT32_MAX, {pictureLayout("a", 1)}), kPlayLoadFailed},
      {"count above the records", playFile("Y001", 3, {pictureLayout("a", 1), pictureLayout("b", 1)}),
       kPlayLoadFailed},
      {"unknown kind", playFile("Y001", 1, {Bytes{9, 0, 0, 0, 0, 0}}), kPlayLoadFailed},
      {"name longer than the file", hugeName, kPlayLoadFailed},
      {"garbage", playFile("Y001", 1, {Bytes(40, 0xEE)}), kPlayLoadFailed},
      {"more items than a list holds",
       playFile("Y001", kMaxPlayItems + 1, std::vector<Bytes>(kMaxPlayItems + 1, smallestRecord())),
       kPlayLoadFailed},
  };
  // Every rejection leaves the single kept text page untouched.
  for (const Case& c : cases) {
    TPlayList list{textPage("\"kept\"", "kept", 3)};
    EXPECT_EQ(ReadPlayListFile(c.file, list), c.message) << c.what;
    EXPECT_EQ(summary(list), (std::vector<ItemSummary>{{5, "\"kept\"", 3}})) << c.what;
  }
}

// Damage that would only show when the list is played is refused at load, the whole list with
// it: a count below zero, and a record whose parameters the engine would refuse to calculate.
TEST(PlayListFile, DamageFoundOnlyAtPlayIsRefusedAtLoad) {
  // Copies pictureParams and applies one change to the copy.
  const auto damaged = [](auto change) {
    TFracParams p = pictureParams();
    change(p);
    return p;
  };
  struct Case {
    const char* what;
    Bytes file;
  };
  // Negative counts fail even with no records. A bad second record fails the whole list although
  // the first is good. Zoom and relief records are checked like pictures.
  const std::vector<Case> cases{
      {"count -1", playFile("Y001", -1, {})},
      {"count -1 before records", playFile("Y001", -1, {pictureLayout("x", 2)})},
      {"lowest count", playFile("Y001", INT32_MIN, {})},
      {"fractal type 0", playFile("Y001", 1, {pictureLayout("p", 1, damaged([](TFracParams& p) { p.FractalType = 0; }))})},
      {"block size 0", playFile("Y001", 1, {pictureLayout("p", 1, damaged([](TFracParams& p) { p.BlockSize = 0; }))})},
      {"colour set mode 200",
       playFile("Y001", 1, {pictureLayout("p", 1, damaged([](TFracParams& p) { p.ColorSetMode = 200; }))})},
      {"width beyond the limit",
       playFile("Y001", 1, {pictureLayout("p", 1, damaged([](TFracParams& p) { p.Width = MaxResolutionX + 1; }))})},
      {"left edge right of the right edge",
       playFile("Y001", 1, {pictureLayout("p", 1, damaged([](TFracParams& p) { std::swap(p.XL, p.XR); }))})},
      {"damaged second record behind a good one",
       playFile("Y001", 2,
                {pictureLayout("good", 1), pictureLayout("bad", 1, damaged([](TFracParams& p) { p.ColorCount = 0; }))})},
      {"zoom animation with fractal type 9",
       playFile("Y001", 1, {animationLayout("z.QVA", damaged([](TFracParams& p) { p.FractalType = 9; }))})},
      {"relief with an empty window",
       playFile("Y001", 1, {reliefLayout("r.QVA", damaged([](TFracParams& p) { p.YB = p.YT; }))})},
  };
  for (const Case& c : cases) {
    TPlayList list{textPage("\"kept\"", "kept", 3)};
    EXPECT_EQ(ReadPlayListFile(c.file, list), kPlayLoadFailed) << c.what;
    EXPECT_EQ(summary(list), (std::vector<ItemSummary>{{5, "\"kept\"", 3}})) << c.what;
  }
}

// dir_ is declared after tempDir_, so it is initialised from a directory that already exists.
class PlayListDisk : public ::testing::Test {
 protected:
  const test::ScopedTempDir tempDir_{"qv32-play-list"};
  const std::filesystem::path dir_ = tempDir_.path();
};

TEST_F(PlayListDisk, SavedListLoadsBack) {
  const TPlayList saved{picture("a.QVR", 5), textPage("\"x\"", "x", -1)};
  const auto path = dir_ / "play.QVP";
  // nullopt from save and load means success.
  ASSERT_EQ(SavePlayList(path, saved), std::nullopt);
  TPlayList loaded;
  ASSERT_EQ(LoadPlayList(path, loaded), std::nullopt);
  EXPECT_EQ(summary(loaded), summary(saved));
}

TEST_F(PlayListDisk, EmptyListUnwritablePathAndMissingFileFail) {
  const auto path = dir_ / "play.QVP";
  // An empty list is refused before any file is made.
  EXPECT_EQ(SavePlayList(path, {}), kPlayNothingToSave);
  EXPECT_FALSE(std::filesystem::exists(path));
  // A missing directory is not created, so the save fails.
  EXPECT_EQ(SavePlayList(dir_ / "missing" / "play.QVP", {picture("a", 1)}), kPlaySaveFailed);
  TPlayList list{picture("kept", 1)};
  // A missing file fails the load and keeps the list as it was.
  EXPECT_EQ(LoadPlayList(dir_ / "absent.QVP", list), kPlayLoadFailed);
  EXPECT_EQ(list.size(), 1U);
}

TEST(PlayFileType, ByUpperCasedExtension) {
  // Extensions match regardless of case. QVQ is no play type, and a dotted directory name gives no
  // type to a file inside it.
  const std::vector<std::pair<const char*, TPlayFileType>> cases{
      {"/a/zoom.QVA", TPlayFileType::Animation},     {"zoom.qva", TPlayFileType::Animation},
      {"pic.QVR", TPlayFileType::FractalPicture},    {"pic.qvf", TPlayFileType::FractalPicture},
      {"quat.QvO", TPlayFileType::QuatPicture},      {"list.QVP", TPlayFileType::PlayList},
      {"page.qvt", TPlayFileType::TextPage},         {"hand.QVQ", TPlayFileType::None},
      {"noextension", TPlayFileType::None},          {"dir.QVA/file", TPlayFileType::None},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(PlayFileTypeOf(path), type) << path;
}

TEST(PlayFileType, HeaderMustFitTheType) {
  const auto header = [](const std::string& tags) { return Bytes(tags.begin(), tags.end()); };
  using T = TPlayFileType;
  struct Case {
    T type;
    const char* tags;
    bool fits;
  };
  // Headers are "QV32", a type letter and three version bytes. Animations need A002, play lists
  // Y001 and text pages T001; fractal and quaternion pictures accept any three bytes after F or Q.
  // A seven-byte header never fits, and neither does type None.
  const std::vector<Case> cases{
      {T::Animation, "QV32A002", true},     {T::Animation, "QV32A001", false}, {T::Animation, "QV32Y001", false},
      {T::PlayList, "QV32Y001", true},      {T::PlayList, "QV32Y000", false},  {T::TextPage, "QV32T001", true},
      {T::TextPage, "QV32T002", false},     {T::FractalPicture, "QV32F123", true},
      {T::FractalPicture, "QV32Fxyz", true}, {T::FractalPicture, "QV32Q001", false},
      {T::QuatPicture, "QV32Q999", true},   {T::QuatPicture, "QV32F001", false},
      {T::Animation, "QV31A002", false},    {T::None, "QV32A002", false},     {T::Animation, "QV32A00", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayFileHeaderFits(c.type, header(c.tags)), c.fits) << c.tags;
}

TEST(PlayListEdit, InsertsAtTheSelectedLineOrAppends) {
  const auto names = [](const TPlayList& list) {
    std::vector<std::string> out;
    for (const TAnimObj& r : list) out.push_back(r.Name);
    return out;
  };
  struct Case {
    std::optional<std::size_t> selected;
    std::vector<std::string> expected;
  };
  // Items go in before the selected index; no selection, or an index past the end, appends them.
  const std::vector<Case> cases{
      {2, {"0", "1", "x", "y", "2", "3"}},
      {0, {"x", "y", "0", "1", "2", "3"}},
      {std::nullopt, {"0", "1", "2", "3", "x", "y"}},
      {9, {"0", "1", "2", "3", "x", "y"}},
  };
  for (const Case& c : cases) {
    TPlayList list{picture("0", 0), picture("1", 0), picture("2", 0), picture("3", 0)};
    InsertPlayItems(list, c.selected, {picture("x", 0), picture("y", 0)});
    EXPECT_EQ(names(list), c.expected);
  }
}

TEST(PlayListEdit, PauseListIndexGivesSeconds) {
  // Indexes up to 10 give that many seconds. 11 gives 15, 12 gives 20, 20 gives 60 and 21 gives
  // -1.
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases{
      {0, 0}, {1, 1}, {3, 3}, {10, 10}, {11, 15}, {12, 20}, {20, 60}, {21, -1}};
  for (const auto& [index, seconds] : cases) EXPECT_EQ(PlayPauseSeconds(index), seconds) << index;
}

TEST(PlayListEdit, ControlPanelSteps) {
  struct Case {
    bool next;
    bool right;
    std::size_t current;
    std::size_t last;
    std::size_t expected;
  };
  // With the right button the step is Round(distance / 10 + 0.5), where distance is last - current
  // going forward and current going back. Halves go to the even number, as 2.5 → 2 and 3.5 → 4
  // show, so at either end the step rounds to 0. Without the right button the move is one item,
  // held at last or at 0.
  const std::vector<Case> cases{
      {true, true, 0, 20, 2},     // Round(2.5) = 2
      {true, true, 10, 20, 12},   // Round(1.5) = 2
      {true, true, 5, 20, 7},     // Round(2.0) = 2
      {true, true, 19, 20, 20},   // Round(0.6) = 1
      {true, true, 20, 20, 20},   // at the end
      {true, true, 0, 34, 4},     // Round(3.9) = 4
      {true, true, 0, 25, 3},     // Round(3.0) = 3
      {true, true, 0, 30, 4},     // Round(3.5) = 4
      {true, true, 0, 40, 4},     // Round(4.5) = 4
      {true, false, 3, 20, 4},    {true, false, 20, 20, 20},
      {false, true, 5, 0, 4},     // Round(1.0) = 1
      {false, true, 0, 0, 0},     // Round(0.5) = 0
      {false, true, 15, 0, 13},   // Round(2.0) = 2
      {false, true, 25, 0, 22},   // Round(3.0) = 3
      {false, true, 35, 0, 31},   // Round(4.0) = 4
      {false, true, 45, 0, 40},   // Round(5.0) = 5
      {false, true, 30, 0, 26},   // Round(3.5) = 4
      {false, true, 40, 0, 36},   // Round(4.5) = 4
      {false, false, 5, 0, 4},    {false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // CtrlPrevItem takes no last, since going back stops at 0.
    const std::size_t moved = c.next ? CtrlNextItem(c.current, c.last, c.right) : CtrlPrevItem(c.current, c.right);
    EXPECT_EQ(moved, c.expected) << (c.next ? "next " : "prev ") << c.current << (c.right ? " right" : " left");
  }
}

}  // namespace
}  // namespace qv32
