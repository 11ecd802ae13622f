/*
 * Application object that turns any exception escaping an event handler into an error message and
 * a requested program end.
 */
#include "mainwin/QV32Application.h"

#include "mainwin/MainMessages.h"
#include "mainwin/QV32Main.h"
#include "platform/Messages.h"
#include "platform/qt/WindowSystem.h"

namespace qv32 {

QV32Application::QV32Application(int& argc, char** argv) : QApplication(argc, argv) {
  new platform::MaximiseAnswers(platform::windowPlacement(), this);
}

bool QV32Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Kept so the exit status becomes 1 even when the loop returns 0; returning true reports the
    // event as handled.
    failed_ = true;
    platform::ShowErrorMessage(kUndetectableErrorText);
    RequestProgramEnd(1);
    return true;
  }
}

}  // namespace qv32
