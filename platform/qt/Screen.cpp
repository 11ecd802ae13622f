/*
 * Answers which screen the program's windows belong to, asking Qt afresh on each call rather than
 * keeping any screen.
 */
#include "platform/qt/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/qt/WindowSystem.h"

namespace qv32::platform {

QSize primaryScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->size() : QSize();
}

QScreen* screenInUse() {
  const QWidget* window = windowInUse();
  return window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
}

}  // namespace qv32::platform
