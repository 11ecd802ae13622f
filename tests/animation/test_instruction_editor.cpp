// The "Editor" sheet: a record's compressed code shown as lines, lines chosen, changed, inserted
// and deleted, and the list written back as code; the record options changed in place. The
// codes and the expected lines and bytes are written out here by hand.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/QtInputPump.h"
#include "tests/animation/AnimFixture.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Index of the editor page in the "AnimationPC" tab widget; open() makes it the current page, so
// the sheet under test is the one shown.
constexpr int kEditorPage = 1;

class InstructionEditorTest : public AnimFormTest {
 public:
  // A window whose record buffer holds `code` for a record of `kind`, with the editor shown.
  TAnimForm& open(std::uint8_t kind, const Bytes& code, bool available = true, bool editing = true) {
    // Each call makes a new window; the helpers below look widgets up anew, so they follow the
    // window made last.
    TAnimForm& form = create();
    // The record is filled before the editing box is checked, because checking it is what fills
    // the sheet (see the last test); the other order would list nothing.
    TAnimObj& record = form.session().AnimRecord;
    record.Kind = kind;
    record.Instructions = code;
    // FullSize 1, InfoCorner 3 and ColorSetMode 7 are the values the option tests expect the
    // widgets to show and the guarded handlers to leave alone.
    record.FullSize = 1;
    record.InfoCorner = 3;
    record.Pars.Params.ColorSetMode = 7;
    form.session().RecordAvailable = available;
    find<QCheckBox>("EditInstrSequCB")->setChecked(editing);
    find<QTabWidget>("AnimationPC")->setCurrentIndex(kEditorPage);
    return form;
  }
  QListWidget* list() { return find<QListWidget>("EditInstrSequLB"); }
  QComboBox* choice() { return find<QComboBox>("EditInstrCB"); }
  QSpinBox* param() { return find<QSpinBox>("EditParamSE"); }
  QSpinBox* count() { return find<QSpinBox>("EditCountSE"); }
  // The texts as the list widget draws them, compared with the editor's own lines, so the model
  // and the widget must agree.
  std::vector<std::string> shownLines() {
    std::vector<std::string> texts;
    for (int i = 0; i < list()->count(); ++i) texts.push_back(list()->item(i)->text().toStdString());
    return texts;
  }
  // A plain left click on a line, as the list reports it.
  void pick(int row) {
    // The handler reads the list's current row, so the row is set first; false marks a single
    // click, while true inserts a None line (see the double-click test).
    list()->setCurrentRow(row);
    form_->editor().EditInstrSequLBMouseDown(platform::kMouseLeft, false);
  }
  // A click on the box itself: a wide check box takes clicks only on its box and caption.
  static void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
  // Setting the index from code does not call the editor, so its change handler is called by hand
  // to set the parameter and count edits as a user's choice would.
  void choose(int index) {
    choice()->setCurrentIndex(index);
    form_->editor().EditInstrCBChange();
  }
};

// Frame runs: count byte, flag word low byte first, parameter byte for the flags that carry one.
// Specials: 0, 0, 0, x, type, 0, parameter.
struct LineCase {
  const char* what;
  std::uint8_t kind;
  Bytes code;
  std::string text;
  // Packed form read off the cases: a frame keeps its count byte in bits 24–31, its parameter in
  // bits 16–23 and its flag word below; a special sets the top bit, with the parameter in bits
  // 16–23 and the type in the low byte.
  TInstrPacked packed;
};

TEST_F(InstructionEditorTest, ShowsEachRecordOfTheCodeAsItsLine) {
  // Example: {2, 0x0A, 0x00} is a run of count byte 2, shown as 3, with flag word 0x000A, packed
  // 0x0200000A; a count byte of 200 is held to 127, shown as 128; the special's parameter 253 is a
  // signed byte and is shown as -3.
  const std::vector<LineCase> cases{
      {"2D run of three In+Lft", 1, {2, 0x0A, 0x00}, "In+Lft       -    3", 0x0200000Au},
      {"None frame", 1, {0, 0x01, 0x00}, "None         -    -", 0x00000001u},
      {"None together with In", 1, {4, 0x03, 0x00}, "None In      -    -", 0x04000003u},
      {"longest motion cut to 13", 1, {0, 0x7E, 0x00}, "In+Out+Lft+Rg-    1", 0x0000007Eu},
      {"run of 128", 1, {127, 0x54, 0x00}, "Out+Rgt+Dwn  -    128", 0x7F000054u},
      {"2D steps", 1, {0, 0x80, 0x00, 5}, "Zoom steps   5    -", 0x00050080u},
      {"2D quality", 1, {0, 0x00, 0x01, 8}, "Zoom quality 8    -", 0x00080100u},
      {"quality wins over steps", 1, {0, 0x80, 0x01, 3}, "Zoom quality 3    -", 0x00030180u},
      {"Pause of 5 seconds", 1, {0, 0, 0, 0, 3, 0, 5}, "Pause        5    -", 0x80050003u},
      {"Cycling -3", 1, {0, 0, 0, 128, 1, 0, 253}, "Cycling      -3   -", 0x80FD0001u},
      {"Resolution 24", 1, {0, 0, 0, 0, 2, 0, 24}, "Resolution   24   -", 0x80180002u},
      {"zero flag word behind a count byte is a special", 1, {5, 0, 0, 0, 3, 0, 2}, "Pause        2    -",
       0x80020003u},
      {"count byte beyond a recorded run stays a frame", 1, {200, 0x02, 0x00}, "In           -    128", 0x7F000002u},
      {"special of no known type", 1, {0, 0, 0, 0, 9, 0, 1}, "1                 -", 0x80010009u},
      {"2D flags without a name or parameter", 1, {0, 0x00, 0x02}, "0                 -", 0x00000200u},
      {"3D steps", 2, {0, 0x00, 0x08, 6}, "Rotate steps 6    -", 0x00060800u},
      {"relief plus wins over steps, showing them", 2, {0, 0x00, 0x0A, 6}, "Relief plus  6    -", 0x00060A00u},
      {"3D relief plus", 2, {0, 0x00, 0x02}, "Relief plus  -    -", 0x00000200u},
      {"relief minus wins", 3, {0, 0x00, 0x06}, "Relief minus -    -", 0x00000600u},
      {"3D forward and back", 2, {4, 0x80, 0x01}, "Frw+Bck      -    5", 0x04000180u},
      {"0x100 carries nothing in 3D", 2, {0, 0x00, 0x01, 0, 0x02, 0x00}, "Bck          -    1", 0x00000100u},
  };
  // Each case opens a fresh window and checks both the decoded line and the list item, whose
  // Qt::UserRole data must carry the same packed value.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimForm& form = open(c.kind, c.code);
    // Guards the [0] lookups below, so that a case that decodes to nothing fails here instead of
    // reading out of range.
    ASSERT_GE(form.editor().editorLines().size(), 1u);
    EXPECT_EQ(form.editor().editorLines()[0].text, c.text);
    EXPECT_EQ(form.editor().editorLines()[0].packed, c.packed);
    EXPECT_EQ(shownLines().at(0), c.text);
    EXPECT_EQ(list()->item(0)->data(Qt::UserRole).toUInt(), c.packed);
  }
}

TEST_F(InstructionEditorTest, ListsAWholeCodeInOrderAndDropsARecordCutOff) {
  // A run, a Pause special and a steps frame, then a trailing 0, 0x80 with no high flag byte: that
  // cut record gives no line, so three lines are listed.
  TAnimForm& form = open(1, {2, 0x0A, 0x00, 0, 0, 0, 0, 3, 0, 5, 0, 0x80, 0x00, 5, 0, 0x80});
  EXPECT_EQ(shownLines(), (std::vector<std::string>{"In+Lft       -    3", "Pause        5    -", "Zoom steps   5    -"}));
  std::vector<TEditorLine> lines;
  // Decoding again returns true despite the cut record and gives exactly the lines the sheet
  // holds.
  EXPECT_TRUE(form.editor().DecodeInstructions(lines));
  EXPECT_EQ(lines, form.editor().editorLines());
}

TEST_F(InstructionEditorTest, ChoiceListHoldsTheSpecialsAndTheFramesOfTheRecordsKind) {
  open(1, {0, 0x01, 0x00});
  // The first four entries are None, Pause, Cycling and Resolution, then the 2D frames; each text
  // is padded to the 13-character instruction column of the lines.
  ASSERT_EQ(choice()->count(), 4 + 28);
  const std::vector<std::pair<int, const char*>> texts2D{
      {0, "None         "}, {1, "Pause        "}, {2, "Cycling      "}, {3, "Resolution   "}, {4, "Zoom steps   "},
      {5, "Zoom quality "}, {6, "In           "}, {12, "In+Lft       "}, {31, "Rgt+Dwn      "}};
  for (const auto& [index, text] : texts2D) EXPECT_EQ(choice()->itemText(index).toStdString(), text) << index;

  // A 3D record has 31 frame entries, so its last entry is at 4 + 30 = 34.
  open(2, {0, 0x01, 0x00});
  ASSERT_EQ(choice()->count(), 4 + 31);
  const std::vector<std::pair<int, const char*>> texts3D{
      {4, "Rotate steps "}, {5, "Relief plus  "}, {6, "Relief minus "}, {7, "Blw          "}, {15, "Lft+Up       "},
      {34, "Dwn+Bck      "}};
  for (const auto& [index, text] : texts3D) EXPECT_EQ(choice()->itemText(index).toStdString(), text) << index;
}

struct SelectCase {
  const char* what;
  std::uint8_t kind;
  Bytes code;
  int index;
  bool paramEnabled;
  // The range is checked only when the edit is enabled, while the value is checked in every case,
  // since a disabled edit still shows a value.
  int paramMin, paramMax;  // checked when enabled
  int paramValue;
  bool countEnabled;
  int countValue;
};

// Index -1 means that no entry of the choice list matches the line.
TEST_F(InstructionEditorTest, ChoosingALineShowsItsInstructionParameterAndCount) {
  // Example: {127, 0x4C, 0x00} chooses entry 4 + 21 with count 128; {9, 0x40, 0x01} in 3D chooses
  // the last entry, 34, with count 10; flags 0x0006 match no entry and leave the count 4 with the
  // choice empty.
  const std::vector<SelectCase> cases{
      {"Pause", 1, {0, 0, 0, 0, 3, 0, 100}, 1, true, 0, 127, 100, false, 128},
      {"Cycling", 1, {0, 0, 0, 0, 1, 0, 253}, 2, true, -4, 4, -3, false, 128},
      {"Resolution", 1, {0, 0, 0, 0, 2, 0, 24}, 3, true, 0, 24, 24, false, 128},
      {"None frame", 1, {0, 0x01, 0x00}, 0, false, 0, 0, 0, false, 1},
      {"2D steps", 1, {0, 0x80, 0x00, 12}, 4, true, 1, 12, 12, false, 1},
      {"2D quality", 1, {0, 0x00, 0x01, 0}, 5, true, 0, 8, 0, false, 1},
      {"2D motion run", 1, {127, 0x4C, 0x00}, 4 + 21, false, 0, 0, 0, true, 128},
      {"3D steps", 2, {0, 0x00, 0x08, 1}, 4, true, 1, 12, 1, false, 1},
      {"3D relief minus", 3, {0, 0x00, 0x04}, 6, false, 0, 0, 0, false, 1},
      {"3D last choice", 2, {9, 0x40, 0x01}, 34, false, 0, 0, 0, true, 10},
      {"flags outside the table", 1, {3, 0x06, 0x00}, -1, false, 0, 0, 0, true, 4},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.kind, c.code);
    pick(0);
    EXPECT_EQ(choice()->currentIndex(), c.index);
    EXPECT_EQ(param()->isEnabled(), c.paramEnabled);
    if (c.paramEnabled) {
      EXPECT_EQ(param()->minimum(), c.paramMin);
      EXPECT_EQ(param()->maximum(), c.paramMax);
    }
    EXPECT_EQ(param()->value(), c.paramValue);
    EXPECT_EQ(count()->isEnabled(), c.countEnabled);
    EXPECT_EQ(count()->value(), c.countValue);
  }
}

TEST_F(InstructionEditorTest, ADisabledParameterKeepsItsRangeAndValuesAreClampedToIt) {
  open(1, {0, 0, 0, 0, 1, 0, 2, 0, 0x02, 0x00});
  // Choosing Cycling first sets the range to -4..4, so the next pick can show that a disabled edit
  // keeps the range it had.
  pick(0);  // Cycling: -4..4
  pick(1);  // a motion: the parameter edit is disabled, the range stays
  EXPECT_FALSE(param()->isEnabled());
  EXPECT_EQ(param()->minimum(), -4);
  EXPECT_EQ(param()->maximum(), 4);
  // A parameter outside the range of its instruction cannot be entered.
  choose(1);  // Pause
  // QSpinBox clamps setValue to its range, so 500 becomes Pause's maximum of 127 and -9 becomes
  // Cycling's minimum of -4; the count clamps to 1..128.
  param()->setValue(500);
  EXPECT_EQ(param()->value(), 127);
  choose(2);  // Cycling
  param()->setValue(-9);
  EXPECT_EQ(param()->value(), -4);
  count()->setValue(0);
  EXPECT_EQ(count()->value(), 1);
  count()->setValue(200);
  EXPECT_EQ(count()->value(), 128);
}

// "&Update" only rewrites the chosen line; the record's bytes change only with "Reali&ze", checked
// at the end.
TEST_F(InstructionEditorTest, UpdateRewritesTheChosenLineAndRealizeWritesTheCode) {
  TAnimForm& form = open(1, {2, 0x0A, 0x00, 0, 0, 0, 0, 3, 0, 5, 0, 0x80, 0x00, 5});
  pick(0);
  // In+Up with count 128 packs as count byte 127 and flag word 0x0022, i.e. 0x7F000022.
  choose(4 + 10);  // In+Up
  count()->setValue(128);
  form.editor().EditUpdateBtnClick();
  EXPECT_EQ(shownLines().at(0), "In+Up        -    128");
  EXPECT_EQ(form.editor().editorLines().at(0).packed, 0x7F000022u);

  pick(1);
  choose(2);  // Cycling -2
  param()->setValue(-2);
  form.editor().EditUpdateBtnClick();
  EXPECT_EQ(shownLines().at(1), "Cycling      -2   -");

  pick(2);
  choose(5);  // zoom quality 6
  param()->setValue(6);
  form.editor().EditUpdateBtnClick();
  EXPECT_EQ(shownLines().at(2), "Zoom quality 6    -");

  // Nothing changes in the record before "Reali&ze".
  EXPECT_EQ(form.session().AnimRecord.Instructions, (Bytes{2, 0x0A, 0x00, 0, 0, 0, 0, 3, 0, 5, 0, 0x80, 0x00, 5}));
  QTest::mouseClick(find<QPushButton>("EditRealizeBtn"), Qt::LeftButton);
  // The three lines are written back as {127, 0x22, 0x00}; Cycling -2 as a special with 254 as its
  // signed parameter and 128 in the fourth byte; and zoom quality 6 as flag word 0x0100 low byte
  // first, then 6.
  EXPECT_EQ(form.session().AnimRecord.Instructions, (Bytes{127, 0x22, 0x00, 0, 0, 0, 128, 1, 0, 254, 0, 0x00, 0x01, 6}));
  EXPECT_TRUE(form.session().RecordAvailable);
}

TEST_F(InstructionEditorTest, UpdatedNoneFrameAndPauseKeepTheirShape) {
  // A 3D code: a frame with flag word 0x0008 and then a frame with flag word 0x0800 and parameter
  // 3; both lines are replaced by instructions of the other kind.
  TAnimForm& form = open(2, {0, 0x08, 0x00, 0, 0x00, 0x08, 3});
  pick(0);
  choose(0);  // None
  form.editor().EditUpdateBtnClick();
  pick(1);
  choose(1);  // Pause 9
  param()->setValue(9);
  form.editor().EditUpdateBtnClick();
  EXPECT_EQ(shownLines(), (std::vector<std::string>{"None         -    -", "Pause        9    -"}));
  form.editor().EditRealizeBtnClick();
  // The None frame comes out as three bytes with no parameter, and the Pause as a special of seven
  // bytes.
  EXPECT_EQ(form.session().AnimRecord.Instructions, (Bytes{0, 0x01, 0x00, 0, 0, 0, 128, 3, 0, 9}));
}

// Written back unchanged, every frame keeps its bytes, every special gets 128 in its fourth byte,
// and an empty code stays empty.
TEST_F(InstructionEditorTest, RealizingUnchangedLinesGivesTheCodeBackWithTheEditorsSpecialMark) {
  const struct {
    std::uint8_t kind;
    Bytes code, realized;
  } cases[]{
      {1,
       {127, 0x02, 0x00, 43, 0x02, 0x00, 0, 0, 0, 0, 3, 0, 7, 0, 0x80, 0x00, 5, 0, 0x80, 0x00, 6, 0, 0, 0, 0, 1, 0, 253},
       {127, 0x02, 0x00, 43, 0x02, 0x00, 0, 0, 0, 128, 3, 0, 7, 0, 0x80, 0x00, 5, 0, 0x80, 0x00, 6, 0, 0, 0, 128, 1, 0,
        253}},
      {2,
       {0, 0x00, 0x01, 5, 0x00, 0x08, 4, 0, 0x00, 0x02, 0, 0, 0, 0, 2, 0, 3},
       {0, 0x00, 0x01, 5, 0x00, 0x08, 4, 0, 0x00, 0x02, 0, 0, 0, 128, 2, 0, 3}},
      {1, {}, {}},
      // Hand-made code: a special behind a count byte is written back as the editor writes every
      // special, and a frame whose count byte is beyond 127 stays a frame, as long a run as the
      // editor can write.
      {1, {5, 0, 0, 0, 3, 0, 2, 200, 0x02, 0x00}, {0, 0, 0, 128, 3, 0, 2, 127, 0x02, 0x00}},
  };
  for (const auto& c : cases) {
    TAnimForm& form = open(c.kind, c.code);
    form.editor().EditRealizeBtnClick();
    EXPECT_EQ(form.session().AnimRecord.Instructions, c.realized);
  }
}

TEST_F(InstructionEditorTest, DoubleClickInsertsANoneFrameRightClickDropsTheChoiceBothButtonsDelete) {
  // The double click on row 0 puts a None frame above the chosen line, then chooses the new line
  // and its None entry.
  TAnimForm& form = open(1, {1, 0x02, 0x00, 0, 0, 0, 0, 3, 0, 5});
  list()->setCurrentRow(0);
  form.editor().EditInstrSequLBMouseDown(platform::kMouseLeft, true);
  EXPECT_EQ(shownLines(), (std::vector<std::string>{"None         -    -", "In           -    2", "Pause        5    -"}));
  EXPECT_EQ(form.editor().editorLines().at(0).packed, 0x00000001u);
  EXPECT_EQ(list()->currentRow(), 0);
  EXPECT_EQ(choice()->currentIndex(), 0);

  list()->setCurrentRow(1);
  // A right click only drops the choice; the lines stay.
  form.editor().EditInstrSequLBMouseDown(platform::kMouseRight, false);
  EXPECT_TRUE(list()->selectedItems().isEmpty());
  EXPECT_EQ(list()->count(), 3);
  // Without a chosen line neither the buttons nor "&Update" change anything.
  form.editor().EditInstrSequLBMouseDown(platform::kMouseLeft | platform::kMouseRight, false);
  choose(1);
  form.editor().EditUpdateBtnClick();
  EXPECT_EQ(list()->count(), 3);
  EXPECT_EQ(shownLines().at(1), "In           -    2");

  list()->setCurrentRow(1);
  // Both buttons on a chosen row delete it; the Pause line after it keeps its packed value and
  // moves up.
  form.editor().EditInstrSequLBMouseDown(platform::kMouseLeft | platform::kMouseRight, false);
  EXPECT_EQ(shownLines(), (std::vector<std::string>{"None         -    -", "Pause        5    -"}));
  ASSERT_EQ(form.editor().editorLines().size(), 2u);
  EXPECT_EQ(form.editor().editorLines()[1].packed, 0x80050003u);
  form.editor().EditRealizeBtnClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions, (Bytes{0, 0x01, 0x00, 0, 0, 0, 128, 3, 0, 5}));
}

// Where ink starts in each run of dark pixels along a row of an image, runs closer than `gap`
// pixels counting as one.
std::vector<int> InkRuns(const QImage& image, int y0, int y1, int gap) {
  // lastInk starts more than gap pixels left of column 0, so the first dark column always starts a
  // run.
  std::vector<int> starts;
  int lastInk = -gap - 1;
  for (int x = 0; x < image.width(); ++x) {
    bool ink = false;
    // A column counts as ink if any pixel in rows y0..y1-1 is darker than middle grey.
    for (int y = y0; y < y1 && !ink; ++y) ink = qGray(image.pixel(x, y)) < 128;
    if (!ink) continue;
    // A dark column starts a new run only when the last dark column is more than gap pixels back,
    // so letters of one word join into a single run.
    if (x - lastInk > gap) starts.push_back(x);
    lastInk = x;
  }
  return starts;
}

// The titles "Instructions", "Param." and "Count" stand over the columns of the lines: where the
// instruction, its parameter and its count begin in the drawn list. They read at one size, and
// each ends before the next column (the last inside the list).
TEST_F(InstructionEditorTest, ColumnTitlesStandOverTheColumnsOfTheLinesAtOneSize) {
  TAnimForm& form = open(1, {2, 0x02, 0x00, 0, 0, 0, 128, 3, 0, 5});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(shownLines(), (std::vector<std::string>{"In           -    3", "Pause        5    -"}));
  // With no row chosen, no selection highlight is drawn behind the line to count as ink.
  list()->clearSelection();
  list()->setCurrentRow(-1);
  QWidget* sheet = find<QWidget>("EditorSheet");
  const QImage drawn = sheet->grab().toImage();
  const int charWidth = QFontMetrics(list()->font()).horizontalAdvance(u'0');
  const QRect line = list()->visualItemRect(list()->item(0)).translated(list()->viewport()->mapTo(sheet, QPoint(0, 0)));
  // A gap of three characters joins the letters of a column but not the columns, since "In" and
  // "-" are eleven spaces apart and "-" and "3" four.
  const std::vector<int> columns = InkRuns(drawn.copy(line), 0, line.height(), 3 * charWidth);
  ASSERT_EQ(columns.size(), 3u) << "\"In\", \"-\" and \"3\"";
  const char* titles[] = {"Instructions", "Param.", "Count"};
  int previousRight = 0;
  std::vector<QFont> fonts;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(titles[i]);
    QLabel* title = nullptr;
    for (QLabel* label : sheet->findChildren<QLabel*>())
      if (label->text() == titles[i]) title = label;
    ASSERT_NE(title, nullptr);
    const QRect place(title->mapTo(sheet, QPoint(0, 0)), title->size());
    // With the title's own width as the gap, the whole title is one run, and ink[0] is where its
    // first letter starts.
    const std::vector<int> ink = InkRuns(drawn.copy(place), 0, place.height(), place.width());
    ASSERT_EQ(ink.size(), 1u);
    // Each title must start within 2 pixels of the start of its column in the first line.
    EXPECT_NEAR(place.x() + ink[0], line.x() + columns[static_cast<std::size_t>(i)], 2);
    EXPECT_LE(previousRight, place.x() + ink[0]) << "titles overlap";
    // The title's right end is its start plus the width of its text in its own font, so the next
    // title and the list's right edge are checked against it.
    previousRight = place.x() + QFontMetrics(title->font()).horizontalAdvance(title->text());
    fonts.push_back(title->font());
  }
  EXPECT_LE(previousRight, line.right()) << "\"Count\" runs out of the list";
  EXPECT_EQ(fonts[1], fonts[0]) << "\"Param.\" at " << fonts[1].pointSizeF() << ", \"Instructions\" at "
                                << fonts[0].pointSizeF();
  EXPECT_EQ(fonts[2], fonts[0]);
}

TEST_F(InstructionEditorTest, MouseOnTheListChoosesAndInsertsThroughTheWidget) {
  // Real mouse events go to the list's viewport, so this covers the path from the widget to the
  // editor that pick() skips.
  TAnimForm& form = open(1, {0, 0x02, 0x00, 0, 0x80, 0x00, 7});
  form.show();
  QWidget* viewport = list()->viewport();
  const QPoint second = list()->visualItemRect(list()->item(1)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
  EXPECT_EQ(list()->currentRow(), 1);
  EXPECT_EQ(choice()->currentIndex(), 4);
  EXPECT_EQ(param()->value(), 7);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, second);
  // The double click on the second line inserts a None frame before the Zoom steps line.
  EXPECT_EQ(shownLines(), (std::vector<std::string>{"In           -    1", "None         -    -", "Zoom steps   7    -"}));
}

TEST_F(InstructionEditorTest, AnUnknownSpecialCannotBeTakenOver) {
  // A special of type 0, which matches no entry of the choice list.
  TAnimForm& form = open(1, {0, 0, 0, 0, 0, 0, 4});
  pick(0);
  EXPECT_EQ(choice()->currentIndex(), -1);
  EXPECT_FALSE(param()->isEnabled());
  // With no choice made, "&Update" keeps the packed value the code gave, parameter 4 and type 0,
  // which is shown as "None".
  form.editor().EditUpdateBtnClick();
  EXPECT_EQ(form.editor().editorLines().at(0).packed, 0x80040000u);
  EXPECT_EQ(shownLines().at(0), "None         4    -");
}

TEST_F(InstructionEditorTest, RecordOptionsChangeTheRecordWhileEditing) {
  TAnimForm& form = open(1, {0, 0x02, 0x00});
  auto* fullSized = find<QCheckBox>("EditFullSizedCB");
  auto* corner = find<QComboBox>("EditInfoPanPosCB");
  auto* colorMode = find<QComboBox>("EditColorModeCB");
  // The widgets show the values open() put into the record.
  EXPECT_TRUE(fullSized->isChecked());
  EXPECT_EQ(corner->currentIndex(), 3);
  EXPECT_EQ(colorMode->currentIndex(), 7);
  EXPECT_EQ(corner->count(), 5);
  EXPECT_EQ(colorMode->count(), 30);

  clickBox(fullSized);
  EXPECT_EQ(form.session().AnimRecord.FullSize, 0);
  corner->setCurrentIndex(0);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // emitted by hand to reach the editor's handler.
  emit corner->activated(0);
  EXPECT_EQ(form.session().AnimRecord.InfoCorner, 0);
  colorMode->setCurrentIndex(12);
  emit colorMode->activated(12);
  EXPECT_EQ(form.session().AnimRecord.Pars.Params.ColorSetMode, 12);
}

TEST_F(InstructionEditorTest, WithoutARecordOrEditingNothingCanBeChanged) {
  const struct {
    const char* what;
    bool available, editing;
  } cases[]{{"no record", false, true}, {"editing unchecked", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimForm& form = open(1, {2, 0x0A, 0x00}, c.available, c.editing);
    EXPECT_EQ(find<QCheckBox>("EditInstrSequCB")->isEnabled(), c.available);
    EXPECT_FALSE(find<QGroupBox>("EditRecOptsGB")->isEnabled());
    // Without a record or with editing unchecked the list and the choice list stay empty, and the
    // options group is disabled, so the click on the box does not change it.
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(choice()->count(), 0);
    auto* fullSized = find<QCheckBox>("EditFullSizedCB");
    clickBox(fullSized);
    EXPECT_TRUE(fullSized->isChecked());
    EXPECT_EQ(form.session().AnimRecord.FullSize, 1);
    // "Reali&ze" with nothing listed must not wipe the record's code.
    form.editor().EditRealizeBtnClick();
    EXPECT_EQ(form.session().AnimRecord.Instructions, (Bytes{2, 0x0A, 0x00}));
  }
  // Without a record the handlers leave the buffer alone even when called.
  TAnimForm& form = open(1, {}, false, true);
  // The handlers are called directly, past the disabled widgets, to show that they check for a
  // record themselves.
  find<QComboBox>("EditInfoPanPosCB")->setCurrentIndex(1);
  form.editor().EditInfoPanPosCBChange();
  form.editor().EditFullSizedCBClick();
  EXPECT_EQ(form.session().AnimRecord.InfoCorner, 3);
  EXPECT_EQ(form.session().AnimRecord.FullSize, 1);
}

TEST_F(InstructionEditorTest, CheckingEditingFillsTheSheetAndShadedRecordsKeepTheirColourMode) {
  // Opened with editing unchecked, so the list stays empty until the box is clicked.
  TAnimForm& form = open(3, {0, 0x08, 0x00}, true, false);
  EXPECT_EQ(list()->count(), 0);
  auto* editing = find<QCheckBox>("EditInstrSequCB");
  clickBox(editing);
  EXPECT_EQ(shownLines(), (std::vector<std::string>{"Lft          -    1"}));
  EXPECT_TRUE(find<QGroupBox>("EditRecOptsGB")->isEnabled());
  // For a record of kind 3 the colour mode box stays disabled while the corner box is enabled.
  EXPECT_FALSE(find<QComboBox>("EditColorModeCB")->isEnabled());
  EXPECT_TRUE(find<QComboBox>("EditInfoPanPosCB")->isEnabled());
  // Unchecking editing empties both the list and the editor's lines.
  clickBox(editing);
  EXPECT_EQ(list()->count(), 0);
  EXPECT_FALSE(form.editor().editorLines().size() > 0);
}

}  // namespace
}  // namespace qv32::testing
