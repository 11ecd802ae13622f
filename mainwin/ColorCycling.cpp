// Colour cycling in palette mode: only the displayed colours turn, the picture's palette indexes
// stay, so nothing is recalculated and the pixel buffer is never copied.
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "mainwin/PaletteFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

void PaletteFeature::CycleBtnClick() {
  // Outside palette mode the picture holds colours, not indexes: there is nothing to turn.
  if (!Cycling && ScreenColorMode != 1) return;
  Cycling = !Cycling;
  if (Cycling) {
    CyclePaletteRecord = form_.mainFractal().GetLogPalette();
    CyclePalette = CreatePalette(CyclePaletteRecord);
    CycleBtn->setText(QStringLiteral("Stop"));
    CycleDirSpeedTBChange();
    PalTimer->start();
    return;
  }
  // The Stop button keeps the colours as far as they have turned.
  form_.mainFractal().SetPalette(-1, &CyclePaletteRecord);
  ColorsPBPaint();
  form_.MainPBPaint();
  form_.views().SyncViews(kSyncClearBoxes | kSyncPalette);
  CycleBtn->setText(QStringLiteral("Cycle"));
  PalTimer->stop();
}

void PaletteFeature::SetCycling(bool on) {
  Cycling = on;
  if (PalTimer != nullptr) {
    if (on) {
      PalTimer->start();
    } else {
      PalTimer->stop();
    }
  }
  if (CycleBtn != nullptr) CycleBtn->setText(on ? QStringLiteral("Stop") : QStringLiteral("Cycle"));
}

void PaletteFeature::CycleDirSpeedTBChange() {
  // Both ends of the bar are fastest, the middle slowest; the halves turn opposite ways.
  const int position = CycleDirSpeedTB->value();
  CycleDirection = position <= 5;
  PalTimer->setInterval(25 * (CycleDirection ? position : 11 - position));
}

void PaletteFeature::PalTimerTimer() {
  // A calculation ends the cycling by its flag alone; the timer follows at its next tick.
  if (!Cycling || !form_.hasFractals()) {
    PalTimer->stop();
    return;
  }
  const std::int32_t count = form_.mainFractal().GetColorCount();
  if (count < 1 || count > 256) return;
  RotatePalette(CyclePaletteRecord, count, CycleDirection);
  platform::PaintBox& box = form_.mainPaintBox().paintBox();
  ReplacePalette(&box, CyclePalette, &CyclePaletteRecord);
  if (const platform::Bitmap* picture = form_.mainFractal().GetBitmap(); picture != nullptr && picture->bitsPerPixel() == 8)
    box.drawBitmap(0, 0, *picture);
  form_.mainPaintBox().update();
}

}  // namespace qv32
