// The window-size modes: choosing, applying, the wide view and the frame's commands.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "mainwin/MainMessages.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ScreenPlacement.h"
#include "mainwin/ThreeDFeature.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/TextFit.h"

namespace qv32 {

namespace {

// These controls take the mode's editFontHeight in ApplyLayout; any of them that control() returns
// as null is skipped by setFontHeight.
constexpr std::array kEditFontControls{Ctl::XLeftME,       Ctl::XRightME,     Ctl::YTopME,       Ctl::YBottomME,
                                       Ctl::JuliaXME,      Ctl::JuliaYME,     Ctl::LimitME,      Ctl::IterME,
                                       Ctl::XSizeME,       Ctl::YSizeME,      Ctl::OptimME,      Ctl::OptRelME,
                                       Ctl::IterPlusME,    Ctl::ResStepME,    Ctl::PreviewSizeCB, Ctl::SearchSizeCB,
                                       Ctl::JuliaSizeCB,   Ctl::ThreeDSizeCB, Ctl::SearchFactorCB,
                                       Ctl::ThreeDTypeCB,   Ctl::ThreeDShadingCB,  Ctl::ThreeDShadowingCB,
                                       Ctl::ThreeDDisplayCB, Ctl::ThreeDBufferME, Ctl::ThreeDSrcDstME,
                                       Ctl::ThreeDShadDisplME, Ctl::ThreeDLightnME, Ctl::ThreeDIntensME,
                                       Ctl::ThreeDAmbientME, Ctl::ThreeDSmoothME, Ctl::ThreeDAccuracyME,
                                       Ctl::ThreeDMaterialME, Ctl::ThreeDFocusME, Ctl::ThreeDReliefME,
                                       Ctl::ThreeDLightXME, Ctl::ThreeDLightYME, Ctl::ThreeDLightZME,
                                       Ctl::ThreeDTopologyCB, Ctl::ThreeDPaletteCB, Ctl::ThreeDOutsideCB,
                                       Ctl::ThreeDInsideCB, Ctl::ThreeDRedME,     Ctl::ThreeDGreenME,
                                       Ctl::ThreeDBlueME,   Ctl::ThreeDSolidStyleCB, Ctl::ThreeDSurfaceCB};
// The nine main buttons take the mode's buttonFontHeight instead of the form's font height.
constexpr std::array kButtonFontControls{Ctl::LoadBtn, Ctl::SaveBtn, Ctl::CalcBtn, Ctl::AnimBtn, Ctl::QuatBtn,
                                         Ctl::ColsBtn, Ctl::OptsBtn, Ctl::HelpBtn, Ctl::ExitBtn};

// The font heights of the layout count the whole character cell; Qt's pixel size is the em
// square, about a fifth smaller.
int emPixels(int cellHeight) { return cellHeight * 4 / 5; }

// Only the pixel size changes on a copy of the widget's font, so family and style are kept; a null
// widget is ignored. For example, a cell height of 15 gives 15 * 4 / 5 = 12 pixels, and 16 gives
// 64 / 5 = 12 as well, since the division truncates.
void setFontHeight(QWidget* widget, int cellHeight) {
  if (widget == nullptr) return;
  QFont font = widget->font();
  font.setPixelSize(emPixels(cellHeight));
  widget->setFont(font);
}

}  // namespace

// A forced mode within 1..5 wins over the screen; any other value falls back to the largest mode
// the screen holds. With `store`, the result is written to SizeMode but not applied.
std::int32_t TMainForm::ScreenSizeMode(bool store) {
  const QSize screen = screenSize();
  const std::int32_t mode = host_.forcedSizeMode >= kMinSizeMode && host_.forcedSizeMode <= kMaxSizeMode
                                ? host_.forcedSizeMode
                                : sizeModeForScreen(screen.width(), screen.height());
  if (store) SizeMode = mode;
  return mode;
}

// An unknown mode fails silently; a screen too small for the mode shows the message and fails
// before anything is moved. appliedSizeMode_ is set only after placement, font and layout succeed,
// so it always names the mode the window shows, which SetWideView and the maximise fallback rely
// on.
bool TMainForm::SetScreenSizeMode(std::int32_t mode) {
  const SizeModeSpec* spec = sizeModeSpec(mode);
  if (spec == nullptr) return false;
  const QSize screen = screenSize();
  if (screen.width() < spec->screenWidth || screen.height() < spec->screenHeight) {
    ShowError(kMsgScreenTooSmall);
    return false;
  }
  placement_->place(*spec);
  setFontHeight(this, spec->fontHeight);
  ApplyLayout(mode);
  appliedSizeMode_ = mode;
  fourD_->QuatBtnClick();
  return true;
}

// SizeMode is stored even when applying fails, so it can then differ from appliedSizeMode_.
void TMainForm::setSizeMode(std::int32_t mode) {
  SizeMode = mode;
  SetScreenSizeMode(mode);
}

void TMainForm::ApplyLayout(std::int32_t mode) {
  const SizeModeSpec* spec = sizeModeSpec(mode);
  if (spec == nullptr) return;
  const LayoutTable& table = layoutForMode(mode);
  for (std::size_t i = 0; i < kLayoutControlCount; ++i) {
    QWidget* widget = controls_[i];
    const LayoutRect& r = table[i];
    if (widget == nullptr || r.width < 0) continue;  // tab sheets are placed by their page control
    widget->setGeometry(r.left, r.top, r.width, r.height);
  }
  // The paint boxes were just resized by the table; each is told its new size from its geometry.
  for (const Ctl c : {Ctl::PreviewPB, Ctl::SearchPB, Ctl::JuliaPB, Ctl::HistPB, Ctl::FTInfoPB, Ctl::ColorsPB, Ctl::ThreeDPB}) {
    auto* box = static_cast<platform::PaintBoxWidget*>(control(c));
    if (box == nullptr) continue;
    const QRect g = box->geometry();
    box->setBoxSize(g.width(), g.height());
  }

  // These placements run after the table loop and override its rows for these controls. For
  // example, extendWidth 100 gives areaWidth 836, so the right and 4D panels start at x 836 and
  // the bottom panel at y 680 + extendHeight.
  const std::int32_t dw = spec->extendWidth;
  const std::int32_t dh = spec->extendHeight;
  const std::int32_t areaWidth = 736 + dw;
  MainSB->setGeometry(0, 0, areaWidth, 680 + dh);
  RightPanel->setGeometry(areaWidth, RightPanel->y(), RightPanel->width(), 736 + dh);
  BottomPanel->setGeometry(BottomPanel->x(), 680 + dh, areaWidth, BottomPanel->height());
  QuatPanel->setGeometry(areaWidth, QuatPanel->y(), QuatPanel->width(), 736 + dh);
  // The 4D options are fitted to a height 8 pixels below the panel's, with the compact flag set in
  // mode 1.
  fourD_->options().fitPanel(QuatPanel->width(), 728 + dh, mode == 1);
  // Only the page controls' heights grow; their widths stay as the table set them.
  MainPG->resize(MainPG->width(), 426 + dh);
  ParamsPG->resize(ParamsPG->width(), 395 + dh);
  InfosPG->resize(InfosPG->width(), 395 + dh);

  for (const Ctl c : kEditFontControls) setFontHeight(control(c), spec->editFontHeight);
  for (const Ctl c : kButtonFontControls) setFontHeight(control(c), spec->buttonFontHeight);

  // Mode 1 alone uses the short captions, including the shortened Calculate button text.
  const bool compact = mode == 1;
  sheets_->setCompactCaptions(compact);
  threeD_->setCompactCaptions(compact);
  CalcBtn->setText(compact ? "&Calcul." : "&Calculate");
  // The tables were drawn for one font: captions the present font makes wider get their room.
  platform::fitTexts(this);
}

void TMainForm::SetWideView(bool on) {
  WideView = on;
  // Turning the wide view off re-applies the stored mode, and ApplyLayout resets the bottom panel
  // and picture area to their table sizes.
  if (!on) {
    SetScreenSizeMode(SizeMode);
    return;
  }
  // As wide as the controls' room, which a window narrowed to its screen still holds.
  const SizeModeSpec* spec = sizeModeSpec(appliedSizeMode_);
  // When no valid mode has been applied, the current width less the frame allowance is used. For
  // example, a 1024-pixel window gives 1016.
  const std::int32_t wideWidth = spec != nullptr ? layoutWidth(*spec) : width() - kFrameAllowanceWidth;
  BottomPanel->resize(wideWidth, BottomPanel->height());
  MainSB->resize(wideWidth, MainSB->height());
  // Raised so the widened panels are drawn over any sibling they now overlap.
  BottomPanel->raise();
  MainSB->raise();
}

void TMainForm::WMSysCommand(SystemCommand command) {
  switch (command) {
    case SystemCommand::Size:
      return;  // the window keeps its fixed size
    case SystemCommand::Minimize:
      showMinimized();
      return;
    case SystemCommand::Maximize: {
      const QSize screen = screenSize();
      // SizeMode changes before applying, so the failure branch must put it back.
      SizeMode = maximiseStep(SizeMode, screen.width(), screen.height());
      // A mode the screen cannot hold is refused (message 14); the stored mode returns to the
      // one the window shows, so the next command steps from there.
      if (!SetScreenSizeMode(SizeMode)) {
        SizeMode = appliedSizeMode_;
        return;
      }
      // Applying a mode resets the panels to the table, so an active wide view is laid out again.
      if (WideView) SetWideView(true);
      return;
    }
    case SystemCommand::Close:
      RequestProgramEnd(0);
      return;
    case SystemCommand::Other:
      return;
  }
}

}  // namespace qv32
