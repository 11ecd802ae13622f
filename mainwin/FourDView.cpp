// The 4D view: a press on the quaternion box computes the volume the quaternion box and the 4D
// options describe and shows it through one relief renderer; the loop then turns, moves and
// zooms the stored surface, and Space renders the magnified volume into the main picture.
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QCoreApplication>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <cmath>
#include <new>
#include <string>
#include <system_error>

#include "mainwin/Controls.h"
#include "mainwin/FourD.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/MainMessages.h"
#include "mainwin/OptionCheck.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ThreeDView.h"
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

// Message number that computeVolume reports when the bounds describe no volume.
constexpr std::int32_t kMsgInvalidVolume = 21;
constexpr std::string_view kWrongSurfaceText = "Wrong numeric value in Material or Focus.";
constexpr std::uint32_t kRed = 0x00FF0000;
constexpr float kPi = 3.14159265358979323846f;


long double floatOf(const QLineEdit* edit, long double defaultValue) {
  return StrToFloatNoBlanks(edit->text().toStdString(), defaultValue);
}

// Takes the absolute value and caps it at INT32_MAX, so a negative entry such as -30 is read as
// 30.
std::int32_t integerOf(const QString& text, std::int32_t defaultValue) {
  const std::int64_t v = StrToIntBeforePercent(text.toStdString(), defaultValue);
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(v), INT32_MAX));
}

// Blanks among the digits, which the fields' masks let in, are dropped as in every whole-number field.
std::int32_t smallIntegerOf(const QString& text, std::int32_t defaultValue) {
  return PlainIntegerOf(text.toStdString(), defaultValue);
}

std::int32_t roundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// The view reads its decimal fields as it starts: a text that is no number stops it with a word
// before the volume is calculated, instead of a default the user never chose.
bool DecimalsReadable(const QuatPanelState& q, TMainForm& form) {
  // Reports the first refused field of a group with that group's message number and returns
  // whether it refused. The || chain stops at the first failing group, so only one error is shown.
  const auto refused = [&form](std::initializer_list<const QLineEdit*> fields, std::int32_t message) {
    const std::optional<std::string_view> refusal = decimalRefusal(fields);
    if (refusal) form.ShowError(message, *refusal);
    return refusal.has_value();
  };
  if (refused({q.xl, q.xr, q.yt, q.yb, q.zf, q.zb, q.w}, kMsgWrongQuatArea) ||
      refused({q.jx, q.jy, q.jz, q.jw}, kMsgWrongQuatJulia) || refused({q.limit}, kMsgWrongQuatLimit) ||
      refused({q.lightX, q.lightY, q.lightZ}, kMsgWrongLight))
    return false;
  // Material and Focus have no message number, so their error text is built from kWrongSurfaceText
  // and the refused text.
  if (const auto refusal = decimalRefusal({q.material, q.focussing})) {
    platform::ShowErrorMessage(std::string(kWrongSurfaceText).append(*refusal));
    return false;
  }
  if (const auto refusal = ShadowingRefusal(*q.shadowingCB)) {
    platform::ShowErrorMessage(std::string(kWrongShadowText).append(*refusal));
    return false;
  }
  return true;
}

// The general number text of the z bounds: 15 significant digits, trailing zeros dropped, an
// exponent ("5E-7", "1.5E20") below 1e-4 and from 1e15 on.
std::string generalText(long double value) {
  // Zero returns "0" directly. If to_chars fails, the text falls back to FloatToPlainStr. The
  // exponent is rebuilt through from_chars, which drops the plus sign and leading zeros: "1.5e+20"
  // becomes "1.5E20" and "5e-07" becomes "5E-7".
  if (value == 0.0L) return "0";
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (ec != std::errc()) return FloatToPlainStr(value);
  const std::string text(buffer, end);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  int exponent = 0;
  const char* digits = text.data() + e + 1;
  if (*digits == '+') ++digits;
  std::from_chars(digits, text.data() + text.size(), exponent);
  return text.substr(0, e) + "E" + std::to_string(exponent);
}

}  // namespace

// ---- QuatViewLoop ----

namespace {

// The cursor turns the volume about Z by its row and about Y by its column, in the thirds of the
// box; the page keys turn it about X.
TurnViewRules quatTurnRules(const QuatViewSettings& s) {
  // The thirds of the box: the first point is the end of the first third and the second is the
  // start of the last third.
  const std::int32_t x1 = s.boxWidth / 3;
  const std::int32_t y1 = s.boxHeight / 3;
  return {{x1, y1}, {2 * x1, 2 * y1}, &TVector4::Z, &TVector4::Y, false, &TVector4::X, false};
}

}  // namespace

QuatViewLoop::QuatViewLoop(platform::InputPump& pump, TTransform& renderer, QuatViewSettings settings,
                           QuatViewActions actions)
    : TurnViewLoop(pump, renderer, {settings.boxOrigin, settings.boxWidth, settings.boxHeight},
                   quatTurnRules(settings), std::move(actions.render), std::move(actions.fullSize)) {}

// Scales the view step's X, Y and Z by 1.05 or 0.95 and leaves W as it is. Repeated calls
// compound: two zooms in give 1.1025.
void QuatViewLoop::zoom(bool in) {
  const float factor = in ? 1.05f : 0.95f;
  TVector4 v = renderer_.GetViewStep();
  v.X *= factor;
  v.Y *= factor;
  v.Z *= factor;
  renderer_.SetViewStep(v);
}

// ---- The quaternion box's press ----

void FourDFeature::QuatPBMouseDown(Qt::MouseButton button, platform::InputPump* pump) {
  // Without the 4D objects there is no volume to compute.
  if (!FourDObjects) return;
  QuatPanelState& q = Quat;
  // Every option field's edit is committed through its exit handler before anything is read. Only
  // after that are the decimals checked and the volume computed, and a failure at either step ends
  // the press.
  options_.QuatSrcDstMEExit();
  options_.QuatLightnessMEExit();
  options_.QuatIntensityMEExit();
  options_.QuatAmbientMEExit();
  options_.QuatSmoothnessMEExit();
  options_.QuatAccuracyMEExit();
  options_.QuatRedMEExit();
  options_.QuatGreenMEExit();
  options_.QuatBlueMEExit();
  options_.QuatShadowingCBExit();
  options_.QuatShadDisplMEExit();
  if (!DecimalsReadable(q, form_) || !computeVolume()) return;

  std::optional<platform::QtInputPump> ownPump;
  // The optional lives until the function returns, so the pump pointer stays valid for the whole
  // view loop.
  if (pump == nullptr) pump = &ownPump.emplace(&form_);
  const QPoint origin = q.quatPB->mapToGlobal(QPoint(0, 0));
  const platform::ScreenPoint boxOrigin{origin.x(), origin.y()};
  const bool confine = (OptionFlags & kOptionCaptureMouse) != 0;
  // With the capture option, the cursor is confined to the aspect rectangle inside the box. It is
  // released after the loop.
  if (confine) ClipCursorToRect(*pump, boxOrigin, q.aspect.x, q.aspect.y, q.aspect.width, q.aspect.height);
  const QPointer<TMainForm> self(&form_);
  RunQuatView(button == Qt::RightButton, *pump, boxOrigin);
  // The form may be destroyed during the loop. Then q and the pump's window are gone and nothing
  // more may be touched.
  if (self.isNull()) return;
  if (confine) pump->clipCursor(std::nullopt);
  q.quatPB->update();
}

// Reads the area, builds the volume at the chosen resolution, and calculates it. It returns false,
// after reporting, when the bounds, the allocation or the calculation fail. An unreadable bound is
// read as 0, which usually makes the area invalid.
bool FourDFeature::computeVolume() {
  QuatPanelState& q = Quat;
  TQuatFrac& quat = *q.quat;
  const long double xl = floatOf(q.xl, 0.0L), xr = floatOf(q.xr, 0.0L);
  const long double yt = floatOf(q.yt, 0.0L), yb = floatOf(q.yb, 0.0L);
  long double zf = floatOf(q.zf, 0.0L), zb = floatOf(q.zb, 0.0L);
  const long double w = floatOf(q.w, 0.0L);
  bool valid = xl < xr && yb < yt;
  if (zb - zf == 0.0L) {
    // Equal z bounds: the z range is as deep as the box is wide and high on average.
    const long double d = ((xr - xl) + (yt - yb)) * 0.5L;
    if (d > 0.0L) {
      zf = -d * 0.5L;
      zb = d * 0.5L;
      q.zf->setText(QString::fromStdString(generalText(zf)));
      q.zb->setText(QString::fromStdString(generalText(zb)));
    } else {
      valid = false;
    }
  }
  if (!valid) {
    form_.ShowError(kMsgInvalidVolume);
    q.quatPB->update();
    return false;
  }

  // Julia mode is item 1 of the type group. The volume takes the numeric type of the slice for
  // that mode.
  const bool juliaMode = q.typeRG->itemIndex() == 1;
  quat.SetNumericType((juliaMode ? *q.juliaSlice : *q.mandSlice).GetNumericType());
  // The source-to-destination percentage also scales the resolution row. The default 125 gives
  // 1.25, so a row 100 wide becomes 125.
  const float ratio = static_cast<float>(integerOf(q.srcDst->text(), 125)) * 0.01f;
  const QuatResolution& row = QuatResolutionRow(q.resolCB->currentIndex());
  if (!quat.SetResolution(
          MemDims(roundEven(row.width * ratio), roundEven(row.height * ratio), roundEven(row.depth * ratio)))) {
    // A volume too large to be held is refused like one that could not be allocated; the old
    // volume must not pass for the new one.
    if (quat.GetError() == 0) quat.SetError(kQuatErrNoMemory);
    quat.SetError(0);
    q.quatPB->update();
    return false;
  }
  quat.SetArea(xl, xr, yt, yb, zf, zb, w);
  // Three 7-character slots. A type of 0, 1 or 2, clamped to that range, picks "Single ", "Double
  // " or "Extend.".
  static constexpr std::string_view kTypeNames = "Single Double Extend.";
  const auto nt = static_cast<std::size_t>(std::clamp(quat.GetNumericType(), 0, 2));
  q.numericTypeLab->setText(QStringLiteral("Num. type: ") + QString::fromStdString(std::string(kTypeNames.substr(nt * 7, 7))));
  quat.SetJuliaConst(floatOf(q.jx, 0.0L), floatOf(q.jy, 0.0L), floatOf(q.jz, 0.0L), floatOf(q.jw, 0.0L));
  // Zero iterations are replaced by 64, and 64 is written back so the field shows what is used.
  std::int32_t iterations = smallIntegerOf(q.iter->text(), 64);
  if (iterations == 0) {
    iterations = 64;
    q.iter->setText("64");
  }
  quat.SetLimit(floatOf(q.limit, 2.0L));
  quat.SetIterations(iterations);
  quat.SetJulia(juliaMode ? 1 : 0);
  QuatTypeCBClick(false);
  options_.QuatMagnMEExit();
  quat.SetAccuracy(smallIntegerOf(q.accuracy->text(), 2));

  // The caption is repainted at once because Calculate blocks the event loop until it is done.
  q.panelCaption->setText("Calculating ...");
  q.panelCaption->repaint();
  const bool computed = quat.Calculate(false);
  // The box is repainted whether or not the calculation succeeded.
  QuatPBPaint();
  q.panelCaption->clear();
  if (!computed) {
    // Nothing to show: the engine has reported why.
    quat.SetError(0);
    q.quatPB->update();
    return false;
  }
  return true;
}

// ---- One run of the view ----

void FourDFeature::setUpView(TTransform& view, bool saveOnly, int paletteChoice, PaletteHandle& palette) {
  QuatPanelState& q = Quat;
  TQuatFrac& quat = *q.quat;
  // Saving only, or any memory mode but 2, renders from display lists with codec 2. Otherwise the
  // coded display with codec 1 is used.
  if (saveOnly || MemoryMode != 2) {
    view.DisplayMode = kDisplayLists;
    view.VoxelCodec = 2;
  } else {
    view.DisplayMode = kDisplayCoded;
    view.VoxelCodec = 1;
  }
  const float ratio = static_cast<float>(integerOf(q.srcDst->text(), 125)) * 0.01f;
  view.SetBufferScale(ratio);
  TExternalData volume;
  volume.Volume = &quat.GetVolume();
  // The source is the volume at its own resolution. The destination is a plane the size of
  // QuatBitmap.
  view.SetSource(kKindVolume, volume, kMemCoded, 1, 6, MemDims(quat.GetResX(), quat.GetResY(), quat.GetResZ()));
  view.SetDest(kKindPlane, {}, kMemBlock, ScreenColorMode, 0, MemDims(QuatBitmap->width(), QuatBitmap->height(), -100));
  view.SphereMode = kSphereNone;
  view.Solid = true;
  view.SolidStyle = 0;
  const QString shadowing = q.shadowingCB->currentText();
  // "None" turns shadowing off with -1. Any other entry is read as a number, with 50 as its
  // default.
  view.SetShadowing(shadowing == QLatin1String("None") ? -1 : integerOf(shadowing, 50));
  view.ShadowDisplacement = smallIntegerOf(q.shadDispl->text(), 3);
  view.Perspective = q.perspectCB->isChecked();
  view.SetOutsideColor(235);
  view.SetInsideColor(235);
  view.SetSmoothing(smallIntegerOf(q.smoothness->text(), 2));
  view.Material = static_cast<float>(floatOf(q.material, 1.0L));
  view.LightFocus = static_cast<float>(floatOf(q.focussing, 2.0L));
  view.Relief = 0.0f;
  view.ReservedFlag = 1;
  view.SetAccuracy(quat.GetAccuracy());
  view.SetSymmetric(q.symmCB->isChecked());
  // The combo indices are shifted by one into the enum. No selection (-1) is clamped to 0 and so
  // picks the first kind.
  view.SetShading(static_cast<TShadingKind>(std::max(0, q.shadingCB->currentIndex()) + 1));
  view.SetColorCount(form_.mainFractal().GetColorCount());
  view.SetOwnPalette(paletteChoice > 0);
  // Choice 0 uses the main fractal's colour table. Choice 1 builds a base colour from the red,
  // green and blue fields, keeping the low byte only, so 300 gives 44. Choices from 2 on index
  // kPaletteBaseColours at choice - 2, and a choice beyond it sets no base colour.
  if (paletteChoice == 0) {
    view.SetColorTable(form_.mainFractal().ColorTable);
  } else if (paletteChoice == 1) {
    const auto low = [](const QLineEdit* e) { return static_cast<std::uint8_t>(StrToIntBeforePercent(e->text().toStdString(), 128) & 0xFF); };
    view.SetBaseColor(MakeRGBA(low(q.red), low(q.green), low(q.blue), 0));
  } else if (static_cast<std::size_t>(paletteChoice - 2) < kPaletteBaseColours.size()) {
    const BaseColour& c = kPaletteBaseColours[static_cast<std::size_t>(paletteChoice - 2)];
    view.SetBaseColor(MakeRGBA(c.r, c.g, c.b, 0));
  }
  view.SetSurface(static_cast<TSurfaceKind>(std::max(0, q.surfaceCB->currentIndex()) + 1));

  // The bitmap's colours are cleared first. They are replaced only when ReplacePalette leaves a
  // palette.
  QuatBitmap->colorTable().fill(0);
  ReplacePalette(&q.quatPB->paintBox(), palette,
                 paletteChoice == 0 ? &form_.mainFractal().GetLogPalette() : &view.GetLogPalette());
  if (palette) QuatBitmap->colorTable() = *palette;

  view.SetIntensity(integerOf(q.intensity->text(), 0));
  // Lightness applies only to a symmetric view. Otherwise it is 0.
  view.SetLightness(view.GetSymmetric() ? integerOf(q.lightness->text(), 0) : 0);
  view.SetAmbient(integerOf(q.ambient->text(), 10));
  view.SetLightPos(Vector4W(static_cast<float>(floatOf(q.lightX, 0.0L)), static_cast<float>(floatOf(q.lightY, 1.0L)),
                            static_cast<float>(floatOf(q.lightZ, -1.0L)), 1000000.0f));
  view.SetRotation(Vector4(0.0f, kPi, kPi));
  view.ListMode = view.DisplayMode == kDisplayLists;
  // PresetQuatScales: the object at its own size, the view a little larger with perspective.
  view.VoxelStep = Vector4(1.0f, 1.0f, 1.0f);
  if (view.Perspective)
    view.SetViewStep(Vector4(1.2f, 1.2f, 1.2f));
  else if (view.DisplayMode == kDisplayCoded || view.DisplayMode == kDisplayLists)
    view.SetViewStep(Vector4(1.0f, 1.0f, 1.0f));
  // Calculate comes last, after the source, destination, light and steps are all set.
  view.Calculate();
}

void FourDFeature::RunQuatView(bool saveOnly, platform::InputPump& pump, platform::ScreenPoint boxOrigin) {
  QuatPanelState& q = Quat;
  TTransform view;
  const int paletteChoice = std::max(0, q.paletteCB->currentIndex());
  PaletteHandle palette;
  setUpView(view, saveOnly, paletteChoice, palette);

  std::unique_ptr<T3DMem> magnified;
  bool magnifiedDone = false;
  const platform::Rect display{q.aspect.x, q.aspect.y, q.aspect.width, q.aspect.height};
  // Copies the rendered plane into QuatBitmap and stretches it into the aspect rectangle of the
  // box.
  const auto show = [this, &view, &palette, &q, display] {
    CopyToBitmap(QuatBitmap.get(), view.GetDestData(), view.GetDestDataSize(), view.GetDestDesc().Y);
    platform::PaintBox& box = q.quatPB->paintBox();
    SelectAndRealizePalette(&box, palette);
    box.stretchBitmap(display, *QuatBitmap);
    q.quatPB->update();
  };
  const auto render = [&view, &show](const TVector4& angles, const TVector4& offset) {
    view.SetRotation(angles);
    view.Offset = offset;
    view.RedisplayBuffer(true);
    show();
  };

  QuatViewSettings settings;
  settings.boxOrigin = boxOrigin;
  settings.boxWidth = q.quatPB->width();
  settings.boxHeight = q.quatPB->height();
  QuatViewActions actions;
  actions.render = render;
  const QuatViewLoop* current = nullptr;
  // current is set only after running is built. The lambda captures it by reference, so Space must
  // not reach it before then.
  actions.fullSize = [&] { renderFullSize(view, current->offset(), paletteChoice, magnified, magnifiedDone); };
  QuatViewLoop running(pump, view, settings, actions);
  current = &running;
  running.begin();
  // The first frame is shown before any input is read.
  render(running.angles(), running.offset());

  // A right press only saves the rendered buffer and never enters the loop.
  if (saveOnly) {
    form_.files().SaveViewBuffer(view);
  } else {
    // A window gone inside the loop took the controls the view uses.
    if (!runViewLoop(running, pump)) return;
  }
  // Display modes beyond direct get a final RedisplayBuffer(false) once the loop ends.
  if (view.DisplayMode > kDisplayDirect) view.RedisplayBuffer(false);
}

bool FourDFeature::runViewLoop(QuatViewLoop& running, platform::InputPump& pump) {
  // A pump other than the Qt one runs the loop until it finishes or its input runs out. The Qt
  // pump also processes window events.
  auto* qtPump = dynamic_cast<platform::QtInputPump*>(&pump);
  const QPointer<TMainForm> self(&form_);
  QTimer wake;  // a cursor held still in a zone keeps turning without events
  wake.start(20);
  while (true) {
    const QuatViewLoop::Pass pass = running.step();
    if (pass == QuatViewLoop::Pass::Finished) break;
    if (qtPump == nullptr) {
      if (pass == QuatViewLoop::Pass::Idle) break;  // another pump's input ran out
      continue;
    }
    // False when the box's window or the form is gone, so the caller must not touch the view's
    // controls.
    if (qtPump->windowGone() || self.isNull()) return false;
    // An idle pass waits for the next event. The 20 ms timer bounds that wait.
    QCoreApplication::processEvents(pass == QuatViewLoop::Pass::Idle ? QEventLoop::WaitForMoreEvents
                                                                     : QEventLoop::AllEvents);
  }
  return true;
}

// ---- Space: the magnified volume at m times the 4D picture into the main picture ----

void FourDFeature::renderFullSize(TTransform& view, const TVector4& offset, int paletteChoice,
                                  std::unique_ptr<T3DMem>& magnified, bool& magnifiedDone) {
  QuatPanelState& q = Quat;
  TQuatFrac& quat = *q.quat;
  platform::PaintBox& mainBox = form_.mainPaintBox().paintBox();
  // The main box is cleared and the notice flushed so it shows before the long calculation starts.
  mainBox.fillRect({0, 0, mainBox.width(), mainBox.height()}, mainBox.backgroundColor());
  mainBox.drawText(0, 0, "Calculating ...", kRed);
  mainBox.flush();
  // A palette of the view's own is handed to the main fractal.
  if (paletteChoice > 0) {
    form_.mainFractal().SetLogPalette(view.GetLogPalette());
    form_.palettes().showSelected(-1);
  }
  // The number before the edit's "x"; the magnification check has kept it within 1..16.
  QString digits = q.magn->text().left(2);
  // "4x" becomes "4" and "16x" becomes "16". The number is then clamped to the spin range, with 4
  // as the default.
  digits.remove(QLatin1Char('x'));
  const std::int32_t m = std::clamp(smallIntegerOf(digits, 4), q.magnUD->minimum(), q.magnUD->maximum());

  std::unique_ptr<TTransform> full;
  try {
    full = std::make_unique<TTransform>();
  } catch (const std::bad_alloc&) {
    form_.MainPBPaint();
    return;
  }
  // The magnified volume belongs to the caller for the whole run. Once magnifiedDone is set, later
  // Space presses reuse it and only render it again.
  if (!magnified) magnified = std::make_unique<T3DMem>();
  const TMemDims bigDims = MemDims(quat.GetResX() * m, quat.GetResY() * m, quat.GetResZ() * m);
  if (!magnifiedDone) magnified->Setup({}, kMemCoded, 1, 6, bigDims);
  const std::int32_t pictureWidth = QuatBitmap->width() * m;
  const std::int32_t pictureHeight = QuatBitmap->height() * m;
  form_.mainFractal().SetSizeRec(TSize{pictureWidth, pictureHeight});
  if (form_.mainFractal().GetWidth() != pictureWidth || form_.mainFractal().GetHeight() != pictureHeight) {
    // Beyond the size limits the main fractal keeps its buffer, which the picture would overrun;
    // the engine has said why.
    form_.mainFractal().SetError(0);
    form_.MainPBPaint();
    return;
  }
  form_.followMainFractalSize();
  std::uint8_t* buffer = form_.mainFractal().GetBuffer();
  const auto bufferBytes = static_cast<std::size_t>(form_.mainFractal().GetBufferSize());
  // The picture starts filled with colour index 235 in screen mode 1, and with zeros otherwise.
  std::fill_n(buffer, bufferBytes, ScreenColorMode == 1 ? std::uint8_t{235} : std::uint8_t{0});
  if (quat.GetError() != 0) {
    quat.SetError(0);
    form_.MainPBPaint();
    return;
  }

  quat.SetMagnification(m);
  const auto started = std::chrono::steady_clock::now();
  quat.SetPalette(view.GetColorCount(), &view.GetLogPalette());
  // The magnified volume is calculated only the first time.
  if (!magnifiedDone) quat.CalcBigVolume(*magnified, TQuatPictureSize{pictureWidth, pictureHeight, 0}, true);
  TPaintBoxProgress progress(mainBox);
  full->Assign(view);
  full->SetProgressLabel(&progress);
  full->SetSourceSize(bigDims);
  full->SetDestSize(MemDims(pictureWidth, pictureHeight, -100));
  TExternalData source;
  source.Volume = magnified.get();
  full->SetSourceMem(source);
  full->SetDestData(std::span<std::uint8_t>(buffer, bufferBytes));
  // The offset is scaled by the picture's growth over the bitmap in x and y, which is m. An x
  // offset of 10 at m = 4 becomes 40. Z stays as it is.
  full->Offset = Vector4(offset.X * static_cast<float>(pictureWidth) / static_cast<float>(QuatBitmap->width()),
                         offset.Y * static_cast<float>(pictureHeight) / static_cast<float>(QuatBitmap->height()),
                         offset.Z);
  full->SetLightPos(view.GetLight());
  full->Calculate();
  full->RedisplayBuffer(true);
  full->RedisplayBuffer(false);
  full.reset();
  // Measured from before the big volume, so the caption covers both calculation and rendering.
  // 2350 ms shows as 2.35 seconds.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  form_.showCaptionSeconds(static_cast<double>(elapsed.count()) / 1000.0);
  form_.setForeignPicture(true);
  magnifiedDone = true;
  form_.MainPBPaint();
}

}  // namespace qv32
