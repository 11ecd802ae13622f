#pragma once
// The screens the program runs on.
#include <QSize>

class QScreen;

namespace qv32::platform {

// The primary screen's full size in pixels (not its work area); an empty size before a
// QGuiApplication exists.
QSize primaryScreenSize();

// The screen that holds the window the user works in (platform::windowInUse), else the primary
// one; null before a QGuiApplication exists.
QScreen* screenInUse();

}  // namespace qv32::platform
