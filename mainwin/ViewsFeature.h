#pragma once
// The views feature of the main window: the small fractals beside the main picture (preview,
// search, Julia, 3D source, history picture and the fractal-types preview), their sizes, the
// hand-over of the main fractal's properties to them and the page control that shows them. It owns
// those fractals, the view boxes, the size combos and the types list; the form makes the widgets,
// the other features ask it for a view fractal, the view box's rectangle or a repaint.
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "mainwin/ViewSync.h"
#include "mainwin/files/Environment.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;

namespace qv32 {

class TMainForm;
class TFractal;
namespace platform {
class Bitmap;
class PaintBoxWidget;
}  // namespace platform

class ViewsFeature {
 public:
  explicit ViewsFeature(TMainForm& form);
  ~ViewsFeature();
  ViewsFeature(const ViewsFeature&) = delete;
  ViewsFeature& operator=(const ViewsFeature&) = delete;

  // Takes the widgets once the form made them and connects the handlers.
  void attach();
  // Makes the view fractals; the history picture draws into the history sheet's box. Throws
  // std::bad_alloc like the form's other owned objects.
  void createFractals(platform::PaintBoxWidget& historyBox);
  // The start values: the combos' middle size, then (after the other sheets) the fractals' sizes.
  void setSizeDefaults();
  void setFractalDefaults();
  // The worker threads of the views that follow the main picture (preview, search, Julia, 3D);
  // the types preview and the history picture calculate their small fixed sizes without.
  void SetThreadCount(std::int32_t count);
  void fillTypeList(const QStringList& names);

  void SyncViews(TViewSyncMask mask);  // kSync* bits (ViewSync.h)
  void PreviewSizeCBChange();
  void SearchSizeCBChange();
  void JuliaSizeCBChange();
  void ThreeDSizeCBChange();
  void SetThreeDSourceSize(std::int32_t width, std::int32_t height);
  void FTInfoLBClick();
  void FTInfoPBPaint();

  enum class ViewFractal { Preview, Search, Julia, TypeInfo, History, ThreeDSource };
  [[nodiscard]] TFractal& viewFractal(ViewFractal which);
  [[nodiscard]] const std::array<std::int32_t, 4>& aspectBox() const { return AspectBox; }
  [[nodiscard]] platform::Bitmap& threeDBitmap() const { return *ThreeDBitmap; }
  // Whether the page of the preview, search or Julia view is the one shown, and the repaint of
  // that view's box after its fractal drew into it.
  [[nodiscard]] bool pageShowing(ViewFractal which) const;
  void updateBox(ViewFractal which);
  // The search view's size combo, which the search mode steps through, and its box, in which the
  // search mode runs.
  [[nodiscard]] int searchSizeIndex() const;
  void setSearchSizeIndex(int index);
  [[nodiscard]] platform::PaintBoxWidget& searchBox() const { return *SearchPB; }

  // The page shown and the view sizes, for the environment file and back.
  [[nodiscard]] std::uint8_t storedPage() const;
  void showStoredPage(std::uint8_t page);
  void storeSizesIn(EnvironmentRecord& record) const;
  void restoreSizesFrom(const EnvironmentRecord& record);

 private:
  void resizeViewFractal(QComboBox* combo, TFractal& fractal, platform::PaintBoxWidget* box);
  [[nodiscard]] platform::PaintBoxWidget* boxOf(ViewFractal which) const;

  TMainForm& form_;
  std::unique_ptr<TFractal> PreviewFractal;
  std::unique_ptr<TFractal> SearchFractal;
  std::unique_ptr<TFractal> JuliaFractal;
  std::unique_ptr<TFractal> TypeInfoFractal;
  std::unique_ptr<TFractal> HistoryFractal;
  std::unique_ptr<TFractal> ThreeDSourceFractal;
  std::unique_ptr<platform::Bitmap> ThreeDBitmap;
  std::array<std::int32_t, 4> AspectBox{};

  QTabWidget* ViewsPG = nullptr;
  platform::PaintBoxWidget* PreviewPB = nullptr;
  platform::PaintBoxWidget* SearchPB = nullptr;
  platform::PaintBoxWidget* JuliaPB = nullptr;
  platform::PaintBoxWidget* FTInfoPB = nullptr;
  QComboBox* PreviewSizeCB = nullptr;
  QComboBox* SearchSizeCB = nullptr;
  QComboBox* JuliaSizeCB = nullptr;
  QComboBox* ThreeDSizeCB = nullptr;
  QListWidget* FTInfoLB = nullptr;
  std::array<QCheckBox*, 4> FTInfoFeatureCBs{};  // Julia, zooming, large integer, quaternion
};

}  // namespace qv32
