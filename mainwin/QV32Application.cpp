#include "mainwin/QV32Application.h"

#include "mainwin/MainMessages.h"
#include "mainwin/QV32Main.h"
#include "platform/Messages.h"

namespace qv32 {

bool QV32Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    failed_ = true;
    platform::ShowErrorMessage(kUndetectableErrorText);
    RequestProgramEnd(1);
    return true;
  }
}

}  // namespace qv32
