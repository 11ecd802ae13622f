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
#include "mainwin/QV32Main.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

constexpr std::int32_t kHistPictureSize = 104;
constexpr std::int32_t kHistBlockSize = 4;

// Runs a handler when its widget receives the focus (the edits' enter handlers).
class FocusInFilter final : public QObject {
 public:
  FocusInFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) handler_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> handler_;
};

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

void TMainForm::connectHistorySheet() {
  // Every road that records a view (the Calculate button too) refreshes the list.
  History.onChange = [this] { FillHistList(); };
  HistEntriesRG->onChange = [this] { HistEntriesRGClick(); };
  connect(HistLB, &QListWidget::itemClicked, this, [this] { HistLBClick(); });
  // Keys move the selection without a click.
  connect(HistLB, &QListWidget::currentRowChanged, this, [this] {
    if (HistLB->hasFocus()) HistLBClick();
  });
  connect(static_cast<QPushButton*>(control(Ctl::HistRecalcBtn)), &QPushButton::clicked, this,
          [this] { HistRecalcBtnClick(); });
  connect(HistShowImageCB, &QCheckBox::clicked, this, [this] { HistShowImageCBClick(); });
  XSizeME->installEventFilter(new FocusInFilter(XSizeME, [this] { XSizeMEEnter(); }));
  YSizeME->installEventFilter(new FocusInFilter(YSizeME, [this] { YSizeMEEnter(); }));
}

void TMainForm::AddHistory(const TFracParams& params) {
  // Only a picture the user has seen is worth returning to.
  if (MainFractal && MainFractal->GetState() == fsDisplayed) appendHistory(params);
}

void TMainForm::appendHistory(const TFracParams& params) {
  History.add(params, palettes_->selectedIndex());
}

void TMainForm::SetHistCapacity(std::int32_t index) { History.setCapacityIndex(index); }

void TMainForm::HistEntriesRGClick() { SetHistCapacity(HistEntriesRG->itemIndex()); }

QString TMainForm::HistDescription(const HistoryEntry& entry) const {
  const TFracParams& p = entry.params;
  QString typeName;
  if (const QListWidgetItem* item = FracTypeLB->item(p.FractalType - 1)) {
    typeName = item->text();
    typeName.remove(0, typeName.indexOf(QLatin1Char(' ')) + 1);
  }
  const std::int32_t colorSet = p.ColorSetMode;
  return typeName + " (" + (p.Julia != 0 ? "J" : "M") + ") NT=" + NumTypeRG->itemText(p.NumericType) +
         " PM=" + precisionName(p.PrecisionMode) + " CM=" + ColorModeSG->cell(colorSet / 6, colorSet % 6) +
         " Size=" + QString::number(p.Width) + "*" + QString::number(p.Height) +
         " Colors=" + QString::number(p.ColorCount);
}

std::int32_t TMainForm::FillHistList() {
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
  HistLB->setCurrentRow(row < HistLB->count() ? row : -1);
  return widest;
}

void TMainForm::HistLBClick() {
  const int row = HistLB->currentRow();
  if (!HistShowImageCB->isChecked() || row < 0 || static_cast<std::size_t>(row) >= History.count()) return;
  TFracParams record = History.entry(static_cast<std::size_t>(row)).params;
  // No palette: the history fractal shows the view in the main palette SyncViews gave it.
  record.Palette = nullptr;
  record.BlockSize = kHistBlockSize;
  record.Width = kHistPictureSize;
  record.Height = kHistPictureSize;
  HistoryFractal->SetParams(record);
  HistoryFractal->Calculate();
  HistPBPaint();
}

void TMainForm::HistPBPaint() {
  SelectAndRealizePalette(&HistPB->paintBox(), MainFractal->GetPaletteHandle());
  if (HistoryFractal->GetState() >= fsCalculated)
    HistoryFractal->DisplayStretched(0, 0, kHistPictureSize, kHistPictureSize);
  HistPB->update();
}

void TMainForm::HistRecalcBtnClick() {
  const int row = HistLB->currentRow();
  if (row >= 0 && static_cast<std::size_t>(row) < History.count()) {
    // Copied before the current view is recorded: a full history reuses its oldest entry.
    const HistoryEntry& chosen = History.entry(static_cast<std::size_t>(row));
    const std::int32_t listIndex = chosen.paletteListIndex();
    TPalette256 palette;
    const TFracParams record = RecordForRecall(chosen, palette);

    TFracParams current;
    MainFractal->GetParams(current);
    AddHistory(current);
    MainFractal->SetParams(record);
    MainFractal->Calculate();
    SyncViews(511);
    UpdateAll();
    // Selecting the list line must not apply that palette over the recalled one.
    palettes_->showSelected(listIndex);
    MainPBPaint();
    palettes_->ColorsPBPaint();
    HistPBPaint();
    ForeignPicture = false;
  }
  HistLB->setCurrentRow(-1);
}

void TMainForm::XSizeMEEnter() {
  if (ResolutionSG->selectedColumn() != 0 || ResolutionSG->selectedRow() != 0) ResolutionSG->selectCell(0, 0);
}

void TMainForm::YSizeMEEnter() { XSizeMEEnter(); }

}  // namespace qv32
