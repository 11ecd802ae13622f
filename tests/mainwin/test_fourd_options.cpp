// The 4D option controls: their start values, the checks when an edit is left, the up-down
// arrows, the magnification and the palette interlock, and their round trip through the
// environment file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFontInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <utility>

#include "FourDFixture.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/Controls.h"
#include "mainwin/FourD.h"
#include "mainwin/files/Environment.h"

namespace qv32::testing {
namespace {

using FourDOptionsTest = FourDFormTest;

TEST_F(FourDOptionsTest, StartValues) {
  create();
  const std::pair<const char*, const char*> texts[] = {
      {"QuatSrcDstME", "125%"}, {"QuatShadDisplME", "3"}, {"QuatLightnessME", "0%"}, {"QuatIntensityME", "80%"},
      {"QuatAmbientME", "20%"}, {"QuatSmoothnessME", "2"}, {"QuatAccuracyME", "2"},  {"QuatMaterialME", "1.0"},
      {"QuatFocussingME", "2.0"}, {"QuatLightXME", "0.0"}, {"QuatLightYME", "1.0"}, {"QuatLightZME", "-1.0"},
      {"QuatRedME", "0"},       {"QuatGreenME", "0"},     {"QuatBlueME", "0"},      {"QuatMagnME", "4x"}};
  for (const auto& [edit, value] : texts) EXPECT_EQ(text(edit), value) << edit;
  EXPECT_EQ(q().shadingCB->currentText(), "Normal");
  EXPECT_EQ(q().shadowingCB->currentText(), "None");
  EXPECT_EQ(q().surfaceCB->currentText(), "Bright");
  EXPECT_TRUE(q().perspectCB->isChecked());
  EXPECT_TRUE(q().symmCB->isChecked());
  // "Purple" is shown, but the colour edits stay disabled as for "Main palette".
  EXPECT_EQ(q().paletteCB->currentText(), "Purple");
  EXPECT_FALSE(q().red->isEnabled());
  EXPECT_FALSE(q().baseColorLabs[0]->isEnabled());
  // Each up-down starts at or above its minimum; a position below it would mean the edit text was
  // never read into it.
  for (const UpDown* ud : {q().srcDstUD, q().shadDisplUD, q().lightnessUD, q().intensityUD, q().ambientUD,
                           q().smoothnessUD, q().accuracyUD, q().magnUD})
    EXPECT_GE(ud->position(), ud->minimum()) << ud->objectName().toStdString();
  EXPECT_EQ(q().srcDstUD->position(), 125);
  EXPECT_EQ(q().intensityUD->position(), 80);
  EXPECT_EQ(q().magnUD->position(), 4);
  EXPECT_EQ(q().magnUD->maximum(), 16);

  // Eighteen resolutions run from 32*24*28 up to 256*256*256, and 64*64*64 is the start choice.
  ASSERT_EQ(q().resolCB->count(), 18);
  EXPECT_EQ(q().resolCB->currentText(), "64*64*64");
  EXPECT_EQ(q().resolCB->itemText(0), "32*24*28");
  EXPECT_EQ(q().resolCB->itemText(17), "256*256*256");
  ASSERT_EQ(q().typeCB->count(), 8);
  EXPECT_EQ(q().typeCB->itemText(0), "Mandel/Julia Z^2+C");
  EXPECT_EQ(q().typeCB->itemText(4), "Inv. M/J Z^2+C*");
  EXPECT_EQ(q().typeCB->itemText(7), "Inv. M/J Z^5+C*");
  EXPECT_EQ(q().shadowingCB->count(), 10);
  EXPECT_EQ(q().shadowingCB->itemText(9), "90%");

  // Every caption of the option controls, the two-line ones as two labels.
  QStringList captions;
  // All labels under the inner panel are collected; captions on two lines appear as two strings,
  // such as "Src. to" and "dest. %:".
  for (const QLabel* l : q().mainPanel->findChildren<QLabel*>()) captions << l->text();
  for (const char* caption : {"4D-type:", "Limit:", "Iterations:", "Shading:", "Shadow.:", "Src. to", "dest. %:",
                              "Shadow", "displacem.:", "Lightness:", "Intensity:", "Ambient:", "Smooth.:",
                              "Material:", "Accuracy:", "Focus.:", "Light:", "Palette:", "Base color (R-G-B):",
                              "Surface:", "Resol.:", "Magnification:"})
    EXPECT_TRUE(captions.contains(QString::fromLatin1(caption))) << caption;
}

// The smallest window size packs the option rows and moves the Perspective check beside the
// quaternion box; a larger size gives every control its designed place back.
TEST_F(FourDOptionsTest, TheSmallestSizePacksTheRowsAndALargerOneRestoresThem) {
  TMainForm& form = create(32, QSize(1024, 768));
  // At a 1024*768 screen the window starts in size mode 2.
  ASSERT_EQ(form.sizeMode(), 2);
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  struct Case {
    std::int32_t mode;
    const char* perspectiveParent;
    int perspectiveY, srcDstY, lightY;
  };
  // Mode 2, then 1, then 2 again: the last case proves that the packed layout is undone, not just
  // that mode 2 looks right on first entry.
  const Case cases[] = {
      {2, "QuatBasicTS", 124, 100, 100},
      {1, "QuatMainPanel", 249, 88, 88},
      {2, "QuatBasicTS", 124, 100, 100},
  };
  for (const Case& c : cases) {
    // One Maximize switches between modes 2 and 1 in either direction; the assertion after it
    // checks that the switch happened.
    if (form.sizeMode() != c.mode) form.WMSysCommand(TMainForm::SystemCommand::Maximize);
    ASSERT_EQ(form.sizeMode(), c.mode);
    EXPECT_EQ(q().perspectCB->parentWidget()->objectName().toStdString(), c.perspectiveParent) << c.mode;
    EXPECT_EQ(q().perspectCB->y(), c.perspectiveY) << c.mode;
    // A font whose tab row is taller leaves the packed pages less room: their rows end higher.
    for (const auto& [row, designed] : {std::pair{q().srcDst, c.srcDstY}, std::pair{q().lightX, c.lightY}}) {
      // In the packed mode the exact rows depend on the font's tab height, so only an upper bound
      // is checked.
      if (c.mode == 1) {
        EXPECT_LE(row->y(), designed) << row->objectName().toStdString();
      } else {
        EXPECT_EQ(row->y(), designed) << row->objectName().toStdString() << " " << c.mode;
      }
    }
  }
}

// "Mandel" is the wider caption: fitted alone it would be shrunk below "Julia".
TEST_F(FourDOptionsTest, TheModeRadiosShareOneFontInEverySizeMode) {
  // A 1600*1200 screen makes all five size modes available.
  TMainForm& form = create(32, QSize(1600, 1200));
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  ASSERT_TRUE(form.fourDMode());
  for (std::int32_t mode = 1; mode <= 5; ++mode) {
    form.setSizeMode(mode);
    ASSERT_EQ(form.sizeMode(), mode);
    const QRadioButton* mandel = q().typeRG->button(0);
    const QRadioButton* julia = q().typeRG->button(1);
    ASSERT_EQ(mandel->text(), "Mandel");
    // Both the pixel size and the full font description must match, so neither radio is fitted to
    // its caption alone.
    EXPECT_EQ(QFontInfo(mandel->font()).pixelSize(), QFontInfo(julia->font()).pixelSize()) << mode;
    EXPECT_EQ(mandel->font().toString(), julia->font().toString()) << mode;
  }
}

TEST_F(FourDOptionsTest, LeavingAnEditParsesClampsAndMovesItsUpDown) {
  TMainForm& form = create();
  using Check = void (FourDOptions::*)();
  struct Case {
    const char* edit;
    Check check;
    QString typed;
    QString shown;
    const char* upDown;  // nullptr: no companion
    std::int32_t position;
  };
  // Out-of-range values are clamped into the edit's range and written back in its format: ambient
  // 150 becomes 100%, source-to-destination 10 rises to its minimum of 25%, and 999% stays as
  // typed.
  const Case cases[] = {
      {"QuatAmbientME", &FourDOptions::QuatAmbientMEExit, "150", "100%", "QuatAmbientUD", 100},
      {"QuatSrcDstME", &FourDOptions::QuatSrcDstMEExit, "10", "25%", "QuatSrcDstUD", 25},
      {"QuatSrcDstME", &FourDOptions::QuatSrcDstMEExit, "999%", "999%", "QuatSrcDstUD", 999},
      // Unreadable: the parse default 100 clamped to 1..7.
      {"QuatAccuracyME", &FourDOptions::QuatAccuracyMEExit, "", "7", "QuatAccuracyUD", 7},
      {"QuatSmoothnessME", &FourDOptions::QuatSmoothnessMEExit, "0", "1", "QuatSmoothnessUD", 1},
      // The default lies in the range: nothing is written back, the up-down still moves.
      {"QuatShadDisplME", &FourDOptions::QuatShadDisplMEExit, "", "", "QuatShadDisplUD", 3},
      {"QuatShadDisplME", &FourDOptions::QuatShadDisplMEExit, " 6 ", " 6 ", "QuatShadDisplUD", 6},
      {"QuatLightnessME", &FourDOptions::QuatLightnessMEExit, "55%", "55%", "QuatLightnessUD", 55},
      {"QuatIntensityME", &FourDOptions::QuatIntensityMEExit, "", "", "QuatIntensityUD", 100},
      {"QuatRedME", &FourDOptions::QuatRedMEExit, "300", "255", nullptr, 0},
      {"QuatGreenME", &FourDOptions::QuatGreenMEExit, "", "", nullptr, 0},
      {"QuatBlueME", &FourDOptions::QuatBlueMEExit, "-2147483648", "255", nullptr, 0},
  };
  for (const Case& c : cases) {
    auto* edit = find<QLineEdit>(c.edit);
    edit->setText(c.typed);
    (form.fourD().options().*c.check)();
    EXPECT_EQ(edit->text(), c.shown) << c.edit << " " << c.typed.toStdString();
    // Colour edits have no up-down; for them only the text is checked.
    if (c.upDown != nullptr) {
      EXPECT_EQ(find<UpDown>(c.upDown)->position(), c.position) << c.edit << " " << c.typed.toStdString();
    }
  }
}

TEST_F(FourDOptionsTest, LosingTheFocusRunsTheCheck) {
  TMainForm& form = create();
  // The window is shown and exposed first; a hidden window gets no focus events, so the exit check
  // would never run.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  auto* ambient = find<QLineEdit>("QuatAmbientME");
  ambient->setFocus();
  ambient->setText("150");
  // Moving the focus to another edit is what triggers the ambient check; no handler is called
  // directly.
  find<QLineEdit>("QuatIntensityME")->setFocus();
  EXPECT_EQ(ambient->text(), "100%");
  EXPECT_EQ(q().ambientUD->position(), 100);
}

TEST_F(FourDOptionsTest, TheShadowingComboKeepsNoneAndClampsNumbers) {
  TMainForm& form = create();
  struct Case {
    QString typed, shown;
  };
  // Numbers are clamped to 100 and lose no digits, "None" is kept as a word, "35%" keeps its sign
  // and an empty entry stays empty.
  for (const Case& c : {Case{"150", "100"}, Case{"None", "None"}, Case{"35%", "35%"}, Case{"", ""}}) {
    q().shadowingCB->setEditText(c.typed);
    form.fourD().options().QuatShadowingCBExit();
    EXPECT_EQ(q().shadowingCB->currentText(), c.shown) << c.typed.toStdString();
  }
}

TEST_F(FourDOptionsTest, TheMagnificationCheckClampsAndFallsBackToFour) {
  TMainForm& form = create();
  struct Case {
    QString typed, shown;
    std::int32_t position;
  };
  // 20x clamps to the maximum of 16, an unreadable text falls back to 4, 0x rises to 1, a bare 12
  // gets its x, and a leading space is dropped.
  for (const Case& c : {Case{"20x", "16x", 16}, Case{"zzx", "4x", 4}, Case{"0x", "1x", 1}, Case{"7x", "7x", 7},
                        Case{"12", "12x", 12}, Case{" 9x", "9x", 9}}) {
    q().magn->setText(c.typed);
    form.fourD().options().QuatMagnMEExit();
    EXPECT_EQ(q().magn->text(), c.shown) << c.typed.toStdString();
    EXPECT_EQ(q().magnUD->position(), c.position) << c.typed.toStdString();
  }
  // An arrow first takes what the edit says, then steps from there.
  q().magn->setText("9x");
  // From 9x one step up gives 10: the arrow reads the edit before stepping.
  q().magnUD->click(true);
  EXPECT_EQ(q().magnUD->position(), 10);
  EXPECT_EQ(q().magn->text(), "10x");
  q().magn->setText("40x");
  // 40x is first clamped to 16, then one step down gives 15.
  q().magnUD->click(false);
  EXPECT_EQ(q().magnUD->position(), 15);
  EXPECT_EQ(q().magn->text(), "15x");
}

TEST_F(FourDOptionsTest, UpDownArrowsWriteTheirPositionIntoTheEdit) {
  create();
  q().ambientUD->click(true);
  // Ambient starts at 20%, so one step up shows 21%.
  EXPECT_EQ(text("QuatAmbientME"), "21%");
  q().srcDstUD->setPosition(999);
  // At the maximum of 999 a step up leaves it there.
  q().srcDstUD->click(true);
  EXPECT_EQ(text("QuatSrcDstME"), "999%");
  // Smoothness goes from 2 down to 1, and shadow displacement from 3 up to 4.
  q().smoothnessUD->click(false);
  EXPECT_EQ(text("QuatSmoothnessME"), "1");
  q().shadDisplUD->click(true);
  EXPECT_EQ(text("QuatShadDisplME"), "4");
}

TEST_F(FourDOptionsTest, OnlyBaseColorEnablesTheColourEdits) {
  TMainForm& form = create();
  for (int item = 0; item < q().paletteCB->count(); ++item) {
    setComboItem(*q().paletteCB, item);
    form.fourD().options().QuatPaletteCBChange();
    // Of all palette items only index 1 enables the three colour edits and their three labels;
    // every other item disables all six.
    const bool base = item == 1;
    for (const QWidget* w : {static_cast<QWidget*>(q().red), static_cast<QWidget*>(q().green),
                             static_cast<QWidget*>(q().blue), static_cast<QWidget*>(q().baseColorLabs[0]),
                             static_cast<QWidget*>(q().baseColorLabs[1]), static_cast<QWidget*>(q().baseColorLabs[2])})
      EXPECT_EQ(w->isEnabled(), base) << item << " " << w->objectName().toStdString();
  }
}

// ---- Environment file ----

EnvFourDSettings changedSettings() {
  EnvFourDSettings s;
  s.paramsPage = 2;
  s.optionsPage = 3;
  s.numbers = {"-1.5", "0.5", "1.25", "-0.75", "-1", "1", "0.1", "0.2", "-0.3", "0.4", "-0.5", "3", "24"};
  s.type = 6;
  s.typeGroup = 1;
  s.perspective = 0;
  s.shading = 0;
  s.shadowing = "30%";
  s.srcDst = 250;
  s.shadowDisplacement = 7;
  s.lightness = 11;
  s.intensity = 66;
  s.ambient = 33;
  s.smoothness = 5;
  s.accuracy = 4;
  s.material = "2.5";
  s.focus = "12.5";
  s.lightX = "1.0";
  s.lightY = "-2.0";
  s.lightZ = "3.5";
  s.palette = 1;
  s.red = "10";
  s.green = "20";
  s.blue = "30";
  s.surface = 2;
  s.symmetric = 0;
  s.resolution = 9;
  s.magnification = 9;
  return s;
}

TEST_F(FourDOptionsTest, TheEnvironmentFileGivesEveryControlBack) {
  TMainForm& first = create();
  const EnvFourDSettings s = changedSettings();
  EnvironmentRecord record = first.options().environmentRecord();
  record.fourD = s;
  // Applying runs the control handlers, so both the settings and the state derived from them are
  // checked.
  first.options().applyEnvironment(record);
  EXPECT_EQ(first.fourD().options().quatSettings(), s);
  // The handlers brought the dependent state in line.
  EXPECT_EQ(text("QuatSrcDstME"), "250%");
  EXPECT_EQ(text("QuatShadDisplME"), "7");
  EXPECT_EQ(text("QuatMagnME"), "9x");
  EXPECT_TRUE(q().red->isEnabled());
  // Resolution 9 sizes the quaternion bitmap to 128*96.
  EXPECT_EQ(first.fourD().quatBitmap().width(), 128);
  EXPECT_EQ(first.fourD().quatBitmap().height(), 96);
  const std::vector<std::uint8_t> bytes = EncodeEnvironment(first.options().environmentRecord());

  form_.reset();
  TMainForm& second = create();
  // The bytes are decoded against the second form's defaults and must report a full restore.
  const EnvReadResult read = DecodeEnvironment(bytes, second.options().environmentRecord());
  ASSERT_EQ(read.status, EnvReadStatus::Restored);
  second.options().applyEnvironment(read.record);
  EXPECT_EQ(second.fourD().options().quatSettings(), s);
  // Re-encoding the second form gives the same bytes, so nothing is lost or reordered in either
  // direction.
  EXPECT_EQ(EncodeEnvironment(second.options().environmentRecord()), bytes);
  // The record came from a form not in 4D mode, so restoring it does not switch the mode on.
  EXPECT_FALSE(second.fourDMode());
}

TEST_F(FourDOptionsTest, TextsThatDoNotFitTheirEditGetTheDefaults) {
  TMainForm& form = create();
  EnvFourDSettings s = changedSettings();
  // Texts that cannot be parsed or are out of range: each edit shows its start value instead,
  // while iterations show 0 and an empty shadowing entry shows "None".
  s.material = "abc";
  s.focus = "x";
  s.lightZ = "--1";
  s.red = "1234";
  s.numbers[12] = "12a";  // iterations
  s.shadowing = "";
  EnvironmentRecord record = form.options().environmentRecord();
  record.fourD = s;
  form.options().applyEnvironment(record);
  EXPECT_EQ(text("QuatMaterialME"), "1.0");
  EXPECT_EQ(text("QuatFocussingME"), "2.0");
  EXPECT_EQ(text("QuatLightZME"), "-1.0");
  EXPECT_EQ(text("QuatRedME"), "0");
  EXPECT_EQ(text("QuatIterME"), "0");
  EXPECT_EQ(text("QuatXLME"), "-1.5");  // fits: kept
  EXPECT_EQ(q().shadowingCB->currentText(), "None");
}

TEST_F(FourDOptionsTest, AFileWrittenIn4DModeStartsIn4DModeWithItsBox) {
  TMainForm& first = create();
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  ASSERT_TRUE(first.fourDMode());
  EnvironmentRecord record = first.options().environmentRecord();
  // A record taken in 4D mode carries fourDMode 1, and that alone makes the second form enter the
  // mode.
  EXPECT_EQ(record.fourDMode, 1);
  record.fourD = changedSettings();
  const std::vector<std::uint8_t> bytes = EncodeEnvironment(record);

  form_.reset();
  TMainForm& second = create();
  const EnvReadResult read = DecodeEnvironment(bytes, second.options().environmentRecord());
  ASSERT_EQ(read.status, EnvReadStatus::Restored);
  second.options().applyEnvironment(read.record);
  EXPECT_TRUE(second.fourDMode());
  EXPECT_TRUE(second.fourD().fourDObjects());
  EXPECT_TRUE(find<QWidget>("QuatPanel")->isVisibleTo(&second));
  EXPECT_EQ(find<QPushButton>("QuatBtn")->text(), "&2D/3D");
  // The stored box survives the handlers that bring the views in line.
  EXPECT_EQ(text("QuatXLME"), "-1.5");
  EXPECT_EQ(text("QuatJWME"), "-0.5");
  // Julia mode at 128*96: the Julia view shows the band.
  EXPECT_EQ(q().juliaView, (QuatRect{0, 16, 128, 96}));
  EXPECT_GE(q().juliaSlice->GetState(), fsCalculated);
  // The stored type 6 is the combo index; the object's fractal type is one more, as index 5 gave
  // type 6 in the type test.
  EXPECT_EQ(q().quat->GetFractalType(), 7);
  // Entering 4D mode and running the view handlers must leave the stored settings unchanged.
  EXPECT_EQ(second.fourD().options().quatSettings(), changedSettings());
}

}  // namespace
}  // namespace qv32::testing
