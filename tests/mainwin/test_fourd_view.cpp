// The 4D view: the loop's turning, moving and zooming driven by a scripted pump, and the press on
// the quaternion box that checks the box, computes the volume and runs the view.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

#include "FourDFixture.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/FourD.h"
#include "mainwin/MainMessages.h"
#include "mainwin/ThreeDView.h"
#include "numerics/Globals.h"
#include "platform/qt/QtInputPump.h"
#include "render3d/Transformation.h"
#include "tests/support/TranslucentPixels.h"

namespace qv32::testing {
namespace {

using platform::InputEvent;
using platform::InputKind;

// Drives the 4D view in two ways. First, QuatViewLoop is stepped against a ScriptedInputPump, with
// a TTransform as renderer and its render and fullSize actions recorded, so each pass's angles,
// offset and full-size requests can be checked. Then, through the form, the quaternion box fields
// are filled and QuatPBMouseDown is called with a pump that already holds both buttons, so the
// view ends after whatever the press started. These tests check the bad-box message, the z bounds
// and resolution taken from the ratio, the iteration field, the drawn shades, and the full-size
// render and its save. kPi is pi as a float, matching the float angles.
constexpr float kPi = std::numbers::pi_v<float>;

InputEvent mouse(InputKind kind, std::int32_t button) { return {kind, 0, 0, 0, button, 0}; }
// A key event carries its code in the second field, with every other field zero.
InputEvent key(std::int32_t code) { return {InputKind::KeyDown, code, 0, 0, 0, 0}; }

class QuatViewLoopTest : public ::testing::Test {
 protected:
  static constexpr platform::ScreenPoint kOrigin{200, 100};

  // The rotation is set before the loop is built, so Y and Z start at pi and X at firstAngle.
  // Every render call appends its angles and offset. Each call replaces the previous loop.
  QuatViewLoop& start(float firstAngle = 0.0f) {
    renderer_.SetRotation(Vector4(firstAngle, kPi, kPi));
    QuatViewSettings settings;
    settings.boxOrigin = kOrigin;
    QuatViewActions actions;
    actions.render = [this](const TVector4& angles, const TVector4& offset) {
      rendered_.push_back(angles);
      offsets_.push_back(offset);
    };
    actions.fullSize = [this] { ++fullSize_; };
    loop_ = std::make_unique<QuatViewLoop>(pump_, renderer_, settings, actions);
    loop_->begin();
    return *loop_;
  }
  void cursorAt(std::int32_t x, std::int32_t y) { pump_.setCursorPos({kOrigin.x + x, kOrigin.y + y}); }

  platform::ScriptedInputPump pump_;
  TTransform renderer_;
  std::unique_ptr<QuatViewLoop> loop_;
  std::vector<TVector4> rendered_;
  std::vector<TVector4> offsets_;
  int fullSize_ = 0;
};

TEST_F(QuatViewLoopTest, TheCursorZonesTurnTheVolume) {
  struct Case {
    const char* where;
    std::int32_t x, y;
    float dy, dz;  // in steps of pi/128
  };
  // The outer thirds of the 128-pixel box turn by one step of pi/128 and the edge pixels by two.
  // The cursor's x turns Y and its y turns Z, with the top giving positive Z and the left negative
  // Y.
  const Case cases[] = {
      {"top third", 64, 20, 0, 1},   {"top edge", 64, 2, 0, 2},       {"bottom third", 64, 100, 0, -1},
      {"bottom edge", 64, 126, 0, -2}, {"left third", 20, 64, -1, 0},  {"left edge", 0, 64, -2, 0},
      {"right third", 100, 64, 1, 0}, {"right edge", 126, 64, 2, 0},   {"top left", 20, 20, -1, 1},
  };
  for (const Case& c : cases) {
    rendered_.clear();
    QuatViewLoop& loop = start();
    cursorAt(c.x, c.y);
    ASSERT_EQ(loop.step(), QuatViewLoop::Pass::Busy) << c.where;
    ASSERT_EQ(rendered_.size(), 1u) << c.where;
    const float step = kPi / 128.0f;
    // TurnAngle applies each expected turn to the starting pi.
    EXPECT_NEAR(rendered_[0].Y, TurnAngle(kPi, c.dy * step), 1e-5f) << c.where;
    EXPECT_NEAR(rendered_[0].Z, TurnAngle(kPi, c.dz * step), 1e-5f) << c.where;
    // The cursor zones never touch the first angle, which only the page keys turn.
    EXPECT_EQ(rendered_[0].X, 0.0f) << c.where;
  }
}

TEST_F(QuatViewLoopTest, TheMiddleThirdRendersNothing) {
  QuatViewLoop& loop = start();
  // Points from 42 to 84 on both axes lie in the middle third, where no pass renders.
  for (const auto& [x, y] : {std::pair{42, 42}, std::pair{64, 64}, std::pair{84, 84}}) {
    cursorAt(x, y);
    EXPECT_EQ(loop.step(), QuatViewLoop::Pass::Idle) << x;
  }
  EXPECT_TRUE(rendered_.empty());
  EXPECT_EQ(loop.frames(), 0);
}

TEST_F(QuatViewLoopTest, KeysMoveAndTurnAndSpaceRendersTheFullSize) {
  QuatViewLoop& loop = start();
  cursorAt(64, 64);
  for (const std::int32_t k : {platform::kKeyLeft, platform::kKeyLeft, platform::kKeyDown, platform::kKeyRight}) {
    pump_.push(key(k));
    loop.step();
  }
  // Left, Left, Right give an X offset of -1 - 1 + 1 = -1, and Down gives Y +1. Each key pass
  // renders once, which makes four offsets.
  EXPECT_EQ(loop.offset().X, -1.0f);
  EXPECT_EQ(loop.offset().Y, 1.0f);
  EXPECT_EQ(offsets_.size(), 4u);
  // Page Up turns by the step of the pass before: the edge's when the cursor was there.
  cursorAt(1, 64);
  // Here x = 1 falls within the left edge zone, so this pass's step is pi/64.
  loop.step();
  cursorAt(64, 64);
  pump_.push(key(platform::kKeyPageUp));
  loop.step();
  // Page Up added that edge step to X: 0 + pi/64.
  EXPECT_NEAR(loop.angles().X, kPi / 64.0f, 1e-6f);
  pump_.push(key(platform::kKeyPageDown));
  loop.step();
  // With the cursor back in the middle, Page Down subtracts pi/128: pi/64 - pi/128 = pi/128.
  EXPECT_NEAR(loop.angles().X, kPi / 128.0f, 1e-6f);
  pump_.push(key(platform::kKeySpace));
  pump_.push(key('A'));  // other keys are dropped
  // Two passes read Space and then 'A'. Only Space requests a full-size render.
  loop.step();
  loop.step();
  EXPECT_EQ(fullSize_, 1);
}

TEST_F(QuatViewLoopTest, PageKeysBringTheFirstAngleBackOnlyAcrossTheLimitTheyMoveToward) {
  const float step = kPi / 128.0f;  // the step of a pass with the cursor in the middle
  // The angle moves back by 2 pi only when it lies past the limit the key moves toward. For
  // example, Page Up at 1.5 pi gives 1.5 pi - 2 pi + step = -0.5 pi + step, while Page Down there
  // gives 1.5 pi - step. From pi - 0.005, adding the step of about 0.0245 crosses pi and wraps.
  const struct {
    float start;
    std::int32_t key;
    float expected;
  } cases[] = {{1.5f * kPi, platform::kKeyPageDown, 1.5f * kPi - step},
               {1.5f * kPi, platform::kKeyPageUp, -0.5f * kPi + step},
               {kPi - 0.005f, platform::kKeyPageUp, -kPi - 0.005f + step},
               {-kPi + 0.005f, platform::kKeyPageDown, kPi + 0.005f - step},
               {-1.5f * kPi, platform::kKeyPageUp, -1.5f * kPi + step}};
  for (const auto& c : cases) {
    QuatViewLoop& loop = start(c.start);
    cursorAt(64, 64);
    // The first pass, with the cursor in the middle, sets the step to pi/128 for the key pass that
    // follows.
    loop.step();
    pump_.push(key(c.key));
    loop.step();
    EXPECT_NEAR(loop.angles().X, c.expected, 1e-5f) << c.start << " key " << c.key;
    // The loop is ended before the next case replaces it.
    loop.end();
  }
}

TEST_F(QuatViewLoopTest, HeldButtonsZoomAndBothEnd) {
  QuatViewLoop& loop = start();
  renderer_.SetViewStep(Vector4(1.2f, 1.2f, 1.2f));
  cursorAt(64, 64);
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  loop.step();
  // Each pass with the left button held multiplies the view step by 1.05: 1.2 -> 1.26 -> 1.323.
  EXPECT_NEAR(renderer_.GetViewStep().X, 1.26f, 1e-5f);
  loop.step();
  EXPECT_NEAR(renderer_.GetViewStep().Z, 1.323f, 1e-5f);
  pump_.push(mouse(InputKind::MouseUp, platform::kMouseLeft));
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  loop.step();
  loop.step();
  // The right button multiplies by 0.95 instead.
  EXPECT_NEAR(renderer_.GetViewStep().Y, 1.323f * 0.95f, 1e-5f);
  // Two zoom-in passes and one zoom-out pass render, which makes three.
  EXPECT_EQ(rendered_.size(), 3u);  // the release pass changed nothing
  pump_.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  // Pressing left while right is still held ends the view.
  EXPECT_EQ(loop.step(), QuatViewLoop::Pass::Finished);
}

// ---- The press on the quaternion box ----

class FourDViewTest : public FourDFormTest {
 protected:
  // A small volume: 32*24*28 at 25 %.
  void smallVolume() {
    chooseResolution(0);
    q().srcDst->setText("25%");
  }
  // The queued left and right presses end whatever view the press starts. Tests cancel the save
  // dialog beforehand when the right button is pressed.
  void press(Qt::MouseButton button) {
    platform::ScriptedInputPump pump;
    pump.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
    pump.push(mouse(InputKind::MouseDown, platform::kMouseRight));
    form_->fourD().QuatPBMouseDown(button, &pump);
  }
};

TEST_F(FourDViewTest, AnInvalidBoxShowsMessage21AndCalculatesNothing) {
  TMainForm& form = enter();
  smallVolume();
  // The rows are xl equal to xr, yt below yb, and yt equal to yb. Each must be rejected before any
  // volume is calculated.
  for (const auto& [xl, xr, yt, yb] : {std::array{"1", "1", "2", "-2"}, std::array{"-2", "2", "-2", "2"},
                                       std::array{"-2", "2", "1", "1"}}) {
    q().xl->setText(xl);
    q().xr->setText(xr);
    q().yt->setText(yt);
    q().yb->setText(yb);
    q().zf->setText("0");
    q().zb->setText("0");
    recorder_->clear();
    press(Qt::LeftButton);
    EXPECT_EQ(form.lastError(), 21);
    EXPECT_EQ(recorder_->lastText(), MainErrorMessages[21]);
    // The volume's state stays at 1 and no dialog opens.
    EXPECT_EQ(q().quat->GetState(), 1);
    EXPECT_EQ(dialogs_.calls(), 0);
  }
}

TEST_F(FourDViewTest, EqualZBoundsTakeTheMeanExtentAndTheRatioScalesTheVolume) {
  enter();
  struct Case {
    int item;
    const char* ratio;
    std::int32_t x, y, z;
  };
  // 64*64*64 at 30 %: Round(19.2) = 19, rounded up to 20; 32*24*28 at 125 %: 40, 30 -> 32, 35 -> 36.
  for (const Case c : {Case{5, "30%", 20, 20, 20}, Case{0, "125%", 40, 32, 36}}) {
    setComboItem(*q().resolCB, c.item);
    form_->fourD().QuatResolCBChange();
    q().srcDst->setText(c.ratio);
    // The x and y ranges are -2..2. With zf equal to zb, the z range becomes the mean extent of 4,
    // centred: -2..2.
    for (QLineEdit* e : {q().xl, q().yb}) e->setText("-2");
    for (QLineEdit* e : {q().xr, q().yt}) e->setText("2");
    q().zf->setText("0");
    q().zb->setText("0");
    // An iteration count of 0 is replaced by 64, and the field is rewritten to show it.
    q().iter->setText("0");
    dialogs_.cancel();
    press(Qt::RightButton);  // one frame, then the buffer save dialog
    EXPECT_EQ(q().zf->text().toDouble(), -2.0) << c.item;
    EXPECT_EQ(q().zb->text().toDouble(), 2.0) << c.item;
    EXPECT_EQ(q().quat->GetResX(), c.x) << c.item;
    EXPECT_EQ(q().quat->GetResY(), c.y) << c.item;
    EXPECT_EQ(q().quat->GetResZ(), c.z) << c.item;
    EXPECT_EQ(q().quat->GetIterations(), 64);
    EXPECT_EQ(q().iter->text(), "64");
    EXPECT_EQ(q().quat->GetState(), 2);
    ASSERT_TRUE(dialogs_.lastRequest().has_value());
    EXPECT_EQ(dialogs_.lastRequest()->title, "Save 4D buffer");
  }
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  // No message appeared, and the numeric-type label reads single for this area.
  EXPECT_EQ(find<QLabel>("QuatNTLab")->text(), "Num. type: Single ");
}

TEST_F(FourDViewTest, TheChosenZRangeIsShownWithFifteenDigitsAndAnExponentWhenSmall) {
  enter();
  smallVolume();
  struct Case {
    const char *xl, *xr, *yt, *yb;
    const char *zf, *zb;  // -d/2 and d/2 with d the mean of width and height
  };
  // The last row has d = 1e-6, small enough that the bounds are shown with an exponent.
  const Case cases[] = {
      {"-2", "2", "2", "-2", "-2", "2"},
      {"-2.1", "1.3", "1.2", "-1.1", "-1.425", "1.425"},  // d = (3.4 + 2.3) / 2 = 2.85
      {"0", "0.1", "0.1", "0", "-0.05", "0.05"},
      {"0.3", "0.300001", "0.1", "0.099999", "-5E-7", "5E-7"},  // d = 1e-6
  };
  for (const Case& c : cases) {
    q().xl->setText(c.xl);
    q().xr->setText(c.xr);
    q().yt->setText(c.yt);
    q().yb->setText(c.yb);
    q().zf->setText("0");
    q().zb->setText("0");
    dialogs_.cancel();
    press(Qt::RightButton);
    EXPECT_EQ(q().zf->text(), c.zf) << c.xl;
    EXPECT_EQ(q().zb->text(), c.zb) << c.xl;
  }
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

TEST_F(FourDViewTest, AVolumeTooLargeToHoldIsRefusedWithTheMemoryMessage) {
  enter();
  smallVolume();
  dialogs_.cancel();
  press(Qt::RightButton);  // a first volume of 8 x 8 x 8
  ASSERT_EQ(q().quat->GetResX(), 8);
  ASSERT_EQ(dialogs_.calls(), 1);
  setComboItem(*q().resolCB, 17);  // 256*256*256 at 999 %: 2557 per axis
  form_->fourD().QuatResolCBChange();
  q().srcDst->setText("999%");
  recorder_->clear();
  press(Qt::RightButton);
  EXPECT_EQ(recorder_->count(), 1u);
  // The memory message is shown, yet the volume's error is left at 0.
  EXPECT_EQ(recorder_->lastText(), QuatErrorMessages[kQuatErrNoMemory]);
  EXPECT_EQ(q().quat->GetError(), 0);
  EXPECT_EQ(dialogs_.calls(), 1);  // nothing was rendered from the old volume
}

TEST_F(FourDViewTest, AFullSizePictureBeyondTheSizeLimitsRendersNothing) {
  TMainForm& form = enter();
  smallVolume();  // QuatBitmap 32 x 24: 128 x 96 at 4x
  const std::int32_t savedMax = MaxResolutionX;
  // The limit is set below the 128-pixel full-size width and restored right after the call, so
  // later tests see the usual value.
  MaxResolutionX = 64;
  platform::ScriptedInputPump pump;
  pump.push(key(platform::kKeySpace));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  form.fourD().QuatPBMouseDown(Qt::LeftButton, &pump);
  MaxResolutionX = savedMax;
  // The main picture keeps its 512 width and is not marked as foreign, and no big volume was done.
  EXPECT_EQ(form.mainFractal().GetWidth(), 512);
  EXPECT_FALSE(form.foreignPicture());
  EXPECT_FALSE(q().quat->BigVolumeDone());
  EXPECT_EQ(form.mainFractal().GetError(), 0);
}

TEST_F(FourDViewTest, AnUnreadableIterationCountGives64AndKeepsItsText) {
  enter();
  smallVolume();
  q().iter->setText("x1");
  dialogs_.cancel();
  press(Qt::RightButton);
  // An unreadable count gives 64, but the field keeps the typed text, unlike the 0 case, whose
  // text is rewritten.
  EXPECT_EQ(q().quat->GetIterations(), 64);
  EXPECT_EQ(q().iter->text(), "x1");
}

// The field's mask lets blanks in among the digits, as thousands are often written: the digits
// are the count meant, not the default.
TEST_F(FourDViewTest, AnIterationCountWithBlanksAmongItsDigitsIsTheCountTyped) {
  enter();
  smallVolume();
  // The blanks are ignored and the digits read as 1000.
  q().iter->setText(" 1 000");
  dialogs_.cancel();
  press(Qt::RightButton);
  EXPECT_EQ(q().quat->GetIterations(), 1000);
}

TEST_F(FourDViewTest, TheViewDrawsTheVolumeIntoItsBox) {
  enter();
  smallVolume();
  // Item 1 selects a Julia volume, as GetJulia confirms below, with the constant taken from jx, jy
  // and jz.
  q().typeRG->setItemIndex(1);
  q().jx->setText("-0.2");
  q().jy->setText("0.6");
  q().jz->setText("0.2");
  press(Qt::LeftButton);
  // A shaded solid: many shades inside the picture's band (0, 16, 128, 96), not one fill.
  const QImage shown = q().quatPB->surface();
  // Rows 16 to 111 are the picture's band. The mask drops the alpha byte so that only colours are
  // counted.
  std::set<QRgb> shades;
  for (int y = 16; y < 112; ++y)
    for (int x = 0; x < 128; ++x) shades.insert(shown.pixel(x, y) & 0xFFFFFF);
  EXPECT_GT(shades.size(), 3u);
  EXPECT_EQ(translucentPixels(*q().quatPB), 0);
  EXPECT_EQ(q().quat->GetJulia(), 1);
}

TEST_F(FourDViewTest, SpaceRendersTheMagnifiedVolumeIntoTheMainPicture) {
  TMainForm& form = enter();
  smallVolume();  // QuatBitmap 32 x 24
  // The 32x24 bitmap at 4x gives the 128x96 full-size picture checked below.
  q().magn->setText("4x");
  platform::ScriptedInputPump pump;
  pump.push(key(platform::kKeySpace));
  pump.push(key(platform::kKeySpace));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseLeft));
  pump.push(mouse(InputKind::MouseDown, platform::kMouseRight));
  form.fourD().QuatPBMouseDown(Qt::LeftButton, &pump);
  EXPECT_EQ(form.mainFractal().GetWidth(), 128);
  EXPECT_EQ(form.mainFractal().GetHeight(), 96);
  EXPECT_TRUE(form.foreignPicture());
  EXPECT_TRUE(q().quat->BigVolumeDone());
  // The stored picture size matches the main fractal's new 128x96.
  EXPECT_EQ(q().quat->GetPictureSize(), (TQuatPictureSize{128, 96, 0}));
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();

  // Now the picture goes into a .QVO.
  QTemporaryDir dir;
  const QString name = QDir(dir.path()).filePath("Full.QVO");
  // The save dialog is answered with a path in a temporary directory.
  dialogs_.answer(name);
  form.files().SaveBtnClick();
  std::ifstream in(name.toStdString(), std::ios::binary | std::ios::ate);
  // The expected file size is a fixed 1361 bytes plus ScreenColorMode bytes for each of the 128 *
  // 96 pixels.
  EXPECT_EQ(static_cast<std::size_t>(in.tellg()), 1361u + 128u * 96u * static_cast<std::size_t>(ScreenColorMode));
}

}  // namespace
}  // namespace qv32::testing
