#pragma once
// The navigator: "&Navigate" with its loop, the pad of direction buttons and "&5", and the steps,
// zoom quality and colour cycling trackbars. The window makes and places these controls on the
// navigator sheet among its display controls and hands them over.
#include <QObject>
#include <array>
#include <cstdint>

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
  void Navigate(std::uint8_t mode);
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

}  // namespace qv32
