// TDisplay3D: setting up the renderer for the relief and shaded displays, the sampling scales,
// the bitmap they are drawn through and the "Options II" sheet.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animation/AnimDialogs.h"
#include "animation/Animation.h"
#include "animation/DisplayModes.h"
#include "animation/Display3D.h"
#include "animation/core/FrameStep3D.h"
#include "animation/core/ReliefSource.h"
#include "animation/InfoPanel.h"
#include "engine/FracParams.h"
#include "numerics/Globals.h"
#include "numerics/NumberText.h"
#include "platform/Bitmap.h"
#include "platform/ByteIO.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The relief used whenever "Relief:" holds no decimal number (typedRelief) and the one a record
// gets when the field is missing; it equals the field's starting text "0.125".
constexpr float kDefaultRelief = 0.125F;
// ReliefTextRefusal appends the reason from DecimalRefusal straight after the full stop of these
// texts; no separator is added here.
constexpr std::string_view kWrongReliefText = "Wrong numeric value in Relief.";
constexpr std::string_view kWrongRatioText = "Wrong numeric value in Ratio.";

// Example: 50 gives "50%". SrcDstMEExit and SrcDstUDClick write the ratio field through this.
QString RatioText(std::int32_t percent) { return QString("%1%").arg(percent); }

// Where each relief view starts: the plateau tilted towards the viewer, each sphere turned so
// that its mapping shows its best side.
TVector4 StartAngles(std::uint8_t subMode) {
  // StartAngles is called with SubMode3D. Sub-modes 2, 3 and 4 each get their own angles; any
  // other value gets the tilt in the default branch.
  switch (subMode) {
    case 2:
      return Vector4(kPi, 1.5f * kPi, kPi);
    case 3:
      return Vector4(kPi / 2.0f, kPi, kPi / 2.0f);
    case 4:
      return Vector4(0.0f, 1.5f * kPi, 0.0f);
    default:
      return Vector4(kPi / 4.0f, 0.0f, 0.0f);
  }
}

// The relief is meant for the picture on the screen: scaled by how much the source is squeezed
// into the destination and the destination stretched onto the paint box.
float ScreenRelief(const TTransform& t, std::int32_t boxWidth, std::int32_t boxHeight) {
  // Worked example: Relief 0.125, source 640 x 480, destination 640 x 480, paint box 800 x 600
  // gives 0.125 * 0.00066 * (800 + 600) = 0.1155. Both descriptions must already be set on `t`, so
  // the caller runs this after SetSource and SetDest.
  const TBufferDesc& src = t.GetSourceDesc();
  const TBufferDesc& dst = t.GetDestDesc();
  // A zero or negative destination size would divide by zero, so the relief is returned unscaled.
  if (dst.X <= 0 || dst.Y <= 0) return t.Relief;
  return static_cast<float>(t.Relief * 0.00066 *
                            (static_cast<double>(src.X) * boxWidth / dst.X +
                             static_cast<double>(src.Y) * boxHeight / dst.Y));
}

// The colours of the "Outside:" and "Inside:" choices (the last inside choice: no colour).
void SetRenderColours(TTransform& t, std::int32_t outsideItem, std::int32_t insideItem, std::int32_t colourCount) {
  // Item 3 ("Last color") takes the highest index of the view's colours, so 256 colours give 255.
  // An index outside the listed cases, such as -1 when a combo box has no selection, leaves the
  // renderer's colour as it was.
  switch (outsideItem) {
    case 0: t.SetOutsideColor(235); break;
    case 1: t.SetOutsideColor(255); break;
    case 2: t.SetOutsideColor(0); break;
    case 3: t.SetOutsideColor(colourCount - 1); break;
    default: break;
  }
  switch (insideItem) {
    case 0: t.SetInsideColor(235); break;
    case 1: t.SetInsideColor(255); break;
    case 2: t.SetInsideColor(0); break;
    case 3: t.SetInsideColor(colourCount - 1); break;
    case 4: t.SetInsideColor(-1); break;
    default: break;
  }
}

}  // namespace

TDisplay3D::TDisplay3D(TAnimForm& form, const TAnimSession& session, QWidget* sheet, QCheckBox* fullSized,
                       QCheckBox* infoBoxed, std::function<void(bool is4x3)> fitPicture)
    : form_(form), session_(session), fitPicture_(std::move(fitPicture)) {
  // The bitmap always has 8 bits per pixel or more: a ScreenColorMode of 0 or less still gives 8.
  // It stays 1 x 1 until SetUpRelief or FitBitmapToTransform sizes it, so Paint3D and
  // ShowCycledColours always have a bitmap to draw.
  Bitmap3D = std::make_unique<platform::Bitmap>(1, 1, std::max(ScreenColorMode, 1) * 8);
  createOptionsSheet(sheet, fullSized, infoBoxed);
}

TDisplay3D::~TDisplay3D() = default;

void TDisplay3D::createOptionsSheet(QWidget* sheet, QCheckBox* fullSized, QCheckBox* infoBoxed) {
  OptionsPC = new QTabWidget(sheet);
  OptionsPC->setObjectName("OptionsPC");
  auto* picture = new QWidget;
  picture->setObjectName("Options1Sheet");
  OptionsPC->addTab(picture, "Options I");
  auto* pictureColumn = new QVBoxLayout(picture);
  pictureColumn->setContentsMargins(4, 4, 4, 4);
  // Either check box may be null. A given one is moved into the "Options I" tab by its layout.
  if (fullSized != nullptr) pictureColumn->addWidget(fullSized);
  if (infoBoxed != nullptr) pictureColumn->addWidget(infoBoxed);
  pictureColumn->addStretch();
  auto* options = new QWidget;
  options->setObjectName("Options2Sheet");
  OptionsPC->addTab(options, "Options II");
  // The tab widget joins the sheet only if the sheet's layout is a box layout; otherwise it is
  // just a child of the sheet with no place in any layout.
  if (auto* column = qobject_cast<QBoxLayout*>(sheet->layout()); column != nullptr) column->addWidget(OptionsPC);
  auto* grid = new QGridLayout(options);
  grid->setContentsMargins(4, 4, 4, 4);
  // Solid and Perspective share row 0. `row` advances after the last widget of each row, and the
  // ratio row holds a field and a spin box side by side.
  int row = 0;
  SolidCB = new QCheckBox("Solid", options);
  SolidCB->setObjectName("SolidCB");
  grid->addWidget(SolidCB, row, 0);
  PerspectCB = new QCheckBox("Perspective", options);
  PerspectCB->setObjectName("PerspectCB");
  PerspectCB->setChecked(true);
  grid->addWidget(PerspectCB, row++, 1);
  SolidStyleCB = new QComboBox(options);
  SolidStyleCB->setObjectName("SolidStyleCB");
  SolidStyleCB->addItems({"Colored", "Monochrome"});
  grid->addWidget(SolidStyleCB, row++, 0, 1, 2);
  grid->addWidget(new QLabel("Relief:", options), row, 0);
  ReliefME = new QLineEdit("0.125", options);
  ReliefME->setObjectName("ReliefME");
  grid->addWidget(ReliefME, row++, 1);
  grid->addWidget(new QLabel("Ratio:", options), row, 0);
  auto* ratio = new QHBoxLayout;
  SrcDstME = new QLineEdit(RatioText(kReliefRatioDefault), options);
  SrcDstME->setObjectName("SrcDstME");
  SrcDstUD = new QSpinBox(options);
  SrcDstUD->setObjectName("SrcDstUD");
  // The spin box holds the ratio to this range. SrcDstMEExit copies the percent into it, so the
  // range also bounds what ReliefPercent returns.
  SrcDstUD->setRange(kReliefRatioMinimum, kReliefRatioMaximum);
  SrcDstUD->setValue(kReliefRatioDefault);
  ratio->addWidget(SrcDstME);
  ratio->addWidget(SrcDstUD);
  grid->addLayout(ratio, row++, 1);
  grid->addWidget(new QLabel("Inside color:", options), row, 0);
  InsideCB = new QComboBox(options);
  InsideCB->setObjectName("InsideCB");
  InsideCB->addItems({"Black", "White", "First color", "Last color", "No pixel"});
  InsideCB->setCurrentIndex(1);
  grid->addWidget(InsideCB, row++, 1);
  grid->addWidget(new QLabel("Outside color:", options), row, 0);
  OutsideCB = new QComboBox(options);
  OutsideCB->setObjectName("OutsideCB");
  OutsideCB->addItems({"Black", "White", "First color", "Last color"});
  OutsideCB->setCurrentIndex(0);
  grid->addWidget(OutsideCB, row++, 1);

  // The field is read only when editing ends, but ReliefPercent also calls SrcDstMEExit directly.
  // A reader therefore sees a ratio still being typed.
  connect(SrcDstME, &QLineEdit::editingFinished, this, [this] { SrcDstMEExit(); });
  connect(SrcDstUD, &QSpinBox::valueChanged, this, [this] { SrcDstUDClick(); });
}

void TDisplay3D::SrcDstMEExit() {
  const std::string typed = SrcDstME->text().toStdString();
  // A text that is no number stays for the user to mend; whatever would use it refuses it.
  const std::optional<std::int32_t> percent = ReliefRatioPercent(typed);
  if (!percent) return;
  // The field shows the percent used whenever that is not the number typed (rounded, held to the
  // range, without its sign, or the default of an emptied field).
  if (TypedDecimal(RatioNumberText(typed)) != static_cast<long double>(*percent)) SrcDstME->setText(RatioText(*percent));
  // The blocker stops valueChanged from calling SrcDstUDClick. Without it, a typed "50" that
  // already equals the percent would still be rewritten to "50%".
  const QSignalBlocker quiet(SrcDstUD);
  SrcDstUD->setValue(*percent);
}

// Each value the spin box takes while signals are not blocked replaces the field's text, including
// anything typed there.
void TDisplay3D::SrcDstUDClick() { SrcDstME->setText(RatioText(SrcDstUD->value())); }

// Transform is reset before Source3D because its source span points into Source3D's buffer. The
// bitmap goes back to 1 x 1 with a zeroed colour table.
void TDisplay3D::Release3D() {
  Transform.reset();
  Source3D.reset();
  Bitmap3D->setSize(1, 1);
  Bitmap3D->colorTable().fill(0);
  HPalette3D.reset();
}

// The palette and the bitmap's table are cleared first. If ReplacePalette leaves HPalette3D empty,
// the bitmap then keeps a zeroed table rather than the previous display's colours.
void TDisplay3D::Replace3DPalette(const TPalette256* record) {
  HPalette3D.reset();
  Bitmap3D->colorTable().fill(0);
  ReplacePalette(&form_.animPaintBox().paintBox(), HPalette3D, record);
  if (HPalette3D) Bitmap3D->colorTable() = *HPalette3D;
}

// Not const: it first commits the field's text to the spin box. A field that holds no number
// leaves the spin box's last value.
std::int32_t TDisplay3D::ReliefPercent() {
  SrcDstMEExit();
  return SrcDstUD->value();
}

// Relief is checked first. Ratio is checked only when Relief passes, so at most one message comes
// back. Ratio's text goes through RatioNumberText first, as in SrcDstMEExit.
std::optional<std::string> TDisplay3D::ReliefTextRefusal() const {
  const auto refusal = [](std::string_view message, std::string typed) -> std::optional<std::string> {
    const std::optional<std::string_view> why = DecimalRefusal(std::vector{std::move(typed)});
    if (!why) return std::nullopt;
    return std::string(message).append(*why);
  };
  if (auto relief = refusal(kWrongReliefText, ReliefME->text().toStdString())) return relief;
  return refusal(kWrongRatioText, RatioNumberText(SrcDstME->text().toStdString()));
}

float TDisplay3D::typedRelief() const {
  return static_cast<float>(TypedDecimal(ReliefME->text().toStdString()).value_or(kDefaultRelief));
}

// Reading the percent through ReliefPercent may rewrite the ratio field and spin box, even when
// the size is refused.
std::optional<QString> TDisplay3D::ReliefRefusal(std::int32_t width, std::int32_t height) {
  const std::int32_t percent = ReliefPercent();
  const TSize source = ReliefSourceAtPercent(width, height, percent);
  if (IsCalculableSize(source.Width, source.Height)) return std::nullopt;
  // Short lines: a message box wraps a long one wherever it likes, even inside "10230 * 10230".
  return QString("3D display not possible:\nRatio %1% with resolution %2 * %3\nneeds a source of %4 * %5 pixels,\n"
                 "more than %6 * %7.\nLower the ratio or the resolution.")
      .arg(percent)
      .arg(width)
      .arg(height)
      .arg(source.Width)
      .arg(source.Height)
      .arg(MaxResolutionX)
      .arg(MaxResolutionY);
}

void TDisplay3D::SetUpRelief(std::int32_t index, bool calculate, TDisplayMode oldMode, std::uint8_t oldSubMode) {
  // The old renderer's angles and view step are saved before it is replaced, so the view can carry
  // over (see the check further down).
  std::optional<TVector4> keptAngles, keptStep;
  if (Transform) {
    keptAngles = Transform->GetAngles();
    keptStep = Transform->GetViewStep();
  }
  // The renderer is replaced before the source, so nothing points into the old source buffer when
  // that buffer is freed.
  Transform = std::make_unique<TTransform>();
  Source3D = std::make_unique<TFractal>(TFractalKind::OffScreen);
  TTransform& t = *Transform;

  TFractal& view = form_.view();
  std::int32_t bitmapWidth = view.GetWidth();
  // Example: a 640-pixel view in 4:3 gives round(853.33) = 853 bitmap columns.
  if (form_.displayModes().is4x3()) bitmapWidth = static_cast<std::int32_t>(std::nearbyint(bitmapWidth * 4.0 / 3.0));
  Bitmap3D->setSize(bitmapWidth, view.GetHeight());

  TSourceKind kind = kKindPlane;
  TSphereMode sphere = kSphereNone;
  // Items 2 to 4 of "Dimension:" become sphere modes 1 to 3. Every other index renders the
  // plateau.
  if (index >= 2 && index <= 4) {
    kind = kKindSphere;
    sphere = static_cast<TSphereMode>(index - 1);
  }
  t.DisplayMode = kDisplayDirect;

  TFracParams p;
  view.GetParams(p);
  // The 2D source is the view's parameters at the size the ratio gives. The view's own parameters
  // are left unchanged.
  const TSize sourceSize = ReliefSourceAtPercent(p.Width, p.Height, ReliefPercent());
  p.Width = sourceSize.Width;
  p.Height = sourceSize.Height;
  p.ColorMode = 0;  // the renderer reads 16-bit colour indexes
  Source3D->SetParams(p);
  // Without `calculate`, the source and renderer are only set up: nothing is calculated or painted
  // here.
  if (calculate) {
    form_.infoPanel().ShowStatus("Calculating ...");
    Source3D->Calculate();
    form_.infoPanel().ShowStatus("");
  }

  TFractal& source = *Source3D;
  // A negative buffer size is clamped to 0 and gives an empty span.
  t.SetSource(kind,
              TExternalData{std::span<std::uint8_t>(source.GetBuffer(),
                                                    static_cast<std::size_t>(std::max(0, source.GetBufferSize()))),
                            nullptr},
              kMemBlock, source.GetColorMode(), 0, Dim3(source.GetWidth(), source.GetHeight(), -100));
  t.SetDest(kKindPlane, {}, kMemBlock, ScreenColorMode, 0, Dim3(Bitmap3D->width(), Bitmap3D->height(), -100));

  t.SphereMode = sphere;
  t.Solid = SolidCB->isChecked();
  // Spheres always get style 0. A plateau gets 1 for "Colored" and 0 for "Monochrome", while
  // FillRecord stores the combo box index instead.
  t.SolidStyle = kind == kKindSphere ? 0 : (SolidStyleCB->currentText() == "Colored" ? 1 : 0);
  t.Perspective = PerspectCB->isChecked();
  t.Relief = typedRelief();
  const platform::PaintBoxWidget& box = form_.animPaintBox();
  // Only the plateau's relief is scaled to the paint box; spheres use the typed relief as it is.
  if (kind == kKindPlane) t.Relief = ScreenRelief(t, box.width(), box.height());

  const std::int32_t colourCount = view.GetColorCount();
  SetRenderColours(t, OutsideCB->currentIndex(), InsideCB->currentIndex(), colourCount);
  t.SetColorTable(view.GetColorTable());
  t.SetLogPalette(view.GetLogPalette());
  t.SetColorCount(colourCount);
  Replace3DPalette(&view.GetLogPalette());

  // The view carries over only when there was an earlier renderer and neither the mode nor
  // SubMode3D changed. SubMode3D must be set before this call. SetViewScale runs after DisplayMode
  // and Perspective are set, because it reads both.
  if (oldMode == form_.displayModes().displayMode() && oldSubMode == SubMode3D && keptAngles) {
    t.SetRotation(*keptAngles);
    t.SetViewStep(*keptStep);
  } else {
    t.SetRotation(StartAngles(SubMode3D));
    SetViewScale(TDisplayMode::Relief);
  }
  if (calculate) {
    t.Calculate();
    form_.AnimPBPaint();
  }
}

// Returns false only when the dialog is cancelled. A buffer that fails to load still returns true
// and is painted as nothing.
bool TDisplay3D::SetUpShaded(bool calculate) {
  std::optional<std::filesystem::path> file;
  if (calculate) {
    platform::FileDialogRequest request;
    request.title = "Load 3D/4D buffer";
    request.filters = {{"3D/4D buffer", "*.QVB"}, {"All files", "*.*"}};
    request.initialDirectory = QString::fromStdString(DirectoryEntry(kBuffersDirectory));
    const std::optional<platform::FileDialogAnswer> answer = form_.fileDialogs().open(request);
    if (answer && !answer->path.isEmpty()) file = std::filesystem::path(answer->path.toStdString());
    if (!file) return false;
  }

  // Transform goes before Source3D, as in Release3D. The shaded display keeps no 2D source.
  Transform.reset();
  Source3D.reset();
  Transform = std::make_unique<TTransform>();
  TTransform& t = *Transform;
  bool loaded = false;
  if (file) {
    loaded = t.LoadFromFile(*file);
  } else {
    // A replay sets the mode up from the record buffer: its cached image is the buffer stream.
    const std::vector<std::uint8_t>& stream = session_.AnimRecord.Pars.Image;
    platform::ByteReader reader(stream);
    // An empty record image counts as not loaded without being read.
    loaded = !stream.empty() && t.LoadFromStream(reader);
  }

  if (loaded) {
    // The bitmap takes the loaded buffer's size first; then the destination is set to that bitmap
    // size, which is at least 1 x 1.
    FitBitmapToTransform();
    t.SetDest(kKindPlane, {}, kMemBlock, ScreenColorMode, 0, Dim3(Bitmap3D->width(), Bitmap3D->height(), -100));
    Replace3DPalette(&t.GetLogPalette());
  } else {
    // The empty renderer stays: nothing is shown, and the user learns why.
    const std::int32_t code = t.GetError();
    // Code 0 and codes with no entry in TransformErrorMessages show no message.
    if (code > 0 && code < static_cast<std::int32_t>(TransformErrorMessages.size()))
      platform::messages().show(platform::MessageKind::Error, TransformErrorMessages[static_cast<std::size_t>(code)]);
  }
  if (calculate) {
    t.SetRotation(t.GetAngles());
    SetViewScale(TDisplayMode::Shaded);
    t.RedisplayBuffer(true);
  }
  // The paint box is repainted whether the buffer loaded or not.
  form_.AnimPBPaint();
  return true;
}

// Example: a 640 x 480 destination gives 480 / 640 = 0.75, so the window is told 4:3. A width of 0
// gives a ratio of 0, which means not 4:3, and a bitmap of 1 x 1 or taller.
void TDisplay3D::FitBitmapToTransform() {
  const TBufferDesc& dest = Transform->GetDestDesc();
  Bitmap3D->setSize(std::max(dest.X, 1), std::max(dest.Y, 1));
  const double ratio = dest.X > 0 ? static_cast<double>(dest.Y) / dest.X : 0.0;
  fitPicture_(ratio >= 0.7 && ratio <= 0.8);
}

// The voxel step is set in all three components. The view step is set only where a value is given,
// otherwise it is left as it was. Example: a plateau with DisplayMode not 0 and perspective off
// gets voxel step 1 and view step 0.75. A sphere with DisplayMode 0 matches no branch, so nothing
// is set.
void TDisplay3D::SetViewScale(TDisplayMode mode) {
  if (!Transform) return;
  TTransform& t = *Transform;
  const bool perspective = t.Perspective;
  const auto set = [&t](std::optional<float> voxel, std::optional<float> view) {
    if (voxel) t.VoxelStep = Vector4(*voxel, *voxel, *voxel);
    if (view) t.SetViewStep(Vector4(*view, *view, *view));
  };
  const TReliefDisplayMode display = t.DisplayMode;
  if (mode == TDisplayMode::Relief) {
    if (t.GetSourceDesc().Kind != kKindSphere) {
      if (display == 0) {
        set(1.0f, std::nullopt);
      } else {
        set(1.0f, perspective ? 1.0f : 0.75f);
      }
    } else if (display == 1 && t.GetShadingKind() == 0) {
      set(1.0f, perspective ? 0.75f : 0.5625f);
    } else if (display >= 1) {
      set(0.75f, perspective ? 1.0f : 0.75f);
    }
  } else if (mode == TDisplayMode::Shaded) {
    if (display == 0) {
      set(1.0f, std::nullopt);
    } else if (display == 1) {
      set(1.0f, perspective ? std::optional<float>(1.2f) : std::nullopt);
    } else {
      set(1.0f, perspective ? 1.2f : 1.0f);
    }
  }
}

// Transform is used without a check, so this needs a relief or shaded renderer to exist.
void TDisplay3D::Paint3D() {
  platform::PaintBoxWidget& widget = form_.animPaintBox();
  platform::PaintBox& box = widget.paintBox();
  const platform::Rect target{0, 0, widget.width(), widget.height()};
  const TBufferDesc& dest = Transform->GetDestDesc();
  // A renderer with nothing to show (a rejected buffer) shows nothing, not the last picture.
  if (!CopyToBitmap(Bitmap3D.get(), Transform->GetDestData(), Transform->GetDestDataSize(), dest.Y)) {
    box.fillRect(target, 0x000000);
    return;
  }
  // The palette is realized and copied back into the bitmap's table before stretching. Colours
  // changed by ShowCycledColours therefore survive a repaint.
  SelectAndRealizePalette(&box, HPalette3D);
  if (HPalette3D) Bitmap3D->colorTable() = *HPalette3D;
  box.stretchBitmap(target, *Bitmap3D);
}

bool TDisplay3D::Has3DPicture() const {
  if (!Transform) return false;
  if (form_.displayModes().displayMode() == TDisplayMode::Relief) return true;
  // A shaded view whose buffer could not be loaded keeps an empty renderer: nothing to turn.
  return form_.displayModes().displayMode() == TDisplayMode::Shaded && Transform->GetDestDataSize() > 0;
}

void TDisplay3D::Step(TNavFlags flags, std::int32_t param) {
  if (!Has3DPicture()) return;
  const Frame3DKind kind = form_.displayModes().displayMode() == TDisplayMode::Relief ? Frame3DKind::Relief : Frame3DKind::Shaded;
  if (FrameStep3D(*Transform, kind, flags, param)) {
    // The field shows the renderer's relief. For a plateau this already includes the ScreenRelief
    // scaling, not the number first typed.
    ReliefME->setText(QString::fromStdString(FloatToPlainStr(Transform->Relief)));
    ReliefME->update();
  }
}

void TDisplay3D::ShowCycledColours(const platform::ColorTable& table) {
  platform::PaintBoxWidget& widget = form_.animPaintBox();
  platform::PaintBox& box = widget.paintBox();
  HPalette3D = table;
  Bitmap3D->colorTable() = table;
  box.realizePalette(table);
  // Only an 8-bit bitmap wider than one pixel is redrawn at once. Otherwise only the palette and
  // table change, and the widget is scheduled for repaint.
  if (Bitmap3D->bitsPerPixel() == 8 && Bitmap3D->width() > 1)
    box.stretchBitmap({0, 0, widget.width(), widget.height()}, *Bitmap3D);
  widget.update();
}

// The 2D source buffer is copied into the record image only when asked and when a source buffer
// exists; otherwise pars.Image is left as it was.
void TDisplay3D::FillRecord(TAnimPars& pars, bool cacheRelief) const {
  if (cacheRelief && Source3D && Source3D->GetBuffer() != nullptr)
    pars.Image.assign(Source3D->GetBuffer(), Source3D->GetBuffer() + Source3D->GetBufferSize());
  if (SolidCB != nullptr) pars.Solid = SolidCB->isChecked() ? 1 : 0;
  // A combo box with no selection (-1) is stored as style 0.
  if (SolidStyleCB != nullptr) pars.SolidStyle = static_cast<std::uint8_t>(std::max(SolidStyleCB->currentIndex(), 0));
  if (PerspectCB != nullptr) pars.Perspective = PerspectCB->isChecked() ? 1 : 0;
  if (InsideCB != nullptr) pars.InsideColor = InsideCB->currentIndex();
  if (OutsideCB != nullptr) pars.OutsideColor = OutsideCB->currentIndex();
  pars.Relief = ReliefME != nullptr ? typedRelief() : kDefaultRelief;
  if (SrcDstUD != nullptr) pars.Ratio = SrcDstUD->value();
  if (Transform) {
    pars.Rotation = Transform->GetAngles();
    pars.Scale = Transform->GetViewStep();
  } else {
    pars.Rotation = TVector4{};
    pars.Scale = TVector4{1.0F, 1.0F, 1.0F, 0.0F};
  }
}

// setText does not emit editingFinished, so the ratio here is not pushed into the spin box.
// ReliefPercent commits it the next time it is read.
void TDisplay3D::RestoreOptions(const TAnimPars& pars) {
  if (SolidCB != nullptr) SolidCB->setChecked(pars.Solid != 0);
  if (SolidStyleCB != nullptr) SolidStyleCB->setCurrentIndex(pars.SolidStyle);
  if (PerspectCB != nullptr) PerspectCB->setChecked(pars.Perspective != 0);
  if (InsideCB != nullptr) InsideCB->setCurrentIndex(pars.InsideColor);
  if (OutsideCB != nullptr) OutsideCB->setCurrentIndex(pars.OutsideColor);
  if (ReliefME != nullptr) ReliefME->setText(QString::fromStdString(FloatToPlainStr(pars.Relief)));
  if (SrcDstME != nullptr) SrcDstME->setText(QString::number(pars.Ratio));
}

void TDisplay3D::RestoreView(const TAnimPars& pars) {
  // This has an effect only once SetUpRelief or SetUpShaded has built a renderer.
  if (Transform) {
    Transform->SetRotation(pars.Rotation);
    Transform->SetViewStep(pars.Scale);
  }
}

}  // namespace qv32
