// The option controls of 4D mode: their creation and start values, the checks that run when an
// edit is left, the up-down arrows, the magnification, the palette interlock, their place in the
// environment file and the quaternion box filled from a loaded quaternion fractal.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QValidator>
#include <algorithm>
#include <cstdlib>

#include "mainwin/FourD.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/OptionCheck.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "numerics/NumberText.h"
#include "numerics/Utilities.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

QString qstr(const std::string& s) { return QString::fromStdString(s); }

// Runs `handler` when the edit loses the focus.
class ExitFilter final : public QObject {
 public:
  // The edit is the filter's parent, so the filter is deleted with it.
  ExitFilter(QWidget* control, std::function<void()> handler) : QObject(control), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) handler_();
    // Returning false lets the focus-out reach the edit as well.
    return false;
  }

 private:
  std::function<void()> handler_;
};

void onExit(QWidget* control, std::function<void()> handler) {
  control->installEventFilter(new ExitFilter(control, std::move(handler)));
}

// The integer of a trimmed text, or nothing.
std::optional<std::int32_t> plainInt(const QString& text) {
  bool ok = false;
  // The text is trimmed before parsing: " 12 " gives 12, while "12x" or an empty text give
  // nothing.
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<std::int32_t>(v) : std::nullopt;
}

bool fitsMask(const QLineEdit* edit, const QString& text) {
  const QValidator* v = edit->validator();
  // An edit without a mask accepts every text.
  if (v == nullptr) return true;
  QString copy = text;
  int pos = 0;
  // Only a fully acceptable text counts; an intermediate one, such as an unfinished entry, is
  // refused.
  return v->validate(copy, pos) == QValidator::Acceptable;
}

void restoreText(QLineEdit* edit, const std::string& stored, const char* fallback) {
  const QString t = qstr(stored);
  // A stored text that does not fit the edit's mask is replaced by the fallback.
  edit->setText(fitsMask(edit, t) ? t : QString::fromLatin1(fallback));
}

void selectItem(QComboBox* combo, std::uint8_t item) {
  // An index beyond the list leaves the combo as it is.
  if (item < combo->count()) setComboItem(*combo, item);
}

// No selection (-1) is stored as 0.
std::uint8_t itemOf(const QComboBox* combo) { return static_cast<std::uint8_t>(std::max(0, combo->currentIndex())); }


}  // namespace

namespace {

// The option widgets are placed by hand; each maker names a control and sets its place.
QLabel* lab(QWidget* parent, const QString& caption, int x, int y, int w) {
  auto* l = new QLabel(caption, parent);
  l->setGeometry(x, y, w, 18);
  return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& pattern, int x, int y, int w) {
  QLineEdit* e = makeMaskEdit(parent, name, pattern);
  e->setGeometry(x, y, w, 20);
  return e;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  c->setGeometry(x, y, w, 22);
  return c;
}

UpDown* upDown(QWidget* parent, const char* name, QLineEdit* buddy, std::int32_t min, std::int32_t max,
               std::int32_t position) {
  // The arrows sit right against the buddy's right edge, 14 px wide and as tall as it: a buddy
  // from x 66 and 50 wide has right() 115, so the arrows start at 116.
  auto* ud = new UpDown(parent, name, min, max);
  ud->setPosition(position);
  const QRect g = buddy->geometry();
  ud->setGeometry(g.right() + 1, g.top(), 14, g.height());
  return ud;
}

// Two columns of caption and control per sheet, on rows kRowPitch apart. The smallest window size
// leaves the pages about 112 pixels: there the rows are kCompactRowPitch apart, no control is
// taller than that, and the Perspective check (the sixth row) goes beside the quaternion box.
constexpr int kFirstRowY = 4;
constexpr int kRowPitch = 24;
constexpr int kCompactRowPitch = 21;
constexpr QPoint kCompactPerspectivePlace{146, 249};  // below "Magnification:", above the box's caption

// Rows use the normal pitch here; placeSheetRows moves them for compact pages. at(1, 2) is (138,
// 52).
QPoint at(int column, int row) { return QPoint(4 + column * 134, kFirstRowY + row * kRowPitch); }

// The caption is 62 px wide and sits 2 px low; the control goes 62 px to its right, so column 1,
// row 1 puts the caption at (138, 30) and the control at (200, 28).
QPoint captioned(QWidget* parent, const QString& caption, int column, int row) {
  const QPoint a = at(column, row);
  lab(parent, caption, a.x(), a.y() + 2, 62);
  return QPoint(a.x() + 62, a.y());
}

// Two captions stacked beside the edit, as the column is too narrow for one line.
QPoint captioned2(QWidget* parent, const QString& first, const QString& second, int column, int row) {
  const QPoint a = at(column, row);
  // The two 13-px captions start 3 px above and 9 px below the row's top, straddling the edit.
  lab(parent, first, a.x(), a.y() - 3, 62)->setFixedHeight(13);
  lab(parent, second, a.x(), a.y() + 9, 62)->setFixedHeight(13);
  return QPoint(a.x() + 62, a.y());
}

void createBasicSheet(QuatPanelState& q, QWidget* basic) {
  QPoint c = captioned(basic, "4D-type:", 0, 0);
  // Left empty; setQuatDefaults fills it from the fractal type names.
  q.typeCB = combo(basic, "QuatTypeCB", {}, c.x(), c.y(), 200);
  q.typeRG = new RadioGroup(basic, "QuatTypeRG");
  q.typeRG->setTitle("4D mode");
  q.typeRG->setItems({"Mandel", "Julia"});
  q.typeRG->setColumns(2);
  // The group is placed by hand at y 28, so placeSheetRows counts it as row 1 and keeps its 40-px
  // height.
  q.typeRG->setGeometry(4, 28, 130, 40);
  c = captioned(basic, "Limit:", 1, 1);
  q.limit = edit(basic, "QuatLimitME", {}, c.x(), c.y(), 66);
  c = captioned(basic, "Iterations:", 1, 2);
  q.iter = edit(basic, "QuatIterME", "[0-9 ]{0,6}", c.x(), c.y(), 66);
  c = captioned(basic, "Shading:", 0, 3);
  q.shadingCB = combo(basic, "QuatShadingCB", {"Simple", "Normal"}, c.x(), c.y(), 66);
  c = captioned(basic, "Shadow.:", 1, 3);
  // None and 10% to 90%; the combo is editable, and other typed values are checked on exit by
  // CheckOptionCombo.
  q.shadowingCB = combo(basic, "QuatShadowingCB", {"None"}, c.x(), c.y(), 66);
  for (int percent = 10; percent <= 90; percent += 10) q.shadowingCB->addItem(QString::number(percent) + "%");
  q.shadowingCB->setEditable(true);
  c = captioned2(basic, "Src. to", "dest. %:", 0, 4);
  q.srcDst = edit(basic, "QuatSrcDstME", "[0-9 ]{0,3}%?", c.x(), c.y(), 50);
  // Source to destination runs from 25 to 999, starting at 125.
  q.srcDstUD = upDown(basic, "QuatSrcDstUD", q.srcDst, 25, 999, 125);
  c = captioned2(basic, "Shadow", "displacem.:", 1, 4);
  q.shadDispl = edit(basic, "QuatShadDisplME", "[0-9 ]?", c.x(), c.y(), 50);
  q.shadDisplUD = upDown(basic, "QuatShadDisplUD", q.shadDispl, 0, 9, 3);
  q.perspectCB = new QCheckBox("Perspective", basic);
  q.perspectCB->setObjectName("QuatPerspectCB");
  // Row 5 lies at y 124, below a compact page, which is why placeSheetRows moves this box beside
  // the quaternion box there.
  q.perspectCB->move(at(0, 5));
}

void createSurfaceSheet(QuatPanelState& q, QWidget* surface) {
  QPoint c;
  c = captioned(surface, "Lightness:", 0, 0);
  q.lightness = edit(surface, "QuatLightnessME", "[0-9 ]{0,3}%?", c.x(), c.y(), 50);
  q.lightnessUD = upDown(surface, "QuatLightnessUD", q.lightness, 0, 100, 0);
  c = captioned(surface, "Intensity:", 1, 0);
  q.intensity = edit(surface, "QuatIntensityME", "[0-9 ]{0,3}%?", c.x(), c.y(), 50);
  q.intensityUD = upDown(surface, "QuatIntensityUD", q.intensity, 0, 100, 80);
  c = captioned(surface, "Ambient:", 0, 1);
  q.ambient = edit(surface, "QuatAmbientME", "[0-9 ]{0,3}%?", c.x(), c.y(), 50);
  q.ambientUD = upDown(surface, "QuatAmbientUD", q.ambient, 0, 100, 20);
  c = captioned(surface, "Smooth.:", 1, 1);
  q.smoothness = edit(surface, "QuatSmoothnessME", "[0-9 ]?", c.x(), c.y(), 50);
  q.smoothnessUD = upDown(surface, "QuatSmoothnessUD", q.smoothness, 1, 7, 2);
  c = captioned(surface, "Material:", 0, 2);
  q.material = edit(surface, "QuatMaterialME", "[0-9 ]?[.,]?[0-9 ]{0,2}", c.x(), c.y(), 50);
  c = captioned(surface, "Accuracy:", 1, 2);
  q.accuracy = edit(surface, "QuatAccuracyME", "[0-9 ]?", c.x(), c.y(), 50);
  q.accuracyUD = upDown(surface, "QuatAccuracyUD", q.accuracy, 1, 7, 2);
  c = captioned(surface, "Focus.:", 0, 3);
  q.focussing = edit(surface, "QuatFocussingME", "[0-9 ]{0,3}[.,]?[0-9 ]?", c.x(), c.y(), 50);
  c = captioned(surface, "Surface:", 1, 3);
  q.surfaceCB = combo(surface, "QuatSurfaceCB", {"Dull", "Bright", "Shiny"}, c.x(), c.y(), 66);
  // y 100 is row 4 at the normal pitch, so placeSheetRows moves the Light row with the others.
  lab(surface, "Light:", 4, 102, 40);
  // The decimal masks take a comma too: the view tells a user used to decimal commas to write a
  // point, where a dropped comma would have turned "0,5" into 5 without a word.
  const QString lightMask = "[-+0-9 ]?[0-9 ]{0,2}[.,]?[0-9 ]{0,2}";
  q.lightX = edit(surface, "QuatLightXME", lightMask, 46, 100, 70);
  q.lightY = edit(surface, "QuatLightYME", lightMask, 120, 100, 70);
  q.lightZ = edit(surface, "QuatLightZME", lightMask, 194, 100, 70);
}

void createColorsSheet(QuatPanelState& q, QWidget* colors) {
  QPoint c;
  c = captioned(colors, "Palette:", 0, 0);
  q.paletteCB = combo(colors,
                      "QuatPaletteCB",
                      {"Main palette", "Base color", "Grey", "Yellow", "Purple", "Turquoise", "Red", "Green", "Blue",
                       "Orange", "Brown", "Pink"},
                      c.x(), c.y(), 120);
  lab(colors, "Base color (R-G-B):", 4, 30, 130);
  const char* colourNames[3] = {"QuatRedME", "QuatGreenME", "QuatBlueME"};
  const char* colourLabs[3] = {"R", "G", "B"};
  std::array<QLineEdit*, 3> colourEdits{};
  // The three edits sit 70 px apart at x 18, 88 and 158, each behind its one-letter caption; the
  // captions are named QuatBaseColorLab1 to 3.
  for (std::size_t i = 0; i < 3; ++i) {
    const int x = 4 + static_cast<int>(i) * 70;
    q.baseColorLabs[i] = lab(colors, colourLabs[i], x, 56, 12);
    q.baseColorLabs[i]->setObjectName(QStringLiteral("QuatBaseColorLab%1").arg(i + 1));
    colourEdits[i] = edit(colors, colourNames[i], "[0-9 ]{0,3}", x + 14, 54, 44);
  }
  q.red = colourEdits[0];
  q.green = colourEdits[1];
  q.blue = colourEdits[2];
  q.symmCB = new QCheckBox("Symmet. palette", colors);
  q.symmCB->setObjectName("QuatSymmCB");
  q.symmCB->move(4, 82);
}

}  // namespace

void FourDOptions::createQuatOptions() {
  QuatPanelState& q = Quat;
  QWidget* p = q.mainPanel;
  // Resolution and magnification beside the quaternion box.
  lab(p, "Resol.:", 146, 164, 128);
  q.resolCB = combo(p, "QuatResolCB", {}, 146, 182, 128);
  q.resolCB->setMaxVisibleItems(18);
  lab(p, "Magnification:", 146, 210, 128);
  q.magn = edit(p, "QuatMagnME", "[0-9 ]{0,2}x?", 146, 228, 40);
  // Magnification runs from 1 to 16, starting at 4.
  q.magnUD = upDown(p, "QuatMagnUD", q.magn, 1, 16, 4);

  q.optsPG = new QTabWidget(p);
  q.optsPG->setObjectName("QuatOptsPG");
  q.optsPG->setGeometry(4, 418, 274, 140);
  const auto sheet = [&](const char* name, const QString& caption) {
    auto* s = new QWidget();
    s->setObjectName(name);
    q.optsPG->addTab(s, caption);
    return s;
  };
  QWidget* basic = sheet("QuatBasicTS", "Basic");
  QWidget* surface = sheet("QuatSurfaceTS", "Surf.");
  QWidget* colors = sheet("QuatColorsTS", "Cols.");
  createBasicSheet(q, basic);
  createSurfaceSheet(q, surface);
  createColorsSheet(q, colors);
  // The designed geometry of each direct child of the three sheets is recorded once;
  // placeSheetRows always works from these, so repeated resizes do not pile up offsets.
  for (QWidget* page : {basic, surface, colors})
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      sheetPlaces_.emplace_back(control, control->geometry());
  // Connected last, once every control named in the handlers exists.
  connectQuatOptions();
}

void FourDOptions::fitPanel(int width, int height, bool compact) {
  if (Quat.mainPanel == nullptr) return;  // a window whose creation stopped early
  Quat.mainPanel->setGeometry(0, 0, width, height);
  const QRect pages = Quat.optsPG->geometry();
  // The pages keep their position and width and reach down to 2 px above the panel's bottom.
  Quat.optsPG->setGeometry(pages.x(), pages.y(), pages.width(), height - pages.y() - 2);
  placeSheetRows(compact);
}

void FourDOptions::placeSheetRows(bool compact) {
  const int pitch = compact ? kCompactRowPitch : kRowPitch;
  for (const auto& [control, designed] : sheetPlaces_) {
    // A control's offset from its row's top (captions sit a little lower, two-line captions
    // straddle it) stays as designed.
    const int row = (designed.y() - kFirstRowY + kRowPitch / 2) / kRowPitch;
    const int offset = designed.y() - (kFirstRowY + row * kRowPitch);
    // A control no taller than a normal row is cut to the pitch, so a 22-px combo becomes 21 px in
    // compact mode; taller ones, such as the radio group, keep their height.
    const int height = designed.height() <= kRowPitch ? std::min(designed.height(), pitch) : designed.height();
    control->setGeometry(designed.x(), kFirstRowY + row * pitch + offset, designed.width(), height);
  }
  QWidget* basic = Quat.optsPG->widget(0);
  QWidget* perspectiveHome = compact ? Quat.mainPanel : basic;
  if (Quat.perspectCB->parentWidget() != perspectiveHome) {
    // setParent hides a widget, so it is shown again; back on the basic sheet its place comes from
    // the row loop above.
    Quat.perspectCB->setParent(perspectiveHome);
    Quat.perspectCB->show();
  }
  if (compact) Quat.perspectCB->move(kCompactPerspectivePlace);
}

void FourDOptions::connectQuatOptions() {
  QuatPanelState& q = Quat;
  // Handlers.
  QObject::connect(q.typeCB, &QComboBox::activated, &form_, [this] { mode_.QuatTypeCBClick(true); });
  q.typeRG->onChange = [this] { mode_.QuatTypeRGClick(); };
  QObject::connect(q.resolCB, &QComboBox::activated, &form_, [this] { mode_.QuatResolCBChange(); });
  QObject::connect(q.paletteCB, &QComboBox::activated, &form_, [this] { QuatPaletteCBChange(); });
  onExit(q.srcDst, [this] { QuatSrcDstMEExit(); });
  onExit(q.shadDispl, [this] { QuatShadDisplMEExit(); });
  onExit(q.lightness, [this] { QuatLightnessMEExit(); });
  onExit(q.intensity, [this] { QuatIntensityMEExit(); });
  onExit(q.ambient, [this] { QuatAmbientMEExit(); });
  onExit(q.smoothness, [this] { QuatSmoothnessMEExit(); });
  onExit(q.accuracy, [this] { QuatAccuracyMEExit(); });
  onExit(q.red, [this] { QuatRedMEExit(); });
  onExit(q.green, [this] { QuatGreenMEExit(); });
  onExit(q.blue, [this] { QuatBlueMEExit(); });
  onExit(q.shadowingCB, [this] { QuatShadowingCBExit(); });
  onExit(q.magn, [this] { QuatMagnMEExit(); });
  q.srcDstUD->onClick = [this] { QuatSrcDstUDClick(); };
  q.shadDisplUD->onClick = [this] { QuatShadDisplUDClick(); };
  q.lightnessUD->onClick = [this] { QuatLightnessUDClick(); };
  q.intensityUD->onClick = [this] { QuatIntensityUDClick(); };
  q.ambientUD->onClick = [this] { QuatAmbientUDClick(); };
  q.smoothnessUD->onClick = [this] { QuatSmoothnessUDClick(); };
  q.accuracyUD->onClick = [this] { QuatAccuracyUDClick(); };
  // The typed text is normalised before the arrows move, and true lets the move go on.
  q.magnUD->onChanging = [this] { return QuatMagnUDChanging(); };
  q.magnUD->onClick = [this] { QuatMagnUDClick(); };
}

void FourDOptions::setQuatDefaults() {
  QuatPanelState& q = Quat;
  // The item lists first: the type items are those of the 2D type list, the inverted ones named
  // as such.
  q.typeCB->clear();
  // The 4D types are the fractal types of the calculation sheet.
  q.typeCB->addItems(ParameterSheets::fractalTypeNames());
  // Items 4 to 7 are renamed with powers 2 to 5, "Inv. M/J Z^2+C*" up to "Z^5+C*", only as far as
  // the list reaches.
  for (int i = 4; i <= 7 && i < q.typeCB->count(); ++i)
    q.typeCB->setItemText(i, QStringLiteral("Inv. M/J Z^%1+C*").arg(i - 2));
  q.resolCB->clear();
  for (const QuatResolution& r : QuatResolutionTable)
    q.resolCB->addItem(QStringLiteral("%1*%2*%3").arg(r.width).arg(r.height).arg(r.depth));
  setComboItem(*q.resolCB, kQuatResolutionStart);
  setComboItem(*q.typeCB, 0);
  setComboItem(*q.shadingCB, 1);
  setComboItem(*q.shadowingCB, 0);
  q.srcDst->setText("125%");
  q.srcDstUD->setPosition(125);
  q.shadDispl->setText("3");
  q.shadDisplUD->setPosition(3);
  q.perspectCB->setChecked(true);
  q.lightness->setText("0%");
  q.lightnessUD->setPosition(0);
  q.intensity->setText("80%");
  q.intensityUD->setPosition(80);
  q.ambient->setText("20%");
  q.ambientUD->setPosition(20);
  q.smoothness->setText("2");
  q.smoothnessUD->setPosition(2);
  q.accuracy->setText("2");
  q.accuracyUD->setPosition(2);
  q.material->setText("1.0");
  q.focussing->setText("2.0");
  q.lightX->setText("0.0");
  q.lightY->setText("1.0");
  q.lightZ->setText("-1.0");
  // The handler run with item 0 disables the colour edits; the later switch to item 4 does not run
  // it again.
  setComboItem(*q.paletteCB, 0);
  QuatPaletteCBChange();
  for (QLineEdit* e : {q.red, q.green, q.blue}) e->setText("0");
  q.symmCB->setChecked(true);
  setComboItem(*q.surfaceCB, 1);
  q.magnUD->setPosition(4);
  q.magn->setText("4x");
  // "Purple" is shown while the colour edits stay disabled, as for "Main palette".
  setComboItem(*q.paletteCB, 4);
  // Both size hints may be shown again after a reset.
  Quat.hint1Shown = false;
  Quat.hint2Shown = false;

}

// ---- Exit checks ----

namespace {
// Edits are rewritten only when their value had to be clamped.
constexpr OptionRewrite kFourDRewrite = OptionRewrite::WhenClamped;
}  // namespace

void FourDOptions::QuatSrcDstMEExit() {
  CheckOptionEdit(*Quat.srcDst, Quat.srcDstUD, kRatioPercentRule, kFourDRewrite);
}
void FourDOptions::QuatShadDisplMEExit() {
  CheckOptionEdit(*Quat.shadDispl, Quat.shadDisplUD, kShadDisplRule, kFourDRewrite);
}
void FourDOptions::QuatLightnessMEExit() {
  CheckOptionEdit(*Quat.lightness, Quat.lightnessUD, kLevelPercentRule, kFourDRewrite);
}
void FourDOptions::QuatIntensityMEExit() {
  CheckOptionEdit(*Quat.intensity, Quat.intensityUD, kLevelPercentRule, kFourDRewrite);
}
void FourDOptions::QuatAmbientMEExit() {
  CheckOptionEdit(*Quat.ambient, Quat.ambientUD, kLevelPercentRule, kFourDRewrite);
}
void FourDOptions::QuatSmoothnessMEExit() {
  CheckOptionEdit(*Quat.smoothness, Quat.smoothnessUD, kSmoothAccuracyRule, kFourDRewrite);
}
void FourDOptions::QuatAccuracyMEExit() {
  CheckOptionEdit(*Quat.accuracy, Quat.accuracyUD, kSmoothAccuracyRule, kFourDRewrite);
}
// The colour edits have no arrows, so no up-down is passed.
void FourDOptions::QuatRedMEExit() { CheckOptionEdit(*Quat.red, nullptr, kColorRule, kFourDRewrite); }
void FourDOptions::QuatGreenMEExit() { CheckOptionEdit(*Quat.green, nullptr, kColorRule, kFourDRewrite); }
void FourDOptions::QuatBlueMEExit() { CheckOptionEdit(*Quat.blue, nullptr, kColorRule, kFourDRewrite); }
void FourDOptions::QuatShadowingCBExit() {
  CheckOptionCombo(*Quat.shadowingCB, kShadowingRule, kFourDRewrite);
}

// ---- Up-downs ----

void FourDOptions::QuatSrcDstUDClick() { ShowUpDownPosition(*Quat.srcDst, *Quat.srcDstUD, true); }
void FourDOptions::QuatShadDisplUDClick() { ShowUpDownPosition(*Quat.shadDispl, *Quat.shadDisplUD, false); }
void FourDOptions::QuatLightnessUDClick() { ShowUpDownPosition(*Quat.lightness, *Quat.lightnessUD, true); }
void FourDOptions::QuatIntensityUDClick() { ShowUpDownPosition(*Quat.intensity, *Quat.intensityUD, true); }
void FourDOptions::QuatAmbientUDClick() { ShowUpDownPosition(*Quat.ambient, *Quat.ambientUD, true); }
void FourDOptions::QuatSmoothnessUDClick() { ShowUpDownPosition(*Quat.smoothness, *Quat.smoothnessUD, false); }
void FourDOptions::QuatAccuracyUDClick() { ShowUpDownPosition(*Quat.accuracy, *Quat.accuracyUD, false); }

// ---- Magnification ----

void FourDOptions::QuatMagnMEExit() {
  // The number is followed by the "x" of the edit's form; a text typed without it is read whole.
  QString t = Quat.magn->text();
  // "12x" is read as 12 and "12" whole; anything unreadable gives 4, and a number outside the
  // arrows' range is clamped, so "20x" becomes "16x".
  if (t.endsWith(QLatin1Char('x'))) t.chop(1);
  const std::optional<std::int32_t> v = plainInt(t);
  std::int32_t m = 4;
  if (v) {
    m = *v;
    ClampVariant(m, Quat.magnUD->minimum(), Quat.magnUD->maximum());
  }
  Quat.magn->setText(QString::number(m) + QStringLiteral("x"));
  Quat.magnUD->setPosition(m);
}

bool FourDOptions::QuatMagnUDChanging() {
  // Normalises the typed text first, so the arrows step from the edit's value.
  QuatMagnMEExit();
  return true;
}

void FourDOptions::QuatMagnUDClick() {
  Quat.magn->setText(QString::number(static_cast<std::int16_t>(Quat.magnUD->position())) + QStringLiteral("x"));
}

void FourDOptions::QuatPaletteCBChange() {
  // Item 1, "Base color", is the only one that enables the colour edits and their captions.
  const bool base = Quat.paletteCB->currentIndex() == 1;
  for (QWidget* w : {static_cast<QWidget*>(Quat.red), static_cast<QWidget*>(Quat.green),
                     static_cast<QWidget*>(Quat.blue)})
    w->setEnabled(base);
  for (QLabel* l : Quat.baseColorLabs) l->setEnabled(base);
}

// ---- Environment file ----

EnvFourDSettings FourDOptions::quatSettings() const {
  const QuatPanelState& q = Quat;
  EnvFourDSettings s;
  s.paramsPage = storedPage(*q.paramsPG);
  s.optionsPage = storedPage(*q.optsPG);
  // The order of these 13 edits must match the array in applyQuatSettings, as both index s.numbers
  // the same way.
  const std::array<const QLineEdit*, 13> numbers{q.xl, q.xr, q.yt, q.yb, q.zf, q.zb, q.w,
                                                 q.jx, q.jy, q.jz, q.jw, q.limit, q.iter};
  for (std::size_t i = 0; i < numbers.size(); ++i) s.numbers[i] = numbers[i]->text().toStdString();
  s.type = itemOf(q.typeCB);
  // A group with no choice is stored as 0.
  s.typeGroup = static_cast<std::uint8_t>(std::max(0, q.typeRG->itemIndex()));
  s.perspective = q.perspectCB->isChecked() ? 1 : 0;
  s.shading = itemOf(q.shadingCB);
  // Kept as text because the combo is editable and may hold a typed value.
  s.shadowing = q.shadowingCB->currentText().toStdString();
  s.srcDst = static_cast<std::int16_t>(q.srcDstUD->position());
  s.shadowDisplacement = static_cast<std::uint8_t>(q.shadDisplUD->position());
  s.lightness = static_cast<std::uint8_t>(q.lightnessUD->position());
  s.intensity = static_cast<std::uint8_t>(q.intensityUD->position());
  s.ambient = static_cast<std::uint8_t>(q.ambientUD->position());
  s.smoothness = static_cast<std::uint8_t>(q.smoothnessUD->position());
  s.accuracy = static_cast<std::uint8_t>(q.accuracyUD->position());
  s.material = q.material->text().toStdString();
  s.focus = q.focussing->text().toStdString();
  s.lightX = q.lightX->text().toStdString();
  s.lightY = q.lightY->text().toStdString();
  s.lightZ = q.lightZ->text().toStdString();
  s.palette = itemOf(q.paletteCB);
  s.red = q.red->text().toStdString();
  s.green = q.green->text().toStdString();
  s.blue = q.blue->text().toStdString();
  s.surface = itemOf(q.surfaceCB);
  s.symmetric = q.symmCB->isChecked() ? 1 : 0;
  s.resolution = itemOf(q.resolCB);
  s.magnification = static_cast<std::uint8_t>(q.magnUD->position());
  return s;
}

void FourDOptions::applyQuatSettings(const EnvFourDSettings& s) {
  QuatPanelState& q = Quat;
  showStoredPage(*q.paramsPG, s.paramsPage);
  showStoredPage(*q.optsPG, s.optionsPage);
  selectItem(q.typeCB, s.type);
  // The mode's click handler writes the slices' areas into the box: the box comes after it.
  if (s.typeGroup < q.typeRG->count()) q.typeRG->setItemIndex(s.typeGroup);
  // Each stored number is used only if it fits its edit's mask; otherwise the edit gets "0".
  const std::array<QLineEdit*, 13> numbers{q.xl, q.xr, q.yt, q.yb, q.zf, q.zb, q.w,
                                           q.jx, q.jy, q.jz, q.jw, q.limit, q.iter};
  for (std::size_t i = 0; i < numbers.size(); ++i) restoreText(numbers[i], s.numbers[i], "0");
  q.perspectCB->setChecked(s.perspective != 0);
  selectItem(q.shadingCB, s.shading);
  // An empty text selects item 0, "None".
  if (s.shadowing.empty())
    setComboItem(*q.shadowingCB, 0);
  else
    q.shadowingCB->setEditText(qstr(s.shadowing));
  // Only the arrow positions are restored here; quatSettingsRestored writes them into their edits.
  q.srcDstUD->setPosition(s.srcDst);
  q.shadDisplUD->setPosition(s.shadowDisplacement);
  q.lightnessUD->setPosition(s.lightness);
  q.intensityUD->setPosition(s.intensity);
  q.ambientUD->setPosition(s.ambient);
  q.smoothnessUD->setPosition(s.smoothness);
  q.accuracyUD->setPosition(s.accuracy);
  restoreText(q.material, s.material, "1.0");
  restoreText(q.focussing, s.focus, "2.0");
  restoreText(q.lightX, s.lightX, "0.0");
  restoreText(q.lightY, s.lightY, "1.0");
  restoreText(q.lightZ, s.lightZ, "-1.0");
  selectItem(q.paletteCB, s.palette);
  restoreText(q.red, s.red, "0");
  restoreText(q.green, s.green, "0");
  restoreText(q.blue, s.blue, "0");
  selectItem(q.surfaceCB, s.surface);
  q.symmCB->setChecked(s.symmetric != 0);
  // The resolution and magnification handlers do not run here; quatSettingsRestored calls them.
  selectItem(q.resolCB, s.resolution);
  q.magnUD->setPosition(s.magnification);
}

void FourDFeature::quatSettingsRestored() {
  // The mode handler writes the slices' areas into the quaternion box; the box just restored
  // from the file is kept instead.
  QuatPanelState& q = Quat;
  // Limit and iterations are left out: the handlers called below do not write them.
  const std::array<QLineEdit*, 11> box{q.xl, q.xr, q.yt, q.yb, q.zf, q.zb, q.w, q.jx, q.jy, q.jz, q.jw};
  std::array<QString, 11> restored;
  for (std::size_t i = 0; i < box.size(); ++i) restored[i] = box[i]->text();
  // false keeps the slices' areas; the mode click refits the slices and rewrites the box from
  // them.
  QuatTypeCBClick(false);
  QuatTypeRGClick();
  // The box as read from the file is written back over what the handlers put there.
  for (std::size_t i = 0; i < box.size(); ++i) box[i]->setText(restored[i]);
  // Each arrow click writes its restored position into its edit, the palette change sets the
  // colour edits' state, and the resolution change resizes the bitmap.
  options_.QuatSrcDstUDClick();
  options_.QuatShadDisplUDClick();
  options_.QuatLightnessUDClick();
  options_.QuatIntensityUDClick();
  options_.QuatAmbientUDClick();
  options_.QuatSmoothnessUDClick();
  options_.QuatAccuracyUDClick();
  options_.QuatPaletteCBChange();
  QuatResolCBChange();
  options_.QuatMagnUDClick();
  // Outside 4D mode there are no slices to paint.
  if (FourDMode) PaintQuatViews();
}

// ---- A loaded quaternion fractal into the quaternion box ----

void FourDFeature::ShowQuatParams(bool pictureLoaded) {
  QuatPanelState& q = Quat;
  if (!q.quat) return;
  TQuatFrac& quat = *q.quat;
  // A nonzero Julia flag selects "Julia".
  q.typeRG->setItemIndex(quat.GetJulia() != 0 ? 1 : 0);
  // Types are clamped to 1..8 and shifted to combo items: 0 gives item 0, 12 gives item 7.
  setComboItem(*q.typeCB, std::clamp(quat.GetFractalType(), 1, 8) - 1);
  const TQuatArea area = quat.GetAreaRaw();
  const std::array<std::pair<QLineEdit*, const TQuatNumber*>, 7> cells{{{q.xl, &area.XL},
                                                                        {q.xr, &area.XR},
                                                                        {q.yt, &area.YT},
                                                                        {q.yb, &area.YB},
                                                                        {q.zf, &area.ZF},
                                                                        {q.zb, &area.ZB},
                                                                        {q.w, &area.W}}};
  // Each area number is turned into a float and then into plain text for its edit.
  for (const auto& [edit, slot] : cells) edit->setText(qstr(FloatToPlainStr(quat.NumberToFloat(*slot))));
  const std::array<TQuatNumber, 4> julia = quat.GetJuliaConstRaw();
  const std::array<QLineEdit*, 4> juliaEdits{q.jx, q.jy, q.jz, q.jw};
  for (std::size_t i = 0; i < 4; ++i) juliaEdits[i]->setText(qstr(FloatToPlainStr(quat.NumberToFloat(julia[i]))));
  q.limit->setText(qstr(FloatToPlainStr(quat.GetLimit())));
  q.iter->setText(QString::number(quat.GetIterations()));
  // Applies the loaded type to the slices without resetting their areas and recalculates them.
  QuatTypeCBClick(false);
  q.magnUD->setPosition(quat.GetMagnification());
  q.magn->setText(QString::number(quat.GetMagnification()) + QStringLiteral("x"));
  // Normalises the text just written and clamps it to the arrows' range.
  options_.QuatMagnUDChanging();
  static constexpr std::string_view kTypeNames = "Single  Double  Extended";
  const auto nt = static_cast<std::size_t>(std::clamp(quat.GetNumericType(), 0, 2));
  q.numericTypeLab->setText(QStringLiteral("Num. type: ") + qstr(std::string(kTypeNames.substr(nt * 8, 8))));
  // State 2 is the one quatCalculated tests for, set only when the file brought a picture.
  if (pictureLoaded) quat.SetState(2);
}

}  // namespace qv32
