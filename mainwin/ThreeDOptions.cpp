// The 3D sheet and the 3D options: creation, start values, the checks of the numeric fields, the
// up-downs, the interlocks between type, solid, shading and display, and the settings record the
// environment file keeps.
#include "mainwin/ThreeDOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <charconv>
#include <cstdlib>

#include "mainwin/QV32Main.h"
#include "numerics/NumberText.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

constexpr const char* kSphereNormSolidShadingText =
    "The combination Sphere = `Norm\u00B4 and Solid and Shading is not possible. \n3D-type is changed to "
    "`Plateau\u00B4.";
constexpr const char* kSphereNormBufferedText =
    "The combination Sphere = `Norm\u00B4 and Displaying = `Buffered\u00B4 \nis not possible. Displaying is "
    "changed to `Direct\u00B4.";

void information(const char* text) { platform::messages().show(platform::MessageKind::Information, text); }

std::string trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

QString numberText(std::int32_t value, bool percent) {
  return QString::number(value) + (percent ? QStringLiteral("%") : QString());
}

// A press on the 3D paint box starts the view.
class ThreeDPBPressFilter final : public QObject {
 public:
  ThreeDPBPressFilter(TMainForm& form, QWidget* box) : QObject(box), form_(form) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    form_.ThreeDPBMouseDown(static_cast<QMouseEvent*>(event)->button());
    return true;
  }

 private:
  TMainForm& form_;
};

}  // namespace

std::int32_t PlainIntegerOf(const std::string& text, std::int32_t defaultValue) {
  const std::string t = trimmed(text);
  std::int32_t value = 0;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (begin != end && *begin == '+') ++begin;  // a sign the integer conversion accepts
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && begin != end ? value : defaultValue;
}

std::int32_t ThreeDCheckedValue(const ThreeDCheckRule& rule, const std::string& text, bool& changed) {
  const auto parse = [&rule, &text](std::int32_t defaultValue) {
    return rule.kind == ThreeDNumberKind::BeforePercent ? StrToIntBeforePercent(text, defaultValue)
                                                        : PlainIntegerOf(text, defaultValue);
  };
  // A text that is no number reads as whatever default it is given.
  const bool unreadable = parse(0) != parse(1);
  const std::int32_t parsed = parse(rule.parseDefault);
  // Made positive in 64 bits: the most negative integer has no positive 32-bit counterpart.
  std::int64_t value = std::llabs(static_cast<std::int64_t>(parsed));
  const bool clamped = ClampVariant<std::int64_t>(value, rule.minimum, rule.maximum);
  // The field is rewritten whenever its text would not read back as the value: the 3D view
  // reads the text with defaults of its own and must see what the check decided.
  changed = clamped || unreadable || parsed < 0;
  return static_cast<std::int32_t>(value);
}

bool FitsMask(const std::string& text, const QString& mask) {
  const QRegularExpression pattern(QRegularExpression::anchoredPattern(mask));
  return pattern.match(QString::fromStdString(RemoveBlanks(text))).hasMatch();
}

// ---- Creation ----

void TMainForm::createThreeDSheet(std::uint32_t background) {
  ThreeD = std::make_unique<ThreeDControls>();
  ViewsPG->setDocumentMode(true);
  auto* sheet = new QWidget();
  ViewsPG->addTab(sheet, "3D");
  registerControl(Ctl::ThreeDSheet, sheet);
  ThreeD->Sheet = sheet;
  // The caption shows where the box has nothing drawn.
  ThreeD->Panel = new QLabel(kThreeDPanelCaption, sheet);
  ThreeD->Panel->setFrameShape(QFrame::Box);
  ThreeD->Panel->setAlignment(Qt::AlignCenter);
  registerControl(Ctl::ThreeDPanel, ThreeD->Panel);
  // The box shows only while the view runs; otherwise the panel's caption shows where it lies,
  // and a press on the panel is a press on the box.
  ThreeD->PB = new platform::PaintBoxWidget(ThreeD->Panel, background);
  registerControl(Ctl::ThreeDPB, ThreeD->PB);
  ThreeD->PB->hide();
  ThreeD->PB->installEventFilter(new ThreeDPBPressFilter(*this, ThreeD->PB));
  ThreeD->Panel->installEventFilter(new ThreeDPBPressFilter(*this, ThreeD->Panel));
}

void TMainForm::createThreeDOptions(QWidget* viewsSheet) {
  ThreeDControls& t = *ThreeD;
  t.OptsPC = new QTabWidget(viewsSheet);
  registerControl(Ctl::ThreeDOptsPC, t.OptsPC);
  t.OptsPC->setDocumentMode(true);
  const auto page = [this, &t](Ctl c, const QString& caption) {
    auto* sheet = new QWidget();
    t.OptsPC->addTab(sheet, caption);
    registerControl(c, sheet);
    return sheet;
  };
  QWidget* basic = page(Ctl::ThreeDBasicTS, "Basic");
  QWidget* surface = page(Ctl::ThreeDSurfaceTS, "Surface");
  QWidget* colors = page(Ctl::ThreeDColorsTS, "Colors");

  const auto label = [this](Ctl c, QWidget* parent, const QString& text) {
    auto* lab = new QLabel(text, parent);
    registerControl(c, lab);
    return lab;
  };
  const auto combo = [this](Ctl c, QWidget* parent, const QStringList& items) {
    auto* cb = new QComboBox(parent);
    cb->addItems(items);
    registerControl(c, cb);
    return cb;
  };
  const auto check = [this](Ctl c, QWidget* parent, const QString& text) {
    auto* cb = new QCheckBox(text, parent);
    registerControl(c, cb);
    return cb;
  };
  const auto edit = [this](Ctl c, QWidget* parent, const QString& pattern) {
    QLineEdit* e = makeMaskEdit(parent, {}, pattern);
    registerControl(c, e);
    return e;
  };
  const auto upDown = [this](Ctl c, QWidget* parent, int minimum, int maximum) {
    auto* ud = new UpDown(parent, {}, minimum, maximum);
    registerControl(c, ud);
    return ud;
  };
  const QString percentPattern = QStringLiteral("[0-9 ]{0,3}%?");
  const QString digitPattern = QStringLiteral("[0-9 ]?");
  const QString floatPattern = QStringLiteral("[-+0-9. ]{0,8}");

  // Basic sheet.
  label(Ctl::ThreeDTypeLab, basic, "Type:");
  t.TypeCB = combo(Ctl::ThreeDTypeCB, basic, kThreeDTypeItems);
  t.SolidCB = check(Ctl::ThreeDSolidCB, basic, "Solid");
  t.PerspectCB = check(Ctl::ThreeDPerspectCB, basic, "Perspectiv.");
  label(Ctl::ThreeDShadingLab, basic, "Shading:");
  t.ShadingCB = combo(Ctl::ThreeDShadingCB, basic, kThreeDShadingItems);
  t.ShadowingLab = label(Ctl::ThreeDShadowingLab, basic, "Shadow:");
  t.ShadowingCB = combo(Ctl::ThreeDShadowingCB, basic, kThreeDShadowingItems);
  t.ShadowingCB->setEditable(true);
  t.ShadowingCB->setInsertPolicy(QComboBox::NoInsert);
  label(Ctl::ThreeDDisplayLab, basic, "Display:");
  t.DisplayCB = combo(Ctl::ThreeDDisplayCB, basic, kThreeDDisplayItems);
  t.BufferLab = label(Ctl::ThreeDBufferLab, basic, "Buffer:");
  t.BufferME = edit(Ctl::ThreeDBufferME, basic, percentPattern);
  t.BufferUD = upDown(Ctl::ThreeDBufferUD, basic, 25, 999);
  label(Ctl::ThreeDSrcDstLab1, basic, "Src/Dst:");
  t.SrcDstME = edit(Ctl::ThreeDSrcDstME, basic, percentPattern);
  t.SrcDstUD = upDown(Ctl::ThreeDSrcDstUD, basic, 25, 999);
  label(Ctl::ThreeDSrcDstLab2, basic, "");
  t.ShadDisplLab1 = label(Ctl::ThreeDShadDisplLab1, basic, "Displ.:");
  t.ShadDisplME = edit(Ctl::ThreeDShadDisplME, basic, digitPattern);
  t.ShadDisplUD = upDown(Ctl::ThreeDShadDisplUD, basic, 0, 9);
  t.ShadDisplLab2 = label(Ctl::ThreeDShadDisplLab2, basic, "px");

  // Surface sheet.
  label(Ctl::ThreeDLightnLab, surface, "Lightness:");
  t.LightnME = edit(Ctl::ThreeDLightnME, surface, percentPattern);
  t.LightnUD = upDown(Ctl::ThreeDLightnUD, surface, 0, 100);
  label(Ctl::ThreeDIntensLab, surface, "Intensity:");
  t.IntensME = edit(Ctl::ThreeDIntensME, surface, percentPattern);
  t.IntensUD = upDown(Ctl::ThreeDIntensUD, surface, 0, 100);
  label(Ctl::ThreeDAmbientLab, surface, "Ambient:");
  t.AmbientME = edit(Ctl::ThreeDAmbientME, surface, percentPattern);
  t.AmbientUD = upDown(Ctl::ThreeDAmbientUD, surface, 0, 100);
  label(Ctl::ThreeDSmoothLab, surface, "Smooth.:");
  t.SmoothME = edit(Ctl::ThreeDSmoothME, surface, digitPattern);
  t.SmoothUD = upDown(Ctl::ThreeDSmoothUD, surface, 1, 7);
  label(Ctl::ThreeDAccuracyLab, surface, "Accuracy:");
  t.AccuracyME = edit(Ctl::ThreeDAccuracyME, surface, digitPattern);
  t.AccuracyUD = upDown(Ctl::ThreeDAccuracyUD, surface, 1, 7);
  label(Ctl::ThreeDMaterialLab, surface, "Material:");
  t.MaterialME = edit(Ctl::ThreeDMaterialME, surface, floatPattern);
  label(Ctl::ThreeDFocusLab, surface, "Focus:");
  t.FocusME = edit(Ctl::ThreeDFocusME, surface, floatPattern);
  label(Ctl::ThreeDReliefLab, surface, "Relief:");
  t.ReliefME = edit(Ctl::ThreeDReliefME, surface, floatPattern);
  label(Ctl::ThreeDLightLab, surface, "Light:");
  label(Ctl::ThreeDLightXLab, surface, "X");
  t.LightXME = edit(Ctl::ThreeDLightXME, surface, floatPattern);
  label(Ctl::ThreeDLightYLab, surface, "Y");
  t.LightYME = edit(Ctl::ThreeDLightYME, surface, floatPattern);
  label(Ctl::ThreeDLightZLab, surface, "Z");
  t.LightZME = edit(Ctl::ThreeDLightZME, surface, floatPattern);
  t.TopologyCB = combo(Ctl::ThreeDTopologyCB, surface, kThreeDTopologyItems);
  t.TopologyCB->hide();  // feeds nothing

  // Colors sheet.
  label(Ctl::ThreeDPaletteLab, colors, "Palette:");
  t.PaletteCB = combo(Ctl::ThreeDPaletteCB, colors, kThreeDPaletteItems);
  t.SymmCB = check(Ctl::ThreeDSymmCB, colors, "Symmetric palette");
  label(Ctl::ThreeDBaseColLab, colors, "Base col.:");
  t.RedLab = label(Ctl::ThreeDRedLab, colors, "R");
  t.RedME = edit(Ctl::ThreeDRedME, colors, QStringLiteral("[0-9 ]{0,3}"));
  t.GreenLab = label(Ctl::ThreeDGreenLab, colors, "G");
  t.GreenME = edit(Ctl::ThreeDGreenME, colors, QStringLiteral("[0-9 ]{0,3}"));
  t.BlueLab = label(Ctl::ThreeDBlueLab, colors, "B");
  t.BlueME = edit(Ctl::ThreeDBlueME, colors, QStringLiteral("[0-9 ]{0,3}"));
  label(Ctl::ThreeDOutsideLab, colors, "Outside:");
  t.OutsideCB = combo(Ctl::ThreeDOutsideCB, colors, kThreeDOutsideItems);
  label(Ctl::ThreeDInsideLab, colors, "Inside:");
  t.InsideCB = combo(Ctl::ThreeDInsideCB, colors, kThreeDInsideItems);
  label(Ctl::ThreeDSolidStyleLab, colors, "Solid:");
  t.SolidStyleCB = combo(Ctl::ThreeDSolidStyleCB, colors, kThreeDSolidStyleItems);
  label(Ctl::ThreeDSurfaceLab, colors, "Surface:");
  t.SurfaceCB = combo(Ctl::ThreeDSurfaceCB, colors, kThreeDSurfaceItems);

  // Handlers: a field is checked when it loses the focus; combos react to the user's choice only.
  const auto onExit = [this](QLineEdit* e, void (TMainForm::*handler)()) {
    connect(e, &QLineEdit::editingFinished, this, [this, handler] { (this->*handler)(); });
  };
  onExit(t.BufferME, &TMainForm::ThreeDBufferMEExit);
  onExit(t.SrcDstME, &TMainForm::ThreeDSrcDstMEExit);
  onExit(t.ShadDisplME, &TMainForm::ThreeDShadDisplMEExit);
  onExit(t.LightnME, &TMainForm::ThreeDLightnMEExit);
  onExit(t.IntensME, &TMainForm::ThreeDIntensMEExit);
  onExit(t.AmbientME, &TMainForm::ThreeDAmbientMEExit);
  onExit(t.SmoothME, &TMainForm::ThreeDSmoothMEExit);
  onExit(t.AccuracyME, &TMainForm::ThreeDAccuracyMEExit);
  onExit(t.RedME, &TMainForm::ThreeDRedMEExit);
  onExit(t.GreenME, &TMainForm::ThreeDGreenMEExit);
  onExit(t.BlueME, &TMainForm::ThreeDBlueMEExit);
  onExit(t.ShadowingCB->lineEdit(), &TMainForm::ThreeDShadowingCBExit);
  t.BufferUD->onClick = [this] { ThreeDBufferUDClick(); };
  t.SrcDstUD->onClick = [this] { ThreeDSrcDstUDClick(); };
  t.ShadDisplUD->onClick = [this] { ThreeDShadDisplUDClick(); };
  t.LightnUD->onClick = [this] { ThreeDLightnUDClick(); };
  t.IntensUD->onClick = [this] { ThreeDIntensUDClick(); };
  t.AmbientUD->onClick = [this] { ThreeDAmbientUDClick(); };
  t.SmoothUD->onClick = [this] { ThreeDSmoothUDClick(); };
  t.AccuracyUD->onClick = [this] { ThreeDAccuracyUDClick(); };
  connect(t.TypeCB, &QComboBox::activated, this, [this] { ThreeDTypeCBChange(); });
  connect(t.ShadingCB, &QComboBox::activated, this, [this] { ThreeDShadingCBChange(); });
  connect(t.DisplayCB, &QComboBox::activated, this, [this] { ThreeDDisplayCBChange(); });
  connect(t.PaletteCB, &QComboBox::activated, this, [this] { ThreeDPaletteCBChange(); });
  // Checking the box from code runs its handler as a click does.
  connect(t.SolidCB, &QCheckBox::toggled, this, [this] { ThreeDSolidCBClick(); });
}

void TMainForm::setThreeDDefaults() {
  ThreeDControls& t = *ThreeD;
  setComboItem(*t.TypeCB, 0);
  t.SolidCB->setChecked(false);
  setComboItem(*t.ShadingCB, 0);
  setComboItem(*t.ShadowingCB, 0);
  setComboItem(*t.DisplayCB, 0);
  ThreeDDisplayCBChange();
  t.BufferME->setText("125%");
  t.BufferUD->setPosition(125);
  t.SrcDstME->setText("125%");
  t.SrcDstUD->setPosition(125);
  t.ShadDisplME->setText("3");
  t.ShadDisplUD->setPosition(3);
  t.PerspectCB->setChecked(true);
  t.LightnME->setText("0%");
  t.LightnUD->setPosition(0);
  t.IntensME->setText("80%");
  t.IntensUD->setPosition(80);
  t.AmbientME->setText("20%");
  t.AmbientUD->setPosition(20);
  t.SmoothME->setText("2");
  t.SmoothUD->setPosition(2);
  t.AccuracyME->setText("2");
  t.AccuracyUD->setPosition(2);
  t.MaterialME->setText("1.0");
  t.FocusME->setText("2.0");
  setComboItem(*t.TopologyCB, 0);
  t.ReliefME->setText("0.125");
  t.LightXME->setText("0.0");
  t.LightYME->setText("1.0");
  t.LightZME->setText("-1.0");
  setComboItem(*t.PaletteCB, 0);
  ThreeDPaletteCBChange();
  for (QLineEdit* e : {t.RedME, t.GreenME, t.BlueME}) e->setText("0");
  setComboItem(*t.OutsideCB, 0);
  setComboItem(*t.InsideCB, 1);
  t.SymmCB->setChecked(true);
  setComboItem(*t.SolidStyleCB, 0);
  setComboItem(*t.SurfaceCB, 1);
}

QString TMainForm::threeDPanelCaption() const { return ThreeD->Panel->text(); }

// ---- Exit checks and up-downs ----

void TMainForm::threeDExitCheck(QLineEdit* edit, UpDown* upDown, const ThreeDCheckRule& rule) {
  bool changed = false;
  const std::int32_t value = ThreeDCheckedValue(rule, edit->text().toStdString(), changed);
  if (changed) {
    edit->setText(numberText(value, rule.percent));
    edit->update();
  }
  if (upDown != nullptr) upDown->setPosition(value);
}

void TMainForm::ThreeDBufferMEExit() { threeDExitCheck(ThreeD->BufferME, ThreeD->BufferUD, kThreeDBufferRule); }
void TMainForm::ThreeDSrcDstMEExit() { threeDExitCheck(ThreeD->SrcDstME, ThreeD->SrcDstUD, kThreeDSrcDstRule); }
void TMainForm::ThreeDShadDisplMEExit() {
  threeDExitCheck(ThreeD->ShadDisplME, ThreeD->ShadDisplUD, kThreeDShadDisplRule);
}
void TMainForm::ThreeDLightnMEExit() { threeDExitCheck(ThreeD->LightnME, ThreeD->LightnUD, kThreeDLightnRule); }
void TMainForm::ThreeDIntensMEExit() { threeDExitCheck(ThreeD->IntensME, ThreeD->IntensUD, kThreeDIntensRule); }
void TMainForm::ThreeDAmbientMEExit() { threeDExitCheck(ThreeD->AmbientME, ThreeD->AmbientUD, kThreeDAmbientRule); }
void TMainForm::ThreeDSmoothMEExit() { threeDExitCheck(ThreeD->SmoothME, ThreeD->SmoothUD, kThreeDSmoothRule); }
void TMainForm::ThreeDAccuracyMEExit() {
  threeDExitCheck(ThreeD->AccuracyME, ThreeD->AccuracyUD, kThreeDAccuracyRule);
}
void TMainForm::ThreeDRedMEExit() { threeDExitCheck(ThreeD->RedME, nullptr, kThreeDColorRule); }
void TMainForm::ThreeDGreenMEExit() { threeDExitCheck(ThreeD->GreenME, nullptr, kThreeDColorRule); }
void TMainForm::ThreeDBlueMEExit() { threeDExitCheck(ThreeD->BlueME, nullptr, kThreeDColorRule); }

void TMainForm::ThreeDShadowingCBExit() {
  QComboBox* combo = ThreeD->ShadowingCB;
  if (combo->currentText() == kThreeDShadowingItems.front()) return;  // "None" stays as it is
  bool changed = false;
  const std::int32_t value = ThreeDCheckedValue(kThreeDShadowingRule, combo->currentText().toStdString(), changed);
  if (changed) {
    combo->setEditText(QString::number(value));
    combo->update();
  }
}

void TMainForm::threeDUpDownClick(QLineEdit* edit, const UpDown* upDown, bool percent) {
  // The position as the 16-bit number the control keeps.
  edit->setText(numberText(static_cast<std::int16_t>(upDown->position()), percent));
  edit->update();
}

void TMainForm::ThreeDBufferUDClick() { threeDUpDownClick(ThreeD->BufferME, ThreeD->BufferUD, true); }
void TMainForm::ThreeDSrcDstUDClick() { threeDUpDownClick(ThreeD->SrcDstME, ThreeD->SrcDstUD, true); }
void TMainForm::ThreeDShadDisplUDClick() { threeDUpDownClick(ThreeD->ShadDisplME, ThreeD->ShadDisplUD, false); }
void TMainForm::ThreeDLightnUDClick() { threeDUpDownClick(ThreeD->LightnME, ThreeD->LightnUD, true); }
void TMainForm::ThreeDIntensUDClick() { threeDUpDownClick(ThreeD->IntensME, ThreeD->IntensUD, true); }
void TMainForm::ThreeDAmbientUDClick() { threeDUpDownClick(ThreeD->AmbientME, ThreeD->AmbientUD, true); }
void TMainForm::ThreeDSmoothUDClick() { threeDUpDownClick(ThreeD->SmoothME, ThreeD->SmoothUD, false); }
void TMainForm::ThreeDAccuracyUDClick() { threeDUpDownClick(ThreeD->AccuracyME, ThreeD->AccuracyUD, false); }

// ---- Interlocks ----

void TMainForm::ThreeDTypeCBChange() {
  ThreeDControls& t = *ThreeD;
  if (t.TypeCB->currentIndex() != kThreeDSphereNorm) return;
  if (t.SolidCB->isChecked() && t.ShadingCB->currentIndex() != 0) {
    information(kSphereNormSolidShadingText);
    setComboItem(*t.TypeCB, 0);
    ThreeDTypeCBChange();
  } else if (t.DisplayCB->currentIndex() == kThreeDBuffered) {
    information(kSphereNormBufferedText);
    setComboItem(*t.DisplayCB, 0);
    ThreeDDisplayCBChange();
  }
}

void TMainForm::ThreeDSolidCBClick() {
  ThreeDControls& t = *ThreeD;
  // Solid cannot be switched off while shading is on; checking it again runs this handler once
  // more, which then changes nothing.
  if (t.ShadingCB->currentIndex() != 0) t.SolidCB->setChecked(true);
  ThreeDTypeCBChange();
}

void TMainForm::ThreeDShadingCBChange() {
  ThreeDControls& t = *ThreeD;
  const bool on = t.ShadingCB->currentIndex() != 0;
  if (on) t.SolidCB->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{t.ShadowingLab, t.ShadowingCB, t.ShadDisplLab1, t.ShadDisplLab2,
                                                    t.ShadDisplME, t.ShadDisplUD})
    w->setEnabled(on);
  ThreeDDisplayCBChange();
}

void TMainForm::ThreeDDisplayCBChange() {
  ThreeDControls& t = *ThreeD;
  if (t.ShadingCB->currentIndex() != 0) setComboItem(*t.DisplayCB, kThreeDBuffered);
  const bool buffered = t.DisplayCB->currentIndex() == kThreeDBuffered;
  for (QWidget* w : std::initializer_list<QWidget*>{t.BufferME, t.BufferUD, t.BufferLab}) w->setEnabled(buffered);
  ThreeDTypeCBChange();
}

void TMainForm::ThreeDPaletteCBChange() {
  ThreeDControls& t = *ThreeD;
  const bool base = t.PaletteCB->currentIndex() == kThreeDBaseColor;
  for (QWidget* w :
       std::initializer_list<QWidget*>{t.RedLab, t.RedME, t.GreenLab, t.GreenME, t.BlueLab, t.BlueME})
    w->setEnabled(base);
}

// ---- Settings kept in the environment file ----

EnvThreeDSettings TMainForm::threeDSettings() const {
  const ThreeDControls& t = *ThreeD;
  const auto item = [](const QComboBox* cb) { return static_cast<std::uint8_t>(std::max(0, cb->currentIndex())); };
  const auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
  const auto flag = [](const QCheckBox* cb) { return static_cast<std::uint8_t>(cb->isChecked() ? 1 : 0); };
  const auto position = [](const UpDown* ud) { return static_cast<std::uint8_t>(ud->position()); };
  EnvThreeDSettings s;
  s.type = item(t.TypeCB);
  s.solid = flag(t.SolidCB);
  s.perspective = flag(t.PerspectCB);
  s.shading = item(t.ShadingCB);
  s.shadowing = t.ShadowingCB->currentText().toStdString();
  s.display = item(t.DisplayCB);
  s.buffer = static_cast<std::int16_t>(t.BufferUD->position());
  s.srcDst = static_cast<std::int16_t>(t.SrcDstUD->position());
  s.shadowDisplacement = position(t.ShadDisplUD);
  s.lightness = position(t.LightnUD);
  s.intensity = position(t.IntensUD);
  s.ambient = position(t.AmbientUD);
  s.smoothness = position(t.SmoothUD);
  s.accuracy = position(t.AccuracyUD);
  s.material = text(t.MaterialME);
  s.focus = text(t.FocusME);
  s.relief = text(t.ReliefME);
  s.lightX = text(t.LightXME);
  s.lightY = text(t.LightYME);
  s.lightZ = text(t.LightZME);
  s.palette = item(t.PaletteCB);
  s.outside = item(t.OutsideCB);
  s.inside = item(t.InsideCB);
  s.solidStyle = item(t.SolidStyleCB);
  s.surface = item(t.SurfaceCB);
  s.red = text(t.RedME);
  s.green = text(t.GreenME);
  s.blue = text(t.BlueME);
  s.symmetric = flag(t.SymmCB);
  return s;
}

void TMainForm::applyThreeDSettings(const EnvThreeDSettings& s) {
  ThreeDControls& t = *ThreeD;
  // A combo would show nothing for an item it does not have: such a value is ignored.
  const auto item = [](QComboBox* cb, std::uint8_t index) {
    if (index < cb->count()) setComboItem(*cb, index);
  };
  // Each text is restored on its own: one that does not fit its field gives the field's default.
  const auto text = [](QLineEdit* e, const std::string& value, const QString& mask, const char* fallback) {
    e->setText(FitsMask(value, mask) ? QString::fromStdString(RemoveBlanks(value)) : QString(fallback));
  };
  item(t.TypeCB, s.type);
  t.SolidCB->setChecked(s.solid != 0);
  t.PerspectCB->setChecked(s.perspective != 0);
  item(t.ShadingCB, s.shading);
  t.ShadowingCB->setEditText(QString::fromStdString(s.shadowing));
  item(t.DisplayCB, s.display);
  t.BufferUD->setPosition(s.buffer);
  t.SrcDstUD->setPosition(s.srcDst);
  t.ShadDisplUD->setPosition(s.shadowDisplacement);
  t.LightnUD->setPosition(s.lightness);
  t.IntensUD->setPosition(s.intensity);
  t.AmbientUD->setPosition(s.ambient);
  t.SmoothUD->setPosition(s.smoothness);
  t.AccuracyUD->setPosition(s.accuracy);
  text(t.MaterialME, s.material, kThreeDMaterialMask, "1.0");
  text(t.FocusME, s.focus, kThreeDFocusMask, "2.0");
  text(t.ReliefME, s.relief, kThreeDReliefMask, "0.125");
  text(t.LightXME, s.lightX, kThreeDLightMask, "0.0");
  text(t.LightYME, s.lightY, kThreeDLightMask, "1.0");
  text(t.LightZME, s.lightZ, kThreeDLightMask, "-1.0");
  item(t.PaletteCB, s.palette);
  item(t.OutsideCB, s.outside);
  item(t.InsideCB, s.inside);
  item(t.SolidStyleCB, s.solidStyle);
  item(t.SurfaceCB, s.surface);
  text(t.RedME, s.red, kThreeDColorMask, "0");
  text(t.GreenME, s.green, kThreeDColorMask, "0");
  text(t.BlueME, s.blue, kThreeDColorMask, "0");
  t.SymmCB->setChecked(s.symmetric != 0);
}

void TMainForm::ThreeDRestoreHandlers() {
  ThreeDBufferUDClick();
  ThreeDSrcDstUDClick();
  ThreeDShadDisplUDClick();
  ThreeDLightnUDClick();
  ThreeDIntensUDClick();
  ThreeDAmbientUDClick();
  ThreeDSmoothUDClick();
  ThreeDAccuracyUDClick();
  ThreeDShadingCBChange();
  ThreeDPaletteCBChange();
}

}  // namespace qv32
