// Display modes, the resolution list, the picture's place on the screen and the three floating
// panels. The relief and shaded modes set up their renderer in Display3D.cpp.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <cmath>

#include "animation/Animation.h"
#include "animation/Navigator.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

struct ModePair {
  std::uint8_t mode;
  std::uint8_t subMode;
};
constexpr std::array<ModePair, 6> kDisplayItems{{{1, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}}};

std::int32_t NextCorner(std::int32_t corner) { return corner >= 4 ? 1 : corner + 1; }

QPoint CornerPosition(const QWidget& window, const QWidget& panel, std::int32_t corner) {
  switch (corner) {
    case 2:
      return {window.width() - panel.width(), 0};
    case 3:
      return {window.width() - panel.width(), window.height() - panel.height()};
    case 4:
      return {0, window.height() - panel.height()};
    default:
      return {0, 0};
  }
}

}  // namespace

bool TAnimForm::SwitchDisplay(std::int32_t index, bool calculate, bool loadBuffer) {
  const std::uint8_t oldMode = DisplayMode;
  const std::uint8_t oldSubMode = SubMode3D;
  if (index >= 0) {
    if (index >= static_cast<std::int32_t>(kDisplayItems.size())) return false;
    DisplayMode = kDisplayItems[static_cast<std::size_t>(index)].mode;
    SubMode3D = kDisplayItems[static_cast<std::size_t>(index)].subMode;
    DisplayAsCB->setCurrentIndex(index);
  }
  if (oldMode == 3 && DisplayMode != 3) {
    if (Transform) Transform->RedisplayBuffer(false);
    PlacePicture(false);
  }
  if (DisplayMode == 1) {
    Release3D();
    SetStartParams(CurParams, calculate);
    if (calculate) AnimPBPaint();
  } else if (DisplayMode == 2) {
    SetUpRelief(index, calculate, oldMode, oldSubMode);
  } else if (DisplayMode == 3) {
    if (loadBuffer) {
      SetUpShaded(calculate, oldMode, oldSubMode);
    } else {
      AnimPBPaint();
    }
  }
  // A cancelled buffer dialog has put the old mode back: nothing changed.
  return DisplayMode != oldMode;
}

void TAnimForm::DisplayAsCBChange() {
  if (!SwitchDisplay(DisplayAsCB->currentIndex(), true, true)) return;
  // A new display mode makes the recording meaningless.
  Recording.store(false);
  AnimRecord.Clear();
  RecordAvailable = false;
  AnimStatusLab->setText(QString(12, ' '));
  ClearWindow(true);
}

void TAnimForm::ApplyResolution(bool calculate) {
  const std::int32_t item = ResolCB->currentIndex();
  if (item < 0) return;
  const QString text = ResolCB->itemText(item);
  const qsizetype separator = text.indexOf(" * ");
  if (separator < 0) return;
  bool ok = false;
  std::int32_t w = text.left(separator).trimmed().toInt(&ok);
  if (!ok || w <= 0) w = 256;
  std::int32_t h = text.mid(separator + 3).trimmed().toInt(&ok);
  if (!ok || h <= 0) h = 256;

  TFracNumber stepX, stepY;
  View->GetSteps(stepX, stepY);
  const long double dX = View->NumberToFloat(stepX) * View->GetWidth() / w;
  const long double dY = View->NumberToFloat(stepY) * View->GetHeight() / h;
  if (dX >= ExtendedThresholds[2] && dY >= ExtendedThresholds[2]) {
    View->SetSizeNoCheck(TSize{w, h});
    navigator_->ZoomQualityTBChange();
    // The switch below prepares the 2D view again with its calculation: one is enough.
    PrepareView(DisplayMode, calculate && DisplayMode != 1);
    SwitchDisplay(-1, calculate, false);
    RecordSpecial(stResolution, static_cast<std::uint8_t>(ResolCB->currentIndex()));
    return;
  }
  const QString width = QString::number(View->GetWidth());
  for (std::int32_t i = 0; i < ResolCB->count(); ++i) {
    if (ResolCB->itemText(i).startsWith(width)) {
      ResolCB->setCurrentIndex(i);
      break;
    }
  }
}

void TAnimForm::ResolCBChange() { ApplyResolution(true); }

void TAnimForm::PlacePicture(bool repaint) {
  const std::int32_t w = CurParams.Width;
  const std::int32_t h = CurParams.Height;
  const QSize screen = screenSize();
  const std::int32_t sw = screen.width(), sh = screen.height();
  QRect place;
  if (Is4x3 != 0 && FullSized != 0) {
    place = QRect(0, 0, sw, sh);
  } else if (Is4x3 != 0) {
    const auto wide = static_cast<std::int32_t>(std::nearbyint(w * 1.33));
    place = QRect(std::max((sw - wide) / 2, 0), std::max((sh - h) / 2, 0), std::min(wide, sw), std::min(h, sh));
  } else if (FullSized != 0 || (sh - h) / 2 < 0) {
    place = QRect((sw - sh) / 2, 0, sh, sh);
  } else {
    place = QRect((sw - w) / 2, (sh - h) / 2, w, h);
  }
  AnimPB->setBoxSize(place.width(), place.height());
  AnimPB->move(place.topLeft());
  if (repaint) AnimPBPaint();
}

void TAnimForm::PlaceInfoPanel(std::int32_t corner) { InfoPanel->move(CornerPosition(*this, *InfoPanel, corner)); }

void TAnimForm::PlaceCtrlPanel() { CtrlPanel->move(CornerPosition(*this, *CtrlPanel, CtrlPanelCorner)); }

namespace {

// The cursor goes with a moved panel onto the same point of its caption.
void FollowPanel(const TAnimForm& form, const QWidget& panel, const QWidget& caption, std::int32_t x, std::int32_t y) {
  const QPoint local = panel.pos() + caption.pos() + QPoint(x, y);
  const QPoint global = form.mapToGlobal(local);
  if (platform::InputPump* input = form.hostInput(); input != nullptr) {
    input->setCursorPos({global.x(), global.y()});
  } else {
    QCursor::setPos(global);
  }
}

}  // namespace

void TAnimForm::NavCaptionPanelMouseDown(std::int32_t, std::int32_t x, std::int32_t y) {
  NavPanelCorner = NextCorner(NavPanelCorner);
  MainPanel->move(CornerPosition(*this, *MainPanel, NavPanelCorner));
  FollowPanel(*this, *MainPanel, *NavCaptionPanel, x, y);
}

void TAnimForm::InfoCaptionPanelMouseDown(std::int32_t button, std::int32_t x, std::int32_t y) {
  if (button == 0) {
    InfoPanelCorner = NextCorner(InfoPanelCorner);
    PlaceInfoPanel(InfoPanelCorner);
    FollowPanel(*this, *InfoPanel, *InfoCaptionPanel, x, y);
  } else if (button == 1) {
    InfoBoxedCB->setChecked(false);
    InfoBoxedCBClick();
  }
}

void TAnimForm::CtrlCaptionPanelMouseDown(std::int32_t, std::int32_t x, std::int32_t y) {
  CtrlPanelCorner = NextCorner(CtrlPanelCorner);
  PlaceCtrlPanel();
  FollowPanel(*this, *CtrlPanel, *CtrlCaptionPanel, x, y);
}

void TAnimForm::FullSizedCBClick() {
  FullSized = FullSizedCB->isChecked() ? 1 : 0;
  PlacePicture(true);
  ClearWindow(true);
}

void TAnimForm::InfoBoxedCBClick() {
  InfoBoxed = InfoBoxedCB->isChecked() ? 1 : 0;
  InfoPanel->setVisible(InfoBoxed != 0);
}

}  // namespace qv32
