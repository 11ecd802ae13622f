#pragma once
// The size of the screen the program runs on.
#include <QSize>

namespace qv32::platform {

// The primary screen's full size in pixels (not its work area); an empty size before a
// QGuiApplication exists.
QSize primaryScreenSize();

}  // namespace qv32::platform
