// The views feature: the view fractals, their sizes, the hand-over of the main fractal's
// properties through a bit mask, the view box and the fractal-types preview.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <algorithm>

#include "engine/FracParams.h"
#include "engine/TypeDefaults.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ThreeDFeature.h"
#include "mainwin/ViewsFeature.h"
#include "numerics/Globals.h"
#include "numerics/QV32Glob.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/TextFit.h"

namespace qv32 {

namespace {

// The square sizes of the view-size combos' items.
constexpr std::array<std::int32_t, 5> kViewSizes{256, 208, 160, 112, 64};
constexpr std::int32_t kViewBoxSize = 256;
constexpr std::int32_t kTypeInfoSize = 124;
constexpr std::int32_t kTypeInfoBlockSize = 4;
// A colour mode outside -1..4: the receiving fractal keeps its own.
constexpr std::int8_t kKeepColorMode = 127;
constexpr int kStartSizeItem = 2;
constexpr TSize kStartViewSize{160, 160};
constexpr TSize kHistoryPictureSize{104, 104};
// The start bitmap of the 3D source; the size handler replaces it.
constexpr std::int32_t kFirstThreeDBitmapSize = 16;

// The environment file numbers the view sheets in an order of its own, not by their tabs.
constexpr std::array kViewsPageSheets{Ctl::PreviewSheet, Ctl::SearchSheet, Ctl::JuliaSheet, Ctl::HistorySheet,
                                      Ctl::ThreeDSheet};

// An empty combo reports index -1, which is stored as item 0.
std::uint8_t itemOf(const QComboBox* combo) { return static_cast<std::uint8_t>(std::max(0, combo->currentIndex())); }

// A combo box would show nothing for an index it does not have; such a value is ignored.
void selectItem(QComboBox* combo, std::uint8_t item) {
  if (item < combo->count()) combo->setCurrentIndex(item);
}

// Fills the whole surface, whatever its size, and then schedules a repaint of the widget.
void clearBox(platform::PaintBoxWidget* box, std::uint32_t color) {
  platform::PaintBox& surface = box->paintBox();
  surface.fillRect({0, 0, surface.width(), surface.height()}, color);
  box->update();
}

}  // namespace

ViewsFeature::ViewsFeature(TMainForm& form) : form_(form) {}

ViewsFeature::~ViewsFeature() = default;

void ViewsFeature::attach() {
  // These casts read the form's controls, so attach must run before any other method uses the box,
  // combo or list pointers.
  const auto box = [this](Ctl c) { return static_cast<platform::PaintBoxWidget*>(form_.control(c)); };
  const auto combo = [this](Ctl c) { return static_cast<QComboBox*>(form_.control(c)); };
  ViewsPG = static_cast<QTabWidget*>(form_.control(Ctl::ViewsPG));
  PreviewPB = box(Ctl::PreviewPB);
  SearchPB = box(Ctl::SearchPB);
  JuliaPB = box(Ctl::JuliaPB);
  FTInfoPB = box(Ctl::FTInfoPB);
  PreviewSizeCB = combo(Ctl::PreviewSizeCB);
  SearchSizeCB = combo(Ctl::SearchSizeCB);
  JuliaSizeCB = combo(Ctl::JuliaSizeCB);
  ThreeDSizeCB = combo(Ctl::ThreeDSizeCB);
  FTInfoLB = static_cast<QListWidget*>(form_.control(Ctl::FTInfoLB));
  const std::array features{Ctl::FTInfoJuliaCB, Ctl::FTInfoZoomCB, Ctl::FTInfoLargeCB, Ctl::FTInfoQuatCB};
  for (std::size_t i = 0; i < features.size(); ++i)
    FTInfoFeatureCBs[i] = static_cast<QCheckBox*>(form_.control(features[i]));

  // activated is emitted only when the user makes a choice, so code that sets the combos starts no
  // resize.
  QObject::connect(PreviewSizeCB, &QComboBox::activated, &form_, [this] { PreviewSizeCBChange(); });
  QObject::connect(SearchSizeCB, &QComboBox::activated, &form_, [this] { SearchSizeCBChange(); });
  QObject::connect(JuliaSizeCB, &QComboBox::activated, &form_, [this] { JuliaSizeCBChange(); });
  QObject::connect(ThreeDSizeCB, &QComboBox::activated, &form_, [this] { ThreeDSizeCBChange(); });
  // currentRowChanged also fires when code changes the row, so fillTypeList and setFractalDefaults
  // can start FTInfoLBClick; that handler returns early while the main fractal is missing.
  QObject::connect(FTInfoLB, &QListWidget::currentRowChanged, &form_, [this] { FTInfoLBClick(); });
  // The feature boxes only report what a type offers.
  for (QCheckBox* feature : FTInfoFeatureCBs) feature->setEnabled(false);
}

void ViewsFeature::createFractals(platform::PaintBoxWidget& historyBox) {
  // Needs the boxes from attach: five fractals draw onto paint boxes, while the 3D source draws
  // off-screen.
  PreviewFractal = std::make_unique<TFractal>(&PreviewPB->paintBox(), false);
  SearchFractal = std::make_unique<TFractal>(&SearchPB->paintBox(), false);
  JuliaFractal = std::make_unique<TFractal>(&JuliaPB->paintBox(), false);
  TypeInfoFractal = std::make_unique<TFractal>(&FTInfoPB->paintBox(), false);
  HistoryFractal = std::make_unique<TFractal>(&historyBox.paintBox(), false);
  ThreeDSourceFractal = std::make_unique<TFractal>(TFractalKind::OffScreen, false);
  // A small start bitmap; SetThreeDSourceSize replaces it whenever the 3D size changes.
  ThreeDBitmap =
      std::make_unique<platform::Bitmap>(kFirstThreeDBitmapSize, kFirstThreeDBitmapSize, ScreenColorMode * 8);
}

void ViewsFeature::setSizeDefaults() {
  // Setting a combo runs no handler: the views take their start sizes explicitly.
  for (QComboBox* combo : {PreviewSizeCB, SearchSizeCB, JuliaSizeCB, ThreeDSizeCB})
    setComboItem(*combo, kStartSizeItem);
  // Item 2 of kViewSizes is 160, which matches kStartViewSize.
  PreviewSizeCBChange();
  SearchSizeCBChange();
  JuliaSizeCBChange();
  ThreeDSizeCBChange();
}

void ViewsFeature::setFractalDefaults() {
  // The box stays the full 256 square until SyncViews is called with kSyncAspectBox.
  AspectBox = {0, 0, kViewBoxSize, kViewBoxSize};
  for (TFractal* view : {PreviewFractal.get(), SearchFractal.get(), JuliaFractal.get(), ThreeDSourceFractal.get()})
    view->SetSizeRec(kStartViewSize);
  TypeInfoFractal->SetSizeRec(TSize{kTypeInfoSize, kTypeInfoSize});
  HistoryFractal->SetSizeRec(kHistoryPictureSize);
  // The Julia view gets its flag here, because SyncViews never passes the main fractal's flag to
  // it.
  JuliaFractal->SetJulia(1);
  FTInfoLB->setCurrentRow(0);
}

// The type preview and the history fractal keep their own thread count.
void ViewsFeature::SetThreadCount(std::int32_t count) {
  for (TFractal* view : {PreviewFractal.get(), SearchFractal.get(), JuliaFractal.get(), ThreeDSourceFractal.get()})
    view->SetThreadCount(count);
}

void ViewsFeature::fillTypeList(const QStringList& names) {
  FTInfoLB->clear();
  FTInfoLB->addItems(names);
  // When the list has more than one item, selecting row 0 recalculates the type preview through
  // FTInfoLBClick.
  FTInfoLB->setCurrentRow(0);
  platform::fitText(FTInfoLB);
}

TFractal& ViewsFeature::viewFractal(ViewFractal which) {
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
      // The case breaks out of the switch, so a value outside the enumeration also yields the 3D
      // source.
      break;
  }
  return *ThreeDSourceFractal;
}

platform::PaintBoxWidget* ViewsFeature::boxOf(ViewFractal which) const {
  switch (which) {
    case ViewFractal::Preview:
      return PreviewPB;
    case ViewFractal::Search:
      return SearchPB;
    case ViewFractal::Julia:
      return JuliaPB;
    case ViewFractal::TypeInfo:
      return FTInfoPB;
    case ViewFractal::History:
    case ViewFractal::ThreeDSource:
      break;
  }
  return nullptr;  // those pictures live in the boxes of the history and 3D sheets
}

bool ViewsFeature::pageShowing(ViewFractal which) const {
  switch (which) {
    case ViewFractal::Preview:
      return ViewsPG->currentWidget() == form_.control(Ctl::PreviewSheet);
    case ViewFractal::Search:
      return ViewsPG->currentWidget() == form_.control(Ctl::SearchSheet);
    case ViewFractal::Julia:
      return ViewsPG->currentWidget() == form_.control(Ctl::JuliaSheet);
    case ViewFractal::TypeInfo:
    case ViewFractal::History:
    case ViewFractal::ThreeDSource:
      break;
  }
  return false;  // not a sheet of its own among the views
}

void ViewsFeature::updateBox(ViewFractal which) {
  if (platform::PaintBoxWidget* box = boxOf(which)) box->update();
}

int ViewsFeature::searchSizeIndex() const { return SearchSizeCB->currentIndex(); }

void ViewsFeature::setSearchSizeIndex(int index) { SearchSizeCB->setCurrentIndex(index); }

std::uint8_t ViewsFeature::storedPage() const {
  // The page is the 1-based position of the current tab in kViewsPageSheets; for example the Julia
  // sheet stores 3, and a tab that is not in the list leaves kNoStoredPage.
  std::uint8_t page = kNoStoredPage;
  for (std::size_t i = 0; i < kViewsPageSheets.size(); ++i)
    if (ViewsPG->currentWidget() == form_.control(kViewsPageSheets[i])) page = static_cast<std::uint8_t>(i + 1);
  return page;
}

void ViewsFeature::showStoredPage(std::uint8_t page) {
  // A page of 0 or beyond the five sheets is ignored; otherwise page 1 selects the first entry.
  if (page >= 1 && page <= kViewsPageSheets.size()) ViewsPG->setCurrentWidget(form_.control(kViewsPageSheets[page - 1u]));
}

void ViewsFeature::storeSizesIn(EnvironmentRecord& e) const {
  // The record keeps each combo's item index, not its pixel size.
  e.previewSize = itemOf(PreviewSizeCB);
  e.searchSize = itemOf(SearchSizeCB);
  e.juliaSize = itemOf(JuliaSizeCB);
  e.threeDSize = itemOf(ThreeDSizeCB);
}

void ViewsFeature::restoreSizesFrom(const EnvironmentRecord& e) {
  selectItem(PreviewSizeCB, e.previewSize);
  selectItem(SearchSizeCB, e.searchSize);
  selectItem(JuliaSizeCB, e.juliaSize);
  selectItem(ThreeDSizeCB, e.threeDSize);
}

void ViewsFeature::SyncViews(TViewSyncMask mask) {
  // Before the fractals exist there is nothing to pass on, and the mask is dropped.
  if (!form_.hasFractals()) return;
  const TFractal& main = form_.mainFractal();
  // Recipients of most bits: preview, search, Julia and 3D source.
  const std::array<TFractal*, 4> views{PreviewFractal.get(), SearchFractal.get(), JuliaFractal.get(),
                                       ThreeDSourceFractal.get()};

  if ((mask & kSyncClearBoxes) != 0) {
    const std::uint32_t background = form_.backgroundColor();
    for (platform::PaintBoxWidget* box : {PreviewPB, SearchPB, JuliaPB}) clearBox(box, background);
    // The 3D view's box belongs to the 3D sheet.
    form_.threeD().clearBox(background);
    clearBox(FTInfoPB, background);
  }
  if ((mask & kSyncPalette) != 0) {
    std::int32_t count = 0;
    const TPalette256* palette = nullptr;
    main.GetPalette(count, palette);
    // The palette is the only property that also reaches the type preview and the history picture.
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
    // A square picture, or one with a zero or negative side, gets the full 256 square.
    if (w == h || w <= 0 || h <= 0) {
      AspectBox = {0, 0, kViewBoxSize, kViewBoxSize};
    } else if (h < w) {
      // For a landscape picture of 640 x 480 the height is 480*256/640 = 192 and the offset
      // (256-192)>>1 = 32, which gives {0, 32, 256, 192}.
      const std::int32_t boxH = h * kViewBoxSize / w;
      AspectBox = {0, (kViewBoxSize - boxH) >> 1, kViewBoxSize, boxH};
    } else {
      // For a portrait picture of 480 x 640 the width is 192 and it is centred 32 pixels from the
      // left.
      const std::int32_t boxW = w * kViewBoxSize / h;
      AspectBox = {(kViewBoxSize - boxW) >> 1, 0, boxW, kViewBoxSize};
    }
  }
}

void ViewsFeature::resizeViewFractal(QComboBox* combo, TFractal& fractal, platform::PaintBoxWidget* box) {
  const int index = combo->currentIndex();
  // With no selection (-1), or an index past the five sizes, the fractal keeps its size.
  if (index < 0 || index >= static_cast<int>(kViewSizes.size())) return;
  const std::int32_t size = kViewSizes[static_cast<std::size_t>(index)];
  // Only the fractal's picture size changes; for example item 4 gives 64 x 64 inside the 256 x 256
  // box.
  fractal.SetSizeNoCheck(TSize{size, size});
  // The box keeps its size; the old picture would no longer match the view.
  box->setBoxSize(kViewBoxSize, kViewBoxSize);
  clearBox(box, form_.backgroundColor());
}

void ViewsFeature::PreviewSizeCBChange() {
  if (PreviewFractal) resizeViewFractal(PreviewSizeCB, *PreviewFractal, PreviewPB);
}

void ViewsFeature::SearchSizeCBChange() {
  if (SearchFractal) resizeViewFractal(SearchSizeCB, *SearchFractal, SearchPB);
}

void ViewsFeature::JuliaSizeCBChange() {
  if (JuliaFractal) resizeViewFractal(JuliaSizeCB, *JuliaFractal, JuliaPB);
}

void ViewsFeature::ThreeDSizeCBChange() {
  const int index = ThreeDSizeCB->currentIndex();
  if (index < 0 || index >= static_cast<int>(kViewSizes.size())) return;
  const std::int32_t size = kViewSizes[static_cast<std::size_t>(index)];
  // Unlike the other views, the 3D source has no box to clear; its size goes to the off-screen
  // fractal and its bitmap.
  SetThreeDSourceSize(size, size);
}

void ViewsFeature::SetThreeDSourceSize(std::int32_t width, std::int32_t height) {
  if (!ThreeDSourceFractal) return;
  ThreeDSourceFractal->SetSizeNoCheck(TSize{width, height});
  // The bitmap is replaced at the new size, and unique_ptr destroys the old one.
  ThreeDBitmap = std::make_unique<platform::Bitmap>(width, height, ScreenColorMode * 8);
}

void ViewsFeature::FTInfoLBClick() {
  if (!TypeInfoFractal || !form_.hasFractals()) return;
  const int row = FTInfoLB->currentRow();
  // Row 0 stands for fractal type 1, so a row of kFractalTypes or more has no type.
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
  // The preview always renders at 124 x 124 with block size 4, whatever the type's own defaults
  // say.
  r.BlockSize = kTypeInfoBlockSize;
  r.Width = kTypeInfoSize;
  r.Height = kTypeInfoSize;
  // The preview always shows the non-Julia form of the type.
  r.Julia = 0;
  r.ColorMode = kKeepColorMode;
  // The palette comes from the main fractal, not from the type's defaults.
  form_.mainFractal().GetPalette(r.ColorCount, r.Palette);

  // Only ever ticked: a box once ticked stays ticked.
  const std::array<std::uint8_t, 4> features{d.HasJulia, d.HasZooming, d.HasLargeInteger, d.HasQuaternion};
  for (std::size_t i = 0; i < features.size(); ++i)
    if (features[i] != 0) FTInfoFeatureCBs[i]->setChecked(true);

  // The parameters must be set before Calculate, and the picture can only be painted once it is
  // calculated.
  TypeInfoFractal->SetParams(r);
  TypeInfoFractal->Calculate();
  FTInfoPBPaint();
}

void ViewsFeature::FTInfoPBPaint() {
  // Nothing is painted while no row is selected or while the preview's state is below
  // fsCalculated.
  if (FTInfoLB->currentRow() < 0 || TypeInfoFractal->GetState() < fsCalculated) return;
  TypeInfoFractal->Display();
  FTInfoPB->update();
}

}  // namespace qv32
