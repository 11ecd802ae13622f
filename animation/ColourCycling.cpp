// Colour cycling of the picture in palette mode: the navigator's trackbar sets the speed, and
// every tick of the animation timer rotates the shown colours by one place. The record's own
// colours stay as they are.
#include <QSlider>
#include <algorithm>

#include "animation/Animation.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/Bitmap.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

void TAnimForm::RotateShownPalette() {
  const std::int32_t speed = CyclingSpeed.load();
  // The relief modes cycle the renderer's colours, the plane those of the view.
  const bool relief = DisplayMode == 2 || DisplayMode == 3;
  if (speed == 0 || !View || (relief ? !Transform : DisplayMode != 1)) return;
  const std::int32_t n = std::min(relief ? Transform->GetColorCount() : View->GetColorCount(), 256);
  const TPalette256& record = relief ? Transform->GetLogPalette() : View->GetLogPalette();
  if (n < 1) return;
  std::int32_t position = CyclePosition.load();
  if (speed > 0) {
    if (--position < 0) position = n - 1;
  } else {
    if (++position >= n) position = 0;
  }
  CyclePosition.store(position);
  // Rotated relative to the record's colours, which stay as they are.
  platform::ColorTable table = CreatePalette(record).value_or(platform::ColorTable{});
  const platform::ColorTable original = table;
  for (std::int32_t i = 0; i < n; ++i) table[static_cast<std::size_t>(i)] = original[static_cast<std::size_t>((i + position) % n)];
  platform::PaintBox& box = AnimPB->paintBox();
  if (relief) {
    HPalette3D = table;
    Bitmap3D->colorTable() = table;
    box.realizePalette(table);
    if (Bitmap3D->bitsPerPixel() == 8 && Bitmap3D->width() > 1)
      box.stretchBitmap({0, 0, AnimPB->width(), AnimPB->height()}, *Bitmap3D);
    AnimPB->update();
    return;
  }
  ShownPalette = table;
  if (View->GetState() < fsCalculated) return;
  box.realizePalette(table);
  if (const platform::Bitmap* bitmap = View->GetBitmap(); bitmap != nullptr && bitmap->bitsPerPixel() == 8)
    box.stretchBitmap({0, 0, AnimPB->width(), AnimPB->height()}, *bitmap);
  AnimPB->update();
}

}  // namespace qv32
