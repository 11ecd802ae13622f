// The program's entry: the modules start in their fixed order, then the main window runs the
// event loop until the user ends the program.
#include <QApplication>
#include <utility>

#include "animation/AnimationEntry.h"
#include "mainwin/MainMessages.h"
#include "mainwin/QV32Application.h"
#include "mainwin/QV32Start.h"
#include "numerics/QV32Glob.h"
#include "platform/Messages.h"
#include "platform/qt/QtMessageSink.h"

namespace {

int run(int argc, char** argv) {
  qv32::QV32Application app(argc, argv);
  QApplication::setApplicationName("QV32");
  const qv32::platform::ScopedQtMessages messages;
  const auto modules = qv32::StartModules();

  qv32::MainFormHost host;
  host.animationWindow = qv32::AnimationWindowEntry();
  int status = qv32::RunMainWindow(std::move(host));
  if (app.failed() && status == 0) status = 1;
  qv32::QV32GlobFinalize();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (...) {
    // Past the application's end no window can show it: the default sink writes to standard error.
    qv32::platform::setMessageSink(nullptr);
    qv32::platform::ShowErrorMessage(qv32::kUndetectableErrorText);
    return 1;
  }
}
