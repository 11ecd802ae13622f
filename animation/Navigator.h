#pragma once
// The navigator: "&Navigate" with its loop, the pad of direction buttons and "&5", and the steps,
// zoom quality and colour cycling trackbars. The window makes and places these controls on the
// navigator sheet among its display controls and hands them over.
#include <QObject>
#include <array>
#include <cstdint>

#include "animation/core/DisplayMode.h"
#include "animation/core/NavFlags.h"
#include "platform/Input.h"

class QPushButton;
class QSlider;
class QToolButton;

namespace qv32 {

class TAnimForm;
struct TAnimSession;

struct TNavigatorControls {
  QPushButton* navigate = nullptr;
  // "&7" "&8" "&9" "&4" "&6" "&1" "&2" "&3"
  std::array<QToolButton*, 8> pad{};
  QToolButton* zoom = nullptr;  // "&5"
  QSlider* steps = nullptr;
  QSlider* zoomQuality = nullptr;
  QSlider* cycling = nullptr;
};

class TNavigator final : public QObject {
  Q_OBJECT

 public:
  TNavigator(TAnimForm& form, TAnimSession& session, const TNavigatorControls& controls);

  void NavigateBtnClick();
  // Runs the loop on the window's input until it ends.
  void Navigate(TDisplayMode mode);
  void NoteIdle(bool idle);
  // index 0..7 = "&7" "&8" "&9" "&4" "&6" "&1" "&2" "&3".
  void NavButtonClick(std::int32_t index);
  void NavZoomSBMouseDown(Qt::MouseButton button);
  void StepsTBChange();
  void ZoomQualityTBChange();
  void CyclingTBChange();
  // Position of the trackbars as the user would set them (fires their change handlers).
  void setStepsPosition(std::int32_t position);
  void setZoomQualityPosition(std::int32_t position);
  void setCyclingPosition(std::int32_t position);
  [[nodiscard]] std::int32_t stepsPosition() const;
  [[nodiscard]] std::int32_t zoomQualityPosition() const;
  [[nodiscard]] std::int32_t cyclingPosition() const;
  // The window's start values, each set quietly and then handled once; cycling stops.
  void setDefaults(std::int32_t zoomQuality, std::int32_t steps);

 private:
  friend class NavigationLoop;

  TAnimForm& form_;
  TAnimSession& session_;
  QPushButton* NavigateBtn;
  std::array<QToolButton*, 8> NavSB;
  QToolButton* NavZoomSB;
  QSlider* StepsTB;
  QSlider* ZoomQualityTB;
  QSlider* CyclingTB;
};

// The live navigation: one pass takes at most one input event of the window, turns buttons,
// cursor zones, wheel and keys into a flag word and makes one frame. It ends when both mouse
// buttons are down or Escape is pressed.
class NavigationLoop {
 public:
  enum class Pass { Busy, Idle, Finished };

  NavigationLoop(TAnimForm& form, platform::InputPump& pump, TDisplayMode mode);
  ~NavigationLoop();  // end()
  NavigationLoop(const NavigationLoop&) = delete;
  NavigationLoop& operator=(const NavigationLoop&) = delete;

  void begin();
  Pass step();
  void end();

  // The zone thresholds X2, X4, Y2, Y4 in picture coordinates.
  [[nodiscard]] std::array<std::int32_t, 4> zones() const { return {x2_, x4_, y2_, y4_}; }
  [[nodiscard]] bool leftDown() const { return left_; }
  [[nodiscard]] bool rightDown() const { return right_; }
  // The flag words the last pass made (before the frames split them).
  [[nodiscard]] TNavFlags lastFlags2D() const { return flags2D_; }
  [[nodiscard]] TNavFlags lastFlags3D() const { return flags3D_; }

 private:
  void take(const platform::InputEvent& event);

  TAnimForm& form_;
  platform::InputPump& pump_;
  const TDisplayMode mode_;
  bool left_ = false;
  bool right_ = false;
  bool began_ = false;
  std::int32_t x2_ = 0, x4_ = 0, y2_ = 0, y4_ = 0;
  platform::ScreenPoint origin_{};  // the picture's client origin on the screen
  TNavFlags flags2D_ = 0;
  TNavFlags flags3D_ = 0;
};

}  // namespace qv32
