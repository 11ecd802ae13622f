#include "platform/qt/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv32::platform {

QSize primaryScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->size() : QSize();
}

}  // namespace qv32::platform
