// Decimal numbers typed into the main window as a user of a desktop in German or French types
// them: read with a point whatever the language, and a text that is no number is refused with the
// field's message, which tells a comma to be a point. No field goes on with a default instead,
// unless it was emptied.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <string>

#include "FourDFixture.h"
#include "mainwin/Controls.h"
#include "mainwin/MainMessages.h"
#include "mainwin/OptsDialog.h"
#include "mainwin/ThreeDFeature.h"
#include "numerics/NumberText.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/QtInputPump.h"

namespace qv32::testing {
namespace {

const std::string kUsePoint = "\nUse a point as the decimal separator.";

std::string messageText(std::int32_t number) { return std::string(MainErrorMessages[static_cast<std::size_t>(number)]); }

class DecimalCommaTest : public FourDFormTest {
 public:
  TMainForm& start() {
    TMainForm& form = create();
    form.files().setFileDialogs(&dialogs_);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }
  void TearDown() override {
    if (form_) form_->files().setFileDialogs(nullptr);
    FourDFormTest::TearDown();
  }
  void expectTyped(const char* field, const char* typed) {
    // The field keeps what was typed: no mask drops the comma on the way.
    EXPECT_EQ(text(field), QString::fromUtf8(typed)) << field;
  }

  platform::ScriptedInputPump pump_;
};

TEST_F(DecimalCommaTest, ACoordinateIsCalculatedWithAPointAndRefusedOtherwise) {
  const std::string wrongArea = messageText(kMsgWrongArea);
  const struct {
    const char* typed;
    double xl;                // calculated; NaN: refused
    const std::string* said;  // the refusal's text
  } cases[] = {
      {"-1.5", -1.5, nullptr},
      {"-1,5", NAN, &(kUsePoint)},
      {"1,2,3", NAN, &(kUsePoint)},
      {"", NAN, nullptr},
      {"abc", NAN, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    recorder_->clear();
    TMainForm& form = start();
    type("XLeftME", c.typed);
    expectTyped("XLeftME", c.typed);
    QTest::mouseClick(find<QWidget>("CalcBtn"), Qt::LeftButton);
    if (!std::isnan(c.xl)) {
      EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
      TFracArea area;
      form.mainFractal().GetArea(area);
      EXPECT_DOUBLE_EQ(static_cast<double>(form.mainFractal().NumberToFloat(area.XL)), c.xl);
      continue;
    }
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), wrongArea + (c.said != nullptr ? *c.said : std::string()));
    EXPECT_EQ(form.lastError(), kMsgWrongArea);
  }
}

TEST_F(DecimalCommaTest, TheOtherCalculationFieldsTellACommaToBeAPoint) {
  const struct {
    const char* field;
    std::int32_t message;
  } cases[] = {{"LimitME", kMsgWrongArea}, {"JuliaYME", kMsgWrongJulia}, {"OptimME", kMsgWrongOptim}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    recorder_->clear();
    start();
    // The typed optimisation and Julia constant are read only when chosen.
    if (c.message == kMsgWrongOptim) find<RadioGroup>("OptimModeRG")->setItemIndex(1);
    if (c.message == kMsgWrongJulia) find<RadioGroup>("FracTypeRG")->setItemIndex(1);
    type(c.field, "2,5");
    QTest::mouseClick(find<QWidget>("CalcBtn"), Qt::LeftButton);
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), messageText(c.message) + kUsePoint);
  }
}

// The 3D view's decimal fields: read when the view starts (here: a right click, which asks for a
// buffer file to save to next).
TEST_F(DecimalCommaTest, TheThreeDViewStartsOnlyWithNumbersInItsDecimalFields) {
  const std::string surface = "Wrong numeric value in Material, Focus or Relief.";
  const std::string light = messageText(24);
  const struct {
    const char* field;
    const char* typed;
    const std::string said;  // empty: the view starts
  } cases[] = {
      {"ThreeDReliefME", "0.5", ""},
      {"ThreeDReliefME", "0,5", surface + kUsePoint},
      {"ThreeDReliefME", "-1,5", surface + kUsePoint},
      {"ThreeDReliefME", "1,2,3", surface + kUsePoint},
      {"ThreeDReliefME", "", ""},  // an emptied field: its default
      {"ThreeDReliefME", "1.2.3", surface},
      {"ThreeDMaterialME", "1,5", surface + kUsePoint},
      {"ThreeDFocusME", "2,5", surface + kUsePoint},
      {"ThreeDLightXME", "-0,5", light + kUsePoint},
      {"ThreeDLightYME", "+-1", light},
      {"ThreeDLightZME", "-1,0", light + kUsePoint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    recorder_->clear();
    TMainForm& form = start();
    const int asked = dialogs_.calls();
    type(c.field, c.typed);
    expectTyped(c.field, c.typed);
    form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
    if (c.said.empty()) {
      EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
      EXPECT_EQ(dialogs_.calls(), asked + 1);
      continue;
    }
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), c.said);
    EXPECT_EQ(recorder_->entries()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs_.calls(), asked);
  }
}

// The 4D view's decimal fields: read before the volume is calculated.
TEST_F(DecimalCommaTest, TheFourDViewStartsOnlyWithNumbersInItsDecimalFields) {
  const std::string surface = "Wrong numeric value in Material or Focus.";
  const struct {
    const char* field;
    const char* typed;
    const std::string said;
  } cases[] = {
      {"QuatXLME", "-1,5", messageText(23) + kUsePoint},
      {"QuatWME", "x", messageText(23)},
      {"QuatZBME", "--1", messageText(23)},
      {"QuatJZME", "0,25", messageText(22) + kUsePoint},
      {"QuatLimitME", "2,5", messageText(25) + kUsePoint},
      {"QuatMaterialME", "1,5", surface + kUsePoint},
      {"QuatFocussingME", "2,5", surface + kUsePoint},
      {"QuatLightXME", "-0,5", messageText(24) + kUsePoint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    recorder_->clear();
    TMainForm& form = enter();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int asked = dialogs_.calls();
    type(c.field, c.typed);
    expectTyped(c.field, c.typed);
    form.fourD().QuatPBMouseDown(Qt::RightButton, &pump_);
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), c.said);
    EXPECT_EQ(dialogs_.calls(), asked);  // no volume, no buffer file
  }
}

// The shadow level of both views is typed into a combo that takes any text: one of its items or a
// whole percent is used as it stands; any other text stops the view with a word, and stays for the
// user to mend instead of turning into the level 50 nobody typed.
TEST_F(DecimalCommaTest, AShadowLevelThatIsNoNumberStopsTheViewWithAWord) {
  const std::string refused = "Wrong numeric value in Shadow.";
  const struct {
    bool fourD;
    const char* typed;
    std::string said;  // empty: the view starts
  } cases[] = {
      {false, "35%", ""},
      {false, "None", ""},
      {false, "12,5%", refused + kUsePoint},
      {false, "abc", refused},
      {true, "12,5%", refused + kUsePoint},
      {true, "abc", refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fourD ? "4D " : "3D ") + c.typed);
    recorder_->clear();
    TMainForm& form = c.fourD ? enter() : start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    if (!c.fourD) {
      // The shadow is there to choose once the 3D view shades.
      auto* shading = find<QComboBox>("ThreeDShadingCB");
      shading->setFocus();
      QTest::keyClick(shading, Qt::Key_Down);
    }
    auto* shadow = find<QComboBox>(c.fourD ? "QuatShadowingCB" : "ThreeDShadowingCB");
    ASSERT_TRUE(shadow->isEnabled());
    QLineEdit* typing = shadow->lineEdit();
    typing->setFocus();
    typing->selectAll();
    QTest::keyClick(typing, Qt::Key_Delete);
    QTest::keyClicks(typing, c.typed);
    const int asked = dialogs_.calls();
    if (c.fourD)
      form.fourD().QuatPBMouseDown(Qt::RightButton, &pump_);
    else
      form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
    EXPECT_EQ(shadow->currentText().toStdString(), c.typed);
    if (c.said.empty()) {
      EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
      EXPECT_EQ(dialogs_.calls(), asked + 1);
      continue;
    }
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), c.said);
    EXPECT_EQ(dialogs_.calls(), asked);
  }
}

// Whole numbers typed with a blank among their digits, as thousands are often written ("1 024"): the
// digits are the number meant, as in the decimal fields, never a default in its place.
TEST_F(DecimalCommaTest, WholeNumbersWithABlankAmongTheirDigitsAreTheNumberTyped) {
  TMainForm& form = start();
  find<StringGrid>("ResolutionSG")->selectCell(0, 0);  // "Self defined"
  type("XSizeME", "3 20");
  type("YSizeME", "2 40");
  type("IterME", "1 000");
  ASSERT_EQ(find<RadioGroup>("IterModeRG")->itemIndex(), 1);  // typed iterations are used
  type("OptRelME", "4 0");
  type("IterPlusME", "1 5");
  QTest::mouseClick(find<QWidget>("CalcBtn"), Qt::LeftButton);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_EQ(form.mainFractal().GetWidth(), 320);
  EXPECT_EQ(form.mainFractal().GetHeight(), 240);
  EXPECT_EQ(form.mainFractal().GetIterations(), 1000);
  EXPECT_EQ(form.mainFractal().GetOptimPercentage(), 40);
  EXPECT_EQ(form.mainFractal().GetIterAddition(), 15);

  // The 3D options, as each is left: the number the up-down and the view take.
  const struct {
    const char* field;
    const char* upDown;
    void (ThreeDFeature::*exit)();
    const char* typed;
    int position;
  } options[] = {
      {"ThreeDAmbientME", "ThreeDAmbientUD", &ThreeDFeature::ThreeDAmbientMEExit, "3 5%", 35},
      {"ThreeDSrcDstME", "ThreeDSrcDstUD", &ThreeDFeature::ThreeDSrcDstMEExit, "9 9", 99},
      {"ThreeDIntensME", "ThreeDIntensUD", &ThreeDFeature::ThreeDIntensMEExit, "6 5%", 65},
  };
  for (const auto& o : options) {
    SCOPED_TRACE(o.field);
    QLineEdit* edit = find<QLineEdit>(o.field);
    type(o.field, o.typed);
    ASSERT_EQ(edit->text().toStdString(), o.typed);
    (form.threeD().*o.exit)();
    EXPECT_EQ(find<UpDown>(o.upDown)->position(), o.position);
    EXPECT_EQ(StrToIntBeforePercent(edit->text().toStdString(), -1), o.position);
  }

  // The options dialog's zoom-out factor and JPEG quality (the zoom-in field holds two characters).
  TOptsDlg dialog;
  for (QLineEdit* edit : {dialog.ZoomOutFacME, dialog.JPGME}) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
  }
  QTest::keyClicks(dialog.ZoomOutFacME, "4 00");
  QTest::keyClicks(dialog.JPGME, "7 5");
  ASSERT_EQ(dialog.ZoomOutFacME->text().toStdString(), "4 00");
  ASSERT_EQ(dialog.JPGME->text().toStdString(), "7 5");
  dialog.OkBtnClick();
  EXPECT_EQ(dialog.GetZoomInFac(), 25);
  EXPECT_EQ(dialog.ZoomOutFacME->text().toStdString(), "400");
  EXPECT_EQ(dialog.GetJPGQuality(), 75);
}

}  // namespace
}  // namespace qv32::testing
