#pragma once
// Keeps the main window and its frame on the screen. The window's size and place are worked out
// with the frame the window manager draws around it, and that frame is known only once the
// window is shown, often only after the window manager has taken the shown window in: the window
// is placed again whenever the frame differs from the one it was placed with. A window the user
// moved or restored keeps its place.
#include <QObject>
#include <QSize>
#include <functional>

#include "mainwin/WindowLayout.h"

class QWidget;

namespace qv32 {

class ScreenPlacement final : public QObject {
 public:
  // `frame` answers what the frame adds to the window's size; by default what the window system
  // reports.
  ScreenPlacement(QWidget& window, std::function<QSize()> screen, std::function<QSize()> frame = {});

  // Sizes the window for a mode and places its frame on the screen.
  void place(const SizeModeSpec& spec);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<QSize()> screen_;
  std::function<QSize()> frame_;
  const SizeModeSpec* spec_ = nullptr;
  QSize placedFrame_;
};

}  // namespace qv32
