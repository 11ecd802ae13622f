// The 3D options: start values, the checks of the numeric fields, the up-downs, the interlocks
// between type, solid, shading and display, and their way through the environment file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "MainFormFixture.h"
#include "mainwin/Controls.h"
#include "mainwin/ThreeDFeature.h"
#include "mainwin/ThreeDOptions.h"
#include "mainwin/files/Environment.h"
#include "numerics/Globals.h"
#include "platform/FileIO.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;

// Test fixture over the main-form fixture that looks up controls by object name. The cases can
// then name a field, combo, check box or up-down directly instead of repeating the template
// argument. Each lookup returns whatever the base fixture's find<T> gives for that name.
class ThreeDOptionsTest : public MainFormTest {
 public:
  QLineEdit* edit(const char* name) { return find<QLineEdit>(name); }
  QComboBox* combo(const char* name) { return find<QComboBox>(name); }
  QCheckBox* check(const char* name) { return find<QCheckBox>(name); }
  UpDown* upDown(const char* name) { return find<UpDown>(name); }
  // Copies the text of every recorded message in recorder order, duplicates included, so a test
  // can compare the whole sequence of shown messages in one assertion.
  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (const auto& e : recorder_->entries()) texts.push_back(e.text);
    return texts;
  }
};

// Exact text expected when shading is switched on with Sphere Norm. The tests compare it character
// for character, including the accent-quoted names and the embedded newline, so any change in the
// shown wording must be made here as well.
constexpr const char* kNormSolidShading =
    "The combination Sphere = `Norm\u00B4 and Solid and Shading is not possible. \n3D-type is changed to "
    "`Plateau\u00B4.";
// Exact text expected when Sphere Norm meets Buffered display, whichever of the two is chosen
// second.
constexpr const char* kNormBuffered =
    "The combination Sphere = `Norm\u00B4 and Displaying = `Buffered\u00B4 \nis not possible. Displaying is "
    "changed to `Direct\u00B4.";

// Pins the state of a freshly created window: field texts, combo selections and item counts, check
// boxes, up-down positions, which controls start enabled, tab titles and the panel hint.
TEST_F(ThreeDOptionsTest, StartValuesAndWhatStartsDisabled) {
  create();
  const struct {
    const char* name;
    const char* text;
  } edits[] = {{"ThreeDBufferME", "125%"}, {"ThreeDSrcDstME", "125%"}, {"ThreeDShadDisplME", "3"},
               {"ThreeDLightnME", "0%"},   {"ThreeDIntensME", "80%"},  {"ThreeDAmbientME", "20%"},
               {"ThreeDSmoothME", "2"},    {"ThreeDAccuracyME", "2"},  {"ThreeDMaterialME", "1.0"},
               {"ThreeDFocusME", "2.0"},   {"ThreeDReliefME", "0.125"}, {"ThreeDLightXME", "0.0"},
               {"ThreeDLightYME", "1.0"},  {"ThreeDLightZME", "-1.0"}, {"ThreeDRedME", "0"},
               {"ThreeDGreenME", "0"},     {"ThreeDBlueME", "0"}};
  // The streamed name tells which of the seventeen fields failed, since one loop checks them all.
  for (const auto& e : edits) EXPECT_EQ(edit(e.name)->text().toStdString(), e.text) << e.name;
  const struct {
    const char* name;
    const char* text;
    int count;
  } combos[] = {{"ThreeDTypeCB", "Plateau", 4},       {"ThreeDShadingCB", "None", 3},
                {"ThreeDShadowingCB", "None", 10},    {"ThreeDDisplayCB", "Direct", 2},
                {"ThreeDOutsideCB", "Black", 4},      {"ThreeDInsideCB", "White", 5},
                {"ThreeDPaletteCB", "Main palette", 12}, {"ThreeDSolidStyleCB", "Colored", 2},
                {"ThreeDSurfaceCB", "Bright", 3},     {"ThreeDTopologyCB", "Sharp", 2}};
  // Both the selected text and the item count are checked, so adding or removing a list entry
  // fails here.
  for (const auto& c : combos) {
    EXPECT_EQ(combo(c.name)->currentText().toStdString(), c.text) << c.name;
    EXPECT_EQ(combo(c.name)->count(), c.count) << c.name;
  }
  // Spot-checks the last entry of the two longest lists: index 9 of 10 shadowing items and index
  // 11 of 12 palette items.
  EXPECT_EQ(combo("ThreeDShadowingCB")->itemText(9), "90%");
  EXPECT_EQ(combo("ThreeDPaletteCB")->itemText(11), "Pink");
  EXPECT_FALSE(check("ThreeDSolidCB")->isChecked());
  EXPECT_TRUE(check("ThreeDPerspectCB")->isChecked());
  EXPECT_TRUE(check("ThreeDSymmCB")->isChecked());
  const struct {
    const char* name;
    int position;
  } upDowns[] = {{"ThreeDBufferUD", 125}, {"ThreeDSrcDstUD", 125}, {"ThreeDShadDisplUD", 3}, {"ThreeDLightnUD", 0},
                 {"ThreeDIntensUD", 80},  {"ThreeDAmbientUD", 20}, {"ThreeDSmoothUD", 2},   {"ThreeDAccuracyUD", 2}};
  // Each position matches the number in its field's start text, e.g. "125%" gives 125 and "3"
  // gives 3.
  for (const auto& u : upDowns) EXPECT_EQ(upDown(u.name)->position(), u.position) << u.name;
  // The display and palette handlers ran at start; the shading handler did not.
  EXPECT_FALSE(edit("ThreeDBufferME")->isEnabled());
  EXPECT_FALSE(edit("ThreeDRedME")->isEnabled());
  EXPECT_FALSE(edit("ThreeDBlueME")->isEnabled());
  // Shading starts at None, yet the shadow controls are enabled, because only the display and
  // palette handlers ran at start.
  EXPECT_TRUE(combo("ThreeDShadowingCB")->isEnabled());
  EXPECT_TRUE(edit("ThreeDShadDisplME")->isEnabled());
  // isVisibleTo asks whether the combo would show if the form were shown, so this works although
  // the test never puts the form on screen.
  EXPECT_FALSE(find<QWidget>("ThreeDTopologyCB")->isVisibleTo(form_.get()));
  const QTabWidget* pages = find<QTabWidget>("ThreeDOptsPC");
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ(pages->tabText(0), "Basic");
  EXPECT_EQ(pages->tabText(1), "Surface");
  EXPECT_EQ(pages->tabText(2), "Colors");
  EXPECT_EQ(find<QLabel>("ThreeDPanel")->text(), "Click left to start, both to end");
}

// Each exit handler reads the typed text and takes its magnitude. It clamps the result to the
// field's range, writes it back in the field's own format and moves the companion up-down. For
// example, "-40%" becomes 40, "10" in SrcDst rises to its minimum 25, and "1000%" in Buffer falls
// to 999.
TEST_F(ThreeDOptionsTest, ExitChecksParseMakePositiveClampAndMoveTheUpDown) {
  TMainForm& form = create();
  using Handler = void (ThreeDFeature::*)();
  // One row per typed value: the field, its up-down if any, the exit handler to call, the typed
  // text, and the expected text and position afterwards.
  const struct Case {
    const char* edit;
    const char* upDown;  // nullptr: no companion
    Handler exit;
    const char* typed;
    const char* shown;
    int position;
  } cases[] = {
      {"ThreeDAmbientME", "ThreeDAmbientUD", &ThreeDFeature::ThreeDAmbientMEExit, "150", "100%", 100},
      {"ThreeDAmbientME", "ThreeDAmbientUD", &ThreeDFeature::ThreeDAmbientMEExit, "35%", "35%", 35},
      // Unreadable: the parse default 100, not the 3D view's own reading default.
      {"ThreeDLightnME", "ThreeDLightnUD", &ThreeDFeature::ThreeDLightnMEExit, "abc", "100%", 100},
      // The most negative integer has no positive 32-bit counterpart.
      {"ThreeDLightnME", "ThreeDLightnUD", &ThreeDFeature::ThreeDLightnMEExit, "-2147483648", "100%", 100},
      {"ThreeDIntensME", "ThreeDIntensUD", &ThreeDFeature::ThreeDIntensMEExit, "-40%", "40%", 40},
      {"ThreeDSrcDstME", "ThreeDSrcDstUD", &ThreeDFeature::ThreeDSrcDstMEExit, "10", "25%", 25},
      {"ThreeDSrcDstME", "ThreeDSrcDstUD", &ThreeDFeature::ThreeDSrcDstMEExit, "999%", "999%", 999},
      {"ThreeDBufferME", "ThreeDBufferUD", &ThreeDFeature::ThreeDBufferMEExit, "1000%", "999%", 999},
      // Parse default 100 clamped to 1..7.
      {"ThreeDSmoothME", "ThreeDSmoothUD", &ThreeDFeature::ThreeDSmoothMEExit, "x", "7", 7},
      {"ThreeDAccuracyME", "ThreeDAccuracyUD", &ThreeDFeature::ThreeDAccuracyMEExit, "0", "1", 1},
      // Plain integers: a '%' makes the text unreadable, which gives the parse default.
      {"ThreeDShadDisplME", "ThreeDShadDisplUD", &ThreeDFeature::ThreeDShadDisplMEExit, " 12 ", "9", 9},
      {"ThreeDShadDisplME", "ThreeDShadDisplUD", &ThreeDFeature::ThreeDShadDisplMEExit, "5%", "3", 3},
      {"ThreeDRedME", nullptr, &ThreeDFeature::ThreeDRedMEExit, "300", "255", 0},
      {"ThreeDGreenME", nullptr, &ThreeDFeature::ThreeDGreenMEExit, "", "128", 0},
      {"ThreeDBlueME", nullptr, &ThreeDFeature::ThreeDBlueMEExit, " 17", " 17", 0},
  };
  // Rows run in order on the same window, so a row typing into a field sees whatever the previous
  // row left there. The handler is called directly through its member pointer, as when focus
  // leaves the field.
  for (const Case& c : cases) {
    edit(c.edit)->setText(c.typed);
    (form.threeD().*c.exit)();
    EXPECT_EQ(edit(c.edit)->text().toStdString(), c.shown) << c.edit << " '" << c.typed << "'";
    // The colour fields have no up-down, so their position column is 0 and is skipped. Red "300"
    // clamps to "255", an empty Green gives "128", and Blue " 17" stays exactly as typed, leading
    // space included.
    if (c.upDown != nullptr) {
      EXPECT_EQ(upDown(c.upDown)->position(), c.position) << c.edit << " '" << c.typed << "'";
    }
  }
}

// The editable shadowing combo keeps "None" and in-range percentages as typed. Bare numbers or
// out-of-range values come back as a bare clamped number: "150" gives "100", "-20%" gives "20" and
// "250%" gives "100".
TEST_F(ThreeDOptionsTest, ShadowingKeepsNoneAndTypedPercentagesAndClampsWithoutPercentSign) {
  TMainForm& form = create();
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"None", "None"}, {"35%", "35%"}, {"150", "100"}, {"-20%", "20"}, {"250%", "100"},
               // No number: kept for the view to refuse in words; emptied: the default.
               {"abc", "abc"}, {"", "50"}};
  QComboBox* shadowing = combo("ThreeDShadowingCB");
  for (const auto& c : cases) {
    // setEditText only changes the editable text; the selected item index is not what the exit
    // handler reads here.
    shadowing->setEditText(c.typed);
    form.threeD().ThreeDShadowingCBExit();
    EXPECT_EQ(shadowing->currentText().toStdString(), c.shown) << c.typed;
  }
}

// Clicking an up-down moves its position by one within its range and writes the result into the
// companion field. Percentage fields get a '%' suffix; plain counts do not.
TEST_F(ThreeDOptionsTest, UpDownClicksWriteTheirPositionWithinTheirRange) {
  create();
  const struct {
    const char* upDown;
    const char* edit;
    int start;
    bool up;
    const char* shown;
  } cases[] = {{"ThreeDAmbientUD", "ThreeDAmbientME", 20, true, "21%"},
               {"ThreeDAmbientUD", "ThreeDAmbientME", 100, true, "100%"},
               {"ThreeDSmoothUD", "ThreeDSmoothME", 1, false, "1"},
               {"ThreeDBufferUD", "ThreeDBufferME", 999, false, "998%"},
               {"ThreeDShadDisplUD", "ThreeDShadDisplME", 0, true, "1"}};
  for (const auto& c : cases) {
    UpDown* ud = upDown(c.upDown);
    // The start position is set first so each click begins from a known value, independent of
    // earlier rows.
    ud->setPosition(c.start);
    // Clicking at a limit leaves the position there: Ambient 100 up stays "100%", Smooth 1 down
    // stays "1".
    ud->click(c.up);
    EXPECT_EQ(edit(c.edit)->text().toStdString(), c.shown) << c.upDown;
  }
  // Positions from a settings file stay within the range too.
  UpDown* ud = upDown("ThreeDSrcDstUD");
  // 5 lies below SrcDst's minimum of 25 and 30000 above its maximum of 999, so both are clamped on
  // set.
  ud->setPosition(5);
  EXPECT_EQ(ud->position(), 25);
  ud->setPosition(30000);
  EXPECT_EQ(ud->position(), 999);
}

TEST_F(ThreeDOptionsTest, ShadingOnSphereNormFallsBackToPlateauWithSolidAndBufferedDisplay) {
  TMainForm& form = create();
  combo("ThreeDTypeCB")->setCurrentIndex(1);  // "Sphere Norm"
  form.threeD().ThreeDTypeCBChange();
  // Choosing Sphere Norm alone shows no message, since display is still Direct and shading is
  // still None.
  EXPECT_EQ(recorder_->count(), 0u);
  combo("ThreeDShadingCB")->setCurrentIndex(1);  // "Simple"
  // Turning shading on with Sphere Norm does three things: it checks Solid, switches the type to
  // index 0 (Plateau) and display to index 1 (Buffered), and shows exactly one message.
  form.threeD().ThreeDShadingCBChange();
  EXPECT_TRUE(check("ThreeDSolidCB")->isChecked());
  EXPECT_EQ(combo("ThreeDTypeCB")->currentIndex(), 0);
  EXPECT_EQ(combo("ThreeDDisplayCB")->currentIndex(), 1);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{kNormSolidShading});
  // Buffered display enables the buffer field, and shading being on enables the shadow controls.
  EXPECT_TRUE(edit("ThreeDBufferME")->isEnabled());
  EXPECT_TRUE(combo("ThreeDShadowingCB")->isEnabled());

  // Solid cannot be switched off while shading is on.
  check("ThreeDSolidCB")->setChecked(false);
  // No handler is called directly in this step, so keeping Solid checked depends on whatever
  // reacts to the box's own state change.
  EXPECT_TRUE(check("ThreeDSolidCB")->isChecked());

  // Shading off: the shadow controls go, buffered display stays as chosen.
  combo("ThreeDShadingCB")->setCurrentIndex(0);
  form.threeD().ThreeDShadingCBChange();
  EXPECT_FALSE(combo("ThreeDShadowingCB")->isEnabled());
  EXPECT_FALSE(edit("ThreeDShadDisplME")->isEnabled());
  EXPECT_FALSE(find<QWidget>("ThreeDShadDisplUD")->isEnabled());
  // Turning shading off leaves the type at Plateau, where Buffered is allowed, so the display
  // choice is kept.
  EXPECT_EQ(combo("ThreeDDisplayCB")->currentIndex(), 1);
  check("ThreeDSolidCB")->setChecked(false);
  // With shading None, unchecking Solid is no longer undone.
  EXPECT_FALSE(check("ThreeDSolidCB")->isChecked());
}

TEST_F(ThreeDOptionsTest, SphereNormRefusesBufferedDisplayEitherWay) {
  TMainForm& form = create();
  // Buffered first, then the type.
  combo("ThreeDDisplayCB")->setCurrentIndex(1);
  // Selecting Buffered while the type is still Plateau is accepted and enables the buffer field.
  form.threeD().ThreeDDisplayCBChange();
  EXPECT_TRUE(edit("ThreeDBufferME")->isEnabled());
  combo("ThreeDTypeCB")->setCurrentIndex(1);
  // Switching to Sphere Norm keeps the new type but drops display back to Direct (index 0). It
  // disables the buffer field and shows the first kNormBuffered message.
  form.threeD().ThreeDTypeCBChange();
  EXPECT_EQ(combo("ThreeDDisplayCB")->currentIndex(), 0);
  EXPECT_EQ(combo("ThreeDTypeCB")->currentIndex(), 1);
  EXPECT_FALSE(edit("ThreeDBufferME")->isEnabled());
  // The type first, then buffered.
  combo("ThreeDDisplayCB")->setCurrentIndex(1);
  // The same conflict reached from the other side: Buffered is refused and Direct restored, with a
  // second identical message.
  form.threeD().ThreeDDisplayCBChange();
  EXPECT_EQ(combo("ThreeDDisplayCB")->currentIndex(), 0);
  // The vector is parenthesised so the preprocessor does not split the macro arguments at the
  // comma between its two elements.
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kNormBuffered, kNormBuffered}));
  // Another sphere takes buffered display.
  combo("ThreeDTypeCB")->setCurrentIndex(2);
  // Index 2 is a sphere type other than Norm. After it, Buffered is kept and the message count
  // stays at 2, meaning no new message was shown.
  form.threeD().ThreeDTypeCBChange();
  combo("ThreeDDisplayCB")->setCurrentIndex(1);
  form.threeD().ThreeDDisplayCBChange();
  EXPECT_EQ(combo("ThreeDDisplayCB")->currentIndex(), 1);
  EXPECT_EQ(recorder_->count(), 2u);
}

TEST_F(ThreeDOptionsTest, OnlyBaseColorEnablesTheColourFields) {
  TMainForm& form = create();
  // Twelve iterations cover every palette item counted in the start-values test; only index 1
  // enables the listed colour fields and labels.
  for (int item = 0; item < 12; ++item) {
    combo("ThreeDPaletteCB")->setCurrentIndex(item);
    form.threeD().ThreeDPaletteCBChange();
    for (const char* name : {"ThreeDRedME", "ThreeDGreenME", "ThreeDBlueME", "ThreeDRedLab", "ThreeDBlueLab"})
      EXPECT_EQ(find<QWidget>(name)->isEnabled(), item == 1) << name << " item " << item;
  }
}

// ---- Through the environment file ----

class ThreeDEnvironmentTest : public ThreeDOptionsTest {
 public:
  void SetUp() override {
    ThreeDOptionsTest::SetUp();
    // The process id in the file name keeps test processes running at once from sharing a file.
    file_ = fs::temp_directory_path() / ("qv32_threed_env_" + std::to_string(::getpid()) + ".QVE");
    // Loading a file can change this global, so its value is saved here and put back in TearDown.
    savedRestoreFlag_ = SaveEnvOnExit;
  }
  void TearDown() override {
    // Runs even when the test failed part-way; removing a file that does not exist just returns
    // false.
    fs::remove(file_);
    ThreeDOptionsTest::TearDown();
    SaveEnvOnExit = savedRestoreFlag_;  // a file with the flag off turns it off for the program
  }
  // Reads at most 1 << 20 = 1,048,576 bytes. A failed read yields an empty vector, which the
  // round-trip test rejects explicitly.
  std::vector<std::uint8_t> fileBytes() { return platform::readWholeFile(file_, 1 << 20).value_or(std::vector<std::uint8_t>{}); }
  fs::path file_;
  std::uint8_t savedRestoreFlag_ = 0;
};

TEST_F(ThreeDEnvironmentTest, EveryControlComesBackAndTheFileIsWrittenAgainByteForByte) {
  TMainForm& first = create();
  // Index 2 is the type that comes back as "Sphere Wrap" after loading.
  combo("ThreeDTypeCB")->setCurrentIndex(2);
  first.threeD().ThreeDTypeCBChange();
  combo("ThreeDShadingCB")->setCurrentIndex(2);
  first.threeD().ThreeDShadingCBChange();  // solid and buffered follow
  // No exit handler is run for shadowing, so "35%" is stored exactly as typed.
  combo("ThreeDShadowingCB")->setEditText("35%");
  check("ThreeDPerspectCB")->setChecked(false);
  const struct {
    const char* edit;
    const char* text;
    void (ThreeDFeature::*exit)();
  } edits[] = {{"ThreeDBufferME", "150%", &ThreeDFeature::ThreeDBufferMEExit},
               {"ThreeDSrcDstME", "300%", &ThreeDFeature::ThreeDSrcDstMEExit},
               {"ThreeDShadDisplME", "7", &ThreeDFeature::ThreeDShadDisplMEExit},
               {"ThreeDLightnME", "15%", &ThreeDFeature::ThreeDLightnMEExit},
               {"ThreeDIntensME", "64%", &ThreeDFeature::ThreeDIntensMEExit},
               {"ThreeDAmbientME", "33%", &ThreeDFeature::ThreeDAmbientMEExit},
               {"ThreeDSmoothME", "5", &ThreeDFeature::ThreeDSmoothMEExit},
               {"ThreeDAccuracyME", "4", &ThreeDFeature::ThreeDAccuracyMEExit}};
  // Running each exit handler keeps every up-down position in step with its field before the
  // settings are captured.
  for (const auto& e : edits) {
    edit(e.edit)->setText(e.text);
    (first.threeD().*e.exit)();
  }
  // The decimal fields have no exit handler called here, so their typed texts go into the settings
  // unchanged.
  edit("ThreeDMaterialME")->setText("0.75");
  edit("ThreeDFocusME")->setText("12.5");
  edit("ThreeDReliefME")->setText("0.3");
  edit("ThreeDLightXME")->setText("-2.25");
  edit("ThreeDLightYME")->setText("0.5");
  edit("ThreeDLightZME")->setText("-10.0");
  // Palette item 1 enables the colour fields, so the RGB values typed next belong to an active
  // choice.
  combo("ThreeDPaletteCB")->setCurrentIndex(1);
  first.threeD().ThreeDPaletteCBChange();
  edit("ThreeDRedME")->setText("10");
  edit("ThreeDGreenME")->setText("200");
  edit("ThreeDBlueME")->setText("255");
  combo("ThreeDOutsideCB")->setCurrentIndex(3);
  combo("ThreeDInsideCB")->setCurrentIndex(4);
  combo("ThreeDSolidStyleCB")->setCurrentIndex(1);
  combo("ThreeDSurfaceCB")->setCurrentIndex(2);
  check("ThreeDSymmCB")->setChecked(false);
  find<QTabWidget>("ThreeDOptsPC")->setCurrentIndex(2);
  // Snapshot of the settings before saving; the reloaded window must match it exactly.
  const EnvThreeDSettings stored = first.threeD().threeDSettings();
  ASSERT_TRUE(first.options().SaveEnvironment(file_));
  const std::vector<std::uint8_t> written = fileBytes();
  ASSERT_FALSE(written.empty());
  // The saved file must equal the plain encoding of the current record, byte for byte.
  EXPECT_EQ(written, EncodeEnvironment(first.options().environmentRecord()));

  // Destroying the form leaves the reference first dangling, so nothing below may use it.
  form_.reset();
  TMainForm& second = create();
  // A new window must differ from the snapshot, otherwise the equality after loading would prove
  // nothing.
  EXPECT_NE(second.threeD().threeDSettings(), stored);
  second.options().LoadEnvironment(file_);
  EXPECT_EQ(second.threeD().threeDSettings(), stored);
  EXPECT_EQ(combo("ThreeDTypeCB")->currentText(), "Sphere Wrap");
  EXPECT_EQ(combo("ThreeDShadingCB")->currentText(), "Normal");
  EXPECT_EQ(combo("ThreeDDisplayCB")->currentText(), "Buffered");
  EXPECT_TRUE(check("ThreeDSolidCB")->isChecked());
  EXPECT_EQ(edit("ThreeDSrcDstME")->text(), "300%");
  EXPECT_EQ(edit("ThreeDSmoothME")->text(), "5");
  EXPECT_EQ(edit("ThreeDLightZME")->text(), "-10.0");
  EXPECT_EQ(find<QTabWidget>("ThreeDOptsPC")->currentIndex(), 2);
  // The restore handlers ran: the colour fields and the buffer follow their choices.
  EXPECT_TRUE(edit("ThreeDRedME")->isEnabled());
  EXPECT_TRUE(edit("ThreeDBufferME")->isEnabled());
  EXPECT_TRUE(combo("ThreeDShadowingCB")->isEnabled());
  // Saving again from the reloaded window must reproduce the first file exactly, so no value
  // drifts through a load and save cycle.
  ASSERT_TRUE(second.options().SaveEnvironment(file_));
  EXPECT_EQ(fileBytes(), written);
}

// Writes a record with values the controls cannot hold, then loads it into a new window and checks
// what each control shows.
TEST_F(ThreeDEnvironmentTest, StoredValuesOutsideTheControlsGiveDefaultsOrLimits) {
  TMainForm& first = create();
  EnvironmentRecord record = first.options().environmentRecord();
  record.threeD.buffer = 5;
  record.threeD.srcDst = 30000;
  record.threeD.smoothness = 200;
  record.threeD.type = 9;         // no such item: the choice stays
  record.threeD.material = "abc";  // does not fit its field
  record.threeD.focus = "2.0.0";
  // "1234.5" is refused and leaves the start value "0.0", while "+3.25" for LightY is kept as
  // written.
  record.threeD.lightX = "1234.5";
  record.threeD.lightY = "+3.25";
  // "9999" leaves Red at its start value "0", while "77" for Green is taken.
  record.threeD.red = "9999";
  record.threeD.green = "77";
  record.threeD.shadowing = "45%";
  record.threeDOptionsPage = 7;
  ASSERT_TRUE(platform::writeFileAtomically(file_, EncodeEnvironment(record)));
  form_.reset();
  TMainForm& second = create();
  // Page 1 is selected before loading so that keeping it can be told apart from falling back to
  // page 0 when the stored page 7 does not exist.
  find<QTabWidget>("ThreeDOptsPC")->setCurrentIndex(1);
  second.options().LoadEnvironment(file_);
  EXPECT_EQ(edit("ThreeDBufferME")->text(), "25%");
  EXPECT_EQ(edit("ThreeDSrcDstME")->text(), "999%");
  EXPECT_EQ(edit("ThreeDSmoothME")->text(), "7");
  EXPECT_EQ(combo("ThreeDTypeCB")->currentIndex(), 0);
  EXPECT_EQ(edit("ThreeDMaterialME")->text(), "1.0");
  EXPECT_EQ(edit("ThreeDFocusME")->text(), "2.0");
  EXPECT_EQ(edit("ThreeDLightXME")->text(), "0.0");
  EXPECT_EQ(edit("ThreeDLightYME")->text(), "+3.25");
  EXPECT_EQ(edit("ThreeDRedME")->text(), "0");
  EXPECT_EQ(edit("ThreeDGreenME")->text(), "77");
  EXPECT_EQ(combo("ThreeDShadowingCB")->currentText(), "45%");
  EXPECT_EQ(find<QTabWidget>("ThreeDOptsPC")->currentIndex(), 1);
  // None of these out-of-range values produces a shown message.
  EXPECT_EQ(recorder_->count(), 0u);
}

TEST_F(ThreeDEnvironmentTest, TheViewSheetsAreNumberedInTheFilesOwnOrder) {
  const struct {
    const char* sheet;
    std::uint8_t page;
  } cases[] = {{"PreviewSheet", 1}, {"SearchSheet", 2}, {"JuliaSheet", 3}, {"HistorySheet", 4}, {"ThreeDSheet", 5}};
  TMainForm& first = create();
  for (const auto& c : cases) {
    // Selecting each sheet in turn must change the page number the record reports.
    find<QTabWidget>("ViewsPG")->setCurrentWidget(find<QWidget>(c.sheet));
    EXPECT_EQ(first.options().environmentRecord().viewsPage, c.page) << c.sheet;
  }
  EnvironmentRecord record = first.options().environmentRecord();
  form_.reset();
  // Each page number is written to the file and loaded into a newly created window, so no
  // selection carries over from the previous round.
  for (const auto& c : cases) {
    record.viewsPage = c.page;
    ASSERT_TRUE(platform::writeFileAtomically(file_, EncodeEnvironment(record)));
    TMainForm& form = create();
    form.options().LoadEnvironment(file_);
    EXPECT_EQ(find<QTabWidget>("ViewsPG")->currentWidget(), find<QWidget>(c.sheet)) << int(c.page);
    form_.reset();
  }
}

TEST_F(ThreeDEnvironmentTest, AFileThatRestoresNothingStillBringsTheControlsInLine) {
  // The window starts with shading off but its shadow controls on; only the reader's shading
  // handler switches them off, also when the file it read restored nothing.
  TMainForm& first = create();
  EnvironmentRecord record = first.options().environmentRecord();
  form_.reset();
  // Record with the restore flag at 0.
  record.restore = 0;
  const std::vector<std::uint8_t> restoreOff = EncodeEnvironment(record);
  record.restore = 1;
  // Same record with the first byte changed.
  std::vector<std::uint8_t> otherProduct = EncodeEnvironment(record);
  otherProduct[0] = 'X';
  std::vector<std::uint8_t> fractalFile = EncodeEnvironment(record);
  // Same record with four bytes at offset 4 replaced by the characters of "F002", without its
  // terminating zero.
  for (std::size_t i = 0; i < 4; ++i) fractalFile[4 + i] = static_cast<std::uint8_t>("F002"[i]);
  const struct {
    const char* name;
    std::optional<std::vector<std::uint8_t>> bytes;  // none: no file at all
    bool inLine;
    // Number of messages expected after loading.
    std::size_t messages;
  } cases[] = {{"restore off", restoreOff, true, 0},
               {"other product", otherProduct, true, 0},
               {"wrong kind of file", fractalFile, true, 1},
               {"no file", std::nullopt, false, 0}};
  for (const auto& c : cases) {
    // Cleared for every case, so the "no file" case really finds nothing from an earlier round.
    fs::remove(file_);
    if (c.bytes) {
      ASSERT_TRUE(platform::writeFileAtomically(file_, *c.bytes)) << c.name;
    }
    TMainForm& form = create();
    // Drops anything recorded while creating the window, so the count covers only the load.
    recorder_->clear();
    // Precondition: the shadow controls start enabled, so a later disabled state must come from
    // the load.
    ASSERT_TRUE(combo("ThreeDShadowingCB")->isEnabled()) << c.name;
    // Typed but not yet checked: the up-down's click handler writes its position back.
    edit("ThreeDAmbientME")->setText("55%");
    form.options().LoadEnvironment(file_);
    EXPECT_EQ(combo("ThreeDShadowingCB")->isEnabled(), !c.inLine) << c.name;
    EXPECT_EQ(edit("ThreeDShadDisplME")->isEnabled(), !c.inLine) << c.name;
    // When the handlers run, the up-down's position 20 overwrites the unchecked "55%". With no
    // file they do not run, and the typed text stays.
    EXPECT_EQ(edit("ThreeDAmbientME")->text().toStdString(), c.inLine ? "20%" : "55%") << c.name;
    EXPECT_EQ(recorder_->count(), c.messages) << c.name;
    form_.reset();
  }
}

}  // namespace
}  // namespace qv32::testing
