#pragma once
// The palette feature of the main window: the Colors sheet's palette list, definition memo and
// palette files, the colour strip, colour cycling in palette mode, and the hand-over from the
// palette designer. It owns those widgets and the list's definitions; the form gives it the main
// fractal and picture.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Fractal.h"
#include "numerics/PixelFormats.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace qv32 {

class TMainForm;
namespace platform {
class PaintBoxWidget;
}

class PaletteFeature {
 public:
  static constexpr std::int32_t kMaxPalettes = 100;
  static constexpr std::int32_t kBuiltinPalettes = 11;

  explicit PaletteFeature(TMainForm& form) : form_(form) {}
  PaletteFeature(const PaletteFeature&) = delete;
  PaletteFeature& operator=(const PaletteFeature&) = delete;

  // Makes the Colors sheet's widgets on the page the form made for it.
  void createSheet(QWidget* sheet);
  // Takes the sheet's widgets once they are made, fills the list and connects the handlers.
  void attach();
  // The start values: the first palette selected, cycling only in palette mode.
  void setDefaults();
  // The cycling's palette starts as the main fractal's.
  void takeCyclePalette();
  // The window's end: cycling stops, the definitions go.
  void finish();

  void PalNamesLBClick();
  void TestPalBtnClick();
  void AddPalBtnClick();
  void RmvPalBtnClick();
  void NewPalBtnClick();
  void LoadPalBtnClick();
  void SavePalBtnClick();
  void ColorsPBPaint();
  // The palette designer; a created palette goes into the memo and is tested.
  void ColsBtnClick();
  [[nodiscard]] std::string GetMemoPaletteDef() const;
  // For the environment reader: false (nothing added) when the list is full.
  bool AppendUserPalette(const std::string& name, const std::string& definition);
  // Name and definition of every palette after the built-in ones, for the environment file.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> userPalettes() const;
  // Selects list position marker - 1; a marker outside the list selects nothing.
  void SelectPaletteMarker(std::int32_t marker);
  // The list position on show (-1: none); selecting one runs no handler.
  [[nodiscard]] std::int32_t selectedIndex() const;
  void showSelected(std::int32_t index);
  void CycleBtnClick();
  void SetCycling(bool on);
  void CycleDirSpeedTBChange();
  void PalTimerTimer();

  [[nodiscard]] const std::vector<std::string>& paletteDefs() const { return PaletteDefs; }
  [[nodiscard]] bool paletteTested() const { return PaletteTested; }
  [[nodiscard]] bool cycling() const { return Cycling; }
  [[nodiscard]] bool cycleDirection() const { return CycleDirection; }
  [[nodiscard]] const TPalette256& cyclePalette() const { return CyclePaletteRecord; }
  [[nodiscard]] QTimer& paletteTimer() const { return *PalTimer; }

 private:
  TMainForm& form_;
  QListWidget* PalNamesLB = nullptr;
  QPushButton* CycleBtn = nullptr;
  QSlider* CycleDirSpeedTB = nullptr;
  platform::PaintBoxWidget* ColorsPB = nullptr;
  QPlainTextEdit* ColMemo = nullptr;
  QLineEdit* PalNameED = nullptr;
  QLabel* ColCntLab = nullptr;
  QTimer* PalTimer = nullptr;
  TPalette256 CyclePaletteRecord;
  PaletteHandle CyclePalette;
  bool Cycling = false;
  bool CycleDirection = false;
  bool PaletteTested = false;
  std::vector<std::string> PaletteDefs;
  std::int32_t NewPaletteCounter = 0;
};

}  // namespace qv32
