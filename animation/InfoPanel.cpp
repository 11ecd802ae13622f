// The information box and the animation timer: a millisecond clock, the box once a second, idle
// seconds while recording, and colour cycling on every tick. The tick runs on the timer's own
// thread and touches only atomics; everything that draws is queued to the window's thread.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QTime>
#include <cmath>
#include <cstdlib>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/ColourCycling.h"
#include "animation/InfoPanel.h"

namespace qv32 {

namespace {

// repaint draws the label at once instead of waiting for the event loop.
void SetLabel(QLabel* label, const QString& text, const QColor& colour) {
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, colour);
  label->setPalette(colours);
  label->setText(text);
  label->repaint();
}

}  // namespace

// The names are padded with trailing spaces. A type not listed gives an empty text.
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

// Each label is parented to the panel, which owns it. The values fill rows 1 to 4 beside their
// captions, and the key hint spans both columns in row 5.
TInfoPanel::TInfoPanel(TAnimForm& form, TAnimSession& session, QFrame* panel, QGridLayout* layout, bool manualTimer)
    : form_(form), session_(session), manualTimer_(manualTimer), InfoPanel(panel) {
  const auto value = [this](const char* name) {
    auto* label = new QLabel(InfoPanel);
    label->setObjectName(name);
    label->setMinimumWidth(120);
    return label;
  };
  layout->addWidget(new QLabel("Iterations:", InfoPanel), 1, 0);
  IterLab = value("IterLab");
  layout->addWidget(IterLab, 1, 1);
  layout->addWidget(new QLabel("Numeric type:", InfoPanel), 2, 0);
  NumTypeLab = value("NumTypeLab");
  layout->addWidget(NumTypeLab, 2, 1);
  layout->addWidget(new QLabel("Frames / sec.:", InfoPanel), 3, 0);
  FramesCntLab = value("FramesCntLab");
  layout->addWidget(FramesCntLab, 3, 1);
  layout->addWidget(new QLabel("Status:", InfoPanel), 4, 0);
  StatusLab = value("StatusLab");
  layout->addWidget(StatusLab, 4, 1);
  InfoLab = new QLabel("SPC: pause, ESC: end", InfoPanel);
  InfoLab->setObjectName("InfoLab");
  QPalette green = InfoLab->palette();
  green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
  InfoLab->setPalette(green);
  layout->addWidget(InfoLab, 5, 0, 1, 2);
}

TInfoPanel::~TInfoPanel() { SetTimer(false); }

// The old timer is destroyed first, which joins its thread, so at most one timer ever ticks. The
// period is 500 - 100 * |speed| milliseconds: speed 0 gives 500 and speed -3 gives 200. With
// manualTimer_ only TimerOn is set and no thread starts.
void TInfoPanel::SetTimer(bool on) {
  Timer.reset();  // joined: no tick runs after this
  TimerOn = false;
  if (!on) return;
  session_.TimerPeriod.store(500 - 100 * std::abs(session_.CyclingSpeed.load()));
  TimerOn = true;
  if (!manualTimer_) Timer.emplace(session_.TimerPeriod.load(), [this] { AnimTimerTick(); });
}

void TInfoPanel::AnimTimerTick() {
  const std::int32_t period = session_.TimerPeriod.load();
  // The milliseconds add up tick by tick. With a period of 300 they reach 1200 on the fourth tick,
  // and that tick does the second's work.
  const std::int32_t ms = session_.MsAccumulator.fetch_add(period) + period;
  if (ms >= 1000) {
    const std::int32_t frames = session_.FrameCount.load();
    const QString clock = QTime::currentTime().toString("hh:mm:ss");
    QMetaObject::invokeMethod(this, [this, clock, frames] { ApplyInfo(clock, frames); }, Qt::QueuedConnection);
    // The frames of the overshoot beyond the second stay counted for the next one.
    const double share = 1000.0 / ms * frames;
    session_.MsAccumulator.fetch_sub(1000);
    session_.FrameCount.fetch_sub(static_cast<std::int32_t>(std::nearbyint(share)));
    // Idle seconds are only counted while recording and idle. They show as the status with the
    // frames left after the subtraction.
    if (session_.IdleFlag.load() && session_.Recording.load()) {
      const std::int32_t idle = session_.IdleSeconds.fetch_add(1) + 1;
      const QString text = QString("Idle %1 sec").arg(idle);
      // This refresh comes after the second's frames were taken off: it shows what is left.
      const std::int32_t left = session_.FrameCount.load();
      QMetaObject::invokeMethod(this, [this, text, left] { ApplyInfo(text, left); }, Qt::QueuedConnection);
    }
    // Seconds counts every elapsed second, idle or not.
    session_.Seconds.fetch_add(1);
  }
  // Colour cycling runs on every tick, not once a second, and the palette is rotated on the
  // window's thread.
  if (session_.CyclingSpeed.load() != 0)
    QMetaObject::invokeMethod(this, [this] { form_.colourCycling().RotateShownPalette(); }, Qt::QueuedConnection);
}

// Labels keep the panel's own text colour. The iterations are shown as their absolute value.
void TInfoPanel::ApplyInfo(const QString& status, std::int32_t frames) {
  const QColor text = InfoPanel->palette().color(QPalette::WindowText);
  SetLabel(IterLab, QString::number(std::abs(form_.view().GetIterations())) + "   ", text);
  SetLabel(NumTypeLab, QString::fromStdString(NumericTypeLabel(form_.view().GetNumericType())), text);
  SetLabel(FramesCntLab, QString::number(frames) + "   ", text);
  SetLabel(StatusLab, status + QString(5, ' '), text);
}

void TInfoPanel::ShowInfo(const QString& statusText) { ApplyInfo(statusText, session_.FrameCount.load()); }

// An empty text writes 20 spaces in the panel's colour, which blanks any earlier red status.
void TInfoPanel::ShowStatus(const QString& text) {
  if (text.isEmpty()) {
    SetLabel(StatusLab, QString(20, ' '), InfoPanel->palette().color(QPalette::WindowText));
  } else {
    SetLabel(StatusLab, text + QString(3, ' '), Qt::red);
  }
}

void TInfoPanel::SetStatusText(const QString& text) { StatusLab->setText(text); }

}  // namespace qv32
