// The history: recording views with their own palettes, dropping the oldest, changing the
// capacity, the list of descriptions, the small picture and recalculating a view.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <cstring>

#include "MainFormFixture.h"
#include "mainwin/MainHistory.h"

namespace qv32::testing {
namespace {

// A record told apart by its iteration count, pointing at a palette told apart by its first red.
struct NumberedView {
  // params.Palette points into this same object, so the record is only valid while the
  // NumberedView lives. The tests pass temporaries, so the history must copy the palette before
  // each one is destroyed.
  TFracParams params;
  TPalette256 palette;
  explicit NumberedView(std::int32_t n) {
    params.Iterations = n;
    palette.entries[0].r = static_cast<std::uint8_t>(n);
    params.Palette = &palette;
  }
};

// Iteration counts of the entries from index 0 up, which the tests read as oldest first.
std::vector<std::int32_t> iterationsIn(const MainHistory& h) {
  std::vector<std::int32_t> v;
  for (std::size_t i = 0; i < h.count(); ++i) v.push_back(h.entry(i).params.Iterations);
  return v;
}

// Inclusive at both ends: range(2, 33) has 32 values.
std::vector<std::int32_t> range(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> v;
  for (std::int32_t i = first; i <= last; ++i) v.push_back(i);
  return v;
}

TEST(MainHistoryStore, FullHistoryDropsTheOldestAndKeepsEachPalette) {
  MainHistory h;
  EXPECT_FALSE(h.add(NumberedView(1).params, 0)) << "no capacity yet";
  h.setCapacityIndex(0);
  // The list index passed cycles through 0, 1, 2 and -1 (n % 4 - 1). Adding 33 views to 32 places
  // drops view 1, which leaves views 2 to 33.
  for (std::int32_t n = 1; n <= 33; ++n) EXPECT_TRUE(h.add(NumberedView(n).params, n % 4 - 1));
  ASSERT_EQ(h.capacity(), 32u);
  EXPECT_EQ(iterationsIn(h), range(2, 33));
  // Each entry has its own palette copy: the views' palettes are long gone.
  for (std::size_t i = 0; i < h.count(); ++i) {
    const HistoryEntry& e = h.entry(i);
    // The palette's first red identifies its view, so this shows each entry kept its own view's
    // palette.
    EXPECT_EQ(e.palette.entries[0].r, e.params.Iterations);
    EXPECT_EQ(e.params.Palette, nullptr);
    EXPECT_EQ(e.paletteListIndex(), e.params.Iterations % 4 - 1);
    // The version is the list index plus one; for example, view 6 is stored with index 1 and
    // version 2.
    EXPECT_EQ(e.palette.version, e.params.Iterations % 4);
  }
}

TEST(MainHistoryStore, CapacityChangesKeepTheNewestViewsInOrder) {
  MainHistory h;
  h.setCapacityIndex(1);
  // Capacity 64 holds all 40 views. Shrinking to 32 keeps the newest 32, views 9 to 40.
  for (std::int32_t n = 1; n <= 40; ++n) h.add(NumberedView(n).params, -1);
  h.setCapacityIndex(0);
  EXPECT_EQ(iterationsIn(h), range(9, 40));
  // Growing again gives no dropped view back.
  h.setCapacityIndex(1);
  EXPECT_EQ(h.capacity(), 64u);
  EXPECT_EQ(iterationsIn(h), range(9, 40));
  h.setCapacityIndex(3);
  EXPECT_EQ(h.capacity(), 256u);
  h.setCapacityIndex(4);
  EXPECT_EQ(h.capacity(), 256u) << "no fifth size";
  // A negative index empties the history and stops recording, as at the start.
  h.setCapacityIndex(-1);
  EXPECT_EQ(h.count(), 0u);
  EXPECT_FALSE(h.add(NumberedView(1).params, 0));
}

TEST(MainHistoryStore, RecallRecordPointsAtAPlatformPalette) {
  MainHistory h;
  h.setCapacityIndex(0);
  h.add(NumberedView(7).params, 2);
  TPalette256 palette;
  // RecordForRecall fills the caller's palette from the entry and points the record at it, so the
  // record is valid only while that palette lives. The recalled palette gets a different version
  // value from the one the entry keeps.
  const TFracParams record = RecordForRecall(h.entry(0), palette);
  EXPECT_EQ(record.Palette, &palette);
  EXPECT_EQ(palette.version, 0x300);
  EXPECT_EQ(palette.entries[0].r, 7);
  EXPECT_EQ(record.Iterations, 7);
  EXPECT_EQ(h.entry(0).palette.version, 3) << "the entry keeps its list index";
}

class HistorySheetTest : public MainFormTest {
 public:
  // Mode 1 abbreviates the numeric types' names; the larger modes spell them out.
  TMainForm& start(std::int32_t sizeMode = 2) {
    // The main fractal is cut to 64 x 48 so calculations stay quick. It is calculated, painted and
    // synced with the other views before the window shows, and the history still starts empty.
    TMainForm& form = create(32, QSize(1024, 768), sizeMode);
    EXPECT_TRUE(form.created());
    TFractal& main = form.mainFractal();
    main.SetSizeRec(TSize{64, 48});
    form.mainPaintBox().setBoxSize(64, 48);
    main.Calculate();
    form.MainPBPaint();
    form.views().SyncViews(511);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }

  // An Alt-click on the main picture zooms. Each zoom records the view it leaves, which is why
  // entry i matches the view read before click i.
  void altClick(Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(&form_->mainPaintBox(), button, Qt::AltModifier, at);
  }

  QListWidget* list() { return find<QListWidget>("HistLB"); }
};

// Every stored byte of the record but the meaningless palette reference.
std::vector<std::uint8_t> recordBytes(TFracParams p) {
  // p is taken by value, so clearing the field leaves the caller's record untouched.
  p.StoredPaletteRef = 0;
  return p.toBytes();
}

TEST_F(HistorySheetTest, StartsEmptyWithSixtyFourEntries) {
  TMainForm& form = start();
  EXPECT_EQ(form.historySheet().history().capacity(), 64u);
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  // Item 1 of the group stands for 64 entries, and item 0 for 32.
  EXPECT_EQ(find<RadioGroup>("HistEntriesRG")->itemIndex(), 1);
  EXPECT_TRUE(find<QCheckBox>("HistShowImageCB")->isChecked());
}

TEST_F(HistorySheetTest, ZoomsFillTheHistoryWhichDropsTheOldestAtCapacity) {
  TMainForm& form = start();
  find<RadioGroup>("HistEntriesRG")->setItemIndex(0);  // 32
  ASSERT_EQ(form.historySheet().history().capacity(), 32u);
  TFractal& main = form.mainFractal();
  std::vector<std::vector<std::uint8_t>> seen;
  // In and out by the same factor: every view stays in Single and is a different record.
  for (int i = 0; i < 34; ++i) {
    TFracParams p;
    main.GetParams(p);
    seen.push_back(recordBytes(p));
    // Left clicks zoom in and right clicks zoom out, in turn. The point moves one pixel each time,
    // so every record differs.
    altClick(i % 2 == 0 ? Qt::LeftButton : Qt::RightButton, QPoint(20 + i, 20));
  }
  // 34 recorded views fit into 32 places, so the first two are dropped and entry i is the view
  // seen before click i + 2.
  ASSERT_EQ(form.historySheet().history().count(), 32u);
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(recordBytes(form.historySheet().history().entry(i).params), seen[i + 2]) << i;
  ASSERT_EQ(list()->count(), 32);
  EXPECT_EQ(list()->item(31)->text(), form.historySheet().HistDescription(form.historySheet().history().entry(31)));
  // The oldest entry is the start view at 64 x 48. The colour-mode name is taken from the grid so
  // the expectation follows its first cell.
  EXPECT_EQ(list()->item(0)->text().toStdString(), "Z^2+C (M) NT=Single PM=Fast CM=" +
                                                       find<StringGrid>("ColorModeSG")->cell(0, 0).toStdString() +
                                                       " Size=64*48 Colors=" + std::to_string(main.GetColorCount()));
}

TEST_F(HistorySheetTest, DescriptionNamesTypeJuliaNumericAndPrecision) {
  // The small window's abbreviation is what its radio group shows.
  {
    // Only one main form exists at a time, so the previous one is destroyed before the small one
    // is made.
    form_.reset();
    TMainForm& small = start(1);
    HistoryEntry e;
    small.mainFractal().GetParams(e.params);
    e.params.NumericType = ntInt128;
    EXPECT_TRUE(small.historySheet().HistDescription(e).contains(" NT=I128 PM=")) << small.historySheet().HistDescription(e).toStdString();
  }
  form_.reset();
  TMainForm& form = start();
  TFracParams p;
  form.mainFractal().GetParams(p);
  struct Case {
    std::int32_t type, julia, numericType, precision, colorSet;
    const char* expected;
  };
  const auto grid = find<StringGrid>("ColorModeSG");
  // Colour-set mode n is read from grid cell (n / 6, n % 6); for example, 29 gives cell (4, 5). A
  // precision mode outside 0 to 2, such as 7, leaves PM= empty.
  const Case cases[] = {
      {1, 0, 0, 0, 0, "Z^2+C (M) NT=Single PM=Fast CM=%1 Size=100*50 Colors=17"},
      {6, 1, 3, 1, 13, "Z^3+C* (J) NT=Integer 128 PM=Both CM=%1 Size=100*50 Colors=17"},
      {4, 1, 4, 2, 29, "Z^5+C (J) NT=Integer 256 PM=Prec CM=%1 Size=100*50 Colors=17"},
      {8, 0, 2, 7, 6, "Z^5+C* (M) NT=Extended PM= CM=%1 Size=100*50 Colors=17"},
  };
  for (const Case& c : cases) {
    HistoryEntry e;
    e.params = p;
    e.params.FractalType = c.type;
    e.params.Julia = static_cast<std::uint8_t>(c.julia);
    e.params.NumericType = c.numericType;
    e.params.PrecisionMode = static_cast<std::uint8_t>(c.precision);
    e.params.ColorSetMode = static_cast<std::uint8_t>(c.colorSet);
    e.params.Width = 100;
    e.params.Height = 50;
    e.params.ColorCount = 17;
    EXPECT_EQ(form.historySheet().HistDescription(e).toStdString(),
              QString(c.expected).arg(grid->cell(c.colorSet / 6, c.colorSet % 6)).toStdString());
  }
}

TEST_F(HistorySheetTest, RecalculatingAViewRestoresItsParametersAndPalette) {
  TMainForm& form = start();
  TFractal& main = form.mainFractal();
  auto* palettes = find<QListWidget>("PalNamesLB");
  while (palettes->count() < 5) palettes->addItem("palette");

  // View A: its own palette, list item 3 selected when it is left.
  main.SetPaletteDef("*20 10+5 20 30|1 2 3");
  main.Calculate();
  form.MainPBPaint();
  // The palette row selected when a view is left is what the history stores with it. Here view A
  // gets row 3.
  palettes->setCurrentRow(3);
  TFracParams a;
  main.GetParams(a);
  const std::vector<std::uint8_t> aBytes = recordBytes(a);
  const TPalette256 aPalette = main.GetLogPalette();
  // This zoom records view A with its palette and row 3.
  altClick(Qt::LeftButton, {10, 10});

  // View B: another palette, no list selection.
  main.SetPaletteDef("#2");
  main.Calculate();
  form.MainPBPaint();
  palettes->setCurrentRow(-1);
  // This zoom records view B with no palette row.
  altClick(Qt::LeftButton, {30, 30});
  ASSERT_EQ(form.historySheet().history().count(), 2u);
  EXPECT_EQ(std::memcmp(form.historySheet().history().entry(0).palette.entries.data(), aPalette.entries.data(),
                        sizeof aPalette.entries),
            0)
      << "the entry kept A's palette after the main palette changed";

  for (int round = 0; round < 2; ++round) {  // a second recall of the same view gives the same
    SCOPED_TRACE(round);
    // Row 0 holds view A.
    list()->setCurrentRow(0);
    QTest::mouseClick(find<QPushButton>("HistRecalcBtn"), Qt::LeftButton);
    TFracParams now;
    main.GetParams(now);
    EXPECT_EQ(recordBytes(now), aBytes);
    EXPECT_EQ(std::memcmp(main.GetLogPalette().entries.data(), aPalette.entries.data(), sizeof aPalette.entries), 0);
    // Recall recalculates and paints, so the state ends displayed and the screen matches the
    // buffer.
    EXPECT_EQ(main.GetState(), fsDisplayed);
    EXPECT_EQ(palettes->currentRow(), 3);
    // Recall clears the history list's selection, which is why each round selects row 0 again.
    EXPECT_EQ(list()->currentRow(), -1);
    EXPECT_FALSE(form.foreignPicture());
    EXPECT_EQ(mismatchesWithBuffer(mainPicture(), main), 0);
  }
  // Each recall recorded the view it replaced: B, then A itself.
  ASSERT_EQ(form.historySheet().history().count(), 4u);
  EXPECT_EQ(form.historySheet().history().entry(2).paletteListIndex(), -1);
  EXPECT_EQ(form.historySheet().history().entry(3).paletteListIndex(), 3);

  // A view recorded without selection leaves the list without one.
  list()->setCurrentRow(2);
  // Row 2 holds view B, which was recorded with no palette row. Its recall therefore clears the
  // row 3 that recalling A selected.
  find<QPushButton>("HistRecalcBtn")->click();
  EXPECT_EQ(palettes->currentRow(), -1);
}

TEST_F(HistorySheetTest, RecallingTheOldestOfAFullHistoryStillRestoresIt) {
  TMainForm& form = start();
  find<RadioGroup>("HistEntriesRG")->setItemIndex(0);
  TFractal& main = form.mainFractal();
  // 32 zooms, with the x point cycling through 24, 25 and 26, record 32 views and so fill the
  // history exactly.
  for (int i = 0; i < 32; ++i) altClick(i % 2 == 0 ? Qt::LeftButton : Qt::RightButton, QPoint(24 + i % 3, 20));
  ASSERT_EQ(form.historySheet().history().count(), 32u);
  const std::vector<std::uint8_t> oldest = recordBytes(form.historySheet().history().entry(0).params);
  const std::vector<std::uint8_t> second = recordBytes(form.historySheet().history().entry(1).params);
  list()->setCurrentRow(0);
  // The recall also records the view being left, and in a full history that drops entry 0, the
  // very view recalled. The view must still arrive, and the former second entry becomes entry 0.
  form.historySheet().HistRecalcBtnClick();
  TFracParams now;
  main.GetParams(now);
  EXPECT_EQ(recordBytes(now), oldest);
  EXPECT_EQ(recordBytes(form.historySheet().history().entry(0).params), second) << "the oldest made room for the view left";
}

TEST_F(HistorySheetTest, RecalculateWithoutSelectionChangesNothing) {
  TMainForm& form = start();
  altClick(Qt::LeftButton, {10, 10});
  TFracParams before;
  form.mainFractal().GetParams(before);
  list()->setCurrentRow(-1);
  // With no row selected, neither the view nor the history changes.
  form.historySheet().HistRecalcBtnClick();
  TFracParams after;
  form.mainFractal().GetParams(after);
  EXPECT_EQ(recordBytes(after), recordBytes(before));
  EXPECT_EQ(form.historySheet().history().count(), 1u);
}

TEST_F(HistorySheetTest, ClickingALineShowsThatViewSmall) {
  TMainForm& form = start();
  altClick(Qt::LeftButton, {10, 10});
  altClick(Qt::LeftButton, {40, 30});
  // The history sheet's preview is a separate fractal, kept by the views feature.
  TFractal& small = form.views().viewFractal(ViewsFeature::ViewFractal::History);
  auto* showImage = find<QCheckBox>("HistShowImageCB");

  showImage->setChecked(false);
  list()->setCurrentRow(1);
  // With Show image off, a click only selects, so the preview stays below fsCalculated.
  form.historySheet().HistLBClick();
  EXPECT_LT(small.GetState(), fsCalculated) << "Show image off";

  showImage->setChecked(true);
  // A real mouse click on the item's centre, so the list's own click handling is exercised rather
  // than the handler alone.
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(1)).center());
  ASSERT_EQ(list()->currentRow(), 1);
  EXPECT_GE(small.GetState(), fsCalculated);
  // The preview is 104 x 104 even though the stored view is 64 x 48.
  EXPECT_EQ(small.GetWidth(), 104);
  EXPECT_EQ(small.GetHeight(), 104);
  TFracArea shown;
  small.GetArea(shown);
  const TFracParams& p = form.historySheet().history().entry(1).params;
  // Both sides are turned into floating values through the preview fractal before they are
  // compared.
  EXPECT_EQ(small.NumberToFloat(shown.XL), small.NumberToFloat(p.XL));
  EXPECT_EQ(small.NumberToFloat(shown.YT), small.NumberToFloat(p.YT));
  // Drawn over the whole 104 x 104 box.
  const QImage box = find<platform::PaintBoxWidget>("HistPB")->surface().convertToFormat(QImage::Format_RGB32);
  // The surface is converted to RGB32 and cut to the box, so only the drawn area is compared.
  EXPECT_EQ(mismatchesWithBuffer(box.copy(0, 0, 104, 104), small), 0);
}

TEST_F(HistorySheetTest, CalculateRecordsTheViewInTheList) {
  TMainForm& form = start();
  // Calculate records a view as well, and its description ends in the size and colour count.
  clickCalculate();
  ASSERT_EQ(form.historySheet().history().count(), 1u);
  ASSERT_EQ(list()->count(), 1);
  const QString expectedEnd = "Size=64*48 Colors=" + QString::number(form.mainFractal().GetColorCount());
  EXPECT_TRUE(list()->item(0)->text().endsWith(expectedEnd)) << list()->item(0)->text().toStdString();
}

TEST_F(HistorySheetTest, EnteringASizeEditSelectsTheSelfDefinedCell) {
  start();
  auto* grid = find<StringGrid>("ResolutionSG");
  grid->selectCell(2, 1);
  for (const char* edit : {"XSizeME", "YSizeME"}) {
    // Another cell is selected and focus moves away first, so each edit's focus-in is a fresh
    // event that must select cell 0,0.
    grid->selectCell(2, 1);
    find<QWidget>("CalcBtn")->setFocus();
    find<QWidget>(edit)->setFocus();
    EXPECT_EQ(grid->selectedColumn(), 0) << edit;
    EXPECT_EQ(grid->selectedRow(), 0) << edit;
  }
}

TEST_F(HistorySheetTest, NothingIsRecordedWhileThePictureIsNotDisplayed) {
  TMainForm& form = start();
  // Invalidate leaves the picture not displayed, so AddHistory refuses even a complete record.
  form.mainFractal().Invalidate();
  TFracParams p;
  form.mainFractal().GetParams(p);
  form.historySheet().AddHistory(p);
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  EXPECT_EQ(list()->count(), 0);
}

}  // namespace
}  // namespace qv32::testing
