#pragma once
// The display modes and the picture's place on the screen: "Dimension:", "Resolution:" and
// "Maximum size image", the picture's shape (square or 4:3) and the picture item a play shows in
// a mode of its own. The relief and shaded modes set up their renderer in TDisplay3D.
#include <QObject>
#include <cstdint>
#include <memory>

#include "animation/core/DisplayMode.h"
#include "engine/Fractal.h"

class QCheckBox;
class QComboBox;

namespace qv32 {

class TAnimForm;
class TAnimObj;
struct TAnimSession;

// The window makes these on the navigator sheet and hands them over.
struct TDisplayControls {
  QComboBox* displayAs = nullptr;   // "Dimension:"
  QComboBox* resolution = nullptr;  // "Resolution:"
  QCheckBox* fullSized = nullptr;   // "Maximum size image"
};

class TDisplayModes final : public QObject {
  Q_OBJECT

 public:
  TDisplayModes(TAnimForm& form, TAnimSession& session, const TDisplayControls& controls);
  ~TDisplayModes() override;
  TDisplayModes(const TDisplayModes&) = delete;
  TDisplayModes& operator=(const TDisplayModes&) = delete;

  // Item `index` of "Dimension:" (-1: the current mode once more); false when nothing changed,
  // as when the user cancelled the shaded mode's buffer dialog.
  bool SwitchDisplay(std::int32_t index, bool calculate, bool loadBuffer);
  void DisplayAsCBChange();
  void ApplyResolution(bool calculate);
  void ResolCBChange();
  void PlacePicture(bool repaint);
  void FullSizedCBClick();
  // "Dimension:" cannot change while recording.
  void setDisplayChoiceEnabled(bool enabled);
  // A recorded change of resolution; an item beyond the list is left out.
  void PlayResolution(std::uint8_t item);
  // A play's picture item: shown in a mode of its own for the record's pause, then the window's
  // own display comes back.
  void PlayPicture(TAnimObj& record);

  // The window's start: the plane, the default resolution, the picture at its full size.
  void setDefaults();
  // The display part of a record: written at its start, put back for a replay.
  void FillRecord(TAnimObj& record) const;
  void RestoreLayout(const TAnimObj& record);

  [[nodiscard]] TDisplayMode displayMode() const { return DisplayMode; }
  [[nodiscard]] bool is4x3() const { return Is4x3 != 0; }
  void setIs4x3(bool is4x3) { Is4x3 = is4x3 ? 1 : 0; }
  // The picture item while a play shows one, else null.
  [[nodiscard]] TFractal* pictureItem() { return PictureFractal.get(); }

 private:
  // The picture's box for a picture of `width` x `height` in the current shape and size.
  void placeFor(std::int32_t width, std::int32_t height);

  TAnimForm& form_;
  TAnimSession& session_;
  QComboBox* DisplayAsCB;
  QComboBox* ResolCB;
  QCheckBox* FullSizedCB;

  TDisplayMode DisplayMode = TDisplayMode::Plane;
  std::uint8_t Is4x3 = 0;
  std::uint8_t FullSized = 1;
  std::unique_ptr<TFractal> PictureFractal;  // the picture item shown in the picture mode
};

}  // namespace qv32
