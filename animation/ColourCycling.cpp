// Colour cycling of the picture in palette mode: the navigator's trackbar sets the speed, and
// every tick of the animation timer rotates the shown colours by one place. The record's own
// colours stay as they are.
#include "animation/ColourCycling.h"

#include <algorithm>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/DisplayModes.h"
#include "animation/Display3D.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/Bitmap.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

TColourCycling::TColourCycling(TAnimForm& form, TAnimSession& session) : form_(form), session_(session) {}

void TColourCycling::RotateShownPalette() {
  const std::int32_t speed = session_.CyclingSpeed.load();
  // The relief modes cycle the renderer's colours, the plane those of the view.
  const TDisplayMode mode = form_.displayModes().displayMode();
  const bool relief = IsRendered(mode);
  const TTransform* renderer = form_.display3D().transform();
  if (speed == 0 || (relief ? renderer == nullptr : mode != TDisplayMode::Plane)) return;
  TFractal& view = form_.view();
  const std::int32_t n = std::min(relief ? renderer->GetColorCount() : view.GetColorCount(), 256);
  const TPalette256& record = relief ? renderer->GetLogPalette() : view.GetLogPalette();
  if (n < 1) return;
  std::int32_t position = session_.CyclePosition.load();
  if (speed > 0) {
    if (--position < 0) position = n - 1;
  } else {
    if (++position >= n) position = 0;
  }
  session_.CyclePosition.store(position);
  // Rotated relative to the record's colours, which stay as they are.
  platform::ColorTable table = CreatePalette(record).value_or(platform::ColorTable{});
  const platform::ColorTable original = table;
  for (std::int32_t i = 0; i < n; ++i) table[static_cast<std::size_t>(i)] = original[static_cast<std::size_t>((i + position) % n)];
  if (relief) {
    form_.display3D().ShowCycledColours(table);
    return;
  }
  platform::PaintBoxWidget& widget = form_.animPaintBox();
  platform::PaintBox& box = widget.paintBox();
  ShownPalette = table;
  if (view.GetState() < fsCalculated) return;
  box.realizePalette(table);
  if (const platform::Bitmap* bitmap = view.GetBitmap(); bitmap != nullptr && bitmap->bitsPerPixel() == 8)
    box.stretchBitmap({0, 0, widget.width(), widget.height()}, *bitmap);
  widget.update();
}

}  // namespace qv32
