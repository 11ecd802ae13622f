// The parameter sheets' creation, start values and names; the Calculate road's steps and the
// showing of the main fractal's parameters are in CalcRoad.cpp.
#include "mainwin/ParameterSheets.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

#include "mainwin/Colors.h"
#include "mainwin/MakeControl.h"
#include "mainwin/QV32Main.h"
#include "numerics/QV32Glob.h"

namespace qv32 {

namespace {

// The eight names in the list's row order: fractalTypeName maps a one-based type to row type - 1,
// so type 1 shows the first name, and fractalTypeNames hands out this same list.
const QStringList kFractalTypeNames = {"Mandel/Julia Z^2+C",  "Mandel/Julia Z^3+C",  "Mandel/Julia Z^4+C",
                                       "Mandel/Julia Z^5+C",  "Mandel/Julia Z^2+C*", "Mandel/Julia Z^3+C*",
                                       "Mandel/Julia Z^4+C*", "Mandel/Julia Z^5+C*"};

// One short line per entry; fillTables joins them with newlines into the read-only hints memo, and
// the empty entries become blank lines between the paragraphs.
const QStringList kOptimHints = {
    "Normally, there\u00B4s no need to change",
    "any values here. Only if you want to",
    "improve calculation speed or",
    "precision of the fractal images,",
    "you may adjust some parameters.",
    "The following lines describe the",
    "effects of every single value",
    "that is changed.",
    "",
    "`Optim\u00B4:",
    "Useful values may range from 0.1 to",
    "0.0...01. The higher the value (closer",
    "to 0.1 or more), the worse the",
    "precision of the fractal, but the",
    "faster its calculation. To use a",
    "self-defined value, the `Optimization",
    "mode\u00B4 must be set to `Self\u00B4.",
    "",
    "`Optim-Iteration-Percentage\u00B4:",
    "Normally, the higher the value (0 up to",
    "100), the better the precision will be,",
    "but the worse calculation speed.",
    "Changes in speed or precision",
    "are marginal.",
    "",
    "`Iteration addition value\u00B4:",
    "The higher the value, the more precise",
    "the image. Only relevant, if `Auto\u00B4 is",
    "selected for iteration mode (see",
    "`Calculation\u00B4-sheet).",
    "",
    "`Optimization mode\u00B4:",
    "Just if you sat `Optim\u00B4 by yourself,",
    "click `Self (defined)\u00B4.",
};

// Makes the sheets' widgets and files them with the form under their controls.
struct SheetMaker {
  // Held by reference, so a maker must not outlive the form it files widgets with.
  TMainForm& form;

  // Each widget goes through makeControl with this form, so it is filed under its control as it is
  // made.
  template <typename T>
  T* make(Ctl c, QWidget* parent) const {
    return makeControl<T>(form, c, parent);
  }
  QLabel* label(Ctl c, QWidget* parent, const QString& text) const {
    QLabel* lab = make<QLabel>(c, parent);
    lab->setText(text);
    return lab;
  }
  // Unlike the other helpers, the edit comes from makeMaskEdit and is filed afterwards with
  // registerControl; the pattern is passed on unchanged, including the empty one the coordinate
  // edits give.
  QLineEdit* edit(Ctl c, QWidget* parent, const QString& pattern) const {
    QLineEdit* e = makeMaskEdit(parent, QString(), pattern);
    form.registerControl(c, e);
    return e;
  }
  // The title is set first, then the items, whose order decides each item's index.
  RadioGroup* radioGroup(Ctl c, QWidget* parent, const QString& title, const QStringList& items) const {
    auto* group = make<RadioGroup>(c, parent);
    group->setTitle(title);
    group->setItems(items);
    return group;
  }
};

// Converts using the view's explicit length, so the text need not be null-terminated.
QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// ---- Creation ----

void ParameterSheets::createCalculationSheet(QWidget* sheet) {
  // A fresh maker per sheet; it holds nothing but the form reference.
  const SheetMaker m{form_};
  m.label(Ctl::XLeftLab, sheet, "XL:");
  m.label(Ctl::XRightLab, sheet, "XR:");
  m.label(Ctl::YTopLab, sheet, "YT:");
  m.label(Ctl::YBottomLab, sheet, "YB:");
  m.label(Ctl::JXLab, sheet, "JX:");
  m.label(Ctl::JYLab, sheet, "JY:");
  m.label(Ctl::LimLab, sheet, "Lim:");
  m.label(Ctl::IterLab, sheet, "Iter:");
  // Coordinates keep their full decimal text; the engine decides what it accepts.
  XLeftME = m.edit(Ctl::XLeftME, sheet, {});
  XRightME = m.edit(Ctl::XRightME, sheet, {});
  YTopME = m.edit(Ctl::YTopME, sheet, {});
  YBottomME = m.edit(Ctl::YBottomME, sheet, {});
  JuliaXME = m.edit(Ctl::JuliaXME, sheet, {});
  JuliaYME = m.edit(Ctl::JuliaYME, sheet, {});
  LimitME = m.edit(Ctl::LimitME, sheet, {});
  // The pattern limits the iteration count to six characters of digits or spaces.
  IterME = m.edit(Ctl::IterME, sheet, "[0-9 ]{0,6}");
  // form_ is the context object, so these connections are dropped when the form is destroyed.
  QObject::connect(IterME, &QLineEdit::textChanged, &form_, [this] { IterMEChange(); });
  QObject::connect(JuliaXME, &QLineEdit::textChanged, &form_, [this] { JuliaXMEChange(); });
  QObject::connect(JuliaYME, &QLineEdit::textChanged, &form_, [this] { JuliaYMEChange(); });

  m.label(Ctl::FracTypeLab, sheet, "Fractal type:");
  // Filled from kFractalTypeNames, so a row's index matches the name's position, which
  // fractalTypeName and fractalTypeRow rely on.
  FracTypeLB = m.make<QListWidget>(Ctl::FracTypeLB, sheet);
  FracTypeLB->addItems(kFractalTypeNames);
  // Only a double click on an item calls the handler; a plain change of selection does not.
  QObject::connect(FracTypeLB, &QListWidget::itemDoubleClicked, &form_, [this] { FracTypeLBDblClick(); });

  // Item order fixes the indexes: mandelJuliaIndex reads FracTypeRG's index, and numericTypeName
  // uses the numeric type directly as NumTypeRG's item index.
  IterModeRG = m.radioGroup(Ctl::IterModeRG, sheet, "Iterations", {"Automatic", "Self defined"});
  FracTypeRG = m.radioGroup(Ctl::FracTypeRG, sheet, "Fractal", {"Mandelbrot", "Julia"});
  NumTypeRG = m.radioGroup(Ctl::NumTypeRG, sheet, "Numeric type",
                           {"Single", "Double", "Extended", "Integer 128", "Integer 256"});
}

void ParameterSheets::createGraphicSheet(QWidget* sheet) {
  const SheetMaker m{form_};
  PrecModeRG = m.radioGroup(Ctl::PrecModeRG, sheet, "Precision mode",
                            {"Very fast but not very precise", "Both quite fast and quite precise",
                             "Very precise but not very fast"});
  m.label(Ctl::ColorModeLab, sheet, "Color set mode:");
  // Both grids start empty; fillTables gives them their sizes and cells.
  ColorModeSG = m.make<StringGrid>(Ctl::ColorModeSG, sheet);
  m.label(Ctl::ResolutionLab, sheet, "Resolution:");
  ResolutionSG = m.make<StringGrid>(Ctl::ResolutionSG, sheet);
  // The self-defined resolution's labels and edits are parented to this frame, not to the sheet.
  auto* selfRes = m.make<QFrame>(Ctl::SelfResPanel, sheet);
  XSizeLab = m.make<QLabel>(Ctl::XSizeLab, selfRes);
  YSizeLab = m.make<QLabel>(Ctl::YSizeLab, selfRes);
  // Each size edit takes at most four characters of digits or spaces.
  XSizeME = m.edit(Ctl::XSizeME, selfRes, "[0-9 ]{0,4}");
  YSizeME = m.edit(Ctl::YSizeME, selfRes, "[0-9 ]{0,4}");
}

void ParameterSheets::createOptimSheet(QWidget* sheet) {
  const SheetMaker m{form_};
  m.label(Ctl::OptimHintsLab, sheet, "Hints:");
  // Its text comes later, from fillTables.
  OptimHintsMemo = m.make<QPlainTextEdit>(Ctl::OptimHintsMemo, sheet);
  OptimHintsMemo->setReadOnly(true);
  m.label(Ctl::OptimLab, sheet, "Optim:");
  OptimME = m.edit(Ctl::OptimME, sheet, {});
  // Made without a title here; setCompactCaptions gives it one in both sizes.
  OptimModeRG = m.make<RadioGroup>(Ctl::OptimModeRG, sheet);
  OptimModeRG->setItems({"Automatic", "Self defined"});
  OptimizLab = m.make<QLabel>(Ctl::OptimizLab, sheet);
  // A fixed caption "0", made through label so it is filed but kept in no field.
  m.label(Ctl::OptsLab, sheet, "0");
  OptRelLab = m.make<QLabel>(Ctl::OptRelLab, sheet);
  // The percentage, addition and block-size edits each take at most three characters of digits or
  // spaces.
  OptRelME = m.edit(Ctl::OptRelME, sheet, "[0-9 ]{0,3}");
  IterPlusLab = m.label(Ctl::IterPlusLab, sheet, "Iteration addition:");
  IterPlusME = m.edit(Ctl::IterPlusME, sheet, "[0-9 ]{0,3}");
  ResStepLab = m.make<QLabel>(Ctl::ResStepLab, sheet);
  ResStepME = m.edit(Ctl::ResStepME, sheet, "[0-9 ]{0,3}");
  // Written for the record, never read back: the block size is the engine's business.
  ResStepLab->hide();
  ResStepME->hide();
}

void ParameterSheets::createSystemSheets(QWidget* system, QWidget* about) {
  const SheetMaker m{form_};
  // Makes titled group boxes on the system page only; the maker is captured by reference, so the
  // lambda lives only within this method.
  const auto box = [&m, system](Ctl c, const QString& title) {
    auto* gb = m.make<QGroupBox>(c, system);
    gb->setTitle(title);
    return gb;
  };
  QGroupBox* hardSoft = box(Ctl::HardSoftGB, "Hardware / software");
  m.label(Ctl::ProcNumbLabel, hardSoft, "Processors:");
  ProcNumbLab = m.make<QLabel>(Ctl::ProcNumbLab, hardSoft);
  m.label(Ctl::ProcTypeLabel, hardSoft, "Processor type:");
  ProcTypeLab = m.make<QLabel>(Ctl::ProcTypeLab, hardSoft);
  m.label(Ctl::OSLabel, hardSoft, "Operating system:");
  OSLab = m.make<QLabel>(Ctl::OSLab, hardSoft);
  QGroupBox* memory = box(Ctl::MemoryGB, "Memory");
  m.label(Ctl::MemTotalLabel, memory, "Total memory:");
  MemTotalLab = m.make<QLabel>(Ctl::MemTotalLab, memory);
  m.label(Ctl::MemAvailLabel, memory, "Available:");
  MemAvailLab = m.make<QLabel>(Ctl::MemAvailLab, memory);
  m.label(Ctl::DiskSpaceLabel, memory, "Free disk space:");
  DiskSpaceLab = m.make<QLabel>(Ctl::DiskSpaceLab, memory);
  QGroupBox* display = box(Ctl::DisplayGB, "Display");
  m.label(Ctl::ScreenSizeLabel, display, "Screen size:");
  ScreenSizeLab = m.make<QLabel>(Ctl::ScreenSizeLab, display);
  ColorsLabel = m.make<QLabel>(Ctl::ColorsLabel, display);
  ColorsLab = m.make<QLabel>(Ctl::ColorsLab, display);

  // Both about memos are read-only; InfoSelfMemo's text is set by setDefaults.
  InfoSelfMemo = m.make<QPlainTextEdit>(Ctl::InfoSelfMemo, about);
  InfoSelfMemo->setReadOnly(true);
  InfoAddrMemo = m.make<QPlainTextEdit>(Ctl::InfoAddrMemo, about);
  InfoAddrMemo->setReadOnly(true);
  InfoAddrMemo->setPlainText("qv32 - an escape-time fractal explorer for Linux.");
}

// ---- Start values ----

void ParameterSheets::setDefaults() {
  // Must run after every create method, since the fields it fills stay null until those have made
  // the widgets.
  fillTables();
  fillSystemSheet();
  InfoSelfMemo->setPlainText(TMainForm::kTitle);
}

void ParameterSheets::fillTables() {
  // Three columns of five rows, one per ResolutionTable entry at column * 5 + row; for example,
  // column 2, row 3 reads entry 13 and shows "1024 * 768".
  ResolutionSG->setGridSize(3, 5);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 5; ++r) {
      const auto& [w, h] = ResolutionTable[static_cast<std::size_t>(c * 5 + r)];
      ResolutionSG->setCell(c, r, QString::number(w) + " * " + QString::number(h));
    }
  // Cell (0, 0), filled from entry 0, is overwritten here with the self-defined choice.
  ResolutionSG->setCell(0, 0, "Self defined");
  ResolutionSG->setDefaultColumnWidth(80);

  // Five columns of six rows take the 30 names at column * 6 + row; colorModeName reverses this,
  // so colour set 13 reads column 2, row 1.
  ColorModeSG->setGridSize(5, 6);
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 6; ++r)
      ColorModeSG->setCell(c, r, fromView(ColorSetModeNames[static_cast<std::size_t>(c * 6 + r)]));
  // The grids keep the cells chosen by ShowGraphicParams.
  ShowGraphicParams();

  OptimHintsMemo->setPlainText(kOptimHints.join('\n'));
}

void ParameterSheets::fillSystemSheet() {
  ProcTypeLab->setText(QString::fromStdString(SysInfo.CpuText));
  ProcNumbLab->setText(QString::number(SysInfo.ProcessorCount));
  std::string osText;
  // Only the text output is used; the other two arguments are passed as null.
  GetWindowsVersion(nullptr, nullptr, osText);
  OSLab->setText(QString::fromStdString(osText));
  ColorsLabel->setText("Color mode:");
  // ColorsLabel gets its caption here rather than at creation.
  ColorsLab->setText(fromView(ColorModeName(ScreenColorMode)));
}

void ParameterSheets::setCompactCaptions(bool compact) {
  // Compact captions are short, and the radio groups lay their items in one row (columns equal to
  // the item count); the wide branch puts them back in one column, except OptimModeRG, which has
  // one column in compact and two in wide.
  if (compact) {
    IterModeRG->setItems({"Auto", "Self"});
    IterModeRG->setColumns(2);
    FracTypeRG->setItems({"Mand.", "Julia"});
    FracTypeRG->setColumns(2);
    NumTypeRG->setItems({"FSng", "FDbl", "FExt", "I128", "I256"});
    NumTypeRG->setColumns(5);
    XSizeLab->setText("ResX:");
    YSizeLab->setText("ResY:");
    OptRelLab->setText("Optim.-iter.-percentage:");
    ResStepLab->setText("Fast calculat. block size:");
    OptimModeRG->setTitle("Optim. mode");
    OptimModeRG->setColumns(1);
    OptimizLab->setText("Optimiz.:");
    ColorModeSG->setDefaultColumnWidth(80);
  } else {
    IterModeRG->setItems({"Automatic", "Self defined"});
    IterModeRG->setColumns(1);
    FracTypeRG->setItems({"Mandelbrot", "Julia"});
    FracTypeRG->setColumns(1);
    NumTypeRG->setItems({"Single", "Double", "Extended", "Integer 128", "Integer 256"});
    NumTypeRG->setColumns(1);
    XSizeLab->setText("ResolutionX:");
    YSizeLab->setText("ResolutionY:");
    OptRelLab->setText("Optimization-iteration-percentage:");
    IterPlusLab->setText("Iteration addition value:");
    ResStepLab->setText("Fast calculation block size:");
    OptimModeRG->setTitle("Optimization mode");
    OptimModeRG->setColumns(2);
    OptimizLab->setText("Optimizations while calculating:");
    ColorModeSG->setDefaultColumnWidth(48);
  }
}

// ---- Names and choices for the other features ----

const QStringList& ParameterSheets::fractalTypeNames() { return kFractalTypeNames; }

QString ParameterSheets::fractalTypeName(std::int32_t type) const {
  // The type is one-based, so type 1 reads row 0; out of range, QListWidget::item returns null and
  // the name is empty.
  const QListWidgetItem* item = FracTypeLB->item(type - 1);
  return item != nullptr ? item->text() : QString();
}

// The numeric type is used as the item index unchanged, so its numbering must follow the five
// items' order.
QString ParameterSheets::numericTypeName(std::int32_t numericType) const { return NumTypeRG->itemText(numericType); }

QString ParameterSheets::colorModeName(std::int32_t colorSet) const {
  // Division gives the column and remainder the row, the inverse of fillTables' column * 6 + row.
  return ColorModeSG->cell(colorSet / 6, colorSet % 6);
}

// Zero-based, unlike fractalTypeName's type, and -1 when no row is current.
std::int32_t ParameterSheets::fractalTypeRow() const { return FracTypeLB->currentRow(); }

std::int32_t ParameterSheets::mandelJuliaIndex() const { return FracTypeRG->itemIndex(); }

ParameterSheets::CalcTexts ParameterSheets::calcTexts() const {
  // The texts are copied as typed, in the order of CalcTexts' fields, with no check of their
  // values.
  return {XLeftME->text(),  XRightME->text(), YTopME->text(),  YBottomME->text(),
          JuliaXME->text(), JuliaYME->text(), LimitME->text()};
}

}  // namespace qv32
