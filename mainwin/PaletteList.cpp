// The Colors sheet: the palette list, the definition memo, palette files and the colour strip.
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
#include "mainwin/QV32Main.h"
#include "mainwin/files/PaletteFile.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

constexpr std::array<const char*, TMainForm::kBuiltinPalettes> kBuiltinPaletteNames = {
    "Chrome", "Rainbow", "Pastel", "Colorful", "Metal", "Pale", "Nature", "System", "Basic", "Light", "Lagoon"};

constexpr std::size_t kPaletteDirectory = 5;

const platform::FileFilter kPaletteFilter{"*.QVC (Color palette definition)", "*.QVC"};

// A missing entry of the directory list leaves the choice to the dialog.
QString directoryEntry(std::size_t entry) {
  return entry < DirectoryList.size() ? QString::fromStdString(DirectoryList[entry]) : QString();
}

std::filesystem::path localPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

QStringList memoLines(const QPlainTextEdit& memo) {
  const QString text = memo.toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

std::uint32_t entryColor(const TPaletteEntry& e) {
  return (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b;
}

}  // namespace

void TMainForm::attachPalettesAndFiles() {
  ColMemo = static_cast<QPlainTextEdit*>(control(Ctl::ColMemo));
  PalNameED = static_cast<QLineEdit*>(control(Ctl::PalNameED));
  ColCntLab = static_cast<QLabel*>(control(Ctl::ColCntLab));
  for (const char* name : kBuiltinPaletteNames) PalNamesLB->addItem(QString::fromLatin1(name));

  connect(PalNamesLB, &QListWidget::itemClicked, this, [this] { PalNamesLBClick(); });
  const auto onClick = [this](Ctl c, void (TMainForm::*handler)()) {
    connect(static_cast<QPushButton*>(control(c)), &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  onClick(Ctl::TestPalBtn, &TMainForm::TestPalBtnClick);
  onClick(Ctl::AddPalBtn, &TMainForm::AddPalBtnClick);
  onClick(Ctl::RmvPalBtn, &TMainForm::RmvPalBtnClick);
  onClick(Ctl::NewPalBtn, &TMainForm::NewPalBtnClick);
  onClick(Ctl::LoadPalBtn, &TMainForm::LoadPalBtnClick);
  onClick(Ctl::SavePalBtn, &TMainForm::SavePalBtnClick);
  onClick(Ctl::CycleBtn, &TMainForm::CycleBtnClick);
  onClick(Ctl::LoadBtn, &TMainForm::LoadBtnClick);
  onClick(Ctl::SaveBtn, &TMainForm::SaveBtnClick);
  // The strip is drawn, not kept up to date: draw it whenever its sheet comes to the front.
  connect(MainPG, &QTabWidget::currentChanged, this, [this] {
    if (MainPG->currentWidget() == control(Ctl::ColorsSheet)) ColorsPBPaint();
  });

  // Start values of the window's resource: the handler does not run for them.
  CycleDirSpeedTB->setValue(10);
  connect(CycleDirSpeedTB, &QSlider::valueChanged, this, [this] { CycleDirSpeedTBChange(); });
  PalTimer = new QTimer(this);
  PalTimer->setObjectName("PalTimer");
  PalTimer->setInterval(50);
  connect(PalTimer, &QTimer::timeout, this, [this] { PalTimerTimer(); });

  qtFileDialogs_ = std::make_unique<platform::QtFileDialogs>(this);
}

platform::FileDialogs& TMainForm::fileDialogs() { return fileDialogs_ != nullptr ? *fileDialogs_ : *qtFileDialogs_; }

void TMainForm::setFileDialogs(platform::FileDialogs* dialogs) { fileDialogs_ = dialogs; }

std::string TMainForm::GetMemoPaletteDef() const {
  std::string definition;
  for (const QString& line : memoLines(*ColMemo)) {
    const QString kept = line.trimmed();
    if (kept.isEmpty()) continue;
    if (!definition.empty()) definition += '|';
    definition += kept.toStdString();
  }
  return definition;
}

bool TMainForm::AppendUserPalette(const std::string& name, const std::string& definition) {
  if (PalNamesLB->count() >= kMaxPalettes) return false;
  PalNamesLB->addItem(QString::fromStdString(name));
  PaletteDefs.push_back(definition);
  return true;
}

void TMainForm::SelectPaletteMarker(std::int32_t marker) {
  // Markers come from files: one beyond the list selects nothing rather than a stranger's entry.
  const bool inList = marker >= 1 && marker <= PalNamesLB->count();
  PalNamesLB->setCurrentRow(inList ? marker - 1 : -1);
}

void TMainForm::PalNamesLBClick() {
  const int index = PalNamesLB->currentRow();
  if (index < 0 || static_cast<std::size_t>(index) >= PaletteDefs.size()) return;
  SetCycling(false);
  MainFractal->SetPaletteDef(PaletteDefs[static_cast<std::size_t>(index)]);
  MainFractal->SetError(0);  // the engine has shown its own message
  MainPBPaint();
  ColorsPBPaint();
  SyncViews(3);
}

void TMainForm::TestPalBtnClick() {
  const std::string definition = GetMemoPaletteDef();
  PaletteTested = false;
  if (definition.empty()) {
    ShowError(9);
    ColMemo->setFocus();
    return;
  }
  SetCycling(false);
  MainFractal->SetPaletteDef(definition);
  if (MainFractal->GetError() != 0) {
    MainFractal->SetError(0);
    ColMemo->setFocus();
    return;
  }
  ColorsPBPaint();
  SyncViews(1);
  PalNamesLB->setCurrentRow(-1);
  PaletteTested = true;
}

void TMainForm::selectNoPalette() { PalNamesLB->setCurrentRow(-1); }

void TMainForm::AddPalBtnClick() {
  if (!PaletteTested) return ShowError(10);
  if (PalNamesLB->count() >= kMaxPalettes) return ShowError(6);
  const QString name = PalNameED->text().trimmed();
  const auto refuse = [this](std::int32_t message) {
    ShowError(message);
    PalNameED->setFocus();
  };
  if (name.isEmpty()) return refuse(5);
  for (int i = 0; i < PalNamesLB->count(); ++i) {
    if (PalNamesLB->item(i)->text() == name) return refuse(8);
  }
  AppendUserPalette(name.toStdString(), GetMemoPaletteDef());
}

void TMainForm::RmvPalBtnClick() {
  const int index = PalNamesLB->currentRow();
  if (index < kBuiltinPalettes) return ShowError(7);
  delete PalNamesLB->takeItem(index);
  if (static_cast<std::size_t>(index) < PaletteDefs.size()) PaletteDefs.erase(PaletteDefs.begin() + index);
}

void TMainForm::NewPalBtnClick() {
  PalNameED->setText(QStringLiteral("Palette") + QString::number(NewPaletteCounter));
  ++NewPaletteCounter;
  ColMemo->clear();
  ColMemo->setFocus();
  PaletteTested = false;
}

void TMainForm::LoadPalBtnClick() {
  platform::FileDialogRequest request;
  request.title = QStringLiteral("Load color palette definition");
  request.filters = {kPaletteFilter};
  request.initialDirectory = directoryEntry(kPaletteDirectory);
  request.defaultSuffix = QStringLiteral("QVC");
  const auto answer = fileDialogs().open(request);
  if (!answer) return;

  // All lines or none: a damaged file never leaves half a palette in the memo.
  const PaletteLoadResult loaded = LoadPaletteFile(localPath(answer->path));
  if (loaded.status != PaletteLoadStatus::Ok) {
    const PaletteFileMessage message = MessageFor(loaded.status);
    if (message.number > 0) {
      ShowError(message.number);
    } else {
      platform::ShowErrorMessage(message.text);
    }
    return;
  }
  QStringList lines;
  for (const std::string& line : loaded.lines) lines << QString::fromStdString(line);
  ColMemo->setPlainText(lines.join(QLatin1Char('\n')));
  PaletteTested = false;
}

void TMainForm::SavePalBtnClick() {
  if (!PaletteTested) return ShowError(10);
  platform::FileDialogRequest request;
  request.title = QStringLiteral("Save color palette definition");
  request.filters = {kPaletteFilter};
  request.initialDirectory = directoryEntry(kPaletteDirectory);
  request.defaultSuffix = QStringLiteral("QVC");
  const auto answer = fileDialogs().save(request);
  if (!answer) return;

  std::vector<std::string> lines;
  for (const QString& line : memoLines(*ColMemo)) lines.push_back(line.toStdString());
  const PaletteSaveStatus status = SavePaletteFile(localPath(answer->path), lines, PaletteLineFilter::SkipEmptyLines);
  ShowSystemInfo();
  if (status != PaletteSaveStatus::Ok) platform::ShowErrorMessage(MessageFor(status));
}

void TMainForm::ColorsPBPaint() {
  if (!MainFractal) return;
  // A hidden strip gets its resize event only when shown; the drawing needs its surface now.
  if (ColorsPB->surface().size() != ColorsPB->size()) ColorsPB->setBoxSize(ColorsPB->width(), ColorsPB->height());
  platform::PaintBox& strip = ColorsPB->paintBox();
  SelectAndRealizePalette(&strip, MainFractal->GetPaletteHandle());
  strip.fillRect(platform::Rect{0, 0, strip.width(), strip.height()}, BackgroundColor);
  const std::int32_t count = std::clamp(MainFractal->GetColorCount(), 0, 256);
  const TPaletteEntries& entries = MainFractal->GetLogPalette().entries;
  for (std::int32_t i = 0; i < count; ++i)
    strip.fillRect(platform::Rect{i, 0, 1, strip.height()}, entryColor(entries[static_cast<std::size_t>(i)]));
  ColCntLab->setText(QString::number(count));
  ColorsPB->update();
}

// ---- The palette designer ----

void TMainForm::ColsBtnClick() {
  if (!created_) return;  // a refused window has no designer
  ColsDlg->setFileDialogs(&fileDialogs());
  if (ColsDlg->ShowModal() && ColsDlg->CreatedColors() > 0) {
    QStringList lines;
    for (const std::string& line : ColsDlg->GetPaletteLines()) lines.append(QString::fromStdString(line));
    ColMemo->setPlainText(lines.join('\n'));
    PalNameED->setText(QString::fromStdString(ColsDlg->GetPaletteName()));
    if (!fourDMode()) {
      MainPG->setCurrentWidget(control(Ctl::ColorsSheet));
      TestPalBtnClick();
    }
  }
  refreshAfterDialog();
}

}  // namespace qv32
