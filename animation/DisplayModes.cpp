// Display modes, the resolution list, the picture's place on the screen and the three floating
// panels. The relief and shaded modes set up their renderer in Display3D.cpp.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <cmath>

#include "animation/Animation.h"
#include "animation/Display3D.h"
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

}  // namespace

bool TAnimForm::SwitchDisplay(std::int32_t index, bool calculate, bool loadBuffer) {
  const std::uint8_t oldMode = DisplayMode;
  const std::uint8_t oldSubMode = display3D_->subMode3D();
  if (index >= 0) {
    if (index >= static_cast<std::int32_t>(kDisplayItems.size())) return false;
    DisplayMode = kDisplayItems[static_cast<std::size_t>(index)].mode;
    display3D_->setSubMode3D(kDisplayItems[static_cast<std::size_t>(index)].subMode);
    DisplayAsCB->setCurrentIndex(index);
  }
  if (oldMode == 3 && DisplayMode != 3) {
    if (TTransform* renderer = display3D_->transform(); renderer != nullptr) renderer->RedisplayBuffer(false);
    PlacePicture(false);
  }
  if (DisplayMode == 1) {
    display3D_->Release3D();
    SetStartParams(CurParams, calculate);
    if (calculate) AnimPBPaint();
  } else if (DisplayMode == 2) {
    SetStartParams(CurParams, false);
    display3D_->SetUpRelief(index < 0 ? DisplayAsCB->currentIndex() : index, calculate, oldMode, oldSubMode);
  } else if (DisplayMode == 3) {
    if (!loadBuffer) {
      AnimPBPaint();
    } else if (!display3D_->SetUpShaded(calculate)) {
      DisplayMode = oldMode;
      display3D_->setSubMode3D(oldSubMode);
      // The picture mode has no item.
      DisplayAsCB->setCurrentIndex(oldMode == 1 ? 0 : oldMode == 2 ? oldSubMode : oldMode == 3 ? kShadedItem : -1);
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

void TAnimForm::FullSizedCBClick() {
  FullSized = FullSizedCB->isChecked() ? 1 : 0;
  PlacePicture(true);
  ClearWindow(true);
}

}  // namespace qv32
