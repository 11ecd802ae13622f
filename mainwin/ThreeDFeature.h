#pragma once
// The 3D feature of the main window: the 3D sheet of the view pages, the 3D options on the views
// sheet and the 3D view they start. It owns those widgets and their handlers and reaches the
// form only for the main fractal and picture, the 3D source of the views and the file dialogs.
#include <QString>
#include <Qt>
#include <cstdint>
#include <span>

#include "mainwin/ThreeDOptions.h"
#include "mainwin/ThreeDView.h"
#include "mainwin/files/Environment.h"
#include "numerics/PixelFormats.h"
#include "platform/Input.h"
#include "render3d/ReliefTypes.h"

class QTabWidget;

namespace qv32 {

class TMainForm;
class TFractal;
class TTransform;

class ThreeDFeature {
 public:
  explicit ThreeDFeature(TMainForm& form) : form_(form) {}
  ThreeDFeature(const ThreeDFeature&) = delete;
  ThreeDFeature& operator=(const ThreeDFeature&) = delete;

  // Creation, in the form's order: the sheet among the view pages, the options on the views sheet,
  // then the start values.
  void createSheet(QTabWidget* viewPages, std::uint32_t background);
  void createOptions(QWidget* viewsSheet);
  void setDefaults();
  // The captions of the smallest window size, whose options column is wider.
  void setCompactCaptions(bool compact);
  // Fills the 3D view's box with `color`: the views clear every view box together.
  void clearBox(std::uint32_t color);

  // Exit checks of the numeric fields: parse, make positive, clamp, move the companion up-down.
  void ThreeDBufferMEExit();
  void ThreeDSrcDstMEExit();
  void ThreeDShadDisplMEExit();
  void ThreeDLightnMEExit();
  void ThreeDIntensMEExit();
  void ThreeDAmbientMEExit();
  void ThreeDSmoothMEExit();
  void ThreeDAccuracyMEExit();
  void ThreeDRedMEExit();
  void ThreeDGreenMEExit();
  void ThreeDBlueMEExit();
  void ThreeDShadowingCBExit();
  // The up-downs write their position into their edit.
  void ThreeDBufferUDClick();
  void ThreeDSrcDstUDClick();
  void ThreeDShadDisplUDClick();
  void ThreeDLightnUDClick();
  void ThreeDIntensUDClick();
  void ThreeDAmbientUDClick();
  void ThreeDSmoothUDClick();
  void ThreeDAccuracyUDClick();
  // Interlocks: shading needs solid and buffered display; "Sphere Norm" takes neither solid with
  // shading nor buffered display.
  void ThreeDTypeCBChange();
  void ThreeDSolidCBClick();
  void ThreeDShadingCBChange();
  void ThreeDDisplayCBChange();
  void ThreeDPaletteCBChange();
  [[nodiscard]] EnvThreeDSettings threeDSettings() const;
  // Restores the controls as the environment reader does; runs no handler but the solid box's.
  void applyThreeDSettings(const EnvThreeDSettings& settings);
  // What the environment reader runs once every control is restored.
  void ThreeDRestoreHandlers();
  // The options page shown, as the environment file numbers it, and back.
  [[nodiscard]] std::uint8_t storedOptionsPage() const;
  void showStoredOptionsPage(std::uint8_t page);

  // A press on the 3D paint box: left (or middle) runs the view until both buttons are held,
  // right renders once and offers the buffer for saving. Without a pump the window's own input
  // is taken.
  void ThreeDPBMouseDown(Qt::MouseButton button, platform::InputPump* pump = nullptr);
  [[nodiscard]] QString threeDPanelCaption() const;

 private:
  // What one run of the view was started with.
  struct Run {
    TSourceKind kind = kKindPlane;
    TSphereMode sphere = kSphereNone;
    TReliefDisplayMode display = kDisplayDirect;
    std::uint8_t codec = 2;
    int paletteChoice = 0;
  };

  void connectOptions();
  void Run3DView(bool saveOnly, platform::InputPump& pump, platform::ScreenPoint boxOrigin);
  // False (the user told why) when the options cannot be rendered.
  bool chooseRun(bool saveOnly, Run& run) const;
  // The source and destination; answers where the picture lies in the box.
  ThreeDLayout setUpSource(TTransform& renderer, const Run& run);
  void setUpLook(TTransform& renderer, const Run& run);
  void setUpLight(TTransform& renderer, const Run& run, PaletteHandle& palette);
  // Space: the view at the size of the main picture into the main picture.
  void renderFullSize(TTransform& view, int paletteChoice);
  void runLoop(ThreeDViewLoop& loop, platform::InputPump& pump);
  [[nodiscard]] std::span<std::uint8_t> sourceBytes() const;

  TMainForm& form_;
  ThreeDControls t_;
};

}  // namespace qv32
