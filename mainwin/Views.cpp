// The view fractals: their sizes, the hand-over of the main fractal's properties through a bit
// mask, the view box and the fractal-types preview.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "engine/FracParams.h"
#include "engine/TypeDefaults.h"
#include "mainwin/QV32Main.h"
#include "numerics/QV32Glob.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// The square sizes of the view-size combos' items.
constexpr std::array<std::int32_t, 5> kViewSizes{256, 208, 160, 112, 64};
constexpr std::int32_t kViewBoxSize = 256;
constexpr std::int32_t kTypeInfoSize = 124;
constexpr std::int32_t kTypeInfoBlockSize = 4;
// A colour mode outside -1..4: the receiving fractal keeps its own.
constexpr std::int8_t kKeepColorMode = 127;

void clearBox(platform::PaintBoxWidget* box, std::uint32_t color) {
  platform::PaintBox& surface = box->paintBox();
  surface.fillRect({0, 0, surface.width(), surface.height()}, color);
  box->update();
}

}  // namespace

TFractal& TMainForm::viewFractal(ViewFractal which) {
  switch (which) {
    case ViewFractal::Preview:
      return *PreviewFractal;
    case ViewFractal::Search:
      return *SearchFractal;
    case ViewFractal::Julia:
      return *JuliaFractal;
    case ViewFractal::TypeInfo:
      return *TypeInfoFractal;
    case ViewFractal::History:
      return *HistoryFractal;
    case ViewFractal::ThreeDSource:
      break;
  }
  return *ThreeDSourceFractal;
}

void TMainForm::connectViews() {
  connect(PreviewSizeCB, &QComboBox::activated, this, [this] { PreviewSizeCBChange(); });
  connect(SearchSizeCB, &QComboBox::activated, this, [this] { SearchSizeCBChange(); });
  connect(JuliaSizeCB, &QComboBox::activated, this, [this] { JuliaSizeCBChange(); });
  connect(ThreeDSizeCB, &QComboBox::activated, this, [this] { ThreeDSizeCBChange(); });
  connect(FTInfoLB, &QListWidget::currentRowChanged, this, [this] { FTInfoLBClick(); });
  // The feature boxes only report what a type offers.
  for (Ctl c : {Ctl::FTInfoJuliaCB, Ctl::FTInfoZoomCB, Ctl::FTInfoLargeCB, Ctl::FTInfoQuatCB})
    control(c)->setEnabled(false);
}

void TMainForm::SyncViews(TViewSyncMask mask) {
  if (!MainFractal) return;
  const TFractal& main = *MainFractal;
  // Recipients of most bits: preview, search, Julia and 3D source.
  const std::array<TFractal*, 4> views{PreviewFractal.get(), SearchFractal.get(), JuliaFractal.get(),
                                       ThreeDSourceFractal.get()};

  if ((mask & kSyncClearBoxes) != 0) {
    // The 3D view's box belongs to the 3D sheet, which makes it; it is found by its name.
    auto* threeD = findChild<platform::PaintBoxWidget*>(QStringLiteral("ThreeDPB"));
    for (platform::PaintBoxWidget* box : {PreviewPB, SearchPB, JuliaPB, threeD, FTInfoPB})
      if (box != nullptr) clearBox(box, BackgroundColor);
  }
  if ((mask & kSyncPalette) != 0) {
    std::int32_t count = 0;
    const TPalette256* palette = nullptr;
    main.GetPalette(count, palette);
    for (TFractal* f : {PreviewFractal.get(), SearchFractal.get(), JuliaFractal.get(), TypeInfoFractal.get(),
                        ThreeDSourceFractal.get(), HistoryFractal.get()})
      f->SetPalette(count, palette);
  }
  if ((mask & kSyncFractalType) != 0) {
    for (TFractal* f : views) f->SetFractalType(main.GetFractalType());
  }
  if ((mask & kSyncNumericType) != 0) {
    for (TFractal* f : views) f->SetNumericType(main.GetNumericType());
  }
  if ((mask & kSyncColorSetMode) != 0) {
    for (TFractal* f : views) f->SetColorSetMode(main.GetColorSetMode());
  }
  if ((mask & kSyncJulia) != 0) {
    TFracNumber re, im;
    main.GetJuliaConst(re, im);
    // The Julia view keeps its own flag: it always shows a Julia set.
    for (TFractal* f : {PreviewFractal.get(), SearchFractal.get(), ThreeDSourceFractal.get()}) {
      f->SetJuliaConst(re, im);
      f->SetJulia(main.GetJulia());
    }
  }
  if ((mask & kSyncIterations) != 0) {
    // An automatic count is the main image's own; the views choose theirs.
    const std::int32_t iterations = main.GetIterations() < 0 ? -1 : main.GetIterations();
    for (TFractal* f : views) f->SetIterations(iterations);
  }
  if ((mask & kSyncLimit) != 0) {
    TFracNumber limit;
    main.GetLimit(limit);
    for (TFractal* f : views) f->SetLimit(limit);
  }
  if ((mask & kSyncAspectBox) != 0) {
    const std::int32_t w = main.GetWidth();
    const std::int32_t h = main.GetHeight();
    if (w == h || w <= 0 || h <= 0) {
      AspectBox = {0, 0, kViewBoxSize, kViewBoxSize};
    } else if (h < w) {
      const std::int32_t boxH = h * kViewBoxSize / w;
      AspectBox = {0, (kViewBoxSize - boxH) >> 1, kViewBoxSize, boxH};
    } else {
      const std::int32_t boxW = w * kViewBoxSize / h;
      AspectBox = {(kViewBoxSize - boxW) >> 1, 0, boxW, kViewBoxSize};
    }
  }
}

void TMainForm::resizeViewFractal(QComboBox* combo, TFractal& fractal, platform::PaintBoxWidget* box) {
  const int index = combo->currentIndex();
  if (index < 0 || index >= static_cast<int>(kViewSizes.size())) return;
  const std::int32_t size = kViewSizes[static_cast<std::size_t>(index)];
  fractal.SetSizeNoCheck(TSize{size, size});
  // The box keeps its size; the old picture would no longer match the view.
  box->setBoxSize(kViewBoxSize, kViewBoxSize);
  clearBox(box, BackgroundColor);
}

void TMainForm::PreviewSizeCBChange() {
  if (PreviewFractal) resizeViewFractal(PreviewSizeCB, *PreviewFractal, PreviewPB);
}

void TMainForm::SearchSizeCBChange() {
  if (SearchFractal) resizeViewFractal(SearchSizeCB, *SearchFractal, SearchPB);
}

void TMainForm::JuliaSizeCBChange() {
  if (JuliaFractal) resizeViewFractal(JuliaSizeCB, *JuliaFractal, JuliaPB);
}

void TMainForm::ThreeDSizeCBChange() {
  const int index = ThreeDSizeCB->currentIndex();
  if (index < 0 || index >= static_cast<int>(kViewSizes.size())) return;
  const std::int32_t size = kViewSizes[static_cast<std::size_t>(index)];
  SetThreeDSourceSize(size, size);
}

void TMainForm::SetThreeDSourceSize(std::int32_t width, std::int32_t height) {
  if (!ThreeDSourceFractal) return;
  ThreeDSourceFractal->SetSizeNoCheck(TSize{width, height});
  ThreeDBitmap = std::make_unique<platform::Bitmap>(width, height, ScreenColorMode * 8);
}

void TMainForm::FTInfoLBClick() {
  if (!TypeInfoFractal || !MainFractal) return;
  const int row = FTInfoLB->currentRow();
  if (row < 0 || row >= kFractalTypes) return;
  const TFracTypeDefaults& d = FracTypeDefaults(row + 1);

  TFracParams r;
  r.XL = d.XL;
  r.XR = d.XR;
  r.YT = d.YT;
  r.YB = d.YB;
  r.Limit = d.Limit;
  r.Optim = d.Optim;
  r.FractalType = row + 1;
  r.Iterations = d.Iterations;
  r.NumericType = d.NumericType;
  r.OptimPercentage = d.OptimPercentage;
  r.IterAddition = d.IterAddition;
  r.ColorSetMode = d.ColorSetMode;
  r.PrecisionMode = d.PrecisionMode;
  r.BlockSize = kTypeInfoBlockSize;
  r.Width = kTypeInfoSize;
  r.Height = kTypeInfoSize;
  r.Julia = 0;
  r.ColorMode = kKeepColorMode;
  MainFractal->GetPalette(r.ColorCount, r.Palette);

  // Only ever ticked: a box once ticked stays ticked.
  const std::array<std::pair<Ctl, std::uint8_t>, 4> features{{{Ctl::FTInfoJuliaCB, d.HasJulia},
                                                              {Ctl::FTInfoZoomCB, d.HasZooming},
                                                              {Ctl::FTInfoLargeCB, d.HasLargeInteger},
                                                              {Ctl::FTInfoQuatCB, d.HasQuaternion}}};
  for (const auto& [c, has] : features)
    if (has != 0) static_cast<QCheckBox*>(control(c))->setChecked(true);

  TypeInfoFractal->SetParams(r);
  TypeInfoFractal->Calculate();
  FTInfoPBPaint();
}

void TMainForm::FTInfoPBPaint() {
  if (FTInfoLB->currentRow() < 0 || TypeInfoFractal->GetState() < fsCalculated) return;
  TypeInfoFractal->Display();
  FTInfoPB->update();
}

}  // namespace qv32
