// The animation timer: a millisecond clock, the information box once a second, idle seconds
// while recording, and colour cycling on every tick. The tick runs on the timer's own thread
// and touches only atomics; everything that draws is queued to the window's thread.
#include <QLabel>
#include <QMetaObject>
#include <QSlider>
#include <QTime>
#include <cmath>
#include <cstdlib>

#include "animation/Animation.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/Bitmap.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

void SetLabel(QLabel* label, const QString& text, const QColor& colour) {
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, colour);
  label->setPalette(colours);
  label->setText(text);
  label->repaint();
}

}  // namespace

std::string NumericTypeLabel(TNumericType type) {
  switch (type) {
    case ntSingle:
      return "Single   ";
    case ntDouble:
      return "Double   ";
    case ntExtended:
      return "Extended";
    default:
      return "";
  }
}

void TAnimForm::SetTimer(bool on) {
  Timer.reset();  // joined: no tick runs after this
  TimerOn = false;
  if (!on) return;
  TimerPeriod.store(500 - 100 * std::abs(CyclingSpeed.load()));
  TimerOn = true;
  if (!host_.manualTimer) Timer.emplace(TimerPeriod.load(), [this] { AnimTimerTick(); });
}

void TAnimForm::AnimTimerTick() {
  const std::int32_t ms = MsAccumulator.fetch_add(TimerPeriod.load()) + TimerPeriod.load();
  if (ms >= 1000) {
    const std::int32_t frames = FrameCount.load();
    const QString clock = QTime::currentTime().toString("hh:mm:ss");
    QMetaObject::invokeMethod(this, [this, clock, frames] { ApplyInfo(clock, frames); }, Qt::QueuedConnection);
    // The frames of the overshoot beyond the second stay counted for the next one.
    const double share = 1000.0 / ms * frames;
    MsAccumulator.fetch_sub(1000);
    FrameCount.fetch_sub(static_cast<std::int32_t>(std::nearbyint(share)));
    if (IdleFlag.load() && Recording.load()) {
      const std::int32_t idle = IdleSeconds.fetch_add(1) + 1;
      const QString text = QString("Idle %1 sec").arg(idle);
      // This refresh comes after the second's frames were taken off: it shows what is left.
      const std::int32_t left = FrameCount.load();
      QMetaObject::invokeMethod(this, [this, text, left] { ApplyInfo(text, left); }, Qt::QueuedConnection);
    }
    Seconds.fetch_add(1);
  }
  if (CyclingSpeed.load() != 0) QMetaObject::invokeMethod(this, [this] { RotateShownPalette(); }, Qt::QueuedConnection);
}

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

void TAnimForm::ApplyInfo(const QString& status, std::int32_t frames) {
  SetLabel(IterLab, QString::number(std::abs(View->GetIterations())) + "   ", InfoPanel->palette().color(QPalette::WindowText));
  SetLabel(NumTypeLab, QString::fromStdString(NumericTypeLabel(View->GetNumericType())),
           InfoPanel->palette().color(QPalette::WindowText));
  SetLabel(FramesCntLab, QString::number(frames) + "   ", InfoPanel->palette().color(QPalette::WindowText));
  SetLabel(StatusLab, status + QString(5, ' '), InfoPanel->palette().color(QPalette::WindowText));
}

void TAnimForm::ShowInfo(const QString& statusText) { ApplyInfo(statusText, FrameCount.load()); }

void TAnimForm::ShowStatus(const QString& text) {
  if (text.isEmpty()) {
    SetLabel(StatusLab, QString(20, ' '), InfoPanel->palette().color(QPalette::WindowText));
  } else {
    SetLabel(StatusLab, text + QString(3, ' '), Qt::red);
  }
}

void TAnimForm::CyclingTBChange() {
  CyclingSpeed.store(0);
  if (ScreenColorMode != 1) return;
  const std::int32_t position = CyclingTB->value();
  // Stopping is a change of speed too: a replay must stop cycling where the recording did.
  RecordSpecial(stCycling, static_cast<std::uint8_t>(position));
  if (position == 0) return;
  CyclingSpeed.store(position);
  CyclePosition.store(0);
  SetTimer(true);
}

}  // namespace qv32
