#pragma once
// Colour cycling of the shown picture in palette mode: the navigator's trackbar sets the speed,
// and every tick of the animation timer rotates the shown colours by one place. The record's own
// colours stay as they are.
#include <optional>

#include "platform/Bitmap.h"

namespace qv32 {

class TAnimForm;
struct TAnimSession;

class TColourCycling {
 public:
  TColourCycling(TAnimForm& form, TAnimSession& session);

  // One step of colour cycling; the timer queues it to the window's thread.
  void RotateShownPalette();
  // The colours the picture is shown with in palette mode (the cycled palette).
  [[nodiscard]] const std::optional<platform::ColorTable>& shownPalette() const { return ShownPalette; }
  // A new picture is shown with its own colours until the next step.
  void showOwnColours() { ShownPalette.reset(); }

 private:
  TAnimForm& form_;
  TAnimSession& session_;
  std::optional<platform::ColorTable> ShownPalette;
};

}  // namespace qv32
