#pragma once
// The relief display (plateau and spheres rendered from the 2D view) and the shaded display (a
// stored ".QVB" buffer redisplayed with new angles): their renderer, its source, the bitmap they
// are drawn through and the "Options" sheets. The window decides which display mode is on; this
// class sets the renderer up for it and shows it.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "animation/core/DisplayMode.h"
#include "animation/core/NavFlags.h"
#include "engine/Fractal.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace qv32 {

namespace platform {
class Bitmap;
}  // namespace platform
class TAnimForm;
struct TAnimSession;
class TTransform;
struct TAnimPars;

class TDisplay3D final : public QObject {
  Q_OBJECT

 public:
  // Adds the "Options I" and "Options II" sheets to the layout of `sheet`; "Options I" takes the
  // window's two picture check boxes. `fitPicture` tells the window the shaded picture's shape
  // (true: 4:3) so it places the picture anew.
  TDisplay3D(TAnimForm& form, const TAnimSession& session, QWidget* sheet, QCheckBox* fullSized,
             QCheckBox* infoBoxed, std::function<void(bool is4x3)> fitPicture);
  ~TDisplay3D() override;
  TDisplay3D(const TDisplay3D&) = delete;
  TDisplay3D& operator=(const TDisplay3D&) = delete;

  // Why the relief typed into "Relief:" or the ratio typed into "Ratio:" cannot be used (it is no
  // decimal number); nothing when both can. Whatever would read them (a relief display, a
  // recording) is refused with this text.
  [[nodiscard]] std::optional<std::string> ReliefTextRefusal() const;
  // Why the engine would refuse the relief's 2D source for a view of `width` x `height` at the
  // ratio "Ratio:" shows; nothing when it would calculate it.
  [[nodiscard]] std::optional<QString> ReliefRefusal(std::int32_t width, std::int32_t height);
  // The relief of item `index` of "Dimension:", from the view's parameters.
  void SetUpRelief(std::int32_t index, bool calculate, TDisplayMode oldMode, std::uint8_t oldSubMode);
  // The shaded display; with `calculate` the user picks the buffer file, otherwise it comes from
  // the record buffer. False when the user cancelled the file dialog.
  bool SetUpShaded(bool calculate);
  void Release3D();
  void Paint3D();
  // A relief, or a shaded view with a loaded buffer: something a 3D frame can turn.
  [[nodiscard]] bool Has3DPicture() const;
  // Turns the picture by one 3D frame step and shows a changed relief in its field.
  void Step(TNavFlags flags, std::int32_t param);
  void SetViewScale(TDisplayMode mode);
  void FitBitmapToTransform();
  // One step of colour cycling shown through the renderer's bitmap.
  void ShowCycledColours(const platform::ColorTable& table);

  void SrcDstMEExit();
  void SrcDstUDClick();

  // The options and the view of a record: written at its start, put back for a replay.
  void FillRecord(TAnimPars& pars, bool cacheRelief) const;
  void RestoreOptions(const TAnimPars& pars);
  void RestoreView(const TAnimPars& pars);

  [[nodiscard]] TTransform* transform() { return Transform.get(); }
  [[nodiscard]] TFractal* source3D() { return Source3D.get(); }
  [[nodiscard]] platform::Bitmap& bitmap3D() { return *Bitmap3D; }
  [[nodiscard]] const platform::Bitmap& bitmap3D() const { return *Bitmap3D; }
  [[nodiscard]] std::uint8_t subMode3D() const { return SubMode3D; }
  void setSubMode3D(std::uint8_t subMode) { SubMode3D = subMode; }

 private:
  void createOptionsSheet(QWidget* sheet, QCheckBox* fullSized, QCheckBox* infoBoxed);
  // The ratio "Ratio:" shows, in percent, held to its range as its field does; whoever reads it has
  // made sure that it is a number first (otherwise: the last ratio its spin box took).
  [[nodiscard]] std::int32_t ReliefPercent();
  // The relief "Relief:" holds; whoever reads it has made sure that it is a number first.
  [[nodiscard]] float typedRelief() const;
  void Replace3DPalette(const TPalette256* record);

  TAnimForm& form_;
  const TAnimSession& session_;
  std::function<void(bool)> fitPicture_;

  std::uint8_t SubMode3D = 0;
  std::unique_ptr<TTransform> Transform;       // the relief and shaded modes only
  std::unique_ptr<TFractal> Source3D;          // the relief mode only
  std::unique_ptr<platform::Bitmap> Bitmap3D;  // 1 x 1 in the plane mode
  PaletteHandle HPalette3D;

  QTabWidget* OptionsPC = nullptr;
  QCheckBox* SolidCB = nullptr;
  QCheckBox* PerspectCB = nullptr;
  QComboBox* SolidStyleCB = nullptr;
  QLineEdit* ReliefME = nullptr;
  QLineEdit* SrcDstME = nullptr;
  QSpinBox* SrcDstUD = nullptr;
  QComboBox* InsideCB = nullptr;
  QComboBox* OutsideCB = nullptr;
};

}  // namespace qv32
