// The environment file's bytes: the layout of the current version, the older layouts a reader
// must still take, and damaged or foreign files that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwin/files/Environment.h"
#include "numerics/Utilities.h"
#include "platform/ByteIO.h"
#include "tests/support/LeBytes.h"

namespace qv32 {
namespace {

using testing::Bytes;
using testing::i32At;
using testing::putI32;
using testing::textAt;

// A record in which every field differs from the defaults, so a field that is skipped or
// swapped shows in the comparison.
EnvironmentRecord unusualRecord() {
  EnvironmentRecord e;
  e.restore = 1;
  e.sizeMode = 3;
  e.wideView = 1;
  e.matchRatio = 0;
  e.keepAnimWindow = 1;
  e.maxWidth = 3000;
  e.maxHeight = 2000;
  e.zoomFactor = 40;
  e.threads = 2;
  e.jpegQuality = 85;
  e.memoryMode = 2;
  e.optionFlags = 2;
  e.browserPath = "C:\\Programme\\Internet Explorer\\IExplore.Exe";
  e.fourDMode = 1;
  e.viewsPage = 3;
  e.histShowImage = 0;
  e.histEntries = 3;
  e.mainPage = 2;
  e.paramsPage = 3;
  e.threeDOptionsPage = 2;
  e.infosPage = 4;
  e.previewSize = 1;
  e.searchSize = 0;
  e.juliaSize = 3;
  e.threeDSize = 4;
  e.searchFactor = 1;
  e.searchSpeed = 7;
  e.searchAccel = 9;
  e.threeD.type = 1;
  e.threeD.shadowing = "Soft";
  e.threeD.buffer = -300;
  e.threeD.srcDst = 400;
  e.threeD.relief = "0.5";
  e.threeD.lightZ = "-2.5";
  e.threeD.symmetric = 0;
  e.fourD.numbers[0] = "-1.5";
  e.fourD.numbers[12] = "200";
  e.fourD.srcDst = -7;
  e.fourD.magnification = 9;
  e.fourD.palette = 2;
  e.userPalettes = {{"Gr\u00FCn \u20AC", "// Gr\u00FCn|0 255 0|0 128 0"}, {"Second", "#3"}};
  e.paletteCount = 13;
  e.directories = {"/a/", "/b/", "/c/", "/d/", "/e/", "/f/", "/g/"};
  return e;
}

TEST(EnvironmentCodec, HeaderAndFixedFieldsSitAtTheirOffsets) {
  const Bytes b = EncodeEnvironment(unusualRecord());
  ASSERT_GT(b.size(), 100u);
  EXPECT_EQ(textAt(b, 0, 4), "QV32");
  EXPECT_EQ(textAt(b, 4, 4), "E011");
  EXPECT_EQ(b[8], 1);   // restore
  EXPECT_EQ(b[9], 3);   // size mode
  EXPECT_EQ(b[10], 1);  // wide view
  EXPECT_EQ(b[11], 0);  // match ratio
  EXPECT_EQ(b[12], 1);  // keep animation window
  EXPECT_EQ(i32At(b, 13), 3000);
  EXPECT_EQ(i32At(b, 17), 2000);
  EXPECT_EQ(i32At(b, 21), 40);
  EXPECT_EQ(i32At(b, 25), 2);
  EXPECT_EQ(i32At(b, 29), 85);
  EXPECT_EQ(b[33], 2);  // memory mode
  EXPECT_EQ(b[34], 2);  // option flags
  // The browser path keeps its blank: it is the one short text written unchanged.
  const std::string browser = "C:\\Programme\\Internet Explorer\\IExplore.Exe";
  EXPECT_EQ(b[35] | (b[36] << 8), static_cast<int>(browser.size()));
  EXPECT_EQ(textAt(b, 37, browser.size()), browser);
  std::size_t at = 37 + browser.size();
  EXPECT_EQ(b[at], 1);  // 4D mode
  for (std::size_t i = 1; i <= 17; ++i) EXPECT_EQ(b[at + i], 0) << "reserved byte " << i;
  at += 18;
  const std::vector<int> pagesAndViews{3, 0, 3, 2, 3, 2, 4, 1, 0, 3, 4, 1, 7, 9};
  for (std::size_t i = 0; i < pagesAndViews.size(); ++i) EXPECT_EQ(b[at + i], pagesAndViews[i]) << "field " << i;
  at += pagesAndViews.size();
  // 3D block: type, solid, perspective, shading, then the shadowing text.
  EXPECT_EQ(b[at], 1);
  EXPECT_EQ(b[at + 3], 0);
  EXPECT_EQ(b[at + 4] | (b[at + 5] << 8), 4);
  EXPECT_EQ(textAt(b, at + 6, 4), "Soft");
  EXPECT_EQ(b[at + 10], 0);  // display
  EXPECT_EQ(static_cast<std::int16_t>(b[at + 11] | (b[at + 12] << 8)), -300);
  // The file ends with the seven directories, each an i32 length and its bytes.
  EXPECT_EQ(i32At(b, b.size() - 7 * 7 - 4), 7);
  EXPECT_EQ(i32At(b, b.size() - 7), 3);
  EXPECT_EQ(textAt(b, b.size() - 3, 3), "/g/");
}

// The 3D and 4D blocks written out by hand, every light and shading field with its own value:
// the blocks' bytes are what the settings records are checked against, whatever shape the
// records take.
class BlockLayout {
 public:
  void u8(int v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void i16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void i32(std::int32_t v) {
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<int>((static_cast<std::uint32_t>(v) >> shift) & 0xFF));
  }
  void chars(const std::string& t) { bytes.insert(bytes.end(), t.begin(), t.end()); }
  void text(const std::string& t) {
    i16(static_cast<int>(t.size()));
    chars(t);
  }
  void longText(const std::string& t) {
    i32(static_cast<std::int32_t>(t.size()));
    chars(t);
  }
  Bytes bytes;
};

TEST(EnvironmentCodec, ThreeDAndFourDBlocksLieFieldByField) {
  EnvironmentRecord e = unusualRecord();
  EnvThreeDSettings& t = e.threeD;
  t.type = 2, t.solid = 1, t.perspective = 0, t.shading = 3, t.shadowing = "Hard", t.display = 4;
  t.buffer = 150, t.srcDst = 160, t.shadowDisplacement = 5, t.lightness = 6, t.intensity = 7, t.ambient = 8;
  t.smoothness = 9, t.accuracy = 10, t.material = "1.5", t.focus = "2.5", t.relief = "0.25", t.lightX = "0.1";
  t.lightY = "0.2", t.lightZ = "0.3", t.palette = 11, t.outside = 12, t.inside = 13, t.solidStyle = 14;
  t.surface = 15, t.red = "16", t.green = "17", t.blue = "18", t.symmetric = 0;
  EnvFourDSettings& q = e.fourD;
  q.paramsPage = 2, q.optionsPage = 3, q.type = 21, q.typeGroup = 22, q.perspective = 0, q.shading = 23;
  q.shadowing = "Soft", q.srcDst = 240, q.shadowDisplacement = 25, q.lightness = 26, q.intensity = 27;
  q.ambient = 28, q.smoothness = 29, q.accuracy = 30, q.material = "3.5", q.focus = "4.5", q.lightX = "0.4";
  q.lightY = "0.5", q.lightZ = "0.6", q.palette = 31, q.red = "32", q.green = "33", q.blue = "34";
  q.surface = 35, q.symmetric = 0, q.resolution = 36, q.magnification = 37;
  for (std::size_t i = 0; i < q.numbers.size(); ++i) q.numbers[i] = std::to_string(i);

  BlockLayout l;
  for (const int v : {2, 1, 0, 3}) l.u8(v);
  l.text("Hard");
  l.u8(4);
  l.i16(150);
  l.i16(160);
  for (const int v : {5, 6, 7, 8, 9, 10}) l.u8(v);
  for (const char* v : {"1.5", "2.5", "0.25", "0.1", "0.2", "0.3"}) l.text(v);
  for (const int v : {11, 12, 13, 14, 15}) l.u8(v);
  for (const char* v : {"16", "17", "18"}) l.text(v);
  l.u8(0);
  for (const int v : {2, 3}) l.u8(v);
  for (std::size_t i = 0; i < 13; ++i) l.text(std::to_string(i));
  for (const int v : {21, 22, 0, 23}) l.u8(v);
  l.text("Soft");
  l.i16(240);
  for (const int v : {25, 26, 27, 28, 29, 30}) l.u8(v);
  for (const char* v : {"3.5", "4.5", "0.4", "0.5", "0.6"}) l.text(v);
  l.u8(31);
  for (const char* v : {"32", "33", "34"}) l.text(v);
  for (const int v : {35, 0, 36, 37}) l.u8(v);

  const Bytes b = EncodeEnvironment(e);
  // The blocks follow the 14 page and view bytes behind the 4D mode and its 17 reserved bytes.
  const std::size_t at = 37 + e.browserPath.size() + 18 + 14;
  ASSERT_GE(b.size(), at + l.bytes.size() + 4);
  EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + l.bytes.size())),
            l.bytes);
  EXPECT_EQ(i32At(b, at + l.bytes.size()), 13) << "the palette count follows the blocks";
  const EnvReadResult back = DecodeEnvironment(b, EnvironmentRecord{});
  ASSERT_EQ(back.status, EnvReadStatus::Restored);
  EXPECT_EQ(back.record, e);
}

TEST(EnvironmentCodec, TextsAreSingleByteAndShortTextsLoseTheirBlanks) {
  EnvironmentRecord e;
  e.threeD.lightX = "0  .0 ";  // an empty masked light field
  e.userPalettes = {{"\u00C4\u20AC", "x"}};
  e.directories = {};
  const Bytes b = EncodeEnvironment(e);
  // Palette name: i32 2, then 0xC4 ('Ä') and 0x80 ('€') in Windows-1252.
  const std::size_t tail = 4 + 2 + 4 + 1 + 4;  // name, definition, directory count
  ASSERT_GT(b.size(), tail + 4);
  EXPECT_EQ(i32At(b, b.size() - tail - 4), 12);
  EXPECT_EQ(i32At(b, b.size() - tail), 2);
  EXPECT_EQ(b[b.size() - tail + 4], 0xC4);
  EXPECT_EQ(b[b.size() - tail + 5], 0x80);
  const std::string file(b.begin(), b.end());
  EXPECT_EQ(file.find("0  .0"), std::string::npos);
  EnvironmentRecord unpadded = e;
  unpadded.threeD.lightX = "0.0";
  EXPECT_EQ(EncodeEnvironment(unpadded), b);

  const EnvReadResult back = DecodeEnvironment(b, EnvironmentRecord{});
  ASSERT_EQ(back.status, EnvReadStatus::Restored);
  EXPECT_EQ(back.record.threeD.lightX, "0.0");
  ASSERT_EQ(back.record.userPalettes.size(), 1u);
  EXPECT_EQ(back.record.userPalettes[0].first, "\u00C4\u20AC");
}

// A path or name in any script comes back exactly: a file whose texts all fit the single-byte
// text stays the edition older programs read; one that holds any other letter is the next edition,
// the same layout with every text in UTF-8.
TEST(EnvironmentCodec, TextsInAnyScriptComeBackExactly) {
  const struct {
    const char* name;
    std::string text;
    std::string_view tag;
  } cases[] = {
      {"Western", "/home/anna/Dokumente/Gr\u00FCn \u20AC/qv32/", "E011"},
      {"Russian", "/home/anna/\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B/qv32/", "E012"},
      {"Greek", "/home/anna/\u0388\u03B3\u03B3\u03C1\u03B1\u03C6\u03B1/qv32/", "E012"},
      {"Chinese", "/home/anna/\u6587\u6863/qv32/", "E012"},
      {"Japanese beside Western", "/home/anna/\u00C4rger/\u30C9\u30AD\u30E5\u30E1\u30F3\u30C8/", "E012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvironmentRecord e = unusualRecord();
    e.browserPath = c.text + "browser";
    e.threeD.shadowing = c.text;  // a short text, written without its blanks
    e.userPalettes = {{c.text, "// " + c.text + "|1 2 3"}, {"Second", "#3"}};
    e.directories = {c.text, "/b/", "/c/", "/d/", "/e/", "/f/", c.text + "last/"};
    const Bytes b = EncodeEnvironment(e);
    EXPECT_EQ(textAt(b, 4, 4), c.tag);
    const EnvReadResult back = DecodeEnvironment(b, EnvironmentRecord{});
    ASSERT_EQ(back.status, EnvReadStatus::Restored);
    EXPECT_EQ(back.record.browserPath, e.browserPath);
    EXPECT_EQ(back.record.threeD.shadowing, RemoveBlanks(c.text));
    EXPECT_EQ(back.record.userPalettes, e.userPalettes);
    EXPECT_EQ(back.record.directories, e.directories);
  }
}

// The UTF-8 edition keeps the layout: each text's length counts its UTF-8 bytes.
TEST(EnvironmentCodec, TheUtf8EditionStoresEachTextAsItsUtf8Bytes) {
  const std::string russian = "/\u0414\u043E\u043A/";  // 3 letters of two bytes each
  EnvironmentRecord e;
  e.directories = {russian};
  EnvironmentRecord western = e;
  western.directories = {"/Dok/"};
  const Bytes b = EncodeEnvironment(e);
  const Bytes w = EncodeEnvironment(western);
  EXPECT_EQ(textAt(b, 4, 4), "E012");
  ASSERT_EQ(b.size(), w.size() + russian.size() - 5);
  EXPECT_EQ(Bytes(b.begin() + 8, b.end() - static_cast<std::ptrdiff_t>(4 + russian.size())),
            Bytes(w.begin() + 8, w.end() - 4 - 5))
      << "every field before the directory as in the single-byte edition";
  EXPECT_EQ(i32At(b, b.size() - russian.size() - 4), static_cast<std::int32_t>(russian.size()));
  EXPECT_EQ(textAt(b, b.size() - russian.size(), russian.size()), russian);
}

TEST(EnvironmentCodec, EveryFieldSurvivesARoundTrip) {
  // The defaults hold no user palette and no directory: the file's last eight bytes are the two
  // counts, nothing follows them.
  EnvironmentRecord otherBase = unusualRecord();
  otherBase.zoomFactor = 77;
  for (const EnvironmentRecord& written : {EnvironmentRecord{}, unusualRecord()}) {
    const EnvReadResult back = DecodeEnvironment(EncodeEnvironment(written), otherBase);
    ASSERT_EQ(back.status, EnvReadStatus::Restored);
    EXPECT_EQ(back.record, written);
    EXPECT_EQ(EncodeEnvironment(back.record), EncodeEnvironment(written));
  }
}

TEST(EnvironmentCodec, AnOlderLayoutKeepsTheFieldsItLacks) {
  // Version "E005" written field by field: no threads, JPEG quality, memory mode, browser,
  // 4D mode, 3D options page, 4D block or directories; the short 3D block with its type.
  platform::ByteWriter w;
  w.fixedText("QV32", 4);
  w.fixedText("E005", 4);
  for (const std::uint8_t v : {1, 2, 1, 0, 1}) w.u8(v);  // restore, mode, wide, ratio, keep
  w.i32(1500);
  w.i32(1200);
  w.i32(60);
  w.zeros(17);
  for (const std::uint8_t v : {2, 0, 2, 2, 3, 3, 1, 0, 3, 4, 0, 8, 1}) w.u8(v);
  // Older 3D block: type, solid, one skipped byte, outside, inside, one skipped byte.
  for (const std::uint8_t v : {1, 1, 0xEE, 1, 0, 0xEE}) w.u8(v);
  w.i32(12);
  w.i32(3);
  w.raw("Old", 3);
  w.i32(2);
  w.raw("#5", 2);

  EnvironmentRecord base;
  base.threads = 4;
  base.jpegQuality = 70;
  base.browserPath = "x\\y.exe";
  base.directories = {"/keep/"};
  const EnvReadResult r = DecodeEnvironment(w.bytes(), base);
  ASSERT_EQ(r.status, EnvReadStatus::Restored);
  const EnvironmentRecord& e = r.record;
  EXPECT_EQ(e.sizeMode, 2);
  EXPECT_EQ(e.wideView, 1);
  EXPECT_EQ(e.matchRatio, 0);
  EXPECT_EQ(e.keepAnimWindow, 1);
  EXPECT_EQ(e.maxWidth, 1500);
  EXPECT_EQ(e.zoomFactor, 60);
  EXPECT_EQ(e.viewsPage, 2);
  EXPECT_EQ(e.histShowImage, 0);
  EXPECT_EQ(e.histEntries, 2);
  EXPECT_EQ(e.mainPage, 2);
  EXPECT_EQ(e.paramsPage, 3);
  EXPECT_EQ(e.infosPage, 3);
  EXPECT_EQ(e.previewSize, 1);
  EXPECT_EQ(e.threeDSize, 4);
  EXPECT_EQ(e.searchAccel, 1);
  EXPECT_EQ(e.threeD.type, 1);
  EXPECT_EQ(e.threeD.solid, 1);
  EXPECT_EQ(e.threeD.outside, 1);
  EXPECT_EQ(e.threeD.inside, 0);
  ASSERT_EQ(e.userPalettes.size(), 1u);
  EXPECT_EQ(e.userPalettes[0].first, "Old");
  EXPECT_EQ(e.userPalettes[0].second, "#5");
  EXPECT_EQ(e.threads, 4);
  EXPECT_EQ(e.jpegQuality, 70);
  EXPECT_EQ(e.browserPath, "x\\y.exe");
  EXPECT_EQ(e.fourDMode, 0);
  EXPECT_EQ(e.directories, std::vector<std::string>{"/keep/"});
}

// Every value an older edition may hold, each unlike its default and unlike its neighbours in
// the file, so a field read from the wrong edition's position shows.
EnvironmentRecord olderEditionValues() {
  EnvironmentRecord e;
  e.sizeMode = 41, e.wideView = 42, e.matchRatio = 43, e.keepAnimWindow = 44;
  e.maxWidth = 1601, e.maxHeight = 1202, e.zoomFactor = 47, e.threads = 48, e.jpegQuality = 49;
  e.memoryMode = 50, e.optionFlags = 51, e.browserPath = "C:\\Web\\view.exe", e.fourDMode = 52;
  e.viewsPage = 53, e.histShowImage = 54, e.histEntries = 55, e.mainPage = 56, e.paramsPage = 57;
  e.threeDOptionsPage = 58, e.infosPage = 59, e.previewSize = 60, e.searchSize = 61, e.juliaSize = 62;
  e.threeDSize = 63, e.searchFactor = 64, e.searchSpeed = 65, e.searchAccel = 66;
  EnvThreeDSettings& t = e.threeD;
  t.type = 67, t.solid = 68, t.outside = 69, t.inside = 70, t.perspective = 71, t.shading = 72;
  t.shadowing = "Soft", t.display = 73, t.buffer = 300, t.srcDst = -240;
  t.shadowDisplacement = 74, t.lightness = 75, t.intensity = 76, t.ambient = 77, t.smoothness = 78;
  t.accuracy = 79, t.material = "1.5", t.focus = "2.5", t.relief = "0.25", t.lightX = "0.1", t.lightY = "0.2";
  t.lightZ = "-0.3", t.palette = 80, t.solidStyle = 81, t.surface = 82, t.red = "16", t.green = "17";
  t.blue = "18", t.symmetric = 83;
  e.fourD.paramsPage = 84;
  e.userPalettes = {{"Old", "#5"}};
  e.paletteCount = 12;
  e.directories = {"/x/", "/y/"};
  return e;
}

using Record = EnvironmentRecord;

// One stretch of an older edition's file, in file order: present from edition `since` on and
// before edition `until`, written from a record and taken over into one. The current layout is
// checked on its own above.
struct EditionField {
  int since;
  int until;
  const char* name;
  std::function<void(BlockLayout&, const Record&)> write;
  std::function<void(Record&, const Record&)> take;
};

constexpr int kFirstEdition = 1;
constexpr int kCurrentEdition = 11;
constexpr std::uint8_t kMeaningless = 0xEE;

const std::vector<EditionField>& editionFields() {
  const auto nothing = [](Record&, const Record&) {};
  static const std::vector<EditionField> fields{
      {1, kCurrentEdition, "window-size mode", [](BlockLayout& l, const Record& f) { l.u8(f.sizeMode); },
       [](Record& d, const Record& s) { d.sizeMode = s.sizeMode; }},
      {2, kCurrentEdition, "wide view", [](BlockLayout& l, const Record& f) { l.u8(f.wideView); },
       [](Record& d, const Record& s) { d.wideView = s.wideView; }},
      {3, kCurrentEdition, "match ratio and keep animation window",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.matchRatio);
         l.u8(f.keepAnimWindow);
       },
       [](Record& d, const Record& s) {
         d.matchRatio = s.matchRatio;
         d.keepAnimWindow = s.keepAnimWindow;
       }},
      {1, kCurrentEdition, "maximum size and zoom factor",
       [](BlockLayout& l, const Record& f) {
         l.i32(f.maxWidth);
         l.i32(f.maxHeight);
         l.i32(f.zoomFactor);
       },
       [](Record& d, const Record& s) {
         d.maxWidth = s.maxWidth;
         d.maxHeight = s.maxHeight;
         d.zoomFactor = s.zoomFactor;
       }},
      {8, kCurrentEdition, "worker threads", [](BlockLayout& l, const Record& f) { l.i32(f.threads); },
       [](Record& d, const Record& s) { d.threads = s.threads; }},
      {9, kCurrentEdition, "JPEG quality", [](BlockLayout& l, const Record& f) { l.i32(f.jpegQuality); },
       [](Record& d, const Record& s) { d.jpegQuality = s.jpegQuality; }},
      {10, kCurrentEdition, "memory mode, option flags and browser",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.memoryMode);
         l.u8(f.optionFlags);
         l.text(f.browserPath);
       },
       [](Record& d, const Record& s) {
         d.memoryMode = s.memoryMode;
         d.optionFlags = s.optionFlags;
         d.browserPath = s.browserPath;
       }},
      {6, kCurrentEdition, "4D mode", [](BlockLayout& l, const Record& f) { l.u8(f.fourDMode); },
       [](Record& d, const Record& s) { d.fourDMode = s.fourDMode; }},
      {1, kCurrentEdition, "reserved bytes",
       [](BlockLayout& l, const Record&) {
         l.u8(kMeaningless);
         for (int i = 0; i < 16; ++i) l.u8(0);
       },
       nothing},
      {1, kCurrentEdition, "views page", [](BlockLayout& l, const Record& f) { l.u8(f.viewsPage); },
       [](Record& d, const Record& s) { d.viewsPage = s.viewsPage; }},
      {2, kCurrentEdition, "history choice",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.histShowImage);
         l.u8(f.histEntries);
       },
       [](Record& d, const Record& s) {
         d.histShowImage = s.histShowImage;
         d.histEntries = s.histEntries;
       }},
      {1, kCurrentEdition, "main and parameter pages",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.mainPage);
         l.u8(f.paramsPage);
       },
       [](Record& d, const Record& s) {
         d.mainPage = s.mainPage;
         d.paramsPage = s.paramsPage;
       }},
      {10, kCurrentEdition, "3D options page", [](BlockLayout& l, const Record& f) { l.u8(f.threeDOptionsPage); },
       [](Record& d, const Record& s) { d.threeDOptionsPage = s.threeDOptionsPage; }},
      {1, kCurrentEdition, "infos page", [](BlockLayout& l, const Record& f) { l.u8(f.infosPage); },
       [](Record& d, const Record& s) { d.infosPage = s.infosPage; }},
      {1, kCurrentEdition, "preview, search and Julia sizes",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.previewSize);
         l.u8(f.searchSize);
         l.u8(f.juliaSize);
       },
       [](Record& d, const Record& s) {
         d.previewSize = s.previewSize;
         d.searchSize = s.searchSize;
         d.juliaSize = s.juliaSize;
       }},
      {4, kCurrentEdition, "3D size", [](BlockLayout& l, const Record& f) { l.u8(f.threeDSize); },
       [](Record& d, const Record& s) { d.threeDSize = s.threeDSize; }},
      {1, kCurrentEdition, "search factor, speed and acceleration",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.searchFactor);
         l.u8(f.searchSpeed);
         l.u8(f.searchAccel);
       },
       [](Record& d, const Record& s) {
         d.searchFactor = s.searchFactor;
         d.searchSpeed = s.searchSpeed;
         d.searchAccel = s.searchAccel;
       }},
      // The older 3D block: the type from the fifth edition on, then solid, a byte without
      // meaning, outside, inside and another such byte.
      {5, 10, "older 3D type", [](BlockLayout& l, const Record& f) { l.u8(f.threeD.type); },
       [](Record& d, const Record& s) { d.threeD.type = s.threeD.type; }},
      {4, 10, "older 3D block",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.threeD.solid);
         l.u8(kMeaningless);
         l.u8(f.threeD.outside);
         l.u8(f.threeD.inside);
         l.u8(kMeaningless);
       },
       [](Record& d, const Record& s) {
         d.threeD.solid = s.threeD.solid;
         d.threeD.outside = s.threeD.outside;
         d.threeD.inside = s.threeD.inside;
       }},
      {10, kCurrentEdition, "3D block",
       [](BlockLayout& l, const Record& f) {
         const EnvThreeDSettings& t = f.threeD;
         for (const int v : {t.type, t.solid, t.perspective, t.shading}) l.u8(v);
         l.text(t.shadowing);
         l.u8(t.display);
         l.i16(t.buffer);
         l.i16(t.srcDst);
         for (const int v : {t.shadowDisplacement, t.lightness, t.intensity, t.ambient, t.smoothness, t.accuracy})
           l.u8(v);
         for (const std::string& v : {t.material, t.focus, t.relief, t.lightX, t.lightY, t.lightZ}) l.text(v);
         for (const int v : {t.palette, t.outside, t.inside, t.solidStyle, t.surface}) l.u8(v);
         for (const std::string& v : {t.red, t.green, t.blue}) l.text(v);
         l.u8(t.symmetric);
       },
       [](Record& d, const Record& s) { d.threeD = s.threeD; }},
      {6, kCurrentEdition, "older 4D page",
       [](BlockLayout& l, const Record& f) {
         l.u8(f.fourD.paramsPage);
         l.u8(kMeaningless);
       },
       [](Record& d, const Record& s) { d.fourD.paramsPage = s.fourD.paramsPage; }},
      {1, kCurrentEdition, "palettes",
       [](BlockLayout& l, const Record& f) {
         l.i32(f.paletteCount);
         for (const auto& [name, definition] : f.userPalettes) {
           l.longText(name);
           l.longText(definition);
         }
       },
       [](Record& d, const Record& s) {
         d.userPalettes = s.userPalettes;
         d.paletteCount = s.paletteCount;
       }},
      {7, kCurrentEdition, "directories",
       [](BlockLayout& l, const Record& f) {
         l.i32(static_cast<std::int32_t>(f.directories.size()));
         for (const std::string& d : f.directories) l.longText(d);
       },
       [](Record& d, const Record& s) { d.directories = s.directories; }},
  };
  return fields;
}

// Writes every older edition's file from `written` and reads it back: each edition's own fields
// must come back as `meant` holds them, every other field as its default.
void expectEveryOlderEditionRead(const Record& written, const Record& meant) {
  const Record defaults;
  for (int edition = kFirstEdition; edition < kCurrentEdition; ++edition) {
    const std::string tag = (edition < 10 ? "E00" : "E0") + std::to_string(edition);
    BlockLayout file;
    file.chars("QV32");
    file.chars(tag);
    file.u8(1);  // restore
    Record expected = defaults;
    for (const EditionField& f : editionFields()) {
      if (edition < f.since || edition >= f.until) continue;
      f.write(file, written);
      f.take(expected, meant);
    }
    const EnvReadResult r = DecodeEnvironment(file.bytes, defaults);
    EXPECT_EQ(r.status, EnvReadStatus::Restored) << tag;
    // Field by field, so a failure names what an edition's gate mixed up.
    for (const EditionField& f : editionFields()) {
      Record probe = expected;
      f.take(probe, r.record);
      const bool present = edition >= f.since && edition < f.until;
      EXPECT_TRUE(probe == expected) << tag << ": " << f.name
                                     << (present ? " not read as stored" : " lost its default");
    }
    EXPECT_TRUE(r.record == expected) << tag;
  }
}

TEST(EnvironmentCodec, EveryOlderEditionReadsItsOwnFieldsAndKeepsTheDefaultsOfTheRest) {
  expectEveryOlderEditionRead(olderEditionValues(), olderEditionValues());
}

// Every edition before the UTF-8 one wrote its texts as Windows-1252, one byte a letter: folders
// and palette names with Western letters must come back as those letters, not as broken UTF-8.
TEST(EnvironmentCodec, OlderEditionsReadWesternLettersFromTheirSingleBytes) {
  struct Western {
    std::string letters;  // UTF-8
    std::string stored;   // the Windows-1252 bytes
  };
  const Western cafe{"Caf\u00E9", "Caf\xE9"};
  const Western gruen{"/home/j\u00FCrgen/Gr\u00FCn/", "/home/j\xFC" "rgen/Gr\xFC" "n/"};
  const Western strasse{"Stra\u00DFe \u00F8st", "Stra\xDF" "e \xF8" "st"};
  const Western browser{"C:\\Programme\\S\u00F8k\\view.exe", "C:\\Programme\\S\xF8" "k\\view.exe"};
  Record meant = olderEditionValues();
  Record written = meant;
  meant.userPalettes = {{cafe.letters, "// " + strasse.letters + "|1 2 3"}, {strasse.letters, "#5"}};
  written.userPalettes = {{cafe.stored, "// " + strasse.stored + "|1 2 3"}, {strasse.stored, "#5"}};
  meant.paletteCount = written.paletteCount = 13;
  meant.directories = {gruen.letters, "/x/", cafe.letters + "/" + strasse.letters + "/"};
  written.directories = {gruen.stored, "/x/", cafe.stored + "/" + strasse.stored + "/"};
  meant.browserPath = browser.letters;
  written.browserPath = browser.stored;
  expectEveryOlderEditionRead(written, meant);
}

TEST(EnvironmentCodec, CountsBeyondTheListsAreReadThroughButCapped) {
  EnvironmentRecord e;
  for (int i = 0; i < 120; ++i) e.userPalettes.emplace_back("P" + std::to_string(i), "#1");
  e.directories = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
  const EnvReadResult r = DecodeEnvironment(EncodeEnvironment(e), EnvironmentRecord{});
  ASSERT_EQ(r.status, EnvReadStatus::Restored);
  ASSERT_EQ(r.record.userPalettes.size(), 89u);  // 100 list entries, 11 of them built in
  EXPECT_EQ(r.record.userPalettes.back().first, "P88");
  EXPECT_EQ(r.record.paletteCount, 100);
  EXPECT_EQ(r.record.directories, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
}

TEST(EnvironmentCodec, RestoreFlagOffStopsAfterIt) {
  EnvironmentRecord e = unusualRecord();
  e.restore = 0;
  const EnvReadResult r = DecodeEnvironment(EncodeEnvironment(e), EnvironmentRecord{});
  EXPECT_EQ(r.status, EnvReadStatus::RestoreOff);
  // The flag alone differs: the file still holds every setting after it.
  const Bytes off = EncodeEnvironment(e);
  e.restore = 1;
  const Bytes on = EncodeEnvironment(e);
  ASSERT_EQ(off.size(), on.size());
  for (std::size_t i = 0; i < on.size(); ++i) EXPECT_EQ(off[i], i == 8 ? 0 : on[i]) << "byte " << i;
}

// How far a damaged file restores: nothing, or its blocks up to and including the one named.
enum class Restores { Nothing, Settings, Palettes };

struct HostileCase {
  const char* name;
  std::function<Bytes(Bytes)> damage;
  EnvReadStatus status;
  Restores restores;
};

// A damaged file keeps what was read whole before the damage, block by block, and never a block
// read in part.
class EnvironmentDamage : public ::testing::Test {
 protected:
  EnvironmentDamage() {
    // The valid file ends with: palette count 12, name "ab", definition "#2", directory count 1,
    // directory "/d/".
    valid_ = unusualRecord();
    valid_.userPalettes = {{"ab", "#2"}};
    valid_.paletteCount = 12;
    valid_.directories = {"/d/"};
    good_ = EncodeEnvironment(valid_);
    base_.zoomFactor = 33;
    base_.userPalettes = {{"base", "#1"}};
    base_.paletteCount = 12;
    base_.directories = {"/base/"};
  }
  // The record a decode over base_ should give when the file restored up to `r`.
  [[nodiscard]] EnvironmentRecord restoredUpTo(Restores r) const {
    if (r == Restores::Nothing) return base_;
    EnvironmentRecord e = valid_;
    e.directories = base_.directories;
    // The user palettes are the file's, as far as they were read whole: none of a broken list.
    if (r == Restores::Settings) {
      e.userPalettes.clear();
      e.paletteCount = kEnvBuiltinPalettes;
    }
    return e;
  }
  EnvironmentRecord valid_;
  EnvironmentRecord base_;
  Bytes good_;
};

TEST_F(EnvironmentDamage, HostileFilesRestoreOnlyTheBlocksBeforeTheDamage) {
  const std::size_t dirCount = good_.size() - 4 - 3 - 4;
  const std::size_t dirLength = dirCount + 4;
  const std::size_t paletteCount = dirCount - 4 - 2 - 4 - 2 - 4;
  const std::size_t nameLength = paletteCount + 4;
  ASSERT_EQ(i32At(good_, paletteCount), 12);
  ASSERT_EQ(i32At(good_, dirCount), 1);

  const auto withI32 = [](std::size_t at, std::int32_t v) {
    return [at, v](Bytes b) {
      putI32(b, at, v);
      return b;
    };
  };
  using enum Restores;
  const std::vector<HostileCase> cases{
      {"empty", [](Bytes) { return Bytes{}; }, EnvReadStatus::WrongProduct, Nothing},
      {"three bytes", [](Bytes b) { return Bytes(b.begin(), b.begin() + 3); }, EnvReadStatus::WrongProduct, Nothing},
      {"other product", [](Bytes b) { b[1] = 'W'; return b; }, EnvReadStatus::WrongProduct, Nothing},
      {"fractal tag", [](Bytes b) { std::memcpy(&b[4], "F002", 4); return b; }, EnvReadStatus::WrongKind, Nothing},
      {"tag cut short", [](Bytes b) { return Bytes(b.begin(), b.begin() + 6); }, EnvReadStatus::WrongKind, Nothing},
      {"no restore flag", [](Bytes b) { return Bytes(b.begin(), b.begin() + 8); }, EnvReadStatus::Damaged, Nothing},
      {"negative palette count", withI32(paletteCount, -1), EnvReadStatus::Damaged, Settings},
      {"huge palette count", withI32(paletteCount, 0x7FFFFFFF), EnvReadStatus::Damaged, Settings},
      {"lowest palette count", withI32(paletteCount, INT32_MIN), EnvReadStatus::Damaged, Settings},
      // The one palette stored is whole; the second the count promises is not there.
      {"palette count one too many", withI32(paletteCount, 13), EnvReadStatus::Damaged, Palettes},
      {"negative name length", withI32(nameLength, -2), EnvReadStatus::Damaged, Settings},
      {"name longer than the file", withI32(nameLength, 1 << 30), EnvReadStatus::Damaged, Settings},
      {"negative directory count", withI32(dirCount, -5), EnvReadStatus::Damaged, Palettes},
      {"huge directory count", withI32(dirCount, 1000000000), EnvReadStatus::Damaged, Palettes},
      {"directory longer than the file", withI32(dirLength, 4), EnvReadStatus::Damaged, Palettes},
      {"browser longer than the file",
       [](Bytes b) {
         b[35] = 0xFF;
         b[36] = 0xFF;
         return b;
       },
       EnvReadStatus::Damaged, Nothing},
      {"garbage after the tags",
       [](Bytes b) {
         std::fill(b.begin() + 8, b.end(), std::uint8_t{0xFF});
         return b;
       },
       EnvReadStatus::Damaged, Nothing},
  };
  for (const HostileCase& c : cases) {
    const EnvReadResult r = DecodeEnvironment(c.damage(good_), base_);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.record, restoredUpTo(c.restores)) << c.name;
  }
}

TEST_F(EnvironmentDamage, ACutAnywhereKeepsTheWholeBlocksBeforeItInFileOrder) {
  // The states a cut file may restore, in file order: each adds one whole block.
  std::vector<EnvironmentRecord> states{base_};
  const EnvironmentRecord settings = restoredUpTo(Restores::Settings);
  EnvironmentRecord optionsOnly = settings;
  optionsOnly.threeD = base_.threeD;
  optionsOnly.fourD = base_.fourD;
  optionsOnly.userPalettes = base_.userPalettes;
  optionsOnly.paletteCount = base_.paletteCount;
  EnvironmentRecord withThreeD = optionsOnly;
  withThreeD.threeD = valid_.threeD;
  for (const EnvironmentRecord& e : {optionsOnly, withThreeD, settings, restoredUpTo(Restores::Palettes)})
    states.push_back(e);

  std::size_t reached = 0;
  for (std::size_t length = 9; length < good_.size(); ++length) {
    const EnvReadResult r = DecodeEnvironment(std::span(good_.data(), length), base_);
    EXPECT_EQ(r.status, EnvReadStatus::Damaged) << "cut at " << length;
    const auto state = std::find(states.begin() + static_cast<std::ptrdiff_t>(reached), states.end(), r.record);
    ASSERT_NE(state, states.end()) << "cut at " << length << ": a block read in part, or an earlier state again";
    reached = static_cast<std::size_t>(state - states.begin());
  }
  // One byte short of the end, only the last directory is lost.
  EXPECT_EQ(reached, states.size() - 1);
}

TEST(EnvironmentCodec, BrowserPathSplitsAtItsLastSeparator) {
  const struct {
    const char* path;
    const char* dir;
    const char* exe;
  } cases[] = {
      {"C:\\Programme\\Internet Explorer\\IExplore.Exe", "C:\\Programme\\Internet Explorer\\", "IExplore.Exe"},
      {"/usr/bin/firefox", "/usr/bin/", "firefox"},
      {"IEXPLORE.EXE", "", "IEXPLORE.EXE"},
      {"C:\\dir\\", "C:\\dir\\", ""},
  };
  for (const auto& c : cases) {
    const auto [dir, exe] = SplitBrowserPath(c.path);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(exe, c.exe) << c.path;
  }
}

}  // namespace
}  // namespace qv32
