#pragma once
// The main picture as a navigation surface: the zoom rectangle, Alt-click zooming, the
// Mandelbrot/Julia switch and the live preview and Julia views that follow the cursor. It owns
// the rectangle's layer and state and reaches the form for the main fractal and the views.
#include <Qt>
#include <array>
#include <cstdint>

class QTimer;
class QWidget;

namespace qv32 {

class TMainForm;

class ZoomFeature {
 public:
  static constexpr std::int32_t kMinZoomFactor = 10;
  static constexpr std::int32_t kMaxZoomFactor = 99;

  explicit ZoomFeature(TMainForm& form) : form_(form) {}
  ZoomFeature(const ZoomFeature&) = delete;
  ZoomFeature& operator=(const ZoomFeature&) = delete;

  // Lays the rectangle's layer over the main picture and takes the picture's mouse events.
  void attach();
  // No rectangle, the start factor.
  void setDefaults();

  // The mouse handlers of MainPB; `buttons` holds every button down, the pressed one included.
  void MainPBMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, std::int32_t x, std::int32_t y);
  void MainPBMouseMove(std::int32_t x, std::int32_t y);
  void ZoomRectClick(std::int32_t x, std::int32_t y);
  void ZoomByFactor(bool zoomIn, std::int32_t x, std::int32_t y);
  void CancelZoomRect();
  // The Alt-click percentage, kept within 10..99 whatever a settings file holds.
  void SetZoomFactor(std::int32_t percent);
  [[nodiscard]] std::int32_t zoomFactor() const { return ZoomFactor; }
  [[nodiscard]] std::int32_t zoomRectPhase() const { return ZoomRectPhase; }
  [[nodiscard]] const std::array<std::int32_t, 4>& zoomRect() const { return ZoomRect; }

 private:
  [[nodiscard]] bool mainImageDisplayed() const;
  void drawZoomRect();
  void MandelJuliaSwitch(std::int32_t x, std::int32_t y);
  void finishMouseZoom();
  void updateLivePreview(std::int32_t x, std::int32_t y);
  void updateLiveJulia(std::int32_t x, std::int32_t y);
  void runPendingLiveViews();

  TMainForm& form_;
  std::int32_t ZoomRectPhase = 0;
  std::array<std::int32_t, 2> ZoomRectAnchor{-1, -1};
  std::array<std::int32_t, 2> ZoomRectOffset{-1, -1};
  std::array<std::int32_t, 4> ZoomRect{-1, -1, -1, -1};
  std::int32_t ZoomFactor = 25;
  QWidget* ZoomRectOverlay = nullptr;
  QTimer* LiveViewTimer = nullptr;
  std::array<std::int32_t, 2> LiveViewPos{-1, -1};  // the newest cursor position not yet shown
};

}  // namespace qv32
