// The 3D view: a press on the 3D paint box turns the main fractal into a relief or a sphere, in a
// loop that runs until both buttons are held (left press) or once with the offer to save the
// renderer's buffer (right press). Space in the loop renders the view at the size of the main
// picture into the main picture.
#include "mainwin/ThreeDView.h"

#include "mainwin/Controls.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/MainMessages.h"
#include "mainwin/ThreeDFeature.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/FracParams.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/OptionCheck.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/ThreeDOptions.h"
#include "numerics/Globals.h"
#include "numerics/NumberText.h"
#include "numerics/PixelFormats.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// Shown when the main fractal's numeric type is past ntExtended, and the 3D view then does not
// start.
constexpr const char* kFixedPointText = "Use fractal with numeric type Single, Double, or Extended.";
// Shown by chooseRun when the type combo gives kSphereNorm and the display combo is on Buffered;
// the run is refused before any renderer is built.
constexpr const char* kNormBufferedText =
    "The combination Sphere=`Norm\u00B4 and Displaying=`Buffered\u00B4 is not possible.\nChange Sphere mode to "
    "`Wrap\u00B4/`Hole\u00B4 or Displaying to `Direct\u00B4.";
constexpr const char* kCalculatingText = "Calculating ...";
constexpr std::string_view kWrongSurfaceText = "Wrong numeric value in Material, Focus or Relief.";
// Text colour of the "Calculating ..." note that renderFullSize draws into the main paint box.
constexpr std::uint32_t kRed = 0x00FF0000;
// Each zoom press changes the view step by this fraction of itself: 1.0 becomes 1.05 for zoom in
// and 0.95 for zoom out.
constexpr float kZoomStep = 0.05f;


// Reads an edit as a non-negative integer. The parsed value, or defaultValue, is made positive and
// capped at INT32_MAX, so a parsed -30 gives 30 and a huge value gives INT32_MAX.
std::int32_t integerOf(const QLineEdit* edit, std::int32_t defaultValue) {
  const std::int64_t v = StrToIntBeforePercent(edit->text().toStdString(), defaultValue);
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(v), INT32_MAX));
}

// The edit's text is parsed with defaultValue as the fallback, then narrowed from double to float.
float floatOf(const QLineEdit* edit, float defaultValue) {
  return static_cast<float>(StrToFloatNoBlanks(edit->text().toStdString(), defaultValue));
}

std::int32_t roundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// The view reads its decimal fields as it starts: a text that is no number stops it with a word
// before anything is calculated, instead of a default the user never chose.
bool DecimalsReadable(const ThreeDControls& t, TMainForm& form) {
  // The checks run in order and the first refusal ends the call, so the user sees one message at
  // most. The surface fields come first, then the shadowing combo, then the three light
  // coordinates.
  if (const auto refusal = decimalRefusal({t.MaterialME, t.FocusME, t.ReliefME})) {
    platform::ShowErrorMessage(std::string(kWrongSurfaceText).append(*refusal));
    return false;
  }
  if (const auto refusal = ShadowingRefusal(*t.ShadowingCB)) {
    platform::ShowErrorMessage(std::string(kWrongShadowText).append(*refusal));
    return false;
  }
  if (const auto refusal = decimalRefusal({t.LightXME, t.LightYME, t.LightZME})) {
    // The light coordinates report through the window's message text, kMsgWrongLight. The other
    // two checks add their refusal to a fixed text.
    form.ShowError(kMsgWrongLight, *refusal);
    return false;
  }
  return true;
}

}  // namespace

// ---- The pieces of a run ----

float TurnAngle(float angle, float step) {
  // One correction is made per side, so the result lands inside the range only while the step is
  // within one full turn. For example, kThreeDPi - 0.1 turned by 0.3 gives kThreeDPi + 0.2, which
  // wraps to -kThreeDPi + 0.2.
  float result = angle + step;
  if (result > kThreeDPi) result -= 2.0f * kThreeDPi;
  if (result < -kThreeDPi) result += 2.0f * kThreeDPi;
  return result;
}

// Each arrow key moves the offset by one unit. Up lowers Y and Down raises it. Any other key
// returns false and leaves the offset as it was, so the caller can hand the key on.
bool MoveByArrowKey(std::int32_t key, TVector4& offset) {
  switch (key) {
    case platform::kKeyLeft:
      offset.X -= 1.0f;
      return true;
    case platform::kKeyRight:
      offset.X += 1.0f;
      return true;
    case platform::kKeyUp:
      offset.Y -= 1.0f;
      return true;
    case platform::kKeyDown:
      offset.Y += 1.0f;
      return true;
    default:
      return false;
  }
}

// Only the upper bound is checked, since this is meant for positive steps. A result above
// kThreeDPi drops by a full turn.
float TurnAngleUp(float angle, float step) {
  const float result = angle + step;
  return result > kThreeDPi ? result - 2.0f * kThreeDPi : result;
}

// This mirrors TurnAngleUp: the step is subtracted and only the lower bound wraps.
float TurnAngleDown(float angle, float step) {
  const float result = angle - step;
  return result < -kThreeDPi ? result + 2.0f * kThreeDPi : result;
}

ThreeDScales PresetThreeDScales(TSourceKind kind, TReliefDisplayMode displayMode, TShadingKind shading,
                                bool perspective) {
  // When perspective is off, the view step is shortened to three quarters. With a sphere, buffered
  // display and no perspective this gives voxel 0.75 and view 0.75.
  const auto scales = [perspective](float voxel, float view) {
    return ThreeDScales{voxel, perspective ? view : view * 0.75f};
  };
  if (kind != kKindSphere) return scales(1.0f, 1.0f);
  // A sphere shown Direct with shading 0 keeps voxel step 1 and gets view 0.75, or 0.5625 without
  // perspective. Every other sphere case gets voxel 0.75.
  if (displayMode == kDisplayDirect && shading == 0) return scales(1.0f, 0.75f);
  return scales(0.75f, 1.0f);
}

TVector4 ThreeDRotationPreset(TSourceKind kind, TSphereMode sphereMode) {
  // Anything that is not a sphere is tilted a quarter of kThreeDPi about X only. Each sphere mode
  // has its own start angles, and the default branch covers Hole and any other mode value.
  if (kind != kKindSphere) return Vector4(kThreeDPi / 4.0f, 0.0f, 0.0f);
  switch (sphereMode) {
    case kSphereNorm:
      return Vector4(kThreeDPi, 1.5f * kThreeDPi, kThreeDPi);
    case kSphereWrap:
      return Vector4(kThreeDPi / 2.0f, kThreeDPi, kThreeDPi / 2.0f);
    default:
      return Vector4(0.0f, 1.5f * kThreeDPi, 0.0f);
  }
}

ThreeDLayout ThreeDDisplayLayout(std::int32_t mainWidth, std::int32_t mainHeight, std::int32_t bitmapWidth,
                                 std::int32_t bitmapHeight, TSourceKind kind) {
  // Defaults to the whole 256 by 256 box with the bitmap left at its size. A main picture with a
  // zero or negative side returns this unchanged, which avoids a division by zero.
  ThreeDLayout l{0, 0, 256, 256, bitmapWidth, bitmapHeight};
  if (mainWidth <= 0 || mainHeight <= 0) return l;
  const float a = static_cast<float>(mainWidth) / static_cast<float>(mainHeight);
  // A tall picture gets a centred horizontal span narrower than 256. A wide one gets a centred
  // vertical span. A square one (a == 1) keeps the full box.
  if (a < 1.0f) {
    if (kind == kKindPlane) l.bitmapWidth = std::max(1, roundEven(bitmapWidth * double{a}));
    const std::int32_t w = roundEven(256.0 * a);
    l.left = (256 - w) >> 1;
    l.right = l.left + w;
  } else if (a > 1.0f) {
    // Only a plane source has its bitmap squeezed to the picture's shape. For example, main
    // 800x600 gives a ≈ 1.333: a 400x400 bitmap becomes 400x300, and the span is 192 rows high,
    // from top 32 to bottom 224.
    if (kind == kKindPlane) l.bitmapHeight = std::max(1, roundEven(bitmapHeight / double{a}));
    const std::int32_t h = roundEven(256.0 / a);
    l.top = (256 - h) >> 1;
    l.bottom = l.top + h;
  }
  return l;
}

std::string BufferFileName(const std::string& chosen) {
  const std::string stem = StripFileExt(chosen);
  // Whatever follows the stem counts as the extension.
  std::string extension = chosen.substr(stem.size());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The extension is compared in upper case, so "a.qvb" is kept as chosen. Any other name ends in
  // its stem plus ".QVB".
  return extension == ".QVB" ? chosen : stem + ".QVB";
}

// ---- The loop ----

namespace {

// The cursor turns the view about X by its row and about Z by its column, in the thirds of the
// 256-pixel view whatever its box measures; the page keys turn it about Y.
constexpr TurnViewRules kThreeDTurnRules{{kThreeDZoneLow, kThreeDZoneLow},
                                         {kThreeDZoneHigh, kThreeDZoneHigh},
                                         &TVector4::X,
                                         &TVector4::Z,
                                         true,
                                         &TVector4::Y,
                                         true};

}  // namespace

// The base class copies render and fullSize from actions before actions_ is moved from it. Base
// classes are built before members, so the move cannot empty them first. actions_ keeps
// solidChanged and reliefChanged for otherKey.
ThreeDViewLoop::ThreeDViewLoop(platform::InputPump& pump, TTransform& renderer, ThreeDViewSettings settings,
                               ThreeDViewActions actions)
    : TurnViewLoop(pump, renderer, {settings.boxOrigin, settings.boxWidth, settings.boxHeight}, kThreeDTurnRules,
                   actions.render, actions.fullSize),
      actions_(std::move(actions)) {}

void ThreeDViewLoop::zoom(bool in) {
  const float factor = in ? kZoomStep : -kZoomStep;
  const TVector4 v = renderer_.GetViewStep();
  // Refused by the renderer once the vector grows longer than it takes.
  renderer_.SetViewStep({v.X + factor * v.X, v.Y + factor * v.Y, v.Z + factor * v.Z, v.W});
}

bool ThreeDViewLoop::otherKey(std::int32_t key) {
  switch (key) {
    case platform::kKeyPlus:
      // Each Plus press raises the relief by 5%. Once it reaches 10 it is set to kThreeDMaxRelief.
      renderer_.Relief *= 1.05f;
      if (renderer_.Relief >= 10.0f) renderer_.Relief = kThreeDMaxRelief;
      if (actions_.reliefChanged) actions_.reliefChanged();
      return true;
    case platform::kKeyMinus:
      // Each Minus press takes 5% off the relief. There is no lower limit, so the relief keeps
      // shrinking toward zero but never changes sign.
      renderer_.Relief *= 0.95f;
      if (actions_.reliefChanged) actions_.reliefChanged();
      return true;
    case platform::kKeyReturn:
      // Return toggles the solid mode, and solidChanged keeps the check box in step with it. Both
      // callbacks are optional, and each is checked before it is called.
      renderer_.Solid = !renderer_.Solid;
      if (actions_.solidChanged) actions_.solidChanged(renderer_.Solid);
      return true;
    default:
      return false;
  }
}

// ---- The main window's 3D sheet ----

std::span<std::uint8_t> ThreeDFeature::sourceBytes() const {
  // The span is rebuilt on every call. After the source is resized or recalculated, the old span
  // must not be reused. A negative buffer size gives an empty span.
  TFractal& source = form_.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource);
  return std::span<std::uint8_t>(source.GetBuffer(), static_cast<std::size_t>(std::max(0, source.GetBufferSize())));
}

void ThreeDFeature::ThreeDPBMouseDown(Qt::MouseButton button, platform::InputPump* pump) {
  // A start is refused silently without fractals or before the main fractal is calculated. Only a
  // numeric type beyond ntExtended gets a message.
  if (!form_.hasFractals()) return;
  TFractal& mainFractal = form_.mainFractal();
  if (mainFractal.GetState() < fsCalculated) return;
  if (mainFractal.GetNumericType() > ntExtended) {
    platform::ShowErrorMessage(kFixedPointText);
    return;
  }
  ThreeDControls& t = t_;
  // The exit handlers of the edits and of the shadowing combo run before anything is read, so the
  // reads below see what those handlers leave in the fields.
  ThreeDBufferMEExit();
  ThreeDSrcDstMEExit();
  ThreeDLightnMEExit();
  ThreeDIntensMEExit();
  ThreeDAmbientMEExit();
  ThreeDSmoothMEExit();
  ThreeDAccuracyMEExit();
  ThreeDRedMEExit();
  ThreeDGreenMEExit();
  ThreeDBlueMEExit();
  ThreeDShadowingCBExit();
  ThreeDShadDisplMEExit();
  // Stops before the cursor is clipped or the source is calculated, so a refused start leaves
  // nothing to undo.
  if (!DecimalsReadable(t, form_)) return;
  // The source/destination percentage, 125 if unreadable, becomes a factor: 125 gives 1.25.
  const double ratio = integerOf(t.SrcDstME, 125) * 0.01;

  std::optional<platform::QtInputPump> ownPump;
  // A pump is made only when the caller gave none. The optional keeps it alive until this function
  // returns, past the loop that uses it.
  if (pump == nullptr) pump = &ownPump.emplace(&form_);
  const QPoint origin = t.PB->mapToGlobal(QPoint(0, 0));
  const platform::ScreenPoint boxOrigin{origin.x(), origin.y()};
  // The cursor is confined to the paint box in screen coordinates for the whole run and is
  // released once Run3DView returns.
  ClipCursorToRect(*pump, boxOrigin, 0, 0, t.PB->width(), t.PB->height());

  platform::Bitmap& bitmap = form_.views().threeDBitmap();
  const std::int32_t bitmapWidth = bitmap.width();
  const std::int32_t bitmapHeight = bitmap.height();
  TFractal& source = form_.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource);
  TFracParams params;
  mainFractal.GetParams(params);
  source.SetParams(params);
  // The source is the main fractal's parameters at the bitmap size times the ratio. For example, a
  // 256x256 bitmap at 1.25 gives a 320x320 source.
  source.SetSizeRec(TSize{roundEven(bitmapWidth * ratio), roundEven(bitmapHeight * ratio)});
  source.SetColorMode(0);

  t.PB->setBoxSize(256, 256);
  t.Panel->setText(kCalculatingText);
  // The repaint is forced because source.Calculate() below blocks, and no event would paint the
  // caption until it ends.
  t.Panel->repaint();
  source.Calculate();
  t.PB->show();

  const QPointer<TMainForm> self(&form_);
  Run3DView(button == Qt::RightButton, *pump, boxOrigin);
  if (self.isNull()) return;  // the window went away inside the loop

  pump->clipCursor(std::nullopt);
  // The box keeps no picture of its own: the last frame goes, and the panel's caption shows.
  platform::PaintBox& box = t.PB->paintBox();
  box.fillRect({0, 0, box.width(), box.height()}, form_.backgroundColor());
  t.PB->hide();
  t.Panel->setText(kThreeDPanelCaption);
  // The view may have narrowed the bitmap: the next run starts from the size the views gave.
  platform::Bitmap& shown = form_.views().threeDBitmap();
  // Only a plane layout resizes the bitmap, in setUpSource. Here the size read before the run is
  // put back.
  if (shown.width() != bitmapWidth || shown.height() != bitmapHeight) shown.setSize(bitmapWidth, bitmapHeight);
}

bool ThreeDFeature::chooseRun(bool saveOnly, Run& run) const {
  const ThreeDControls& t = t_;
  const int type = t.TypeCB->currentIndex();
  // Plateau, index 0, keeps Run's default kind. Indexes 1 to 3 are cast straight to TSphereMode,
  // so the combo's item order must match that enum.
  if (type >= 1 && type <= 3) {
    run.kind = kKindSphere;
    run.sphere = static_cast<TSphereMode>(type);
  }
  if (t.DisplayCB->currentIndex() == kThreeDBuffered) {
    if (run.sphere == kSphereNorm) {
      platform::messages().show(platform::MessageKind::Information, kNormBufferedText);
      return false;
    }
    // A save-only run, or any MemoryMode other than 2, keeps voxel lists. Otherwise an interactive
    // run uses the coded buffer with codec 1. With Direct display, run.display keeps its default.
    if (saveOnly || MemoryMode != 2) {
      run.display = kDisplayLists;
    } else {
      run.display = kDisplayCoded;
      run.codec = 1;
    }
  }
  run.paletteChoice = t.PaletteCB->currentIndex();
  return true;
}

ThreeDLayout ThreeDFeature::setUpSource(TTransform& renderer, const Run& run) {
  const ThreeDControls& t = t_;
  renderer.DisplayMode = run.display;
  renderer.VoxelCodec = run.codec;
  // The buffer percentage applies only to buffered modes: 125 gives a scale of 1.25. Direct
  // display always uses 1.0.
  renderer.SetBufferScale(run.display > kDisplayDirect ? static_cast<float>(integerOf(t.BufferME, 125) * 0.01)
                                                       : 1.0f);

  TFractal& mainFractal = form_.mainFractal();
  platform::Bitmap& bitmap = form_.views().threeDBitmap();
  const ThreeDLayout layout = ThreeDDisplayLayout(mainFractal.GetWidth(), mainFractal.GetHeight(), bitmap.width(),
                                                  bitmap.height(), run.kind);
  // The layout must be applied before SetDest below, which takes its size from the bitmap.
  if (layout.bitmapWidth != bitmap.width() || layout.bitmapHeight != bitmap.height())
    bitmap.setSize(layout.bitmapWidth, layout.bitmapHeight);

  const TFractal& source = form_.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource);
  // The source data is the ThreeDSource fractal's buffer. It was calculated by ThreeDPBMouseDown
  // or renderFullSize before this renderer reads it.
  renderer.SetSource(run.kind, TExternalData{sourceBytes(), nullptr}, kMemBlock, source.GetColorMode(), 0,
                     Dim3(source.GetWidth(), source.GetHeight(), -100));
  renderer.SetDest(kKindPlane, {}, kMemBlock, ScreenColorMode, 0, Dim3(bitmap.width(), bitmap.height(), -100));
  renderer.SphereMode = run.sphere;
  return layout;
}

void ThreeDFeature::setUpLook(TTransform& renderer, const Run& run) {
  const ThreeDControls& t = t_;
  renderer.Solid = t.SolidCB->isChecked();
  // A sphere always uses style 0. For the other kinds, the Colored item (index 0) gives 1 and
  // Monochrome gives 0.
  renderer.SolidStyle = run.kind == kKindSphere ? 0 : (t.SolidStyleCB->currentIndex() == 0 ? 1 : 0);
  const QString shadowing = t.ShadowingCB->currentText();
  // The item "None" turns shadowing off with -1. Any other item is read by StrToIntBeforePercent
  // with 50 as its fallback, and its absolute value is taken.
  renderer.SetShadowing(shadowing == "None" ? -1 : static_cast<std::int32_t>(std::llabs(
                                                       StrToIntBeforePercent(shadowing.toStdString(), 50))));
  renderer.ShadowDisplacement = PlainIntegerOf(t.ShadDisplME->text().toStdString(), 3);
  renderer.Perspective = t.PerspectCB->isChecked();
  const std::int32_t colourCount = form_.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource).GetColorCount();
  // Outside and inside colours are picked by combo index. First color gives index 0 and Last color
  // gives the source's colour count minus one. Inside "No pixel" passes -1. An index with no case,
  // such as -1 for an empty combo, sets nothing.
  switch (t.OutsideCB->currentIndex()) {
    case 0: renderer.SetOutsideColor(235); break;
    case 1: renderer.SetOutsideColor(255); break;
    case 2: renderer.SetOutsideColor(0); break;
    case 3: renderer.SetOutsideColor(colourCount - 1); break;
    default: break;
  }
  switch (t.InsideCB->currentIndex()) {
    case 0: renderer.SetInsideColor(235); break;
    case 1: renderer.SetInsideColor(255); break;
    case 2: renderer.SetInsideColor(0); break;
    case 3: renderer.SetInsideColor(colourCount - 1); break;
    case 4: renderer.SetInsideColor(-1); break;
    default: break;
  }
  renderer.SetSmoothing(PlainIntegerOf(t.SmoothME->text().toStdString(), 2));
  renderer.Material = floatOf(t.MaterialME, 1.0f);
  renderer.LightFocus = floatOf(t.FocusME, 2.0f);
  renderer.Relief = floatOf(t.ReliefME, 0.125f);
  // This must follow setUpSource, which set the source and destination sizes read here. For
  // example, relief 0.125 with a 320x320 source on a 256x256 destination gives 0.125 × 0.0024 ×
  // (320 + 320) = 0.192.
  if (run.kind == kKindPlane) {
    // The relief is given for the 256-pixel view: scaled by how much the source is squeezed.
    const TBufferDesc& dest = renderer.GetDestDesc();
    const TBufferDesc& src = renderer.GetSourceDesc();
    renderer.Relief = static_cast<float>(renderer.Relief * 0.0024 * (256.0 / dest.X * src.X + 256.0 / dest.Y * src.Y));
  }
  renderer.ReservedFlag = 1;
  renderer.SetAccuracy(PlainIntegerOf(t.AccuracyME->text().toStdString(), 2));
  renderer.SetSymmetric(t.SymmCB->isChecked());
  // QComboBox returns -1 when nothing is selected. That is clamped to shading 0.
  renderer.SetShading(static_cast<TShadingKind>(std::max(0, t.ShadingCB->currentIndex())));
  renderer.SetColorCount(form_.mainFractal().GetColorCount());
}

void ThreeDFeature::setUpLight(TTransform& renderer, const Run& run, PaletteHandle& palette) {
  const ThreeDControls& t = t_;
  TFractal& mainFractal = form_.mainFractal();
  const int paletteChoice = run.paletteChoice;
  renderer.SetOwnPalette(paletteChoice > 0);
  if (paletteChoice == 0) {
    // The main palette reuses the main fractal's colour table. Choice 1 builds the base colour
    // from the RGB edits, and choices from 2 on take entries of kPaletteBaseColours.
    renderer.SetColorTable(mainFractal.GetColorTable());
    // A buffer file carries the palette, not the table: without it a reader shows black.
    renderer.SetLogPalette(mainFractal.GetLogPalette());
  } else if (paletteChoice == kThreeDBaseColor) {
    const auto low = [](const QLineEdit* e) {
      // The parsed value, or 128, is cast to uint8_t, which keeps its low byte: 300 would give 44.
      return static_cast<std::uint8_t>(StrToIntBeforePercent(e->text().toStdString(), 128));
    };
    renderer.SetBaseColor(MakeRGBA(low(t.RedME), low(t.GreenME), low(t.BlueME), 0));
  } else if (paletteChoice >= 2 && paletteChoice < 2 + static_cast<int>(kPaletteBaseColours.size())) {
    // The palette combo's index 2 (Grey) maps to element 0. An index past the table's end sets no
    // base colour.
    const BaseColour& c = kPaletteBaseColours[static_cast<std::size_t>(paletteChoice - 2)];
    renderer.SetBaseColor(MakeRGBA(c.r, c.g, c.b, 0));
  }
  // Surface kinds are counted from 1, so Dull maps to 1. An empty combo is treated as index 0.
  renderer.SetSurface(static_cast<TSurfaceKind>(std::max(0, t.SurfaceCB->currentIndex()) + 1));

  platform::Bitmap& bitmap = form_.views().threeDBitmap();
  // The bitmap's colour table is cleared first. It takes the new palette only if ReplacePalette
  // leaves one in the handle, so no colours from an earlier run remain.
  bitmap.colorTable().fill(0);
  ReplacePalette(&t.PB->paintBox(), palette,
                 paletteChoice == 0 ? &mainFractal.GetLogPalette() : &renderer.GetLogPalette());
  if (palette) bitmap.colorTable() = *palette;

  renderer.SetIntensity(integerOf(t.IntensME, 0));
  // GetSymmetric reflects SetSymmetric from setUpLook, so setUpLook must run before this. Without
  // symmetry, lightness is forced to 0.
  renderer.SetLightness(renderer.GetSymmetric() ? integerOf(t.LightnME, 0) : 0);
  renderer.SetAmbient(integerOf(t.AmbientME, 10));
  renderer.SetLightPos(
      Vector4W(floatOf(t.LightXME, 0.0f), floatOf(t.LightYME, 1.0f), floatOf(t.LightZME, -1.0f), 1000000.0f));
  renderer.SetRotation(ThreeDRotationPreset(run.kind, run.sphere));
  // List mode is set only when the renderer is in voxel mode and the run asked for voxel lists.
  renderer.ListMode = renderer.IsVoxelMode() && run.display == kDisplayLists;
  const ThreeDScales scales =
      PresetThreeDScales(run.kind, run.display, renderer.GetShadingKind(), renderer.Perspective);
  renderer.VoxelStep = Vector4(scales.voxelStep, scales.voxelStep, scales.voxelStep);
  renderer.SetViewStep(Vector4(scales.viewStep, scales.viewStep, scales.viewStep));
}

void ThreeDFeature::Run3DView(bool saveOnly, platform::InputPump& pump, platform::ScreenPoint boxOrigin) {
  ThreeDControls& t = t_;
  Run run;
  if (!chooseRun(saveOnly, run)) return;
  auto renderer = std::make_unique<TTransform>();
  PaletteHandle palette;
  // The order matters: the source and destination sizes come first, then the look (which reads
  // them and sets symmetry and shading), then the light (which reads both).
  const ThreeDLayout layout = setUpSource(*renderer, run);
  setUpLook(*renderer, run);
  setUpLight(*renderer, run, palette);
  renderer->Calculate();

  TTransform& view = *renderer;
  const platform::Rect target{layout.left, layout.top, layout.right - layout.left, layout.bottom - layout.top};
  // The lambdas hold references to locals of this call. They are used only through the loop, which
  // also ends here.
  const auto show = [this, &view, &palette, &t, target] {
    platform::Bitmap& shown = form_.views().threeDBitmap();
    CopyToBitmap(&shown, view.GetDestData(), view.GetDestDataSize(), view.GetDestDesc().Y);
    platform::PaintBox& box = t.PB->paintBox();
    SelectAndRealizePalette(&box, palette);
    if (palette) shown.colorTable() = *palette;
    // The destination is stretched into the layout's part of the 256x256 box, so a non-square
    // picture keeps its shape.
    box.stretchBitmap(target, shown);
    box.flush();
  };
  const auto render = [&view, display = run.display, show](const TVector4& angles, const TVector4& offset) {
    view.SetRotation(angles);
    view.Offset = offset;
    // Direct display renders the whole scene again for each frame. Buffered modes only redisplay
    // the buffer that the first Calculate filled.
    if (display == kDisplayDirect) {
      view.Calculate();
    } else {
      view.RedisplayBuffer(true);
    }
    show();
  };

  ThreeDViewActions actions;
  actions.render = render;
  actions.solidChanged = [&t](bool solid) { t.SolidCB->setChecked(solid); };
  actions.reliefChanged = [&t] { t.ReliefME->update(); };
  actions.fullSize = [this, &view, paletteChoice = run.paletteChoice] { renderFullSize(view, paletteChoice); };

  ThreeDViewSettings settings;
  settings.boxOrigin = boxOrigin;
  settings.boxWidth = t.PB->width();
  settings.boxHeight = t.PB->height();
  ThreeDViewLoop loop(pump, view, settings, std::move(actions));
  loop.begin();
  // Draws the first frame from the loop's starting angles and offset before any input is read.
  render(loop.angles(), loop.offset());

  const QPointer<TMainForm> self(&form_);
  if (saveOnly) {
    // A right press shows one frame and offers the buffer for saving, with no interactive loop.
    form_.files().SaveViewBuffer(view);
  } else {
    runLoop(loop, pump);
    if (self.isNull()) return;  // the window went away with the controls the loop uses
  }
  // Buffered modes get a last RedisplayBuffer(false) after the loop or the save.
  if (view.DisplayMode > kDisplayDirect) view.RedisplayBuffer(false);
}

void ThreeDFeature::runLoop(ThreeDViewLoop& loop, platform::InputPump& pump) {
  // The cast gives null for a pump that is not a QtInputPump. Such a pump is never asked whether
  // the window is gone, and processEvents never waits for it.
  auto* qtPump = dynamic_cast<platform::QtInputPump*>(&pump);
  // Wakes the wait below now and then; the loop itself reacts to input only.
  QTimer wake;
  // A 20 ms timer ensures WaitForMoreEvents returns, so an idle loop still takes a step at least
  // every 20 ms.
  wake.start(20);
  const QPointer<TMainForm> self(&form_);
  while (qtPump == nullptr || !qtPump->windowGone()) {
    const ThreeDViewLoop::Pass pass = loop.step();
    if (pass == ThreeDViewLoop::Pass::Finished) break;
    QCoreApplication::processEvents(pass == ThreeDViewLoop::Pass::Idle && qtPump != nullptr
                                        ? QEventLoop::WaitForMoreEvents
                                        : QEventLoop::AllEvents);
    // When the window is destroyed during event processing, this returns without loop.end(), since
    // the controls it would use are gone.
    if (self.isNull()) return;
  }
  loop.end();
}

void ThreeDFeature::renderFullSize(TTransform& view, int paletteChoice) {
  const ThreeDControls& t = t_;
  TFractal& mainFractal = form_.mainFractal();
  TFractal& source = form_.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource);
  auto full = std::make_unique<TTransform>();
  platform::PaintBox& mainBox = form_.mainPaintBox().paintBox();
  mainBox.fillRect({0, 0, mainBox.width(), mainBox.height()}, mainBox.backgroundColor());
  mainBox.drawText(0, 0, kCalculatingText, kRed);
  mainBox.flush();
  const double ratio = integerOf(t.SrcDstME, 125) * 0.01;
  // When the view uses its own palette, that palette is copied to the main fractal and the palette
  // list selection is cleared, so the rendered picture and its palette match.
  if (paletteChoice > 0) {
    mainFractal.SetLogPalette(view.GetLogPalette());
    form_.palettes().showSelected(-1);
  }
  const std::int32_t mainWidth = mainFractal.GetWidth();
  const std::int32_t mainHeight = mainFractal.GetHeight();
  // The large source is the main picture's size times the ratio. For example, 800x600 at 125%
  // gives 1000x750.
  const TSize fullSource{roundEven(mainWidth * ratio), roundEven(mainHeight * ratio)};
  full->Assign(view);
  TPaintBoxProgress progress(mainBox);
  full->SetProgressLabel(&progress);
  full->SetSourceElemSize(source.GetColorMode());
  // The full renderer copies the view's settings but writes straight into the main fractal's
  // buffer at the main picture's size.
  full->SetDestSize(Dim3(mainWidth, mainHeight, -100));
  full->SetDestData(
      std::span<std::uint8_t>(mainFractal.GetBuffer(), static_cast<std::size_t>(mainFractal.GetBufferSize())));
  full->SetSourceSize(Dim3(fullSource.Width, fullSource.Height, -100));

  TSize kept;
  // The small source's size is kept so it can be restored after the full-size render.
  source.GetSize(kept);
  // A size outside the picture limits is refused quietly: nothing is rendered.
  const bool sizeAllowed = IsCalculableSize(fullSource.Width, fullSource.Height);
  if (sizeAllowed) source.SetSizeRec(fullSource);
  // The offset was given in pixels of the small view: the same move in the larger picture
  // takes proportionally more pixels.
  const platform::Bitmap& bitmap = form_.views().threeDBitmap();
  // For example, a 256-pixel-wide bitmap with an 800-pixel main picture scales an X offset of 10
  // to 31.25.
  full->Offset.X *= static_cast<float>(static_cast<double>(mainWidth) / bitmap.width());
  full->Offset.Y *= static_cast<float>(static_cast<double>(mainHeight) / bitmap.height());
  if (sizeAllowed && source.GetError() == 0) {
    const auto started = std::chrono::steady_clock::now();
    source.Calculate();
    // Calculate may reallocate the source buffer, so the full renderer gets a fresh span only
    // after it.
    full->SetSourceMem(TExternalData{sourceBytes(), nullptr});
    // The main buffer is cleared to a fill value that depends on ScreenColorMode before rendering,
    // so no part of the old picture is left where the render draws nothing.
    std::memset(mainFractal.GetBuffer(), ScreenColorMode == 1 ? 235 : 0,
                static_cast<std::size_t>(mainFractal.GetBufferSize()));
    full->SetLightPos(view.GetLight());
    full->Calculate();
    if (full->DisplayMode > kDisplayDirect) {
      full->RedisplayBuffer(true);
      full->RedisplayBuffer(false);
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    form_.showCaptionSeconds(static_cast<double>(elapsed.count()) / 1000.0);
    form_.setForeignPicture(true);
  } else {
    // A size error left by SetSizeRec is cleared, so the source stays usable for the small view.
    source.SetError(0);
  }
  if (sizeAllowed) source.SetSizeRec(kept);
  // The source is recalculated at its restored size, and the view is pointed at its new buffer,
  // because the old span may refer to memory that no longer holds the small source.
  source.Calculate();
  view.SetSourceMem(TExternalData{sourceBytes(), nullptr});
  // The full renderer, which holds the progress label and the main buffer's span, is destroyed
  // before the main paint box is repainted.
  full.reset();
  form_.MainPBPaint();
}

}  // namespace qv32
