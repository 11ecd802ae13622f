#pragma once
// The parameter sheets of the main window: the calculation, graphic and optimisation sheets that
// show the main fractal's parameters and hand them to the Calculate road, and the system and
// program information sheets. It owns those sheets' widgets; the form makes their pages and
// gives it the main fractal.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Fractal.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;

namespace qv32 {

class TMainForm;
class RadioGroup;
class StringGrid;

class ParameterSheets {
 public:
  explicit ParameterSheets(TMainForm& form) : form_(form) {}
  ParameterSheets(const ParameterSheets&) = delete;
  ParameterSheets& operator=(const ParameterSheets&) = delete;

  // Creation: the widgets go onto the pages the form made and are filed with the form.
  void createCalculationSheet(QWidget* sheet);
  void createGraphicSheet(QWidget* sheet);
  void createOptimSheet(QWidget* sheet);
  void createSystemSheets(QWidget* system, QWidget* about);
  void connectSizeEdits();
  // The start values: the grids' cells, the hints, the system's fixed facts.
  void setDefaults();
  // The captions the narrow sheets of the smallest window size have room for.
  void setCompactCaptions(bool compact);

  // What refused the Calculate road: the message, and the edit holding the bad value (none when
  // the value lies on another sheet).
  struct Refusal {
    std::int32_t message;
    QLineEdit* focus;
    std::string_view detail;  // added to the message's text
  };
  // Sets the sheets' values on `fractal` in the road's order, stopping at the first refused one.
  // `before` is the fractal's size before the road, to tell whether the proportions changed.
  [[nodiscard]] std::optional<Refusal> takeParams(TFractal& fractal, TSize before);

  void ShowCalcParams();
  void ShowGraphicParams();
  void ShowOptimParams();
  void ShowParams();
  void ShowSystemInfo();
  void FracTypeLBDblClick();
  void IterMEChange();
  void JuliaXMEChange();
  void JuliaYMEChange();
  // The edits of a self-defined resolution choose its grid cell when entered.
  void XSizeMEEnter();
  void YSizeMEEnter();

  // The names the sheets show, for the other features' descriptions; empty when out of range.
  [[nodiscard]] static const QStringList& fractalTypeNames();
  [[nodiscard]] QString fractalTypeName(std::int32_t type) const;
  [[nodiscard]] QString numericTypeName(std::int32_t numericType) const;
  [[nodiscard]] QString colorModeName(std::int32_t colorSet) const;
  // The calculation sheet's choices as the user left them, for the 4D mode to start from.
  [[nodiscard]] std::int32_t fractalTypeRow() const;
  [[nodiscard]] std::int32_t mandelJuliaIndex() const;  // 0 Mandelbrot, 1 Julia
  struct CalcTexts {
    QString xl, xr, yt, yb, jx, jy, limit;
  };
  [[nodiscard]] CalcTexts calcTexts() const;

 private:
  // The Calculate road's steps: false when the text is refused.
  bool takeOptimisation(TFractal& fractal);
  // Answers whether the new size changed the picture's proportions.
  bool takeResolution(TFractal& fractal, TSize before);
  bool takeArea(TFractal& fractal, bool ratioChanged);
  void takeIterations(TFractal& fractal);
  bool takeJulia(TFractal& fractal);
  void fillTables();
  void fillSystemSheet();

  TMainForm& form_;

  QLineEdit* XLeftME = nullptr;
  QLineEdit* XRightME = nullptr;
  QLineEdit* YTopME = nullptr;
  QLineEdit* YBottomME = nullptr;
  QLineEdit* JuliaXME = nullptr;
  QLineEdit* JuliaYME = nullptr;
  QLineEdit* LimitME = nullptr;
  QLineEdit* IterME = nullptr;
  QListWidget* FracTypeLB = nullptr;
  RadioGroup* IterModeRG = nullptr;
  RadioGroup* FracTypeRG = nullptr;
  RadioGroup* NumTypeRG = nullptr;
  RadioGroup* PrecModeRG = nullptr;
  StringGrid* ColorModeSG = nullptr;
  StringGrid* ResolutionSG = nullptr;
  QLabel* XSizeLab = nullptr;
  QLabel* YSizeLab = nullptr;
  QLineEdit* XSizeME = nullptr;
  QLineEdit* YSizeME = nullptr;
  QPlainTextEdit* OptimHintsMemo = nullptr;
  QLineEdit* OptimME = nullptr;
  RadioGroup* OptimModeRG = nullptr;
  QLabel* OptimizLab = nullptr;
  QLabel* OptRelLab = nullptr;
  QLineEdit* OptRelME = nullptr;
  QLabel* IterPlusLab = nullptr;
  QLineEdit* IterPlusME = nullptr;
  QLabel* ResStepLab = nullptr;
  QLineEdit* ResStepME = nullptr;
  QLabel* ProcNumbLab = nullptr;
  QLabel* ProcTypeLab = nullptr;
  QLabel* OSLab = nullptr;
  QLabel* MemTotalLab = nullptr;
  QLabel* MemAvailLab = nullptr;
  QLabel* DiskSpaceLab = nullptr;
  QLabel* ScreenSizeLab = nullptr;
  QLabel* ColorsLabel = nullptr;
  QLabel* ColorsLab = nullptr;
  QPlainTextEdit* InfoSelfMemo = nullptr;
  QPlainTextEdit* InfoAddrMemo = nullptr;
};

}  // namespace qv32
