#pragma once
// The 3D sheet of the view pages and the 3D options on the views sheet: the widgets, the items of
// their combos and the rules their numeric edits are checked by. The controls only keep values;
// the 3D view reads them when it starts.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace qv32 {

class UpDown;
namespace platform {
class PaintBoxWidget;
}

inline constexpr const char* kThreeDPanelCaption = "Click left to start, both to end";

// Items of the 3D combos, in the order their indexes mean.
inline const QStringList kThreeDTypeItems{"Plateau", "Sphere Norm", "Sphere Wrap", "Sphere Hole"};
inline const QStringList kThreeDShadingItems{"None", "Simple", "Normal"};
inline const QStringList kThreeDDisplayItems{"Direct", "Buffered"};
inline const QStringList kThreeDShadowingItems{"None", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"};
inline const QStringList kThreeDOutsideItems{"Black", "White", "First color", "Last color"};
inline const QStringList kThreeDInsideItems{"Black", "White", "First color", "Last color", "No pixel"};
inline const QStringList kThreeDPaletteItems{"Main palette", "Base color", "Grey",  "Yellow", "Purple", "Turquoise",
                                             "Red",          "Green",      "Blue",  "Orange", "Brown",  "Pink"};
inline const QStringList kThreeDSolidStyleItems{"Colored", "Monochrome"};
inline const QStringList kThreeDSurfaceItems{"Dull", "Bright", "Shiny"};
inline const QStringList kThreeDTopologyItems{"Sharp", "Round"};

inline constexpr int kThreeDSphereNorm = 1;  // item of ThreeDTypeCB
inline constexpr int kThreeDBuffered = 1;    // item of ThreeDDisplayCB
inline constexpr int kThreeDBaseColor = 1;   // item of ThreeDPaletteCB

// Masks of the float and colour edits as patterns over the text with its blanks removed; a stored
// text that does not fit its mask is replaced by the edit's default when settings are restored.
inline const QString kThreeDMaterialMask = QStringLiteral("[0-9]\\.[0-9]{0,2}");
inline const QString kThreeDFocusMask = QStringLiteral("[0-9]{1,3}\\.[0-9]?");
inline const QString kThreeDLightMask = QStringLiteral("[-+0-9][0-9]{0,2}\\.[0-9]{0,2}");
inline const QString kThreeDReliefMask = QStringLiteral("[0-9]\\.[0-9]{1,3}");
inline const QString kThreeDColorMask = QStringLiteral("[0-9]{1,3}");
[[nodiscard]] bool FitsMask(const std::string& text, const QString& mask);

// The widgets of the 3D sheet and of the 3D options, owned by the window as its children.
struct ThreeDControls {
  QWidget* Sheet = nullptr;
  QLabel* Panel = nullptr;
  platform::PaintBoxWidget* PB = nullptr;
  QTabWidget* OptsPC = nullptr;
  QComboBox* TypeCB = nullptr;
  QCheckBox* SolidCB = nullptr;
  QCheckBox* PerspectCB = nullptr;
  QComboBox* ShadingCB = nullptr;
  QComboBox* ShadowingCB = nullptr;
  QLabel* ShadowingLab = nullptr;
  QComboBox* DisplayCB = nullptr;
  QLineEdit* BufferME = nullptr;
  UpDown* BufferUD = nullptr;
  QLabel* BufferLab = nullptr;
  QLineEdit* SrcDstME = nullptr;
  UpDown* SrcDstUD = nullptr;
  QLineEdit* ShadDisplME = nullptr;
  UpDown* ShadDisplUD = nullptr;
  QLabel* ShadDisplLab1 = nullptr;
  QLabel* ShadDisplLab2 = nullptr;
  QLineEdit* LightnME = nullptr;
  UpDown* LightnUD = nullptr;
  QLineEdit* IntensME = nullptr;
  UpDown* IntensUD = nullptr;
  QLineEdit* AmbientME = nullptr;
  UpDown* AmbientUD = nullptr;
  QLineEdit* SmoothME = nullptr;
  UpDown* SmoothUD = nullptr;
  QLineEdit* AccuracyME = nullptr;
  UpDown* AccuracyUD = nullptr;
  QLineEdit* MaterialME = nullptr;
  QLineEdit* FocusME = nullptr;
  QLineEdit* LightXME = nullptr;
  QLineEdit* LightYME = nullptr;
  QLineEdit* LightZME = nullptr;
  QLineEdit* ReliefME = nullptr;
  QComboBox* TopologyCB = nullptr;
  QComboBox* PaletteCB = nullptr;
  QCheckBox* SymmCB = nullptr;
  QLineEdit* RedME = nullptr;
  QLabel* RedLab = nullptr;
  QLineEdit* GreenME = nullptr;
  QLabel* GreenLab = nullptr;
  QLineEdit* BlueME = nullptr;
  QLabel* BlueLab = nullptr;
  QComboBox* OutsideCB = nullptr;
  QComboBox* InsideCB = nullptr;
  QComboBox* SolidStyleCB = nullptr;
  QComboBox* SurfaceCB = nullptr;
};

}  // namespace qv32
