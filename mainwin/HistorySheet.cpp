// The history sheet: recording views, the list of descriptions, the small picture of a chosen
// view and its recalculation as the main picture.
#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>

#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// Side in pixels of the square history picture: HistLBClick calculates at this width and height,
// and HistPBPaint stretches into the same square.
constexpr std::int32_t kHistPictureSize = 104;
// Set as BlockSize in every record recalculated for the small picture.
constexpr std::int32_t kHistBlockSize = 4;

// Name of a precision mode for the list lines; any mode outside 0 to 2 gives an empty name, so the
// line then reads "PM=" with nothing after it.
QString precisionName(std::int32_t mode) {
  switch (mode) {
    case 0:
      return QStringLiteral("Fast");
    case 1:
      return QStringLiteral("Both");
    case 2:
      return QStringLiteral("Prec");
    default:
      return {};
  }
}

}  // namespace

// Must run after the form has built the sheet, because every other method uses these widget
// pointers without checking them. Setting History.onChange makes each addition to the history
// rebuild the list.
void HistoryFeature::attach() {
  HistLB = static_cast<QListWidget*>(form_.control(Ctl::HistLB));
  HistPB = static_cast<platform::PaintBoxWidget*>(form_.control(Ctl::HistPB));
  HistShowImageCB = form_.findChild<QCheckBox*>(QStringLiteral("HistShowImageCB"));
  HistEntriesRG = form_.findChild<RadioGroup*>(QStringLiteral("HistEntriesRG"));
  // Every road that records a view (the Calculate button too) refreshes the list.
  History.onChange = [this] { FillHistList(); };
  HistEntriesRG->onChange = [this] { HistEntriesRGClick(); };
  QObject::connect(HistLB, &QListWidget::itemClicked, &form_, [this] { HistLBClick(); });
  // Keys move the selection without a click.
  QObject::connect(HistLB, &QListWidget::currentRowChanged, &form_, [this] {
    // Row changes count only while the list has focus, so rows set from code while focus is
    // elsewhere do not recalculate the small picture.
    if (HistLB->hasFocus()) HistLBClick();
  });
  QObject::connect(static_cast<QPushButton*>(form_.control(Ctl::HistRecalcBtn)), &QPushButton::clicked, &form_,
                   [this] { HistRecalcBtnClick(); });
  QObject::connect(HistShowImageCB, &QCheckBox::clicked, &form_, [this] { HistShowImageCBClick(); });
}

void HistoryFeature::setDefaults() {
  HistShowImageCB->setChecked(true);
  HistEntriesRG->setItemIndex(1);
}

bool HistoryFeature::showImage() const { return HistShowImageCB->isChecked(); }

std::int32_t HistoryFeature::entriesIndex() const { return HistEntriesRG->itemIndex(); }

// An entries index read from the environment file is used only if it names one of the group's
// buttons; otherwise both the button and the history capacity stay as they were.
void HistoryFeature::restoreOptions(bool show, std::uint8_t entries) {
  HistShowImageCB->setChecked(show);
  if (entries < HistEntriesRG->count()) {
    HistEntriesRG->setItemIndex(entries);
    SetHistCapacity(entries);
  }
}

void HistoryFeature::AddHistory(const TFracParams& params) {
  // Only a picture the user has seen is worth returning to.
  if (form_.hasFractals() && form_.mainFractal().GetState() == fsDisplayed) appendHistory(params);
}

// The palette stored with the view is the one selected in the palette list at that moment.
void HistoryFeature::appendHistory(const TFracParams& params) {
  History.add(params, form_.palettes().selectedIndex());
}

void HistoryFeature::SetHistCapacity(std::int32_t index) { History.setCapacityIndex(index); }

void HistoryFeature::HistEntriesRGClick() { SetHistCapacity(HistEntriesRG->itemIndex()); }

QString HistoryFeature::HistDescription(const HistoryEntry& entry) const {
  const TFracParams& p = entry.params;
  QString typeName = form_.sheets().fractalTypeName(p.FractalType);
  // Drops everything up to and including the first space of the type name, so "5 Name" becomes
  // "Name"; a name without a space stays whole, because indexOf gives -1 and zero characters are
  // removed.
  if (!typeName.isEmpty()) typeName.remove(0, typeName.indexOf(QLatin1Char(' ')) + 1);
  const std::int32_t colorSet = p.ColorSetMode;
  return typeName + " (" + (p.Julia != 0 ? "J" : "M") + ") NT=" + form_.sheets().numericTypeName(p.NumericType) +
         " PM=" + precisionName(p.PrecisionMode) + " CM=" + form_.sheets().colorModeName(colorSet) +
         " Size=" + QString::number(p.Width) + "*" + QString::number(p.Height) +
         " Colors=" + QString::number(p.ColorCount);
}

// Rebuilds every line from the history and returns the widest line's width in pixels. The signal
// blocker keeps clear and addItem from firing currentRowChanged into HistLBClick.
std::int32_t HistoryFeature::FillHistList() {
  const int row = HistLB->currentRow();
  const QSignalBlocker quiet(HistLB);
  HistLB->clear();
  std::int32_t widest = 0;
  const QFontMetrics metrics(HistLB->font());
  for (std::size_t i = 0; i < History.count(); ++i) {
    const QString line = HistDescription(History.entry(i));
    widest = std::max(widest, static_cast<std::int32_t>(metrics.horizontalAdvance(line)));
    HistLB->addItem(line);
  }
  // The previous row is kept only if it still exists: row 5 in a list shrunk to 3 lines becomes no
  // selection.
  HistLB->setCurrentRow(row < HistLB->count() ? row : -1);
  return widest;
}

void HistoryFeature::HistLBClick() {
  const int row = HistLB->currentRow();
  // Nothing is calculated while the show-image box is off or no valid row is selected.
  if (!HistShowImageCB->isChecked() || row < 0 || static_cast<std::size_t>(row) >= History.count()) return;
  TFracParams record = History.entry(static_cast<std::size_t>(row)).params;
  // No palette: the history fractal shows the view in the main palette SyncViews gave it.
  record.Palette = nullptr;
  // The view is recalculated at the small square size rather than at its own size; the history
  // entry itself is unchanged, because record is a copy.
  record.BlockSize = kHistBlockSize;
  record.Width = kHistPictureSize;
  record.Height = kHistPictureSize;
  form_.views().viewFractal(ViewsFeature::ViewFractal::History).SetParams(record);
  form_.views().viewFractal(ViewsFeature::ViewFractal::History).Calculate();
  HistPBPaint();
}

void HistoryFeature::HistPBPaint() {
  // The main fractal's palette is selected into the paint box. Only a history fractal in state
  // fsCalculated or later is drawn, while update() repaints in every case.
  SelectAndRealizePalette(&HistPB->paintBox(), form_.mainFractal().GetPaletteHandle());
  if (form_.views().viewFractal(ViewsFeature::ViewFractal::History).GetState() >= fsCalculated)
    form_.views().viewFractal(ViewsFeature::ViewFractal::History).DisplayStretched(0, 0, kHistPictureSize, kHistPictureSize);
  HistPB->update();
}

void HistoryFeature::HistRecalcBtnClick() {
  const int row = HistLB->currentRow();
  if (row >= 0 && static_cast<std::size_t>(row) < History.count()) {
    // Copied before the current view is recorded: a full history reuses its oldest entry.
    const HistoryEntry& chosen = History.entry(static_cast<std::size_t>(row));
    const std::int32_t listIndex = chosen.paletteListIndex();
    TPalette256 palette;
    const TFracParams record = RecordForRecall(chosen, palette);

    TFracParams current;
    form_.mainFractal().GetParams(current);
    // The current view goes into the history before it is replaced, and only if it was displayed,
    // so the user can return to it.
    AddHistory(current);
    form_.mainFractal().SetParams(record);
    form_.mainFractal().Calculate();
    form_.views().SyncViews(kSyncAll);
    form_.UpdateAll();
    // Selecting the list line must not apply that palette over the recalled one.
    form_.palettes().showSelected(listIndex);
    form_.MainPBPaint();
    form_.palettes().ColorsPBPaint();
    HistPBPaint();
    form_.setForeignPicture(false);
  }
  // The selection is cleared even when no valid row was chosen, so the list shows no chosen view
  // after the button.
  HistLB->setCurrentRow(-1);
}

}  // namespace qv32
