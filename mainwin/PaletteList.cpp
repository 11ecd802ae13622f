// The Colors sheet: the palette list, the definition memo, palette files and the colour strip.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <array>
#include <filesystem>

#include "mainwin/Colors.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/MakeControl.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/files/PaletteFile.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// setDefaults gives these eleven names the definitions "#0" to "#10" at the same positions, and
// the handlers use one index for both the list row and PaletteDefs.
constexpr std::array<const char*, PaletteFeature::kBuiltinPalettes> kBuiltinPaletteNames = {
    "Chrome", "Rainbow", "Pastel", "Colorful", "Metal", "Pale", "Nature", "System", "Basic", "Light", "Lagoon"};

std::filesystem::path localPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

// An empty memo yields no lines rather than one empty line; the split keeps blank lines, and
// callers skip or filter them.
QStringList memoLines(const QPlainTextEdit& memo) {
  const QString text = memo.toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Packs an entry as 0xRRGGBB for fillRect; for example r=255, g=128, b=0 gives 0xFF8000.
std::uint32_t entryColor(const TPaletteEntry& e) {
  return (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b;
}

}  // namespace

void PaletteFeature::createSheet(QWidget* sheet) {
  const auto label = [this, sheet](Ctl c, const QString& text) { makeControl<QLabel>(form_, c, sheet)->setText(text); };
  label(Ctl::PalNamesLab, "Palettes:");
  makeControl<QListWidget>(form_, Ctl::PalNamesLB, sheet);
  label(Ctl::ColLab, "Definition:");
  makeControl<QPlainTextEdit>(form_, Ctl::ColMemo, sheet);
  label(Ctl::PalNameLab, "Name:");
  makeControl<QLineEdit>(form_, Ctl::PalNameED, sheet);
  label(Ctl::ColorsCntLab, "Colors:");
  label(Ctl::ColCntLab, "0");
  const std::array<std::pair<Ctl, const char*>, 6> buttons{{{Ctl::LoadPalBtn, "Load"},
                                                            {Ctl::SavePalBtn, "Save"},
                                                            {Ctl::NewPalBtn, "New"},
                                                            {Ctl::TestPalBtn, "Test"},
                                                            {Ctl::AddPalBtn, "Add"},
                                                            {Ctl::RmvPalBtn, "Rmv."}}};
  for (const auto& [c, caption] : buttons) makeControl<QPushButton>(form_, c, sheet)->setText(caption);
  makeControl<QPushButton>(form_, Ctl::CycleBtn, sheet)->setText("Cycle");
  auto* cycleSpeed = makeControl<QSlider>(form_, Ctl::CycleDirSpeedTB, sheet);
  cycleSpeed->setOrientation(Qt::Horizontal);
  // The speed runs in steps 1 to 10, and attach starts it at 10.
  cycleSpeed->setRange(1, 10);
  auto* colorsPanel = makeControl<QFrame>(form_, Ctl::ColorsPanel, sheet);
  colorsPanel->setFrameShape(QFrame::Box);
  makeControl<platform::PaintBoxWidget>(form_, Ctl::ColorsPB, colorsPanel);
}

// The widgets must already have been made by createSheet, because they are looked up through the
// form here; the built-in names go in first, so user palettes start at row 11.
void PaletteFeature::attach() {
  PalNamesLB = static_cast<QListWidget*>(form_.control(Ctl::PalNamesLB));
  CycleBtn = static_cast<QPushButton*>(form_.control(Ctl::CycleBtn));
  CycleDirSpeedTB = static_cast<QSlider*>(form_.control(Ctl::CycleDirSpeedTB));
  ColorsPB = static_cast<platform::PaintBoxWidget*>(form_.control(Ctl::ColorsPB));
  ColMemo = static_cast<QPlainTextEdit*>(form_.control(Ctl::ColMemo));
  PalNameED = static_cast<QLineEdit*>(form_.control(Ctl::PalNameED));
  ColCntLab = static_cast<QLabel*>(form_.control(Ctl::ColCntLab));
  for (const char* name : kBuiltinPaletteNames) PalNamesLB->addItem(QString::fromLatin1(name));

  QObject::connect(PalNamesLB, &QListWidget::itemClicked, &form_, [this] { PalNamesLBClick(); });
  // Connects one button's click to a member handler, with the form as the connection's context
  // object, so the connection ends with the form.
  const auto onClick = [this](Ctl c, void (PaletteFeature::*handler)()) {
    QObject::connect(static_cast<QPushButton*>(form_.control(c)), &QPushButton::clicked, &form_,
                     [this, handler] { (this->*handler)(); });
  };
  onClick(Ctl::TestPalBtn, &PaletteFeature::TestPalBtnClick);
  onClick(Ctl::AddPalBtn, &PaletteFeature::AddPalBtnClick);
  onClick(Ctl::RmvPalBtn, &PaletteFeature::RmvPalBtnClick);
  onClick(Ctl::NewPalBtn, &PaletteFeature::NewPalBtnClick);
  onClick(Ctl::LoadPalBtn, &PaletteFeature::LoadPalBtnClick);
  onClick(Ctl::SavePalBtn, &PaletteFeature::SavePalBtnClick);
  onClick(Ctl::CycleBtn, &PaletteFeature::CycleBtnClick);
  onClick(Ctl::ColsBtn, &PaletteFeature::ColsBtnClick);
  // The strip is drawn, not kept up to date: draw it whenever its sheet comes to the front.
  auto* mainPages = static_cast<QTabWidget*>(form_.control(Ctl::MainPG));
  QObject::connect(mainPages, &QTabWidget::currentChanged, &form_, [this, mainPages] {
    if (mainPages->currentWidget() == form_.control(Ctl::ColorsSheet)) ColorsPBPaint();
  });

  // Start values of the window's resource: the handler does not run for them.
  CycleDirSpeedTB->setValue(10);
  QObject::connect(CycleDirSpeedTB, &QSlider::valueChanged, &form_, [this] { CycleDirSpeedTBChange(); });
  // The form is the timer's parent and owns it; each 50 ms tick runs PalTimerTimer while the timer
  // is active.
  PalTimer = new QTimer(&form_);
  PalTimer->setObjectName("PalTimer");
  PalTimer->setInterval(50);
  QObject::connect(PalTimer, &QTimer::timeout, &form_, [this] { PalTimerTimer(); });
}

void PaletteFeature::setDefaults() {
  // The cycle controls stay usable only when ScreenColorMode is at most 1.
  if (ScreenColorMode > 1) {
    CycleBtn->setEnabled(false);
    CycleDirSpeedTB->setEnabled(false);
  }
  // The built-in palettes are named by their number. GCC 12 at -O3 reports a bogus -Wrestrict
  // overlap inside std::string's copy when it inlines the concatenation (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  for (int i = 0; i <= 10; ++i) PaletteDefs.push_back("#" + std::to_string(i));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

void PaletteFeature::takeCyclePalette() {
  // Copies the main fractal's palette into the record and makes the cycling handle from that copy;
  // PaletteDefs is emptied, so list clicks find no definition until it is filled again.
  CyclePaletteRecord = form_.mainFractal().GetLogPalette();
  CyclePalette = CreatePalette(CyclePaletteRecord);
  PaletteDefs.clear();
}

void PaletteFeature::finish() {
  // Cycling stops before the definitions are dropped.
  SetCycling(false);
  PaletteDefs.clear();
}

std::vector<std::pair<std::string, std::string>> PaletteFeature::userPalettes() const {
  std::vector<std::pair<std::string, std::string>> palettes;
  // Starts after the 11 built-in rows; a row without a list item gives an empty name, so each pair
  // still matches its entry in PaletteDefs.
  for (std::size_t i = kBuiltinPalettes; i < PaletteDefs.size(); ++i) {
    const QListWidgetItem* item = PalNamesLB->item(static_cast<int>(i));
    palettes.emplace_back(item != nullptr ? item->text().toStdString() : std::string(), PaletteDefs[i]);
  }
  return palettes;
}

std::int32_t PaletteFeature::selectedIndex() const { return PalNamesLB->currentRow(); }

void PaletteFeature::showSelected(std::int32_t index) {
  // The blocker silences the list's signals for this scope, so the new current row is not reported
  // to any handler.
  const QSignalBlocker quiet(PalNamesLB);
  PalNamesLB->setCurrentRow(index);
}

// Joins the memo's non-blank lines, trimmed, with '|'; for example the lines " a ", "" and "b"
// give "a|b", and a memo of only blank lines gives an empty string.
std::string PaletteFeature::GetMemoPaletteDef() const {
  std::string definition;
  for (const QString& line : memoLines(*ColMemo)) {
    const QString kept = line.trimmed();
    if (kept.isEmpty()) continue;
    if (!definition.empty()) definition += '|';
    definition += kept.toStdString();
  }
  return definition;
}

bool PaletteFeature::AppendUserPalette(const std::string& name, const std::string& definition) {
  // The limit counts list rows, built-in ones included, so at most 89 user palettes fit.
  if (PalNamesLB->count() >= kMaxPalettes) return false;
  PalNamesLB->addItem(QString::fromStdString(name));
  PaletteDefs.push_back(definition);
  return true;
}

void PaletteFeature::SelectPaletteMarker(std::int32_t marker) {
  // Markers come from files: one beyond the list selects nothing rather than a stranger's entry.
  const bool inList = marker >= 1 && marker <= PalNamesLB->count();
  // For example, with 12 rows marker 12 selects row 11, while 0 or 13 clears the selection.
  PalNamesLB->setCurrentRow(inList ? marker - 1 : -1);
}

void PaletteFeature::PalNamesLBClick() {
  const int index = PalNamesLB->currentRow();
  // A click with no row selected, or on a row with no definition in PaletteDefs, changes nothing.
  if (index < 0 || static_cast<std::size_t>(index) >= PaletteDefs.size()) return;
  SetCycling(false);
  form_.mainFractal().SetPaletteDef(PaletteDefs[static_cast<std::size_t>(index)]);
  form_.mainFractal().SetError(0);  // the engine has shown its own message
  form_.MainPBPaint();
  ColorsPBPaint();
  // The other views drop their boxes and take the new palette.
  form_.views().SyncViews(kSyncClearBoxes | kSyncPalette);
}

void PaletteFeature::TestPalBtnClick() {
  const std::string definition = GetMemoPaletteDef();
  // Cleared first, so any failed test leaves Add and Save refused.
  PaletteTested = false;
  if (definition.empty()) {
    form_.ShowError(9);
    ColMemo->setFocus();
    return;
  }
  SetCycling(false);
  form_.mainFractal().SetPaletteDef(definition);
  // A nonzero engine error means the definition was rejected; the error is reset so later checks
  // start clean, and the memo gets the focus for correction.
  if (form_.mainFractal().GetError() != 0) {
    form_.mainFractal().SetError(0);
    ColMemo->setFocus();
    return;
  }
  ColorsPBPaint();
  form_.views().SyncViews(kSyncClearBoxes);
  // Clears the list selection, because the palette on show now comes from the memo and not from a
  // list entry.
  PalNamesLB->setCurrentRow(-1);
  PaletteTested = true;
}

void PaletteFeature::AddPalBtnClick() {
  // The checks run in this order: the memo was tested, the list has room, the name is not empty,
  // and the name is not already in the list.
  if (!PaletteTested) return form_.ShowError(10);
  if (PalNamesLB->count() >= kMaxPalettes) return form_.ShowError(6);
  const QString name = PalNameED->text().trimmed();
  const auto refuse = [this](std::int32_t message) {
    form_.ShowError(message);
    PalNameED->setFocus();
  };
  if (name.isEmpty()) return refuse(5);
  for (int i = 0; i < PalNamesLB->count(); ++i) {
    // Names are compared exactly after trimming, so a difference in case alone counts as a new
    // name.
    if (PalNamesLB->item(i)->text() == name) return refuse(8);
  }
  // The memo is read again at this point, so the stored definition is its current text, not the
  // string that was tested.
  AppendUserPalette(name.toStdString(), GetMemoPaletteDef());
}

void PaletteFeature::RmvPalBtnClick() {
  const int index = PalNamesLB->currentRow();
  // Rows 0 to 10 and no selection (-1) are refused, so built-in palettes cannot be removed.
  if (index < kBuiltinPalettes) return form_.ShowError(7);
  // takeItem hands the item over, so it is deleted here, and the definition at the same index is
  // erased with it.
  delete PalNamesLB->takeItem(index);
  if (static_cast<std::size_t>(index) < PaletteDefs.size()) PaletteDefs.erase(PaletteDefs.begin() + index);
}

void PaletteFeature::NewPalBtnClick() {
  // Proposes Palette0, Palette1 and so on, one number per click; emptying the memo also voids any
  // earlier test.
  PalNameED->setText(QStringLiteral("Palette") + QString::number(NewPaletteCounter));
  ++NewPaletteCounter;
  ColMemo->clear();
  ColMemo->setFocus();
  PaletteTested = false;
}

void PaletteFeature::LoadPalBtnClick() {
  const auto answer =
      form_.files().fileDialogs().open(PaletteFileRequest(QStringLiteral("Load color palette definition")));
  if (!answer) return;

  // All lines or none: a damaged file never leaves half a palette in the memo.
  const PaletteLoadResult loaded = LoadPaletteFile(localPath(answer->path));
  if (loaded.status != PaletteLoadStatus::Ok) {
    const PaletteFileMessage message = MessageFor(loaded.status);
    // A positive number picks one of the form's numbered messages; otherwise the status's own text
    // is shown.
    if (message.number > 0) {
      form_.ShowError(message.number);
    } else {
      platform::ShowErrorMessage(message.text);
    }
    return;
  }
  QStringList lines;
  for (const std::string& line : loaded.lines) lines << QString::fromStdString(line);
  ColMemo->setPlainText(lines.join(QLatin1Char('\n')));
  // A loaded definition must be tested before it can be added or saved.
  PaletteTested = false;
}

void PaletteFeature::SavePalBtnClick() {
  // Only a tested palette may be saved.
  if (!PaletteTested) return form_.ShowError(10);
  const auto answer =
      form_.files().fileDialogs().save(PaletteFileRequest(QStringLiteral("Save color palette definition")));
  if (!answer) return;

  std::vector<std::string> lines;
  // The memo's lines go out as they stand, and SavePaletteFile is told to drop the empty ones.
  for (const QString& line : memoLines(*ColMemo)) lines.push_back(line.toStdString());
  const PaletteSaveStatus status = SavePaletteFile(localPath(answer->path), lines, PaletteLineFilter::SkipEmptyLines);
  // Runs before the status is checked, so it happens whether or not the save succeeded.
  form_.sheets().ShowSystemInfo();
  if (status != PaletteSaveStatus::Ok) platform::ShowErrorMessage(MessageFor(status));
}

void PaletteFeature::ColorsPBPaint() {
  // There is nothing to draw before the fractals exist.
  if (!form_.hasFractals()) return;
  // A hidden strip gets its resize event only when shown; the drawing needs its surface now.
  if (ColorsPB->surface().size() != ColorsPB->size()) ColorsPB->setBoxSize(ColorsPB->width(), ColorsPB->height());
  platform::PaintBox& strip = ColorsPB->paintBox();
  SelectAndRealizePalette(&strip, form_.mainFractal().GetPaletteHandle());
  // The whole strip is first cleared to the background, then filled one column per colour; with 16
  // colours, columns 0 to 15 are coloured and the rest stays background.
  strip.fillRect(platform::Rect{0, 0, strip.width(), strip.height()}, form_.backgroundColor());
  // The count is clamped to 0..256 before it indexes the entries, so a negative or larger count
  // never reaches past that range.
  const std::int32_t count = std::clamp(form_.mainFractal().GetColorCount(), 0, 256);
  const TPaletteEntries& entries = form_.mainFractal().GetLogPalette().entries;
  for (std::int32_t i = 0; i < count; ++i)
    strip.fillRect(platform::Rect{i, 0, 1, strip.height()}, entryColor(entries[static_cast<std::size_t>(i)]));
  ColCntLab->setText(QString::number(count));
  // Schedules a repaint so the drawn surface reaches the screen.
  ColorsPB->update();
}

// ---- The palette designer ----

void PaletteFeature::ColsBtnClick() {
  if (!form_.created()) return;  // a refused window has no designer
  TColsDlg& designer = form_.options().colsDlg();
  // The designer is given the form's file dialogs before each showing.
  designer.setFileDialogs(&form_.files().fileDialogs());
  // Only an OK with at least one created colour replaces the memo and the name.
  if (designer.ShowModal() && designer.CreatedColors() > 0) {
    QStringList lines;
    for (const std::string& line : designer.GetPaletteLines()) lines.append(QString::fromStdString(line));
    ColMemo->setPlainText(lines.join('\n'));
    PalNameED->setText(QString::fromStdString(designer.GetPaletteName()));
    // Outside 4D mode the Colors sheet is brought forward and the new definition is tested at
    // once; in 4D mode it is only placed in the memo.
    if (!form_.fourDMode()) {
      static_cast<QTabWidget*>(form_.control(Ctl::MainPG))->setCurrentWidget(form_.control(Ctl::ColorsSheet));
      TestPalBtnClick();
    }
  }
  // Runs after every showing of the designer, whether it closed with OK or not.
  form_.options().refreshAfterDialog();
}

}  // namespace qv32
