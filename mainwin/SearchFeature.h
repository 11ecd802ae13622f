#pragma once
// The search feature of the main window: the search view's speed, acceleration and zoom-factor
// controls and the search loop they start in the search view's box. It owns those controls and
// the pacing values; the views feature gives it the box, the search view's fractal and size, the
// form the main fractal and history.
#include <cstdint>

#include "mainwin/SearchView.h"
#include "mainwin/files/Environment.h"

class QComboBox;
class QSlider;

namespace qv32 {

class TMainForm;
class TFractal;
namespace platform {
class PaintBoxWidget;
class QtInputPump;
}  // namespace platform

class SearchFeature {
 public:
  explicit SearchFeature(TMainForm& form) : form_(form) {}
  SearchFeature(const SearchFeature&) = delete;
  SearchFeature& operator=(const SearchFeature&) = delete;

  // Takes the controls once the form made them and connects the handlers.
  void attach();
  // The middle factor, speed and acceleration.
  void setDefaults();
  // The controls' values in the environment record and back.
  void storeIn(EnvironmentRecord& record) const;
  void restoreFrom(const EnvironmentRecord& record);

  // Enters the search mode and returns when it ends.
  void SearchPBClick();
  void ApplySearch(TFractal& fractal);
  void SearchSpeedTBChange();
  void SearchAccelTBChange();
  void SearchFactorCBChange() {}
  [[nodiscard]] std::int32_t searchPeriod() const { return SearchPeriod; }
  [[nodiscard]] std::int32_t searchThreshold() const { return SearchThresholdValue; }
  [[nodiscard]] bool searchTimerOn() const { return SearchTimerOn; }

 private:
  void RunSearch(TFractal& fractal, platform::QtInputPump& pump, platform::ScreenPoint boxOrigin);
  [[nodiscard]] SearchActions searchActions(TFractal& fractal);

  TMainForm& form_;
  platform::PaintBoxWidget* SearchPB = nullptr;
  QComboBox* SearchFactorCB = nullptr;
  QSlider* SearchSpeedTB = nullptr;
  QSlider* SearchAccelTB = nullptr;
  std::int32_t SearchPeriod = 25;
  std::int32_t SearchThresholdValue = 40;
  bool SearchTimerOn = false;
};

}  // namespace qv32
