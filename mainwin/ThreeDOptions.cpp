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
#include <cstdlib>

#include "mainwin/OptionCheck.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ThreeDFeature.h"
#include "numerics/NumberText.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// ThreeDTypeCBChange shows this when Sphere Norm meets solid with shading, and the type is then
// set to item 0.
constexpr const char* kSphereNormSolidShadingText =
    "The combination Sphere = `Norm\u00B4 and Solid and Shading is not possible. \n3D-type is changed to "
    "`Plateau\u00B4.";
// ThreeDTypeCBChange shows this when Sphere Norm meets buffered display, and the display combo is
// then set to item 0.
constexpr const char* kSphereNormBufferedText =
    "The combination Sphere = `Norm\u00B4 and Displaying = `Buffered\u00B4 \nis not possible. Displaying is "
    "changed to `Direct\u00B4.";

// Every interlock message goes out as an information message through the platform messages.
void information(const char* text) { platform::messages().show(platform::MessageKind::Information, text); }

// A press on the 3D paint box starts the view.
class ThreeDPBPressFilter final : public QObject {
 public:
  // The filter is parented to the watched widget, so it is deleted with that widget.
  ThreeDPBPressFilter(ThreeDFeature& feature, QWidget* box) : QObject(box), feature_(feature) {}

 protected:
  // Only a button press is taken. It is consumed and handed to ThreeDPBMouseDown with the pressed
  // button and no pump, so the window's own input is used. Every other event goes on to the
  // widget.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    feature_.ThreeDPBMouseDown(static_cast<QMouseEvent*>(event)->button());
    return true;
  }

 private:
  ThreeDFeature& feature_;
};

}  // namespace

// Blanks are removed before matching and the pattern is anchored, so the whole remaining text must
// fit: " 1 .25" is tested as "1.25".
bool FitsMask(const std::string& text, const QString& mask) {
  const QRegularExpression pattern(QRegularExpression::anchoredPattern(mask));
  return pattern.match(QString::fromStdString(RemoveBlanks(text))).hasMatch();
}

// ---- Creation ----

void ThreeDFeature::createSheet(QTabWidget* viewPages, std::uint32_t background) {
  // Document mode draws the view pages' tabs without a frame around the page.
  viewPages->setDocumentMode(true);
  // The sheet is made without a parent, and addTab makes the tab widget its owner.
  auto* sheet = new QWidget();
  viewPages->addTab(sheet, "3D");
  form_.registerControl(Ctl::ThreeDSheet, sheet);
  t_.Sheet = sheet;
  // The caption shows where the box has nothing drawn.
  t_.Panel = new QLabel(kThreeDPanelCaption, sheet);
  t_.Panel->setFrameShape(QFrame::Box);
  t_.Panel->setAlignment(Qt::AlignCenter);
  form_.registerControl(Ctl::ThreeDPanel, t_.Panel);
  // The box shows only while the view runs; otherwise the panel's caption shows where it lies,
  // and a press on the panel is a press on the box.
  t_.PB = new platform::PaintBoxWidget(t_.Panel, background);
  form_.registerControl(Ctl::ThreeDPB, t_.PB);
  t_.PB->hide();
  // Each press filter is parented to the widget it watches, and a press on either widget starts
  // the view.
  t_.PB->installEventFilter(new ThreeDPBPressFilter(*this, t_.PB));
  t_.Panel->installEventFilter(new ThreeDPBPressFilter(*this, t_.Panel));
}

std::uint8_t ThreeDFeature::storedOptionsPage() const { return storedPage(*t_.OptsPC); }

void ThreeDFeature::showStoredOptionsPage(std::uint8_t page) { showStoredPage(*t_.OptsPC, page); }

// The compact window gets the full word and the other sizes get the short one.
void ThreeDFeature::setCompactCaptions(bool compact) {
  // Also called for a window whose creation stopped before the options were made.
  if (t_.PerspectCB != nullptr) t_.PerspectCB->setText(compact ? "Perspective" : "Perspectiv.");
}

// Only the box's surface is filled; the panel's caption stays as it is.
void ThreeDFeature::clearBox(std::uint32_t color) {
  platform::PaintBox& surface = t_.PB->paintBox();
  surface.fillRect({0, 0, surface.width(), surface.height()}, color);
  t_.PB->update();
}

namespace {

// A percent field takes up to three digits or blanks and an optional trailing percent sign, as in
// "125%" or "80". A digit field takes one digit or blank. FitsMask drops blanks before matching.
const QString kPercentPattern = QStringLiteral("[0-9 ]{0,3}%?");
const QString kDigitPattern = QStringLiteral("[0-9 ]?");
// A comma gets in as well: the view tells a user used to decimal commas to write a point, where a
// dropped comma would have turned "0,5" into 5 without a word.
const QString kFloatPattern = QStringLiteral("[-+0-9., ]{0,8}");

// Makes the option widgets and registers them with the form under their names.
struct OptionMaker {
  // The form that every made widget is registered with, so form.control() can find the widget
  // later by its Ctl id.
  TMainForm& form;

  QLabel* label(Ctl c, QWidget* parent, const QString& text) const {
    auto* lab = new QLabel(text, parent);
    form.registerControl(c, lab);
    return lab;
  }
  QComboBox* combo(Ctl c, QWidget* parent, const QStringList& items) const {
    auto* cb = new QComboBox(parent);
    cb->addItems(items);
    form.registerControl(c, cb);
    return cb;
  }
  QCheckBox* check(Ctl c, QWidget* parent, const QString& text) const {
    auto* cb = new QCheckBox(text, parent);
    form.registerControl(c, cb);
    return cb;
  }
  QLineEdit* edit(Ctl c, QWidget* parent, const QString& pattern) const {
    QLineEdit* e = makeMaskEdit(parent, {}, pattern);
    form.registerControl(c, e);
    return e;
  }
  // The range bounds the positions the up-down can hold, for example 25 to 999 for the buffer.
  UpDown* upDown(Ctl c, QWidget* parent, int minimum, int maximum) const {
    auto* ud = new UpDown(parent, {}, minimum, maximum);
    form.registerControl(c, ud);
    return ud;
  }
};

// Widgets whose enabled state the interlocks change are kept in t. Plain captions are only
// registered.
void createBasicPage(ThreeDControls& t, const OptionMaker& make, QWidget* basic) {
  make.label(Ctl::ThreeDTypeLab, basic, "Type:");
  t.TypeCB = make.combo(Ctl::ThreeDTypeCB, basic, kThreeDTypeItems);
  t.SolidCB = make.check(Ctl::ThreeDSolidCB, basic, "Solid");
  t.PerspectCB = make.check(Ctl::ThreeDPerspectCB, basic, "Perspectiv.");
  make.label(Ctl::ThreeDShadingLab, basic, "Shading:");
  t.ShadingCB = make.combo(Ctl::ThreeDShadingCB, basic, kThreeDShadingItems);
  t.ShadowingLab = make.label(Ctl::ThreeDShadowingLab, basic, "Shadow:");
  t.ShadowingCB = make.combo(Ctl::ThreeDShadowingCB, basic, kThreeDShadowingItems);
  // The shadow combo can be typed in, but NoInsert keeps typed text out of the item list.
  // ThreeDShadowingCBExit checks that text instead.
  t.ShadowingCB->setEditable(true);
  t.ShadowingCB->setInsertPolicy(QComboBox::NoInsert);
  make.label(Ctl::ThreeDDisplayLab, basic, "Display:");
  t.DisplayCB = make.combo(Ctl::ThreeDDisplayCB, basic, kThreeDDisplayItems);
  t.BufferLab = make.label(Ctl::ThreeDBufferLab, basic, "Buffer:");
  t.BufferME = make.edit(Ctl::ThreeDBufferME, basic, kPercentPattern);
  // Buffer and source/destination share the range of 25 to 999 percent; shadow displacement takes
  // 0 to 9 pixels.
  t.BufferUD = make.upDown(Ctl::ThreeDBufferUD, basic, 25, 999);
  make.label(Ctl::ThreeDSrcDstLab1, basic, "Src/Dst:");
  t.SrcDstME = make.edit(Ctl::ThreeDSrcDstME, basic, kPercentPattern);
  t.SrcDstUD = make.upDown(Ctl::ThreeDSrcDstUD, basic, 25, 999);
  // A second source/destination caption, made with empty text.
  make.label(Ctl::ThreeDSrcDstLab2, basic, "");
  t.ShadDisplLab1 = make.label(Ctl::ThreeDShadDisplLab1, basic, "Displ.:");
  t.ShadDisplME = make.edit(Ctl::ThreeDShadDisplME, basic, kDigitPattern);
  t.ShadDisplUD = make.upDown(Ctl::ThreeDShadDisplUD, basic, 0, 9);
  t.ShadDisplLab2 = make.label(Ctl::ThreeDShadDisplLab2, basic, "px");

}

// The percent levels run from 0 to 100 and smoothness and accuracy from 1 to 7. Material, focus,
// relief and light take free decimals through the float pattern and have no up-down.
void createSurfacePage(ThreeDControls& t, const OptionMaker& make, QWidget* surface) {
  make.label(Ctl::ThreeDLightnLab, surface, "Lightness:");
  t.LightnME = make.edit(Ctl::ThreeDLightnME, surface, kPercentPattern);
  t.LightnUD = make.upDown(Ctl::ThreeDLightnUD, surface, 0, 100);
  make.label(Ctl::ThreeDIntensLab, surface, "Intensity:");
  t.IntensME = make.edit(Ctl::ThreeDIntensME, surface, kPercentPattern);
  t.IntensUD = make.upDown(Ctl::ThreeDIntensUD, surface, 0, 100);
  make.label(Ctl::ThreeDAmbientLab, surface, "Ambient:");
  t.AmbientME = make.edit(Ctl::ThreeDAmbientME, surface, kPercentPattern);
  t.AmbientUD = make.upDown(Ctl::ThreeDAmbientUD, surface, 0, 100);
  make.label(Ctl::ThreeDSmoothLab, surface, "Smooth.:");
  t.SmoothME = make.edit(Ctl::ThreeDSmoothME, surface, kDigitPattern);
  t.SmoothUD = make.upDown(Ctl::ThreeDSmoothUD, surface, 1, 7);
  make.label(Ctl::ThreeDAccuracyLab, surface, "Accuracy:");
  t.AccuracyME = make.edit(Ctl::ThreeDAccuracyME, surface, kDigitPattern);
  t.AccuracyUD = make.upDown(Ctl::ThreeDAccuracyUD, surface, 1, 7);
  make.label(Ctl::ThreeDMaterialLab, surface, "Material:");
  t.MaterialME = make.edit(Ctl::ThreeDMaterialME, surface, kFloatPattern);
  make.label(Ctl::ThreeDFocusLab, surface, "Focus:");
  t.FocusME = make.edit(Ctl::ThreeDFocusME, surface, kFloatPattern);
  make.label(Ctl::ThreeDReliefLab, surface, "Relief:");
  t.ReliefME = make.edit(Ctl::ThreeDReliefME, surface, kFloatPattern);
  make.label(Ctl::ThreeDLightLab, surface, "Light:");
  make.label(Ctl::ThreeDLightXLab, surface, "X");
  t.LightXME = make.edit(Ctl::ThreeDLightXME, surface, kFloatPattern);
  make.label(Ctl::ThreeDLightYLab, surface, "Y");
  t.LightYME = make.edit(Ctl::ThreeDLightYME, surface, kFloatPattern);
  make.label(Ctl::ThreeDLightZLab, surface, "Z");
  t.LightZME = make.edit(Ctl::ThreeDLightZME, surface, kFloatPattern);
  t.TopologyCB = make.combo(Ctl::ThreeDTopologyCB, surface, kThreeDTopologyItems);
  t.TopologyCB->hide();  // feeds nothing
}

// The colour edits take up to three digits without a percent sign and have no up-down. Their
// labels are kept so that the palette handler can grey them together with the edits.
void createColorsPage(ThreeDControls& t, const OptionMaker& make, QWidget* colors) {
  make.label(Ctl::ThreeDPaletteLab, colors, "Palette:");
  t.PaletteCB = make.combo(Ctl::ThreeDPaletteCB, colors, kThreeDPaletteItems);
  t.SymmCB = make.check(Ctl::ThreeDSymmCB, colors, "Symmetric palette");
  make.label(Ctl::ThreeDBaseColLab, colors, "Base col.:");
  t.RedLab = make.label(Ctl::ThreeDRedLab, colors, "R");
  t.RedME = make.edit(Ctl::ThreeDRedME, colors, QStringLiteral("[0-9 ]{0,3}"));
  t.GreenLab = make.label(Ctl::ThreeDGreenLab, colors, "G");
  t.GreenME = make.edit(Ctl::ThreeDGreenME, colors, QStringLiteral("[0-9 ]{0,3}"));
  t.BlueLab = make.label(Ctl::ThreeDBlueLab, colors, "B");
  t.BlueME = make.edit(Ctl::ThreeDBlueME, colors, QStringLiteral("[0-9 ]{0,3}"));
  make.label(Ctl::ThreeDOutsideLab, colors, "Outside:");
  t.OutsideCB = make.combo(Ctl::ThreeDOutsideCB, colors, kThreeDOutsideItems);
  make.label(Ctl::ThreeDInsideLab, colors, "Inside:");
  t.InsideCB = make.combo(Ctl::ThreeDInsideCB, colors, kThreeDInsideItems);
  make.label(Ctl::ThreeDSolidStyleLab, colors, "Solid:");
  t.SolidStyleCB = make.combo(Ctl::ThreeDSolidStyleCB, colors, kThreeDSolidStyleItems);
  make.label(Ctl::ThreeDSurfaceLab, colors, "Surface:");
  t.SurfaceCB = make.combo(Ctl::ThreeDSurfaceCB, colors, kThreeDSurfaceItems);
}

}  // namespace

// The three tabs come in the order Basic, Surface, Colors, followed by the widgets on them. The
// handlers are connected last because connectOptions dereferences every widget.
void ThreeDFeature::createOptions(QWidget* viewsSheet) {
  ThreeDControls& t = t_;
  t.OptsPC = new QTabWidget(viewsSheet);
  form_.registerControl(Ctl::ThreeDOptsPC, t.OptsPC);
  t.OptsPC->setDocumentMode(true);
  // Each page is made without a parent, is owned by the tab widget once added, and is then
  // registered under its Ctl id.
  const auto page = [this, &t](Ctl c, const QString& caption) {
    auto* sheet = new QWidget();
    t.OptsPC->addTab(sheet, caption);
    form_.registerControl(c, sheet);
    return sheet;
  };
  QWidget* basic = page(Ctl::ThreeDBasicTS, "Basic");
  QWidget* surface = page(Ctl::ThreeDSurfaceTS, "Surface");
  QWidget* colors = page(Ctl::ThreeDColorsTS, "Colors");

  const OptionMaker make{form_};
  createBasicPage(t, make, basic);
  createSurfacePage(t, make, surface);
  createColorsPage(t, make, colors);
  connectOptions();
}

void ThreeDFeature::connectOptions() {
  ThreeDControls& t = t_;
  // Handlers: a field is checked when it loses the focus; combos react to the user's choice only.
  const auto onExit = [this](QLineEdit* e, void (ThreeDFeature::*handler)()) {
    QObject::connect(e, &QLineEdit::editingFinished, &form_, [this, handler] { (this->*handler)(); });
  };
  onExit(t.BufferME, &ThreeDFeature::ThreeDBufferMEExit);
  onExit(t.SrcDstME, &ThreeDFeature::ThreeDSrcDstMEExit);
  onExit(t.ShadDisplME, &ThreeDFeature::ThreeDShadDisplMEExit);
  onExit(t.LightnME, &ThreeDFeature::ThreeDLightnMEExit);
  onExit(t.IntensME, &ThreeDFeature::ThreeDIntensMEExit);
  onExit(t.AmbientME, &ThreeDFeature::ThreeDAmbientMEExit);
  onExit(t.SmoothME, &ThreeDFeature::ThreeDSmoothMEExit);
  onExit(t.AccuracyME, &ThreeDFeature::ThreeDAccuracyMEExit);
  onExit(t.RedME, &ThreeDFeature::ThreeDRedMEExit);
  onExit(t.GreenME, &ThreeDFeature::ThreeDGreenMEExit);
  onExit(t.BlueME, &ThreeDFeature::ThreeDBlueMEExit);
  // lineEdit() exists only for an editable combo, which createBasicPage made ShadowingCB. Its edit
  // is checked like the other fields.
  onExit(t.ShadowingCB->lineEdit(), &ThreeDFeature::ThreeDShadowingCBExit);
  // The up-downs take a plain callback rather than a signal.
  t.BufferUD->onClick = [this] { ThreeDBufferUDClick(); };
  t.SrcDstUD->onClick = [this] { ThreeDSrcDstUDClick(); };
  t.ShadDisplUD->onClick = [this] { ThreeDShadDisplUDClick(); };
  t.LightnUD->onClick = [this] { ThreeDLightnUDClick(); };
  t.IntensUD->onClick = [this] { ThreeDIntensUDClick(); };
  t.AmbientUD->onClick = [this] { ThreeDAmbientUDClick(); };
  t.SmoothUD->onClick = [this] { ThreeDSmoothUDClick(); };
  t.AccuracyUD->onClick = [this] { ThreeDAccuracyUDClick(); };
  // Code that sets one of these combos must run the handler itself, as setDefaults and the
  // interlocks do.
  QObject::connect(t.TypeCB, &QComboBox::activated, &form_, [this] { ThreeDTypeCBChange(); });
  QObject::connect(t.ShadingCB, &QComboBox::activated, &form_, [this] { ThreeDShadingCBChange(); });
  QObject::connect(t.DisplayCB, &QComboBox::activated, &form_, [this] { ThreeDDisplayCBChange(); });
  QObject::connect(t.PaletteCB, &QComboBox::activated, &form_, [this] { ThreeDPaletteCBChange(); });
  // Checking the box from code runs its handler as a click does.
  QObject::connect(t.SolidCB, &QCheckBox::toggled, &form_, [this] { ThreeDSolidCBClick(); });
}

// Each edit gets its text and its up-down the same position, so the pair starts out agreeing. Of
// the combo handlers only the display and palette ones run here.
void ThreeDFeature::setDefaults() {
  ThreeDControls& t = t_;
  setComboItem(*t.TypeCB, 0);
  // Unchecking a checked solid box emits toggled and runs ThreeDSolidCBClick; a box that is
  // already unchecked emits nothing.
  t.SolidCB->setChecked(false);
  setComboItem(*t.ShadingCB, 0);
  setComboItem(*t.ShadowingCB, 0);
  setComboItem(*t.DisplayCB, 0);
  // The handler runs after shading and display are set, so the buffer controls' enabled state
  // follows item 0 of both.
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
  // The handler runs after the palette item is set, and it greys the R, G and B fields unless item
  // 0 is the base colour item.
  ThreeDPaletteCBChange();
  for (QLineEdit* e : {t.RedME, t.GreenME, t.BlueME}) e->setText("0");
  setComboItem(*t.OutsideCB, 0);
  setComboItem(*t.InsideCB, 1);
  t.SymmCB->setChecked(true);
  setComboItem(*t.SolidStyleCB, 0);
  setComboItem(*t.SurfaceCB, 1);
}

QString ThreeDFeature::threeDPanelCaption() const { return t_.Panel->text(); }

// ---- Exit checks and up-downs ----

namespace {
// One rewrite policy serves all the 3D field checks.
constexpr OptionRewrite kThreeDRewrite = OptionRewrite::WhenNotReadBackAsValue;
}  // namespace

// Each exit check hands the edit, its up-down and a range rule to CheckOptionEdit. Buffer and
// source/destination share the ratio rule, the three levels share the percent rule, and smoothness
// and accuracy share one rule.
void ThreeDFeature::ThreeDBufferMEExit() {
  CheckOptionEdit(*t_.BufferME, t_.BufferUD, kRatioPercentRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDSrcDstMEExit() {
  CheckOptionEdit(*t_.SrcDstME, t_.SrcDstUD, kRatioPercentRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDShadDisplMEExit() {
  CheckOptionEdit(*t_.ShadDisplME, t_.ShadDisplUD, kShadDisplRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDLightnMEExit() {
  CheckOptionEdit(*t_.LightnME, t_.LightnUD, kLevelPercentRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDIntensMEExit() {
  CheckOptionEdit(*t_.IntensME, t_.IntensUD, kLevelPercentRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDAmbientMEExit() {
  CheckOptionEdit(*t_.AmbientME, t_.AmbientUD, kLevelPercentRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDSmoothMEExit() {
  CheckOptionEdit(*t_.SmoothME, t_.SmoothUD, kSmoothAccuracyRule, kThreeDRewrite);
}
void ThreeDFeature::ThreeDAccuracyMEExit() {
  CheckOptionEdit(*t_.AccuracyME, t_.AccuracyUD, kSmoothAccuracyRule, kThreeDRewrite);
}
// The colour fields have no up-down, so nullptr is passed.
void ThreeDFeature::ThreeDRedMEExit() { CheckOptionEdit(*t_.RedME, nullptr, kColorRule, kThreeDRewrite); }
void ThreeDFeature::ThreeDGreenMEExit() { CheckOptionEdit(*t_.GreenME, nullptr, kColorRule, kThreeDRewrite); }
void ThreeDFeature::ThreeDBlueMEExit() { CheckOptionEdit(*t_.BlueME, nullptr, kColorRule, kThreeDRewrite); }
// The typed text of the shadow combo is checked with the shadowing rule.
void ThreeDFeature::ThreeDShadowingCBExit() {
  CheckOptionCombo(*t_.ShadowingCB, kShadowingRule, kThreeDRewrite);
}

// The flag is true exactly for the fields whose pattern allows a percent sign. It is false for the
// digit fields: shadow displacement, smoothness and accuracy.
void ThreeDFeature::ThreeDBufferUDClick() { ShowUpDownPosition(*t_.BufferME, *t_.BufferUD, true); }
void ThreeDFeature::ThreeDSrcDstUDClick() { ShowUpDownPosition(*t_.SrcDstME, *t_.SrcDstUD, true); }
void ThreeDFeature::ThreeDShadDisplUDClick() { ShowUpDownPosition(*t_.ShadDisplME, *t_.ShadDisplUD, false); }
void ThreeDFeature::ThreeDLightnUDClick() { ShowUpDownPosition(*t_.LightnME, *t_.LightnUD, true); }
void ThreeDFeature::ThreeDIntensUDClick() { ShowUpDownPosition(*t_.IntensME, *t_.IntensUD, true); }
void ThreeDFeature::ThreeDAmbientUDClick() { ShowUpDownPosition(*t_.AmbientME, *t_.AmbientUD, true); }
void ThreeDFeature::ThreeDSmoothUDClick() { ShowUpDownPosition(*t_.SmoothME, *t_.SmoothUD, false); }
void ThreeDFeature::ThreeDAccuracyUDClick() { ShowUpDownPosition(*t_.AccuracyME, *t_.AccuracyUD, false); }

// ---- Interlocks ----

void ThreeDFeature::ThreeDTypeCBChange() {
  ThreeDControls& t = t_;
  // Only Sphere Norm has conflicts to resolve. The two checks exclude each other, so one call
  // reports at most one conflict before it recurses.
  if (t.TypeCB->currentIndex() != kThreeDSphereNorm) return;
  // Solid with shading wins over Sphere Norm: after the message the type goes to item 0, and the
  // check runs again for that item.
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

void ThreeDFeature::ThreeDSolidCBClick() {
  ThreeDControls& t = t_;
  // Solid cannot be switched off while shading is on; checking it again runs this handler once
  // more, which then changes nothing.
  if (t.ShadingCB->currentIndex() != 0) t.SolidCB->setChecked(true);
  // Switching solid on or off can start or end the Sphere Norm conflict with shading, so the type
  // is checked again.
  ThreeDTypeCBChange();
}

void ThreeDFeature::ThreeDShadingCBChange() {
  ThreeDControls& t = t_;
  // Shading on forces solid. setChecked emits toggled only if solid was off, and then
  // ThreeDSolidCBClick runs. The shadow controls are usable only with shading.
  const bool on = t.ShadingCB->currentIndex() != 0;
  if (on) t.SolidCB->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{t.ShadowingLab, t.ShadowingCB, t.ShadDisplLab1, t.ShadDisplLab2,
                                                    t.ShadDisplME, t.ShadDisplUD})
    w->setEnabled(on);
  // The display handler forces buffered display for shading and then checks the type. Example:
  // choosing shading while Sphere Norm is selected and solid is off checks solid, whose handler
  // already shows the solid-shading message and resets the type; the display then becomes
  // buffered.
  ThreeDDisplayCBChange();
}

void ThreeDFeature::ThreeDDisplayCBChange() {
  ThreeDControls& t = t_;
  // While shading is on the display stays buffered, whatever the user chose.
  if (t.ShadingCB->currentIndex() != 0) setComboItem(*t.DisplayCB, kThreeDBuffered);
  const bool buffered = t.DisplayCB->currentIndex() == kThreeDBuffered;
  // The buffer size matters only to buffered display, so its controls are greyed otherwise.
  for (QWidget* w : std::initializer_list<QWidget*>{t.BufferME, t.BufferUD, t.BufferLab}) w->setEnabled(buffered);
  ThreeDTypeCBChange();
}

void ThreeDFeature::ThreeDPaletteCBChange() {
  ThreeDControls& t = t_;
  // The R, G and B fields and their captions are usable only with the base colour palette.
  const bool base = t.PaletteCB->currentIndex() == kThreeDBaseColor;
  for (QWidget* w :
       std::initializer_list<QWidget*>{t.RedLab, t.RedME, t.GreenLab, t.GreenME, t.BlueLab, t.BlueME})
    w->setEnabled(base);
}

// ---- Settings kept in the environment file ----

EnvThreeDSettings ThreeDFeature::threeDSettings() const {
  const ThreeDControls& t = t_;
  // An empty combo answers -1, which is stored as item 0.
  const auto item = [](const QComboBox* cb) { return static_cast<std::uint8_t>(std::max(0, cb->currentIndex())); };
  const auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
  const auto flag = [](const QCheckBox* cb) { return static_cast<std::uint8_t>(cb->isChecked() ? 1 : 0); };
  // Up-down positions fit a byte for the ranges 0..100, 1..7 and 0..9. Buffer and
  // source/destination go up to 999, so they are stored as 16-bit values instead.
  const auto position = [](const UpDown* ud) { return static_cast<std::uint8_t>(ud->position()); };
  EnvThreeDSettings s;
  s.type = item(t.TypeCB);
  s.solid = flag(t.SolidCB);
  s.perspective = flag(t.PerspectCB);
  s.shading = item(t.ShadingCB);
  // The shadowing value is stored as the combo's text, because the user may type it.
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
  // Decimal fields are stored as their text, blanks included; applyThreeDSettings strips the
  // blanks when it restores them.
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

void ThreeDFeature::applyThreeDSettings(const EnvThreeDSettings& s) {
  ThreeDControls& t = t_;
  // A combo would show nothing for an item it does not have: such a value is ignored.
  const auto item = [](QComboBox* cb, std::uint8_t index) {
    // The index is unsigned, so only a value that is too large can miss the combo's items.
    if (index < cb->count()) setComboItem(*cb, index);
  };
  // Each text is restored on its own: one that does not fit its field gives the field's default.
  const auto text = [](QLineEdit* e, const std::string& value, const QString& mask, const char* fallback) {
    // Each fallback is the text setDefaults gives the field, such as "0.125" for relief and "-1.0"
    // for light Z.
    e->setText(FitsMask(value, mask) ? QString::fromStdString(RemoveBlanks(value)) : QString(fallback));
  };
  item(t.TypeCB, s.type);
  t.SolidCB->setChecked(s.solid != 0);
  t.PerspectCB->setChecked(s.perspective != 0);
  item(t.ShadingCB, s.shading);
  // The shadowing text is put in unchecked; the combo's exit check runs only when the user leaves
  // the combo.
  t.ShadowingCB->setEditText(QString::fromStdString(s.shadowing));
  item(t.DisplayCB, s.display);
  // Only up-down positions are set here; their edits get the text later, when
  // ThreeDRestoreHandlers runs the up-down handlers.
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

void ThreeDFeature::ThreeDRestoreHandlers() {
  // The up-down handlers first copy the restored positions into their edits.
  ThreeDBufferUDClick();
  ThreeDSrcDstUDClick();
  ThreeDShadDisplUDClick();
  ThreeDLightnUDClick();
  ThreeDIntensUDClick();
  ThreeDAmbientUDClick();
  ThreeDSmoothUDClick();
  ThreeDAccuracyUDClick();
  // The shading handler then runs the whole chain through solid, display and type, which may show
  // an interlock message for a stored combination that conflicts. After it, the palette handler
  // greys or frees the colour fields.
  ThreeDShadingCBChange();
  ThreeDPaletteCBChange();
}

}  // namespace qv32
