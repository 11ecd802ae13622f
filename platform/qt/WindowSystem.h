#pragma once
// What the window system leaves to the program about its top-level windows. Under X11 the
// program places and sizes them itself. A Wayland compositor decides where every window lies,
// ignores the place a program asks for, and ends a client that answers a maximised or
// full-screen state with a size other than the one the compositor configured.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringView>
#include <functional>

class QScreen;
class QWidget;
class QWindow;

namespace qv32::platform {

enum class WindowPlacement {
  ByProgram,     // X11, and the headless platforms
  ByCompositor,  // Wayland
};

// The placement of a Qt platform plugin, by the plugin's name ("xcb", "wayland", "wayland-egl").
[[nodiscard]] WindowPlacement windowPlacementOf(QStringView platformName);
// The placement of the platform the application runs on.
[[nodiscard]] WindowPlacement windowPlacement();

// The window the user works in now: the top modal window, else the active one, else the
// program's visible main window (a compositor gives the focus only to a seat's windows); null
// while none is shown. A box or dialog belongs to it, and a new window opens on its screen.
[[nodiscard]] QWidget* windowInUse();

// Shows a window over the whole of `screen`; its size is already the screen's. A compositor takes
// no place from the program: there only the full-screen state on that screen puts the window
// over it, above the desktop's panels.
void showOverScreen(QWidget& window, QScreen& screen, WindowPlacement placement);

// Turns the maximise command of a fixed-size window into `onMaximise`, which gives the window
// the next of its own sizes, or into nothing when `onMaximise` is empty; the window never stays
// maximised. A window not fixed in size when the maximise comes is maximised as asked. Where the
// program places its windows the state is dropped and `onMaximise` runs at once. A compositor
// answers a maximise with the size it chose, ends a client that shows another size in that
// state, and takes the state back only from a window that has shown it. There the window is
// freed of its fixed size while the maximise is asked for, shows the compositor's size, gives the
// state back, and is fixed again once the compositor reports it no longer maximised; only then
// does `onMaximise` run.
class MaximiseCommand final : public QObject {
  Q_OBJECT

 public:
  MaximiseCommand(QWidget& window, WindowPlacement placement, std::function<void()> onMaximise = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where the compositor speaks: its reports reach the window's QWindow, not always the widget.
  void watchWindowHandle();
  // The window's state as asked for: by the program, the window's title bar, or the compositor.
  void stateAskedFor(Qt::WindowState state);
  void compositorReported(Qt::WindowStates states);
  void afterReport(const std::function<void()>& answer);
  void freeSize();
  void fixSize();
  // Whether this maximise is the command's to answer.
  [[nodiscard]] bool fixedInSize() const;

  QWidget& window_;
  const WindowPlacement placement_;
  const std::function<void()> onMaximise_;
  QPointer<QWindow> handle_;
  bool freed_ = false;      // the fixed size is lifted: the compositor's size can be taken
  QSize fixedMinimum_;
  QSize fixedMaximum_;
  bool givenBack_ = false;  // the state was given back; the compositor has not yet confirmed it
};

// Where a compositor places the windows, gives every top-level window of the application a
// MaximiseCommand that keeps its size, once it is first shown, unless it has one of its own. The
// title bars a Wayland client draws itself offer maximise whatever the window's hints say, and a
// compositor may maximise any window on its own; a fixed-size window that showed its own size in
// that state would end the program. Where the program places its windows the window manager
// honours a fixed size, and nothing is added.
class MaximiseAnswers final : public QObject {
  Q_OBJECT

 public:
  // Watches the application's windows from now on.
  MaximiseAnswers(WindowPlacement placement, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const WindowPlacement placement_;
};

}  // namespace qv32::platform
