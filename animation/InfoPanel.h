#pragma once
// The information box and the animation timer behind it: a millisecond clock, the box once a
// second, idle seconds while recording, and a colour cycling step on every tick. The tick runs on
// the timer's own thread and touches only the session's atomics; everything that draws is queued
// to the window's thread.
#include <QObject>
#include <cstdint>
#include <optional>

#include "platform/PeriodicTimer.h"

class QFrame;
class QGridLayout;
class QLabel;
class QString;

namespace qv32 {

class TAnimForm;
struct TAnimSession;

class TInfoPanel final : public QObject {
  Q_OBJECT

 public:
  // Fills `panel` below its caption (row 0 of `layout`). With `manualTimer` no timer thread
  // runs: tests call AnimTimerTick themselves.
  TInfoPanel(TAnimForm& form, TAnimSession& session, QFrame* panel, QGridLayout* layout, bool manualTimer);
  ~TInfoPanel() override;  // the timer thread ends first
  TInfoPanel(const TInfoPanel&) = delete;
  TInfoPanel& operator=(const TInfoPanel&) = delete;

  void SetTimer(bool on);
  // The body of the timer's callback.
  void AnimTimerTick();
  void ShowInfo(const QString& statusText);
  // A status in red; empty clears it.
  void ShowStatus(const QString& text);
  // A status as it is, in the box's own colour.
  void SetStatusText(const QString& text);
  [[nodiscard]] bool timerRunning() const { return TimerOn; }

 private:
  void ApplyInfo(const QString& status, std::int32_t frames);

  TAnimForm& form_;
  TAnimSession& session_;
  const bool manualTimer_;
  bool TimerOn = false;
  QFrame* InfoPanel = nullptr;
  QLabel* IterLab = nullptr;
  QLabel* NumTypeLab = nullptr;
  QLabel* FramesCntLab = nullptr;
  QLabel* StatusLab = nullptr;
  QLabel* InfoLab = nullptr;
  std::optional<platform::PeriodicTimer> Timer;  // last: its thread calls into the above
};

}  // namespace qv32
