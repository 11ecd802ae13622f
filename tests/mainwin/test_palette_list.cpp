// The Colors sheet: palette list, definition memo, palette files and the colour strip.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "MainFormFixture.h"
#include "platform/qt/FileDialogs.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/MainMessages.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Looks up the text of a numbered main-window message so that a test can match the recorder's last
// text against it; the number must be a valid index into MainErrorMessages, e.g. 10 is the message
// for a palette that was not tested.
std::string messageText(std::int32_t number) { return std::string(MainErrorMessages[static_cast<std::size_t>(number)]); }

// Reads the file back as raw bytes, with no text conversion, so that a saved file can be compared
// byte for byte with an expected image and a failed load can be shown to leave the file unchanged.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes unchanged in binary mode; an empty vector still creates an empty file, which
// the empty-file case of the load test depends on.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void appendText(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
// Appends the value in little-endian order, low byte first, as the palette file image expects: 9
// becomes 09 00 00 00. Negative values go through the unsigned cast, so -1 becomes four 0xFF
// bytes.
void appendI32(Bytes& bytes, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

class PaletteListTest : public MainFormTest {
 public:
  // Every test calls this first: the widget pointers stay null until it has run. It routes the
  // form's file dialogs to the scripted ones, so Save and Load take the path queued by answer()
  // instead of opening a real dialog, and it finds the memo, name box and list by their object
  // names.
  TMainForm& start(std::int32_t bitsPerPixel = 32) {
    TMainForm& form = create(bitsPerPixel);
    EXPECT_TRUE(form.created());
    form.files().setFileDialogs(&dialogs_);
    memo_ = find<QPlainTextEdit>("ColMemo");
    name_ = find<QLineEdit>("PalNameED");
    list_ = find<QListWidget>("PalNamesLB");
    return form;
  }

  // Splitting on '\n' keeps empty lines as empty strings, so an expected list can show where a
  // blank line sits in the memo.
  QStringList memoLines() const { return memo_->toPlainText().split('\n'); }
  // Builds a path inside the fixture's temporary folder, which is removed together with the
  // fixture.
  std::filesystem::path file(const char* name) const { return std::filesystem::path(dir_.path().toStdString()) / name; }
  // Queues the path as the scripted dialog's next answer; the next Save or Load takes it.
  void answer(const std::filesystem::path& path) { dialogs_.answer(QString::fromStdString(path.string())); }

  // A palette the engine accepts, tested so that Add and Save take it.
  void testedPalette(TMainForm& form, const QString& text = "255 0 0\n0 0 255") {
    // Most palette actions refuse an untested palette, so this helper puts the text in the memo
    // and presses Test first; on failure the assertion prints the last recorded message.
    memo_->setPlainText(text);
    form.palettes().TestPalBtnClick();
    ASSERT_TRUE(form.palettes().paletteTested()) << recorder_->lastText();
  }

  // Holds the files that Save and Load write and read, so that nothing outside the test is
  // touched.
  QTemporaryDir dir_;
  platform::ScriptedFileDialogs dialogs_;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* name_ = nullptr;
  QListWidget* list_ = nullptr;
};

// The built-in palettes come in this fixed order, and each definition is "#" followed by the
// palette's index ("#0" to "#10"), not a colour list. Row 0 starts out selected and the flag
// starts unset.
TEST_F(PaletteListTest, StartsWithTheElevenBuiltinPalettes) {
  TMainForm& form = start();
  const QStringList names = {"Chrome", "Rainbow", "Pastel", "Colorful", "Metal", "Pale",
                             "Nature", "System", "Basic",   "Light",    "Lagoon"};
  ASSERT_EQ(list_->count(), names.size());
  ASSERT_EQ(form.palettes().paletteDefs().size(), static_cast<std::size_t>(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(list_->item(i)->text(), names[i]);
    EXPECT_EQ(form.palettes().paletteDefs()[static_cast<std::size_t>(i)], "#" + std::to_string(i));
  }
  EXPECT_EQ(list_->currentRow(), 0);
  EXPECT_FALSE(form.palettes().paletteTested());
}

// The memo is read line by line: each line is trimmed, empty ones are dropped and the rest are
// joined with '|'. For example "  255 0 0\n\n0 0 255  " becomes "255 0 0|0 0 255", and a memo of
// blanks alone becomes "".
TEST_F(PaletteListTest, MemoBecomesOneDefinitionOfTrimmedNonEmptyLines) {
  TMainForm& form = start();
  const struct {
    QString memo;
    std::string definition;
  } cases[] = {
      {"  255 0 0\n\n0 0 255  ", "255 0 0|0 0 255"},
      {"", ""},
      {"   \n\t\n", ""},
      {"#3", "#3"},
      {"// name\n*16 192+2 64+8 0\n", "// name|*16 192+2 64+8 0"},
  };
  for (const auto& c : cases) {
    memo_->setPlainText(c.memo);
    EXPECT_EQ(form.palettes().GetMemoPaletteDef(), c.definition) << c.memo.toStdString();
  }
}

TEST_F(PaletteListTest, TestAppliesAGoodDefinitionAndRefusesAnEmptyOrBadOne) {
  TMainForm& form = start();
  TFractal& fractal = form.mainFractal();

  // A memo of blanks gives an empty definition, which Test rejects with message 9 before the
  // engine is asked.
  memo_->setPlainText("  \n");
  form.palettes().TestPalBtnClick();
  EXPECT_EQ(recorder_->lastText(), messageText(9));
  EXPECT_FALSE(form.palettes().paletteTested());

  // The palette and colour count are saved so the test can show that a rejected definition leaves
  // the fractal as it was.
  const TPalette256 before = fractal.GetLogPalette();
  const std::int32_t countBefore = fractal.GetColorCount();
  memo_->setPlainText("255 0\n");  // two tokens: the engine refuses the entry
  recorder_->clear();
  form.palettes().TestPalBtnClick();
  // Only the engine's own message is recorded. The window adds none and leaves the fractal's error
  // code at 0.
  EXPECT_EQ(recorder_->count(), 1u);  // the engine's own message, nothing more
  EXPECT_EQ(fractal.GetError(), 0);
  EXPECT_FALSE(form.palettes().paletteTested());
  EXPECT_EQ(fractal.GetLogPalette(), before);
  EXPECT_EQ(fractal.GetColorCount(), countBefore);
  EXPECT_EQ(list_->currentRow(), 0);

  // After the blank line is dropped three entries remain, each with a last field of 1. Because the
  // applied palette is not a list entry, no row stays selected (-1).
  memo_->setPlainText("  128 128 0\n\n255 255 0  \n255 0 0");
  recorder_->clear();
  form.palettes().TestPalBtnClick();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_TRUE(form.palettes().paletteTested());
  EXPECT_EQ(list_->currentRow(), -1);
  ASSERT_EQ(fractal.GetColorCount(), 3);
  const TPaletteEntries& e = fractal.GetLogPalette().entries;
  EXPECT_EQ(e[0], (TPaletteEntry{128, 128, 0, 1}));
  EXPECT_EQ(e[1], (TPaletteEntry{255, 255, 0, 1}));
  EXPECT_EQ(e[2], (TPaletteEntry{255, 0, 0, 1}));

  // Editing the memo keeps the flag; New clears it.
  memo_->setPlainText("anything");
  EXPECT_TRUE(form.palettes().paletteTested());
  form.palettes().NewPalBtnClick();
  EXPECT_FALSE(form.palettes().paletteTested());
}

// Add without a tested palette reports message 10 and lists nothing. After Test, the cases show
// the rules: a blank name gives 5; a name equal to a listed one after trimming gives 8; a name
// that differs only in case is accepted. The trimmed name is the one listed, and the stored
// definition is the memo's joined form.
TEST_F(PaletteListTest, AddChecksTestNameAndDuplicatesCaseSensitively) {
  TMainForm& form = start();
  memo_->setPlainText("1 2 3");
  name_->setText("Mine");
  form.palettes().AddPalBtnClick();
  EXPECT_EQ(recorder_->lastText(), messageText(10));
  EXPECT_EQ(list_->count(), 11);

  testedPalette(form, "  1 2 3\n\n4 5 6 ");
  const struct {
    QString name;
    std::int32_t message;  // 0: added
  } cases[] = {{"   ", 5}, {"Chrome", 8}, {" Chrome ", 8}, {"chrome", 0}, {"  Mine ", 0}, {"Mine", 8}};
  for (const auto& c : cases) {
    recorder_->clear();
    const int countBefore = list_->count();
    name_->setText(c.name);
    form.palettes().AddPalBtnClick();
    if (c.message == 0) {
      EXPECT_EQ(recorder_->count(), 0u) << c.name.toStdString();
      ASSERT_EQ(list_->count(), countBefore + 1);
      EXPECT_EQ(list_->item(countBefore)->text(), c.name.trimmed());
      EXPECT_EQ(form.palettes().paletteDefs().back(), "1 2 3|4 5 6");
    } else {
      EXPECT_EQ(recorder_->lastText(), messageText(c.message)) << c.name.toStdString();
      EXPECT_EQ(list_->count(), countBefore);
    }
    // The list and the definition store must grow together, one definition for each row, whatever
    // the outcome of Add.
    EXPECT_EQ(form.palettes().paletteDefs().size(), static_cast<std::size_t>(list_->count()));
  }
  EXPECT_TRUE(form.palettes().paletteTested());  // adding keeps it
  EXPECT_EQ(list_->currentRow(), -1);  // and selects nothing
}

// Starting from the 11 built-in palettes, the loop adds palettes up to kMaxPalettes, which is 100
// here. One more Add then gives message 6, and AppendUserPalette returns false instead of growing
// either store.
TEST_F(PaletteListTest, TheListHoldsAtMostOneHundredPalettes) {
  TMainForm& form = start();
  testedPalette(form);
  for (int i = list_->count(); i < PaletteFeature::kMaxPalettes; ++i) {
    name_->setText(QString("P%1").arg(i));
    form.palettes().AddPalBtnClick();
  }
  ASSERT_EQ(list_->count(), 100);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  name_->setText("One too many");
  form.palettes().AddPalBtnClick();
  EXPECT_EQ(recorder_->lastText(), messageText(6));
  // The environment reader meets the same limit.
  EXPECT_FALSE(form.palettes().AppendUserPalette("From a file", "1 1 1"));
  EXPECT_EQ(list_->count(), 100);
  EXPECT_EQ(form.palettes().paletteDefs().size(), 100u);
}

// Rows -1 (nothing selected), 0 and 10 (built-in palettes) all give message 7 and remove nothing.
// Row 11, the first user palette, is removed, so "Second" moves up to row 11 and its definition
// becomes the last one.
TEST_F(PaletteListTest, RemoveDeletesOnlyUserPalettes) {
  TMainForm& form = start();
  ASSERT_TRUE(form.palettes().AppendUserPalette("First", "1 1 1"));
  ASSERT_TRUE(form.palettes().AppendUserPalette("Second", "2 2 2"));
  for (const int row : {-1, 0, 10}) {
    recorder_->clear();
    list_->setCurrentRow(row);
    form.palettes().RmvPalBtnClick();
    EXPECT_EQ(recorder_->lastText(), messageText(7)) << row;
    EXPECT_EQ(list_->count(), 13);
  }
  list_->setCurrentRow(11);
  form.palettes().RmvPalBtnClick();
  ASSERT_EQ(list_->count(), 12);
  EXPECT_EQ(list_->item(11)->text(), "Second");
  EXPECT_EQ(form.palettes().paletteDefs().back(), "2 2 2");
  EXPECT_EQ(form.palettes().paletteDefs().size(), 12u);
}

// New clears the memo and proposes a name with a counter that starts at 0 and rises with each New:
// "Palette0", then "Palette1".
TEST_F(PaletteListTest, NewNumbersItsDefaultNamesFromZero) {
  TMainForm& form = start();
  memo_->setPlainText("1 2 3");
  form.palettes().NewPalBtnClick();
  EXPECT_EQ(name_->text(), "Palette0");
  EXPECT_TRUE(memo_->toPlainText().isEmpty());
  form.palettes().NewPalBtnClick();
  EXPECT_EQ(name_->text(), "Palette1");
}

// The expected entries show how "*3 10+10 0 200" expands: three entries whose red runs 10, 20, 30
// while green stays 0 and blue stays 200. A list click applies the definition to the fractal but
// leaves the memo's text in place.
TEST_F(PaletteListTest, ClickAppliesTheChosenDefinitionWithoutTouchingTheMemo) {
  TMainForm& form = start();
  ASSERT_TRUE(form.palettes().AppendUserPalette("Mine", "*3 10+10 0 200"));
  memo_->setPlainText("kept");
  list_->setCurrentRow(11);
  form.palettes().PalNamesLBClick();
  EXPECT_EQ(memo_->toPlainText(), "kept");
  TFractal& fractal = form.mainFractal();
  ASSERT_EQ(fractal.GetColorCount(), 3);
  for (std::uint8_t k = 0; k < 3; ++k)
    EXPECT_EQ(fractal.GetLogPalette().entries[k], (TPaletteEntry{static_cast<std::uint8_t>(10 + 10 * k), 0, 200, 1}));
}

// A marker counts rows from 1: marker m selects row m-1 when 1 <= m <= 12 (the list's count here).
// Every other marker, including 0 and negative values, clears the selection, even though row 3 was
// selected before.
TEST_F(PaletteListTest, FileMarkersSelectOnlyEntriesThatExist) {
  TMainForm& form = start();
  ASSERT_TRUE(form.palettes().AppendUserPalette("Mine", "1 1 1"));
  const struct {
    std::int32_t marker;
    int row;
  } cases[] = {{-1, -1}, {0, -1}, {1, 0}, {12, 11}, {13, -1}, {101, -1}, {65535, -1}};
  for (const auto& c : cases) {
    list_->setCurrentRow(3);
    form.palettes().SelectPaletteMarker(c.marker);
    EXPECT_EQ(list_->currentRow(), c.row) << c.marker;
  }
}

// "*4 0+60 10 20" gives four entries with red 0, 60, 120 and 180, and the literal line adds a
// fifth. The strip draws one pixel column per colour from top to bottom, so column 5 shows the
// widget's window colour. The 0xFFFFFF mask ignores alpha.
TEST_F(PaletteListTest, StripShowsEachColourOfThePaletteAndItsCount) {
  TMainForm& form = start();
  testedPalette(form, "*4 0+60 10 20\n250 251 252");
  const platform::PaintBoxWidget* strip = find<platform::PaintBoxWidget>("ColorsPB");
  const QImage& shown = strip->surface();
  ASSERT_GE(shown.width(), 6);
  const QRgb expected[] = {qRgb(0, 10, 20), qRgb(60, 10, 20), qRgb(120, 10, 20), qRgb(180, 10, 20),
                           qRgb(250, 251, 252)};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(shown.pixel(x, 0) & 0xFFFFFFu, expected[x] & 0xFFFFFFu) << x;
    EXPECT_EQ(shown.pixel(x, shown.height() - 1) & 0xFFFFFFu, expected[x] & 0xFFFFFFu) << x;
  }
  EXPECT_EQ(shown.pixel(5, 0) & 0xFFFFFFu, strip->palette().window().color().rgb() & 0xFFFFFFu);
  EXPECT_EQ(find<QLabel>("ColCntLab")->text(), "5");
}

// ---- Palette files ----

TEST_F(PaletteListTest, SaveWritesTheNonEmptyLinesAndLoadReadsThemBack) {
  // This test saves a palette, checks the file byte for byte, then loads it back.
  TMainForm& form = start();
  // The Save dialog opens in entry 5 of DirectoryList, as the initialDirectory check below shows,
  // so the list is given seven entries and that one points to the temporary folder.
  DirectoryList.assign(7, "");
  DirectoryList[5] = dir_.path().toStdString();
  // "\u00E9" is one byte in the file: palette files hold Windows-1252 text.
  testedPalette(form, "  255 0 0\n\n0 0 255  \n// caf\u00E9");
  answer(file("mine.QVC"));
  form.palettes().SavePalBtnClick();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  EXPECT_EQ(dialogs_.lastRequest()->title, "Save color palette definition");
  EXPECT_EQ(dialogs_.lastRequest()->initialDirectory, dir_.path());
  ASSERT_EQ(dialogs_.lastRequest()->filters.size(), 1u);
  EXPECT_EQ(dialogs_.lastRequest()->filters[0].description, "*.QVC (Color palette definition)");
  EXPECT_EQ(dialogs_.lastRequest()->filters[0].patterns, "*.QVC");

  // The expected file is the 8-byte header "QV32P001", then the count of non-empty lines (3,
  // because the blank line is dropped), then each line as a 32-bit length followed by its bytes.
  // Lines are stored untrimmed: "  255 0 0" is 9 bytes, and "// caf" plus 0xE9 is 7.
  Bytes expected;
  appendText(expected, "QV32P001");
  appendI32(expected, 3);
  appendI32(expected, 9);
  appendText(expected, "  255 0 0");
  appendI32(expected, 9);
  appendText(expected, "0 0 255  ");
  appendI32(expected, 7);
  appendText(expected, "// caf");
  expected.push_back(0xE9);
  EXPECT_EQ(readFile(file("mine.QVC")), expected);

  // A different tested palette and a new name are set first, so the test can show that Load
  // replaces the memo lines, clears the flag and leaves the name box alone.
  form.palettes().NewPalBtnClick();
  name_->setText("Unchanged");
  testedPalette(form, "9 9 9");
  dialogs_.answer(QString::fromStdString(file("mine.QVC").string()));
  form.palettes().LoadPalBtnClick();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_EQ(dialogs_.lastRequest()->title, "Load color palette definition");
  EXPECT_EQ(memoLines(), QStringList({"  255 0 0", "0 0 255  ", "// caf\u00E9"}));
  EXPECT_EQ(name_->text(), "Unchanged");
  EXPECT_FALSE(form.palettes().paletteTested());
  // DirectoryList is global, so it is emptied again so that later tests do not open dialogs in a
  // folder that is gone.
  DirectoryList.clear();
}

// The older format is "QVC:", a 16-bit little-endian line count (3 here), then each line as one
// length byte and its text. A zero length gives an empty line, and trailing spaces survive the
// load.
TEST_F(PaletteListTest, LoadReadsPaletteFilesOfTheSixteenBitEdition) {
  TMainForm& form = start();
  Bytes old;
  appendText(old, "QVC:");
  old.push_back(3), old.push_back(0);
  old.push_back(5), appendText(old, "1 2 3");
  old.push_back(0);
  old.push_back(7), appendText(old, "4 5 6  ");
  writeFile(file("old.qvc"), old);
  answer(file("old.qvc"));
  form.palettes().LoadPalBtnClick();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_EQ(memoLines(), QStringList({"1 2 3", "", "4 5 6  "}));
}

// The truncated file declares two lines, but its second line claims 40 bytes while only 3 follow.
// A file with another header gives message 12, foreign bytes give 11, and an empty file counts as
// damaged. In every case the memo, the tested flag and the file itself stay as they were.
TEST_F(PaletteListTest, BadPaletteFilesLeaveMemoAndFlagAsTheyWere) {
  TMainForm& form = start();
  Bytes truncated;
  appendText(truncated, "QV32P001");
  appendI32(truncated, 2);
  appendI32(truncated, 5);
  appendText(truncated, "1 2 3");
  appendI32(truncated, 40);
  appendText(truncated, "4 5");
  Bytes otherVersion;
  appendText(otherVersion, "QV32F002");
  appendI32(otherVersion, 0);
  Bytes foreign;
  appendText(foreign, "GIF89a......");
  const struct {
    const char* name;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"short.QVC", truncated, "The palette definition file is damaged or incomplete. Nothing was loaded."},
      {"fractal.QVC", otherVersion, messageText(12)},
      {"picture.QVC", foreign, messageText(11)},
      {"empty.QVC", {}, "The palette definition file is damaged or incomplete. Nothing was loaded."},
  };
  // The memo gets a tested palette first, so each failed load can be seen to keep both its text
  // and its flag.
  testedPalette(form, "7 7 7");
  for (const auto& c : cases) {
    writeFile(file(c.name), c.bytes);
    answer(file(c.name));
    recorder_->clear();
    form.palettes().LoadPalBtnClick();
    EXPECT_EQ(recorder_->lastText(), c.message) << c.name;
    EXPECT_EQ(memo_->toPlainText(), "7 7 7") << c.name;
    EXPECT_TRUE(form.palettes().paletteTested()) << c.name;
    EXPECT_EQ(readFile(file(c.name)), c.bytes) << c.name;
  }
  // A path that does not exist gets its own message, separate from the one for a damaged file.
  answer(file("missing.QVC"));
  recorder_->clear();
  form.palettes().LoadPalBtnClick();
  EXPECT_EQ(recorder_->lastText(), "The palette definition file cannot be opened. Nothing was loaded.");
  EXPECT_EQ(memo_->toPlainText(), "7 7 7");
}

// An untested palette gives message 10 before any dialog opens (zero dialog calls), so no file is
// written.
TEST_F(PaletteListTest, SaveNeedsATestedPaletteAndReportsWriteFailures) {
  TMainForm& form = start();
  memo_->setPlainText("1 2 3");
  answer(file("never.QVC"));
  form.palettes().SavePalBtnClick();
  EXPECT_EQ(recorder_->lastText(), messageText(10));
  EXPECT_EQ(dialogs_.calls(), 0);
  EXPECT_FALSE(std::filesystem::exists(file("never.QVC")));

  testedPalette(form, "1 2 3");
  // A directory with the target's name makes the write fail. Both failing targets get the same
  // message and create nothing: no folder appears and the directory stays empty.
  std::filesystem::create_directory(file("taken.QVC"));
  const std::filesystem::path targets[] = {file("no such folder") / "x.QVC", file("taken.QVC")};
  for (const auto& target : targets) {
    recorder_->clear();
    answer(target);
    form.palettes().SavePalBtnClick();
    EXPECT_EQ(recorder_->lastText(), "Error while saving palette definition.") << target;
  }
  EXPECT_FALSE(std::filesystem::exists(file("no such folder")));
  EXPECT_TRUE(std::filesystem::is_directory(file("taken.QVC")));
  EXPECT_TRUE(std::filesystem::is_empty(file("taken.QVC")));

  // A cancelled dialog writes nothing and says nothing.
  dialogs_.cancel();
  recorder_->clear();
  form.palettes().SavePalBtnClick();
  form.palettes().LoadPalBtnClick();
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_EQ(memo_->toPlainText(), "1 2 3");
}

}  // namespace
}  // namespace qv32::testing
