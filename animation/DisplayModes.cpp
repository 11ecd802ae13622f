// Display modes, the resolution list and the picture's place on the screen. The relief and shaded
// modes set up their renderer in Display3D.cpp.
#include "animation/DisplayModes.h"

#include <QCheckBox>
#include <QComboBox>
#include <cmath>
#include <cstring>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/Display3D.h"
#include "animation/Navigator.h"
#include "animation/Player.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// A display mode with the relief sub-mode it selects. Entries other than Relief carry 0, and
// ItemOf never compares that value for them.
struct ModePair {
  TDisplayMode mode;
  std::uint8_t subMode;
};
// The "Dimension:" items in combo order: item 0 is the plane, items 1 to 4 are the relief with
// sub-modes 1 to 4, and item 5 is the shaded mode. SwitchDisplay reads this table by the combo's
// item, and ItemOf gives the combo back the item for a mode, so the positions here and in the
// combo go together.
constexpr std::array<ModePair, 6> kDisplayItems{{{TDisplayMode::Plane, 0},
                                                    {TDisplayMode::Relief, 1},
                                                    {TDisplayMode::Relief, 2},
                                                    {TDisplayMode::Relief, 3},
                                                    {TDisplayMode::Relief, 4},
                                                    {TDisplayMode::Shaded, 0}}};

// The item of "Dimension:" that shows a mode and sub-mode; the picture mode has none.
std::int32_t ItemOf(TDisplayMode mode, std::uint8_t subMode) {
  // The sub-mode only counts for Relief, so the plane or the shaded mode matches its one entry
  // whatever sub-mode the 3D display holds. For example, (Relief, 3) gives 3 and (Shaded, 2) gives
  // 5.
  for (std::size_t i = 0; i < kDisplayItems.size(); ++i) {
    if (kDisplayItems[i].mode == mode && (mode != TDisplayMode::Relief || kDisplayItems[i].subMode == subMode))
      return static_cast<std::int32_t>(i);
  }
  // The Picture mode has no item, and -1 makes setCurrentIndex select nothing.
  return -1;
}

}  // namespace

// The three controls come from TDisplayControls and stay owned by the window. This object has no
// parent and only connects to their user signals.
TDisplayModes::TDisplayModes(TAnimForm& form, TAnimSession& session, const TDisplayControls& controls)
    : QObject(nullptr),
      form_(form),
      session_(session),
      DisplayAsCB(controls.displayAs),
      ResolCB(controls.resolution),
      FullSizedCB(controls.fullSized) {
  // A combo set from code runs no handler: only the user's choice does.
  connect(ResolCB, &QComboBox::activated, this, [this] { ResolCBChange(); });
  connect(DisplayAsCB, &QComboBox::activated, this, [this] { DisplayAsCBChange(); });
  connect(FullSizedCB, &QCheckBox::clicked, this, [this] { FullSizedCBClick(); });
}

TDisplayModes::~TDisplayModes() = default;

// The old mode, the old sub-mode and the current parameters are read before anything changes. That
// lets a refused relief or a failed shaded setup put the mode, the sub-mode and the combo back.
// With index -1, DisplayMode is kept and the branches below apply it again at the current size.
bool TDisplayModes::SwitchDisplay(std::int32_t index, bool calculate, bool loadBuffer) {
  TDisplay3D& display3D = form_.display3D();
  const TDisplayMode oldMode = DisplayMode;
  const std::uint8_t oldSubMode = display3D.subMode3D();
  TFracParams current;
  form_.GetCurrentParams(current);
  if (index >= 0) {
    // An item past the table changes nothing and gives false.
    if (index >= static_cast<std::int32_t>(kDisplayItems.size())) return false;
    // A relief the engine would not calculate the source of is refused before anything changes.
    if (kDisplayItems[static_cast<std::size_t>(index)].mode == TDisplayMode::Relief &&
        !ReliefFits(current.Width, current.Height)) {
      // The combo may already show the refused item, because the user picked it, so it is set back
      // to the old mode's item.
      DisplayAsCB->setCurrentIndex(ItemOf(oldMode, oldSubMode));
      return false;
    }
    DisplayMode = kDisplayItems[static_cast<std::size_t>(index)].mode;
    // The sub-mode is stored in the 3D display, not here. For the plane and the shaded mode it
    // becomes 0.
    display3D.setSubMode3D(kDisplayItems[static_cast<std::size_t>(index)].subMode);
    DisplayAsCB->setCurrentIndex(index);
  }
  // Leaving the shaded mode: the renderer's buffer is redisplayed and the paint box is placed
  // again for the current size. PlacePicture does not repaint here, because the branch below draws
  // or sets up the new mode.
  if (oldMode == TDisplayMode::Shaded && DisplayMode != TDisplayMode::Shaded) {
    if (TTransform* renderer = display3D.transform(); renderer != nullptr) renderer->RedisplayBuffer(false);
    PlacePicture(false);
  }
  // The plane frees the 3D state and installs the current parameters again. It calculates and
  // paints only when `calculate` is set.
  if (DisplayMode == TDisplayMode::Plane) {
    display3D.Release3D();
    form_.SetStartParams(current, calculate);
    if (calculate) form_.AnimPBPaint();
  } else if (DisplayMode == TDisplayMode::Relief) {
    // The parameters go in without a calculation, and SetUpRelief gets the calculate flag. With
    // index -1 the combo's current item chooses the relief's sub-mode.
    form_.SetStartParams(current, false);
    display3D.SetUpRelief(index < 0 ? DisplayAsCB->currentIndex() : index, calculate, oldMode, oldSubMode);
  } else if (DisplayMode == TDisplayMode::Shaded) {
    // Without loadBuffer, as after a resolution change, the shaded mode is only repainted. With
    // it, SetUpShaded may fail, and then the mode, the sub-mode and the combo go back to the old
    // ones.
    if (!loadBuffer) {
      form_.AnimPBPaint();
    } else if (!display3D.SetUpShaded(calculate)) {
      DisplayMode = oldMode;
      display3D.setSubMode3D(oldSubMode);
      DisplayAsCB->setCurrentIndex(ItemOf(oldMode, oldSubMode));
    }
  }
  // A cancelled buffer dialog has put the old mode back: nothing changed.
  return DisplayMode != oldMode;
}

// SwitchDisplay compares only modes, so choosing another relief sub-mode, or the same mode again,
// returns here and leaves the recording as it is.
void TDisplayModes::DisplayAsCBChange() {
  if (!SwitchDisplay(DisplayAsCB->currentIndex(), true, true)) return;
  // A new display mode makes the recording meaningless.
  session_.Recording.store(false);
  // Recording is stopped first, then the record is cleared and marked unavailable. The status is
  // blanked with twelve spaces.
  session_.AnimRecord.Clear();
  session_.RecordAvailable = false;
  form_.setAnimStatus(QString(12, ' '));
  form_.ClearWindow(true);
}

// The item text is read as "W * H". For example, "640 * 480" has the separator at 3, which gives w
// 640 and h 480. A text without " * " changes nothing, and a side that does not parse or is not
// positive becomes 256.
void TDisplayModes::ApplyResolution(bool calculate) {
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

  TFractal& view = form_.view();
  TFracNumber stepX, stepY;
  view.GetSteps(stepX, stepY);
  // Each new pixel step is the current step times the old size over the new size. For example, a
  // step of 0.01 on a 256-pixel width going to 512 gives 0.005.
  const long double dX = view.NumberToFloat(stepX) * view.GetWidth() / w;
  const long double dY = view.NumberToFloat(stepY) * view.GetHeight() / h;
  // Both steps must stay at or above ExtendedThresholds[2]. A relief must also pass ReliefFits,
  // which shows its own message when it refuses.
  const bool stepsFit = dX >= ExtendedThresholds[2] && dY >= ExtendedThresholds[2];
  if (stepsFit && (DisplayMode != TDisplayMode::Relief || ReliefFits(w, h))) {
    // The size is set without checks because the checks were just made above.
    view.SetSizeNoCheck(TSize{w, h});
    form_.navigator().ZoomQualityTBChange();
    // The switch below prepares the 2D view again with its calculation: one is enough.
    form_.PrepareView(DisplayMode, calculate && DisplayMode != TDisplayMode::Plane);
    // Index -1 applies the current mode again at the new size. loadBuffer false makes the shaded
    // mode repaint without setting up its buffer again.
    SwitchDisplay(-1, calculate, false);
    // The combo item is recorded as a resolution special, which PlayResolution replays by item.
    session_.RecordSpecial(stResolution, static_cast<std::uint8_t>(ResolCB->currentIndex()));
    return;
  }
  // On a refusal the combo goes back to the first item whose text starts with the view's current
  // width. For example, a width of 256 picks the first item that begins with "256".
  const QString width = QString::number(view.GetWidth());
  for (std::int32_t i = 0; i < ResolCB->count(); ++i) {
    if (ResolCB->itemText(i).startsWith(width)) {
      ResolCB->setCurrentIndex(i);
      break;
    }
  }
}

void TDisplayModes::ResolCBChange() { ApplyResolution(true); }

// Both refusals come from TDisplay3D. A refusal of the relief text shows as an error, and a
// refusal of the size shows as information. Either one gives false, and the text check runs first.
bool TDisplayModes::ReliefFits(std::int32_t width, std::int32_t height) {
  if (const std::optional<std::string> wrongText = form_.display3D().ReliefTextRefusal()) {
    platform::ShowErrorMessage(*wrongText);
    return false;
  }
  const std::optional<QString> refusal = form_.display3D().ReliefRefusal(width, height);
  if (refusal) platform::messages().show(platform::MessageKind::Information, refusal->toStdString());
  return !refusal;
}

// Places the box by the current parameters' size. Only a repaint request draws.
void TDisplayModes::PlacePicture(bool repaint) {
  TFracParams current;
  form_.GetCurrentParams(current);
  placeFor(current.Width, current.Height);
  if (repaint) form_.AnimPBPaint();
}

// Four cases. Take a 1024 x 768 screen and a 256 x 256 picture. With 4:3 and full size, the box is
// the whole screen. With 4:3 only, wide is round(256 * 1.33) = 340, giving (342, 256, 340, 256)
// and clipped to the screen. With full size only, the box is a centred square as tall as the
// screen, (128, 0, 768, 768). Otherwise the box is the picture centred, (384, 256, 256, 256).
void TDisplayModes::placeFor(std::int32_t w, std::int32_t h) {
  const QSize screen = form_.screenSize();
  const std::int32_t sw = screen.width(), sh = screen.height();
  QRect place;
  if (Is4x3 != 0 && FullSized != 0) {
    place = QRect(0, 0, sw, sh);
  } else if (Is4x3 != 0) {
    const auto wide = static_cast<std::int32_t>(std::nearbyint(w * 1.33));
    place = QRect(std::max((sw - wide) / 2, 0), std::max((sh - h) / 2, 0), std::min(wide, sw), std::min(h, sh));
  } else if (FullSized != 0 || (sh - h) / 2 < 0) {
    // The square case is also taken when the picture is taller than the screen, so a negative top
    // is never used.
    place = QRect((sw - sh) / 2, 0, sh, sh);
  } else {
    place = QRect((sw - w) / 2, (sh - h) / 2, w, h);
  }
  platform::PaintBoxWidget& box = form_.animPaintBox();
  box.setBoxSize(place.width(), place.height());
  box.move(place.topLeft());
}

// The flag follows the box as the user left it. The picture is placed again and repainted, then
// the window is cleared.
void TDisplayModes::FullSizedCBClick() {
  FullSized = FullSizedCB->isChecked() ? 1 : 0;
  PlacePicture(true);
  form_.ClearWindow(true);
}

void TDisplayModes::setDisplayChoiceEnabled(bool enabled) { DisplayAsCB->setEnabled(enabled); }

// An item at or past the end of the list is ignored. A valid one is applied with a calculation, as
// if the user had chosen it.
void TDisplayModes::PlayResolution(std::uint8_t item) {
  if (item < ResolCB->count()) {
    ResolCB->setCurrentIndex(item);
    ApplyResolution(true);
  }
}

// The mode, shape and size flags are saved first and restored after the pause, so the window's own
// display comes back. The picture is shaped by its own aspect. For example, 256 x 192 gives 0.75,
// which is 4:3, while a zero width gives ratio 0 and a square.
void TDisplayModes::PlayPicture(TAnimObj& record) {
  const TDisplayMode oldMode = DisplayMode;
  const std::uint8_t old4x3 = Is4x3, oldFull = FullSized;
  TFracParams params = record.Pars.Params;
  // The palette points into `record`, which outlives PictureFractal because PictureFractal is
  // reset before this method returns.
  params.Palette = &record.Pars.Palette;
  DisplayMode = TDisplayMode::Picture;
  const float ratio =
      params.Width != 0 ? static_cast<float>(params.Height) / static_cast<float>(params.Width) : 0.0F;
  Is4x3 = ratio >= 0.7F && ratio <= 0.8F ? 1 : 0;
  FullSized = 1;
  // The picture is placed by its own size, not the view's.
  placeFor(params.Width, params.Height);

  // The picture is a fractal drawing on the animation's paint box: with the record's pixels
  // when they fit its size, else calculated.
  platform::PaintBoxWidget& box = form_.animPaintBox();
  PictureFractal = std::make_unique<TFractal>(&box.paintBox(), false);
  PictureFractal->SetPrecisionMode(1);
  if (PictureFractal->GetColorMode() != ScreenColorMode) PictureFractal->SetColorMode(static_cast<TColorMode>(ScreenColorMode));
  PictureFractal->SetParams(params);
  if (params.Width > 0 && params.Height > 0) PictureFractal->SetSizeNoCheck(TSize{params.Width, params.Height});
  // The record's pixels are copied only when there are some and their size equals the new
  // fractal's buffer size. Otherwise the picture is calculated.
  if (!record.Pars.Image.empty() && record.Pars.ImageSize() == PictureFractal->GetBufferSize() &&
      PictureFractal->GetBuffer() != nullptr) {
    std::memcpy(PictureFractal->GetBuffer(), record.Pars.Image.data(), record.Pars.Image.size());
    PictureFractal->SetState(fsCalculated);
  } else {
    PictureFractal->Calculate();
  }
  form_.ClearWindow(false);
  box.show();
  form_.AnimPBPaint();
  form_.player().NoteFrameShown();
  // The record's pause is multiplied by 1000 for WaitPlay, so it is held in seconds.
  form_.player().WaitPlay(record.Pars.Pause * 1000);

  // From here on pictureItem() returns null again. The saved state comes back and the view's
  // picture is placed and repainted.
  PictureFractal.reset();
  DisplayMode = oldMode;
  Is4x3 = old4x3;
  FullSized = oldFull;
  PlacePicture(true);
}

// The default resolution is applied without a calculation.
void TDisplayModes::setDefaults() {
  DisplayAsCB->setCurrentIndex(0);
  FullSizedCB->setChecked(FullSized != 0);
  ResolCB->setCurrentIndex(kDefaultResolutionItem);
  ApplyResolution(false);
}

// ResolIndex is -1 when no resolution item is selected. RestoreLayout skips a negative index.
void TDisplayModes::FillRecord(TAnimObj& r) const {
  r.Kind = RecordKindOf(DisplayMode);
  r.FullSize = FullSized;
  r.Aspect43 = Is4x3;
  r.ResolIndex = static_cast<std::int8_t>(ResolCB->currentIndex());
}

void TDisplayModes::RestoreLayout(const TAnimObj& record) {
  // The box is set before FullSizedCBClick because that method reads the box. The placement it
  // does still uses the old Is4x3, which is set only on the next line.
  FullSizedCB->setChecked(record.FullSize != 0);
  FullSizedCBClick();
  Is4x3 = record.Aspect43;
  // A resolution item outside the list leaves the current resolution as it is. A valid one is
  // applied without a calculation.
  if (record.ResolIndex >= 0 && record.ResolIndex < ResolCB->count()) {
    ResolCB->setCurrentIndex(record.ResolIndex);
    ApplyResolution(false);
  }
}

}  // namespace qv32
