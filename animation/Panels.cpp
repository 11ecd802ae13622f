// TPanels: the floating panels' corners and their caption clicks.
#include <QCheckBox>
#include <QFrame>

#include "animation/Animation.h"
#include "animation/Panels.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

namespace {

// Corners run 1→2→3→4→1; any value of 4 or more, and also 0, moves to 1.
std::int32_t NextCorner(std::int32_t corner) { return corner >= 4 ? 1 : corner + 1; }

// Corner 2 is top-right, 3 bottom-right, 4 bottom-left; 1 and any other value place the panel
// top-left, all in window coordinates.
QPoint CornerPosition(const QWidget& window, const QWidget& panel, std::int32_t corner) {
  switch (corner) {
    case 2:
      return {window.width() - panel.width(), 0};
    case 3:
      return {window.width() - panel.width(), window.height() - panel.height()};
    case 4:
      return {0, window.height() - panel.height()};
    default:
      return {0, 0};
  }
}

}  // namespace

TPanels::TPanels(const TAnimForm& form, TPanelWidgets widgets) : form_(form), w_(widgets) {
  w_.infoBoxed->setChecked(InfoBoxed != 0);
}

void TPanels::PlaceInfoPanel(std::int32_t corner) { w_.infoPanel->move(CornerPosition(form_, *w_.infoPanel, corner)); }

void TPanels::PlaceMainPanel() { w_.mainPanel->move(CornerPosition(form_, *w_.mainPanel, NavPanelCorner)); }

void TPanels::PlaceCtrlPanel() { w_.ctrlPanel->move(CornerPosition(form_, *w_.ctrlPanel, CtrlPanelCorner)); }

namespace {

// The cursor goes with a moved panel onto the same point of its caption.
void FollowPanel(const TAnimForm& form, const QWidget& panel, const QWidget& caption, std::int32_t x, std::int32_t y) {
  // The caption point under the cursor: panel offset plus caption offset plus the press position
  // within the caption.
  const QPoint local = panel.pos() + caption.pos() + QPoint(x, y);
  const QPoint global = form.mapToGlobal(local);
  if (platform::InputPump* input = form.hostInput(); input != nullptr) {
    input->setCursorPos({global.x(), global.y()});
  } else {
    platform::placePointer(global);
  }
}

}  // namespace

// Each press moves the panel to the next corner, whichever button was pressed.
void TPanels::NavCaptionPanelMouseDown(TCaptionButton, std::int32_t x, std::int32_t y) {
  NavPanelCorner = NextCorner(NavPanelCorner);
  PlaceMainPanel();
  FollowPanel(form_, *w_.mainPanel, *w_.navCaption, x, y);
}

void TPanels::InfoCaptionPanelMouseDown(TCaptionButton button, std::int32_t x, std::int32_t y) {
  if (button == TCaptionButton::Left) {
    InfoPanelCorner = NextCorner(InfoPanelCorner);
    PlaceInfoPanel(InfoPanelCorner);
    FollowPanel(form_, *w_.infoPanel, *w_.infoCaption, x, y);
  } else if (button == TCaptionButton::Right) {
    // A right press hides the panel by clearing the box and applying it as a user click would.
    w_.infoBoxed->setChecked(false);
    InfoBoxedCBClick();
  }
}

void TPanels::CtrlCaptionPanelMouseDown(TCaptionButton, std::int32_t x, std::int32_t y) {
  CtrlPanelCorner = NextCorner(CtrlPanelCorner);
  PlaceCtrlPanel();
  FollowPanel(form_, *w_.ctrlPanel, *w_.ctrlCaption, x, y);
}

void TPanels::InfoBoxedCBClick() {
  InfoBoxed = w_.infoBoxed->isChecked() ? 1 : 0;
  w_.infoPanel->setVisible(InfoBoxed != 0);
}

// Hidden panels record 0; shown ones record their corner 1..4.
std::int8_t TPanels::recordedInfoCorner() const { return static_cast<std::int8_t>(InfoPanelCorner * InfoBoxed); }

// A negative value means no corner was recorded, so nothing changes; 0 hides the panel, 1..4 shows
// and places it, and values above 4 show it where it is.
void TPanels::RestoreInfoCorner(std::int8_t corner) {
  if (corner < 0) return;
  InfoBoxed = corner > 0 ? 1 : 0;
  w_.infoBoxed->setChecked(InfoBoxed != 0);
  w_.infoPanel->setVisible(InfoBoxed != 0);
  if (corner > 0 && corner <= 4) {
    InfoPanelCorner = corner;
    PlaceInfoPanel(InfoPanelCorner);
  }
}

}  // namespace qv32
