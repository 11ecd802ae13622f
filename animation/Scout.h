#pragma once
// The special navigation: a small scout picture the user pans around first, and the flight of
// the animation view to the place the scout shows, frame by frame like any navigation. Its group
// shares one place on the navigator sheet with the navigator pad.
#include <QObject>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/Input.h"

class QFrame;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace qv32 {

namespace platform {
class PaintBoxWidget;
}
class TAnimForm;
class TFractal;

class TScout final : public QObject {
  Q_OBJECT

 public:
  // Builds the group on `sheet` beside the navigator pad `navigationGB`.
  TScout(TAnimForm& form, QWidget* sheet, QGroupBox* navigationGB);
  ~TScout() override;
  TScout(const TScout&) = delete;
  TScout& operator=(const TScout&) = delete;

  // The scout's fractal, drawing on its paint box; made after the window's view.
  void createFractal();

  void NavigationGBClick();
  void ScoutGBClick();
  void ScoutModeRGClick();
  void ScoutPBMouseDown();
  // Confines the cursor to the scout and calculates it from the view; false (nothing done) for
  // a view that is not calculated or has a fixed-point numeric type.
  bool ScoutPrepare(platform::InputPump& pump);
  void ScoutNavigate(platform::InputPump& pump);
  void ScoutApply();
  bool ScoutStepX(bool left, bool once);
  bool ScoutStepY(bool up, bool once);
  std::pair<bool, bool> ScoutStepXY(bool left, bool up, bool once);
  void ScoutPBPaint();
  [[nodiscard]] TFractal& scout() { return *Scout; }
  [[nodiscard]] platform::PaintBoxWidget& scoutPaintBox() { return *ScoutPB; }

 private:
  friend class ScoutLoop;

  bool ScoutFrame(std::uint16_t flags);

  TAnimForm& form_;
  std::unique_ptr<TFractal> Scout;
  bool ScoutStuck = false;  // the flight made a frame that did not move the view
  platform::PaintBoxWidget* ScoutPB = nullptr;
  QGroupBox* NavigationGB = nullptr;
  QGroupBox* ScoutGB = nullptr;
  QFrame* ScoutPanel = nullptr;
  QGroupBox* ScoutModeRG = nullptr;
  QRadioButton* ScoutSimultRB = nullptr;
  QRadioButton* ScoutSeparRB = nullptr;
  QGroupBox* ScoutOrderRG = nullptr;
  QRadioButton* ScoutXYRB = nullptr;
  QRadioButton* ScoutYXRB = nullptr;
};

// The scout preview's loop: one pass takes at most one input event of the window, pans the
// scout by one of its pixels toward the edge the cursor is near and draws it. Both buttons or
// Escape end it; Space flies the view to the scout's place.
class ScoutLoop {
 public:
  enum class Pass { Busy, Idle, Finished };

  ScoutLoop(TAnimForm& form, platform::InputPump& pump);
  ~ScoutLoop();  // end()
  ScoutLoop(const ScoutLoop&) = delete;
  ScoutLoop& operator=(const ScoutLoop&) = delete;

  void begin();
  Pass step();
  void end();

  // The thresholds X1..X5 and Y1..Y5 in scout paint box coordinates.
  [[nodiscard]] const std::array<std::int32_t, 5>& xZones() const { return xZones_; }
  [[nodiscard]] const std::array<std::int32_t, 5>& yZones() const { return yZones_; }
  // The scout picture's place inside the paint box.
  [[nodiscard]] const platform::ScreenRect& pictureRect() const { return picture_; }
  // What the last pass did: the pan directions given to the scout and the wait after it (ms).
  [[nodiscard]] std::uint32_t lastDirections() const { return directions_; }
  [[nodiscard]] std::int32_t lastDelay() const { return delay_; }

 private:
  static std::int32_t delayOf(std::int32_t at, std::int32_t size, const std::array<std::int32_t, 5>& zones, bool low);

  TScout& scout_;
  TAnimForm& form_;
  platform::InputPump& pump_;
  platform::ScreenPoint origin_{};
  std::int32_t width_ = 0, height_ = 0;
  platform::ScreenRect picture_{};
  std::array<std::int32_t, 5> xZones_{}, yZones_{};
  bool left_ = false, right_ = false, began_ = false;
  std::uint32_t directions_ = 0;
  std::int32_t delay_ = 0;
};

}  // namespace qv32
