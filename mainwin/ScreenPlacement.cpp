#include "mainwin/ScreenPlacement.h"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace qv32 {

ScreenPlacement::ScreenPlacement(QWidget& window, std::function<QSize()> screen, std::function<QSize()> frame)
    : QObject(&window), window_(window), screen_(std::move(screen)), frame_(std::move(frame)) {
  if (!frame_) frame_ = [&window] { return window.frameGeometry().size() - window.size(); };
  window_.installEventFilter(this);
}

void ScreenPlacement::place(const SizeModeSpec& spec) {
  spec_ = &spec;
  const QSize screen = screen_();
  placedFrame_ = frame_();
  const LayoutRect rect =
      centredWindow(spec, screen.width(), screen.height(), {placedFrame_.width(), placedFrame_.height()});
  window_.setFixedSize(rect.width, rect.height);
  window_.move(rect.left, rect.top);
}

bool ScreenPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && spec_ != nullptr) {
    // A show the program made places the window with the frame known then; a restore by the
    // user is spontaneous and keeps the window where it was.
    const bool shownByProgram = event->type() == QEvent::Show && !event->spontaneous();
    // The window manager reports a new frame with the move of the window it has taken in.
    const bool frameChanged = event->type() == QEvent::Move && frame_() != placedFrame_;
    if (shownByProgram || frameChanged) place(*spec_);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qv32
