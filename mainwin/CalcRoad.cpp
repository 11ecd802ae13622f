// The Calculate road: sheets to main fractal, calculation, painting, and back to the sheets.
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "engine/TypeDefaults.h"
#include "mainwin/Controls.h"
#include "mainwin/FractalSnapshot.h"
#include "mainwin/MainMessages.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/ZoomFeature.h"
#include "numerics/Conv256.h"
#include "numerics/NumberText.h"
#include "numerics/Utilities.h"
#include "numerics/QV32Glob.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// Runs a handler when its widget receives the focus (the edits' enter handlers).
class FocusInFilter final : public QObject {
 public:
  FocusInFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) handler_();
    // The event is passed on unchanged: the filter only watches the focus.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> handler_;
};

std::string trimmed(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// A whole decimal number with an optional sign, nothing else.
std::optional<std::int32_t> parseInt(const std::string& text) {
  std::int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a '-' but not a '+', so a leading '+' is skipped here. The check that first
  // equals last then refuses both "" and a lone "+". A value beyond int32 fails with
  // result_out_of_range and also gives nullopt.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

// A whole-number field: its digits are the number, blanks among them ("1 024") dropped as in the
// decimal fields.
std::optional<std::int32_t> typedInteger(const QLineEdit* edit) { return parseInt(RemoveBlanks(edit->text().toStdString())); }

// The line a refused group of fields adds to its message: a comma is asked to be a point.
std::string_view commaHint(std::initializer_list<const QLineEdit*> fields) { return DecimalCommaHint(textsOf(fields)); }

// Digits grouped by thousands with ',' ('.' is the decimal separator everywhere).
QString groupedNumber(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  QString grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: 1234567 becomes
    // "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char(',');
    grouped += QLatin1Char(digits[i]);
  }
  return grouped;
}

QString sizeOrUnknown(std::uint64_t value) {
  // The largest uint64 value is shown as "?" rather than as a number.
  return value == std::numeric_limits<std::uint64_t>::max() ? QStringLiteral("?") : groupedNumber(value);
}

// Shortest text that reads back as the same double, '.' as separator, no exponent for the
// values a calculation time takes.
std::string generalFormat(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
  // If to_chars fails, the text falls back to "0".
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

void TMainForm::CalcBtnClick() {
  // Nothing happens in 4D mode or before the form is created. Cycling and a pending zoom rectangle
  // end before any parameter is read.
  if (fourDMode() || !created_) return;
  palettes_->SetCycling(false);
  zoom_->CancelZoomRect();

  TFractal& fractal = *MainFractal;
  // A bad value stops the road half way. Put back what the user saw: the parameters, the
  // picture and the history as they were before the click.
  const FractalSnapshot before = takeSnapshot(fractal, true);
  // add tells whether an entry was appended; only then does a refusal remove the newest entry
  // again.
  const bool appended = history_->history().add(fractal, palettes_->selectedIndex());
  const auto stop = [&](const ParameterSheets::Refusal& refusal) {
    QLineEdit* focus = refusal.focus;
    if (focus != nullptr) {
      MainPG->setCurrentWidget(ParamsSheet);
      ParamsPG->setCurrentWidget(CalculationSheet);
      focus->setFocus();
    }
    // The snapshot goes back first, so the size, the history and the repaint all follow the
    // restored parameters before the error is shown.
    restoreSnapshot(fractal, before);
    followMainFractalSize();
    if (appended) history_->history().dropNewest();
    MainPBPaint();
    ShowError(refusal.message, refusal.detail);
  };
  if (const auto refusal = sheets_->takeParams(fractal, before.size)) return stop(*refusal);

  // Calculation starts only after every group of fields has been accepted.
  fractal.Calculate();
  MainPBPaint();
  views_->SyncViews(kSyncAll);
  ForeignPicture = false;
  UpdateAll();
}

// Reads the sheets into the fractal in a fixed order and stops at the first refused group, leaving
// the groups taken before it set; the caller's snapshot undoes them. The resolution comes before
// the area because a changed aspect ratio decides how the area's bottom edge is taken.
std::optional<ParameterSheets::Refusal> ParameterSheets::takeParams(TFractal& fractal, TSize before) {
  // List row 0 is fractal type 1; ShowCalcParams subtracts the 1 again.
  fractal.SetFractalType(FracTypeLB->currentRow() + 1);

  if (!takeOptimisation(fractal)) return Refusal{kMsgWrongOptim, nullptr, commaHint({OptimME})};
  fractal.SetPrecisionMode(static_cast<std::uint8_t>(std::max(PrecModeRG->itemIndex(), 0)));
  // Six rows per column: column 2, row 3 gives 15, and ShowGraphicParams turns 15 back into 15 / 6
  // = 2 and 15 % 6 = 3. A group with nothing selected counts as 0.
  fractal.SetColorSetMode(std::max(ColorModeSG->selectedColumn(), 0) * 6 + std::max(ColorModeSG->selectedRow(), 0));

  const bool ratioChanged = takeResolution(fractal, before);
  if (!takeArea(fractal, ratioChanged))
    return Refusal{kMsgWrongArea, XLeftME, commaHint({XLeftME, XRightME, YTopME, YBottomME, LimitME})};
  takeIterations(fractal);
  if (!takeJulia(fractal)) return Refusal{kMsgWrongJulia, JuliaXME, commaHint({JuliaXME, JuliaYME})};

  fractal.SetNumericType(std::max(NumTypeRG->itemIndex(), 0));
  return std::nullopt;
}

bool ParameterSheets::takeArea(TFractal& fractal, bool ratioChanged) {
  const std::string xl = trimmed(XLeftME);
  const std::string xr = trimmed(XRightME);
  const std::string yt = trimmed(YTopME);
  const std::string limit = trimmed(LimitME);
  // With matchRatio on and a changed ratio, the bottom edge is passed as "*" instead of the
  // field's text. An empty bottom field is accepted as well.
  const std::string yb = form_.options().matchRatio() && ratioChanged ? std::string("*") : trimmed(YBottomME);
  const bool areaValid = IsDecimalNumber(xl) && IsDecimalNumber(xr) && IsDecimalNumber(yt) && IsDecimalNumber(limit) &&
                         (IsDecimalNumber(yb) || yb == "*" || yb.empty()) && fractal.SetAreaStr(xl, xr, yt, yb);
  if (!areaValid) return false;
  fractal.SetLimitStr(limit);
  return true;
}

void ParameterSheets::takeIterations(TFractal& fractal) {
  // Mode 0 stores -1. A typed number that cannot be read shows an error but does not stop the
  // road: -1 is stored instead.
  if (IterModeRG->itemIndex() == 0) {
    fractal.SetIterations(-1);
  } else if (const auto iterations = typedInteger(IterME)) {
    fractal.SetIterations(*iterations);
  } else {
    form_.ShowError(kMsgWrongIterations);
    fractal.SetIterations(-1);
  }
}

bool ParameterSheets::takeJulia(TFractal& fractal) {
  // Outside Julia mode the constant is set to the fractal's own zero.
  if (FracTypeRG->itemIndex() != 1) {
    TFracNumber zero;
    fractal.NumZero(zero);
    fractal.SetJuliaConst(zero, zero);
    fractal.SetJulia(0);
    return true;
  }
  const std::string jx = trimmed(JuliaXME);
  const std::string jy = trimmed(JuliaYME);
  if (!(IsDecimalNumber(jx) && IsDecimalNumber(jy) && fractal.SetJuliaStr(jx, jy))) return false;
  fractal.SetJulia(1);
  return true;
}

bool ParameterSheets::takeOptimisation(TFractal& fractal) {
  if (OptimModeRG->itemIndex() == 0) {
    // An empty text stands for mode 0; ShowOptimParams shows it as "0".
    fractal.SetOptimStr("");
  } else {
    const std::string optim = trimmed(OptimME);
    if (!IsDecimalNumber(optim)) return false;
    fractal.SetOptimStr(optim);
  }

  // An emptied field keeps the value the fractal has.
  if (OptRelME->isModified()) {
    if (const auto percentage = typedInteger(OptRelME)) fractal.SetOptimPercentage(*percentage);
    // isModified turns true only after the user edits the field, so a later click reads only the
    // fields typed into since the last one.
    OptRelME->setModified(false);
  }
  if (IterPlusME->isModified()) {
    if (const auto addition = typedInteger(IterPlusME)) fractal.SetIterAddition(*addition);
    IterPlusME->setModified(false);
  }
  return true;
}

bool ParameterSheets::takeResolution(TFractal& fractal, TSize before) {
  TSize requested;
  const int column = std::max(ResolutionSG->selectedColumn(), 0);
  const int row = std::max(ResolutionSG->selectedRow(), 0);
  if (column != 0 || row != 0) {
    // Every cell except (0, 0) indexes ResolutionTable as column * 5 + row; ShowGraphicParams does
    // the reverse with i / 5 and i % 5.
    const auto& [w, h] = ResolutionTable[static_cast<std::size_t>(column * 5 + row)];
    requested = TSize{w, h};
    fractal.SetSizeRec(requested);
  } else {
    // Cell (0, 0) is the custom size, and an unreadable field counts as 256.
    requested = TSize{typedInteger(XSizeME).value_or(256), typedInteger(YSizeME).value_or(256)};
    if (requested.Width >= MinResolutionX && requested.Width <= MaxResolutionX &&
        requested.Height >= MinResolutionY && requested.Height <= MaxResolutionY) {
      fractal.SetSizeRec(requested);
    } else {
      form_.ShowError(kMsgSizeOutOfLimits);  // the size stays, the road goes on
    }
  }
  form_.followMainFractalSize();
  // True when the aspect ratio differs from the one before: 1024*768 after 800*600 gives 1.333
  // both times, so false.
  return static_cast<double>(requested.Width) / requested.Height !=
         static_cast<double>(before.Width) / before.Height;
}

void TMainForm::MainPBPaint() {
  if (!MainFractal) return;
  // The palette is selected before Display, which draws only a calculated or displayed picture or
  // one loaded from outside. The widget is asked to repaint in every case.
  SelectAndRealizePalette(&MainPB->paintBox(), MainFractal->GetPaletteHandle());
  const TFractalState state = MainFractal->GetState();
  if (state == fsCalculated || state == fsDisplayed || ForeignPicture) MainFractal->Display();
  MainPB->update();
}

void ParameterSheets::ShowCalcParams() {
  TFractal& fractal = form_.mainFractal();
  std::string xl, xr, yt, yb;
  fractal.GetAreaStr(xl, xr, yt, yb);
  XLeftME->setText(qstr(xl));
  XRightME->setText(qstr(xr));
  YTopME->setText(qstr(yt));
  YBottomME->setText(qstr(yb));
  std::string jx, jy;
  fractal.GetJuliaStr(jx, jy);
  JuliaXME->setText(qstr(jx));
  JuliaYME->setText(qstr(jy));
  std::string limit;
  fractal.GetLimitStr(limit);
  LimitME->setText(qstr(limit));
  FracTypeLB->setCurrentRow(fractal.GetFractalType() - 1);
  const std::int32_t iterations = fractal.GetIterations();
  // Only the magnitude is shown; the sign becomes the mode.
  IterME->setText(QString::number(std::abs(iterations)));
  // After the texts: their change handlers must not decide the groups' final state.
  IterModeRG->setItemIndex(iterations < 0 ? 0 : 1);
  FracTypeRG->setItemIndex(fractal.GetJulia() != 0 ? 1 : 0);
  NumTypeRG->setItemIndex(fractal.GetNumericType());
}

void ParameterSheets::ShowGraphicParams() {
  const TFractal& fractal = form_.mainFractal();
  PrecModeRG->setItemIndex(fractal.GetPrecisionMode());
  const std::int32_t colorSet = fractal.GetColorSetMode();
  ColorModeSG->selectCell(colorSet / 6, colorSet % 6);

  // In fast-block mode the engine rounds the size up to the block size: still show its cell.
  const std::int32_t tolerance = fractal.GetPrecisionMode() == 0 ? fractal.GetBlockSize() : 0;
  const std::int32_t width = fractal.GetWidth();
  const std::int32_t height = fractal.GetHeight();
  // Entry 0 is the custom cell, so the search starts at 1. A match empties the custom edits, and
  // no match shows the size in them.
  for (std::size_t i = 1; i < ResolutionTable.size(); ++i) {
    const auto& [w, h] = ResolutionTable[i];
    if (std::abs(w - width) <= tolerance && std::abs(h - height) <= tolerance) {
      ResolutionSG->selectCell(static_cast<int>(i / 5), static_cast<int>(i % 5));
      XSizeME->clear();
      YSizeME->clear();
      return;
    }
  }
  ResolutionSG->selectCell(0, 0);
  XSizeME->setText(QString::number(width));
  YSizeME->setText(QString::number(height));
}

void ParameterSheets::ShowOptimParams() {
  const TFractal& fractal = form_.mainFractal();
  std::string optimText;
  fractal.GetOptimStr(optimText);
  // A leading '-' means mode 0 and is cut from the shown text.
  QString optim = optimText.empty() ? QStringLiteral("0") : qstr(optimText);
  if (optim.startsWith(QLatin1Char('-'))) {
    optim.remove(0, 1);
    OptimModeRG->setItemIndex(0);
  } else {
    OptimModeRG->setItemIndex(1);
  }
  OptimME->setText(optim);
  OptRelME->setText(QString::number(fractal.GetOptimPercentage()));
  IterPlusME->setText(QString::number(fractal.GetIterAddition()));
  ResStepME->setText(QString::number(fractal.GetBlockSize()));
}

void ParameterSheets::ShowParams() {
  ShowCalcParams();
  ShowGraphicParams();
  ShowOptimParams();
}

void ParameterSheets::ShowSystemInfo() {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
  GetMemoryStatus(total, available);
  MemTotalLab->setText(sizeOrUnknown(total));
  MemAvailLab->setText(sizeOrUnknown(available));
  DiskSpaceLab->setText(sizeOrUnknown(GetFreeDiskSpace(".")));
  const QSize screen = form_.screenSize();
  // The screen size is written as width*height, for example "1920*1080".
  ScreenSizeLab->setText(QString::number(screen.width()) + "*" + QString::number(screen.height()));
}

void TMainForm::UpdateCaption() {
  // The title stays as it is until a picture has been calculated.
  if (MainFractal->GetState() < fsCalculated) return;
  // GetCalcTime is divided by 1000, so 1500 shows as "1.5 sec".
  showCaptionSeconds(MainFractal->GetCalcTime() / 1000.0);
}

void TMainForm::showCaptionSeconds(double seconds) {
  setWindowTitle(QString(kTitle) + " - fractal explorer by the QV32 authors (" + qstr(generalFormat(seconds)) +
                 " sec)");
}

void TMainForm::UpdateAll() {
  sheets_->ShowParams();
  sheets_->ShowSystemInfo();
  UpdateCaption();
}

void ParameterSheets::FracTypeLBDblClick() {
  const int type = FracTypeLB->currentRow() + 1;
  // The edits take the type's defaults, but the Julia fields are left as they are.
  if (type < 1 || type > kFractalTypes) return;
  const TFracTypeDefaults& defaults = FracTypeDefaults(type);
  // The defaults pass through float, so they are shown at float precision.
  const auto plain = [](const TFracNumber& cell) { return qstr(FloatToPlainStr(cell.get<float>())); };
  XLeftME->setText(plain(defaults.XL));
  XRightME->setText(plain(defaults.XR));
  YTopME->setText(plain(defaults.YT));
  YBottomME->setText(plain(defaults.YB));
  LimitME->setText(plain(defaults.Limit));
  IterME->setText(QString::number(defaults.Iterations));
  NumTypeRG->setItemIndex(defaults.NumericType);
  // Set after the texts: setting IterME fires IterMEChange, which would otherwise leave the
  // typed-iterations mode chosen.
  IterModeRG->setItemIndex(0);
}

void ParameterSheets::IterMEChange() {
  // Typing a number of iterations switches the group to typed iterations; JuliaXMEChange does the
  // same for Julia mode.
  if (IterModeRG->itemIndex() == 0) IterModeRG->setItemIndex(1);
}

void ParameterSheets::JuliaXMEChange() {
  if (FracTypeRG->itemIndex() == 0) FracTypeRG->setItemIndex(1);
}

void ParameterSheets::JuliaYMEChange() { JuliaXMEChange(); }

void ParameterSheets::connectSizeEdits() {
  // Each filter is a child of its edit and goes with it. Focusing either size edit selects the
  // custom cell (0, 0).
  XSizeME->installEventFilter(new FocusInFilter(XSizeME, [this] { XSizeMEEnter(); }));
  YSizeME->installEventFilter(new FocusInFilter(YSizeME, [this] { YSizeMEEnter(); }));
}

void ParameterSheets::XSizeMEEnter() {
  if (ResolutionSG->selectedColumn() != 0 || ResolutionSG->selectedRow() != 0) ResolutionSG->selectCell(0, 0);
}

void ParameterSheets::YSizeMEEnter() { XSizeMEEnter(); }

}  // namespace qv32
