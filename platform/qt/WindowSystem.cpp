#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace qv32::platform {

WindowPlacement windowPlacementOf(QStringView platformName) {
  // "wayland", and "wayland-egl" and the like for the same protocol on other buffers.
  return platformName.startsWith(u"wayland") ? WindowPlacement::ByCompositor : WindowPlacement::ByProgram;
}

WindowPlacement windowPlacement() { return windowPlacementOf(QGuiApplication::platformName()); }

QWidget* windowInUse() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowType() == Qt::Window) return window;
  }
  return nullptr;
}

void showOverScreen(QWidget& window, QScreen& screen, WindowPlacement placement) {
  // Qt gives a window the screen its place lies on. A compositor ignores the place, but puts a
  // full-screen window on the output of that screen.
  window.setScreen(&screen);
  window.move(screen.geometry().topLeft());
  if (placement == WindowPlacement::ByCompositor) {
    window.showFullScreen();
  } else {
    window.show();
  }
}

MaximiseCommand::MaximiseCommand(QWidget& window, WindowPlacement placement, std::function<void()> onMaximise)
    : QObject(&window), window_(window), placement_(placement), onMaximise_(std::move(onMaximise)) {
  window_.installEventFilter(this);
  watchWindowHandle();
}

void MaximiseCommand::watchWindowHandle() {
  QWindow* handle = window_.windowHandle();
  if (placement_ != WindowPlacement::ByCompositor || handle == nullptr || handle == handle_) return;
  handle_ = handle;
  handle_->installEventFilter(this);
  connect(handle_, &QWindow::windowStateChanged, this, &MaximiseCommand::stateAskedFor);
}

bool MaximiseCommand::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    // The widget gets its QWindow when it is first shown.
    if (event->type() == QEvent::Show) watchWindowHandle();
    if (event->type() == QEvent::WindowStateChange && placement_ == WindowPlacement::ByProgram &&
        window_.windowState().testFlag(Qt::WindowMaximized) && fixedInSize()) {
      window_.setWindowState(window_.windowState() & ~Qt::WindowMaximized);
      if (onMaximise_) onMaximise_();
    }
  } else if (watched == handle_ && event->type() == QEvent::WindowStateChange) {
    // A QWindow hears of a state by event only from the window system: the program's own
    // requests reach it as windowStateChanged alone.
    compositorReported(handle_->windowStates());
  }
  return QObject::eventFilter(watched, event);
}

void MaximiseCommand::stateAskedFor(Qt::WindowState state) {
  // The compositor's answer comes later and is applied as it comes: the window must be free to
  // take its size by then. A request withdrawn before it was granted leaves the window fixed.
  if (state == Qt::WindowMaximized) {
    if (fixedInSize()) freeSize();
  } else if (!givenBack_) {
    fixSize();
  }
}

void MaximiseCommand::compositorReported(Qt::WindowStates states) {
  // Each answer once the report is through: the size the compositor configured with it reaches
  // the widget after the state.
  if (states.testFlag(Qt::WindowMaximized)) {
    if (!fixedInSize()) return;
    givenBack_ = true;
    // By the time the answer runs the widget counts the state as its own and has taken the
    // compositor's size, which it shows on its next paint.
    afterReport([this] { window_.setWindowState(window_.windowState() & ~Qt::WindowMaximized); });
  } else if (givenBack_) {
    // The window's state signal follows this report and fixes the size again (stateAskedFor).
    givenBack_ = false;
    afterReport([this] {
      if (onMaximise_) onMaximise_();
    });
  }
}

void MaximiseCommand::afterReport(const std::function<void()>& answer) {
  QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection);
}

void MaximiseCommand::freeSize() {
  if (freed_) return;
  freed_ = true;
  fixedMinimum_ = window_.minimumSize();
  fixedMaximum_ = window_.maximumSize();
  window_.setMinimumSize(0, 0);
  window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool MaximiseCommand::fixedInSize() const { return freed_ || window_.minimumSize() == window_.maximumSize(); }

void MaximiseCommand::fixSize() {
  if (!freed_) return;
  freed_ = false;
  window_.setMinimumSize(fixedMinimum_);
  window_.setMaximumSize(fixedMaximum_);
}

MaximiseAnswers::MaximiseAnswers(WindowPlacement placement, QObject* parent)
    : QObject(parent), placement_(placement) {
  if (placement_ == WindowPlacement::ByCompositor) QCoreApplication::instance()->installEventFilter(this);
}

bool MaximiseAnswers::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // Menus, tool tips and the like have no title bar and never take a state.
  const Qt::WindowType type = widget->windowType();
  if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog)) return false;
  if (widget->findChild<MaximiseCommand*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
    new MaximiseCommand(*widget, placement_);
  return false;
}

}  // namespace qv32::platform
