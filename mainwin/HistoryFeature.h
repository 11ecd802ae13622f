#pragma once
// The history feature of the main window: the views the user has seen, the sheet that lists
// them, the small picture of a chosen view and its recalculation as the main picture. It owns the
// sheet's widgets and the recorded views; the form gives it the main fractal and the views.
#include <QString>
#include <cstdint>

#include "mainwin/MainHistory.h"

class QCheckBox;
class QListWidget;

namespace qv32 {

class TMainForm;
class RadioGroup;
namespace platform {
class PaintBoxWidget;
}

class HistoryFeature {
 public:
  explicit HistoryFeature(TMainForm& form) : form_(form) {}
  HistoryFeature(const HistoryFeature&) = delete;
  HistoryFeature& operator=(const HistoryFeature&) = delete;

  // Takes the sheet's widgets once the form made them and connects the handlers.
  void attach();
  // The start values: the picture shown, 64 entries.
  void setDefaults();

  // Records a view when the main fractal shows its picture; params' palette is copied.
  void AddHistory(const TFracParams& params);
  // Records a view without asking whether the picture is still displayed: a zoom records the
  // view it has just left.
  void appendHistory(const TFracParams& params);
  void SetHistCapacity(std::int32_t index);
  [[nodiscard]] QString HistDescription(const HistoryEntry& entry) const;
  std::int32_t FillHistList();
  void HistEntriesRGClick();
  void HistLBClick();
  void HistPBPaint();
  void HistRecalcBtnClick();
  void HistShowImageCBClick() {}

  [[nodiscard]] const MainHistory& history() const { return History; }
  [[nodiscard]] MainHistory& history() { return History; }
  // The sheet's options, for the environment file.
  [[nodiscard]] bool showImage() const;
  [[nodiscard]] std::int32_t entriesIndex() const;
  void restoreOptions(bool showImage, std::uint8_t entriesIndex);

 private:
  TMainForm& form_;
  MainHistory History;
  QListWidget* HistLB = nullptr;
  platform::PaintBoxWidget* HistPB = nullptr;
  QCheckBox* HistShowImageCB = nullptr;
  RadioGroup* HistEntriesRG = nullptr;
};

}  // namespace qv32
