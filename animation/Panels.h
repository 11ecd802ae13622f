#pragma once
// The three floating panels of the animation window (navigator, information box, play control):
// the corner each one sits in, moving a panel on to the next corner by a click on its caption,
// and "Information box", which shows or hides the information panel.
#include <cstdint>

class QCheckBox;
class QFrame;

namespace qv32 {

class TAnimForm;

// The window's panels and their captions; the window creates them, TPanels places them.
struct TPanelWidgets {
  QFrame* mainPanel = nullptr;
  QFrame* navCaption = nullptr;
  QFrame* infoPanel = nullptr;
  QFrame* infoCaption = nullptr;
  QFrame* ctrlPanel = nullptr;
  QFrame* ctrlCaption = nullptr;
  QCheckBox* infoBoxed = nullptr;
};

// The button of a press on a panel's caption.
enum class TCaptionButton : std::uint8_t { Left, Right, Other };

class TPanels final {
 public:
  TPanels(const TAnimForm& form, TPanelWidgets widgets);

  void PlaceInfoPanel(std::int32_t corner);
  void PlaceCtrlPanel();
  // The navigator panel back in its corner, after its size or the screen changed.
  void PlaceMainPanel();
  void NavCaptionPanelMouseDown(TCaptionButton button, std::int32_t x, std::int32_t y);
  void InfoCaptionPanelMouseDown(TCaptionButton button, std::int32_t x, std::int32_t y);
  void CtrlCaptionPanelMouseDown(TCaptionButton button, std::int32_t x, std::int32_t y);
  void InfoBoxedCBClick();

  // A record keeps the information panel's corner, 0 when the panel is hidden.
  [[nodiscard]] std::int8_t recordedInfoCorner() const;
  // A record's corner: negative leaves the panel as it is.
  void RestoreInfoCorner(std::int8_t corner);

  [[nodiscard]] std::int32_t navPanelCorner() const { return NavPanelCorner; }
  [[nodiscard]] std::int32_t infoPanelCorner() const { return InfoPanelCorner; }
  [[nodiscard]] std::int32_t ctrlPanelCorner() const { return CtrlPanelCorner; }

 private:
  const TAnimForm& form_;
  TPanelWidgets w_;
  std::uint8_t InfoBoxed = 1;
  std::int32_t NavPanelCorner = 2;
  std::int32_t InfoPanelCorner = 1;
  std::int32_t CtrlPanelCorner = 3;
};

}  // namespace qv32
