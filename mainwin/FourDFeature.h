#pragma once
// The 4D feature of the main window: the quaternion panel with its two slice views and the
// quaternion box, the 4D options, switching between 2D/3D and 4D, and the 4D view. It owns the
// panel's widgets and the 4D objects and reaches the form for the main fractal and picture, the
// calculation sheet's values it starts from and the file dialogs.
#include <QRect>
#include <Qt>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "mainwin/FourD.h"
#include "mainwin/files/Environment.h"
#include "numerics/PixelFormats.h"
#include "platform/Bitmap.h"

class QPushButton;
class QWidget;

namespace qv32 {

class TMainForm;
class TTransform;
class T3DMem;

class FourDFeature;

// The 4D options below the quaternion box: their creation and start values, the checks that run
// when an edit is left, the up-downs, the magnification, the palette interlock and their place in
// the environment file. They keep values; the 4D view reads them when it starts.
class FourDOptions {
 public:
  FourDOptions(FourDFeature& mode, TMainForm& form, QuatPanelState& quat) : mode_(mode), form_(form), Quat(quat) {}
  FourDOptions(const FourDOptions&) = delete;
  FourDOptions& operator=(const FourDOptions&) = delete;

  // Creation on the panel, then the start values.
  void createQuatOptions();
  void setQuatDefaults();
  // Sizes the panel to the window's size mode; the option pages take what the paint boxes and
  // the quaternion box leave. `compact`: the smallest size, whose pages are too low for the
  // sheets' designed rows.
  void fitPanel(int width, int height, bool compact);

  void QuatSrcDstMEExit();
  void QuatShadDisplMEExit();
  void QuatLightnessMEExit();
  void QuatIntensityMEExit();
  void QuatAmbientMEExit();
  void QuatSmoothnessMEExit();
  void QuatAccuracyMEExit();
  void QuatRedMEExit();
  void QuatGreenMEExit();
  void QuatBlueMEExit();
  void QuatShadowingCBExit();
  void QuatSrcDstUDClick();
  void QuatShadDisplUDClick();
  void QuatLightnessUDClick();
  void QuatIntensityUDClick();
  void QuatAmbientUDClick();
  void QuatSmoothnessUDClick();
  void QuatAccuracyUDClick();
  void QuatMagnMEExit();
  bool QuatMagnUDChanging();
  void QuatMagnUDClick();
  void QuatPaletteCBChange();
  [[nodiscard]] EnvFourDSettings quatSettings() const;
  // Restores the controls as the environment reader does; runs no handler.
  void applyQuatSettings(const EnvFourDSettings& settings);

 private:
  void connectQuatOptions();

  void placeSheetRows(bool compact);

  FourDFeature& mode_;
  TMainForm& form_;
  QuatPanelState& Quat;
  // Every control of the option sheets with its designed place, for re-placing its row.
  std::vector<std::pair<QWidget*, QRect>> sheetPlaces_;
};

class FourDFeature {
 public:
  explicit FourDFeature(TMainForm& form) : form_(form), options_(*this, form, Quat) {}
  FourDFeature(const FourDFeature&) = delete;
  FourDFeature& operator=(const FourDFeature&) = delete;

  // Creation, in the form's order: the panel's widgets and options, then the start values.
  void createQuatPanel();
  // The 4D view's picture, in the screen's colour depth, once the form has read it.
  void createQuatBitmap();

  // None only shows the panel of the current mode (window-size modes); Restore builds or frees
  // the 4D objects by the stored flag (environment file); User toggles the mode.
  enum class QuatSender { None, Restore, User };
  void QuatBtnClick(QuatSender sender = QuatSender::None);
  void SetQuatResolution(std::int32_t width, std::int32_t height, bool keep);
  void QuatMandPBPaint();
  void QuatJuliaPBPaint();
  void QuatPBPaint() {}
  void PaintQuatViews();
  void QuatMandPBClick();
  void QuatJuliaPBClick();
  // The slice boxes' clicks with the input taken from `pump` (tests script it).
  void runMandSliceClick(platform::InputPump& pump, platform::ScreenPoint origin);
  void runJuliaSliceClick(platform::InputPump& pump, platform::ScreenPoint origin);
  void RunSliceView(bool julia, platform::InputPump& pump, platform::ScreenPoint boxOrigin);
  void PickQuatJulia(platform::InputPump& pump, platform::ScreenPoint boxOrigin);
  void SyncQuatEdits(bool fromJulia);
  // A user's choice also resets both slices and the quaternion box to the whole set.
  void QuatTypeCBClick(bool userClick);
  void QuatTypeRGClick();
  void QuatResolCBChange();
  // What the environment reader runs once every control is restored.
  void quatSettingsRestored();
  // A loaded quaternion fractal's values into the quaternion box.
  void ShowQuatParams(bool pictureLoaded);
  // A press on the quaternion box: computes the volume and runs the 4D view (the right button
  // renders once and offers the buffer for saving). Without a pump the window's input is taken.
  void QuatPBMouseDown(Qt::MouseButton button, platform::InputPump* pump = nullptr);

  // ---- Quaternion files (FourDFiles.cpp) ----
  // A computed volume stands behind the quaternion box: its parameters can be saved.
  [[nodiscard]] bool quatCalculated() const;
  // False, saving nothing, outside 4D mode; the engine shows its own message for a failed write.
  bool SaveQuaternion(const std::filesystem::path& file, bool withPicture);
  // Loads parameters, and a picture the file holds, into the quaternion box and the main picture.
  void LoadQuaternion(const std::filesystem::path& file);

  [[nodiscard]] FourDOptions& options() { return options_; }
  // The panel's widgets and 4D objects, for reading.
  [[nodiscard]] const QuatPanelState& quatState() const { return Quat; }
  [[nodiscard]] const platform::Bitmap& quatBitmap() const { return *QuatBitmap; }
  [[nodiscard]] bool fourDObjects() const { return FourDObjects; }
  [[nodiscard]] bool fourDMode() const { return FourDMode; }
  // The stored mode, before QuatBtnClick(QuatSender::Restore) builds what it needs.
  void restoreMode(bool on) { FourDMode = on; }

 private:
  void enterFourD();
  void leaveFourD(bool restorePalette);
  void paintSlice(TFractal* slice, platform::PaintBoxWidget* box, const QuatRect& view);
  // False (the user told why) when the quaternion box describes no volume.
  bool computeVolume();
  void RunQuatView(bool saveOnly, platform::InputPump& pump, platform::ScreenPoint boxOrigin);
  void setUpView(TTransform& view, bool saveOnly, int paletteChoice, PaletteHandle& palette);
  // False when the window went away inside the loop.
  bool runViewLoop(QuatViewLoop& loop, platform::InputPump& pump);
  void renderFullSize(TTransform& view, const TVector4& offset, int paletteChoice, std::unique_ptr<T3DMem>& magnified,
                      bool& magnifiedDone);
  [[nodiscard]] QPushButton* quatButton() const;

  TMainForm& form_;
  QuatPanelState Quat;
  FourDOptions options_;
  std::unique_ptr<platform::Bitmap> QuatBitmap;
  bool FourDObjects = false;
  bool FourDMode = false;
};

}  // namespace qv32
