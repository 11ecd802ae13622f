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
#include "platform/SignalPipe.h"
#include "platform/qt/EndSignalNotifier.h"
#include "platform/qt/QtMessageSink.h"

namespace {

// The exit status; `endSignal` the signal that ended the program, 0 for none.
int run(int argc, char** argv, int& endSignal) {
  qv32::QV32Application app(argc, argv);
  QApplication::setApplicationName("QV32");
  const qv32::platform::ScopedQtMessages messages;
  // Lives until the settings are written: a signal during the writing cannot cut it short.
  qv32::platform::EndSignalNotifier endSignals;
  const auto modules = qv32::StartModules();

  qv32::MainFormHost host;
  host.animationWindow = qv32::AnimationWindowEntry();
  int status = qv32::RunMainWindow(std::move(host), &endSignals);
  if (app.failed() && status == 0) status = 1;
  qv32::QV32GlobFinalize();
  endSignal = endSignals.firstSignal();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int endSignal = 0;
  int status = 1;
  try {
    status = run(argc, argv, endSignal);
  } catch (...) {
    // Past the application's end no window can show it: the default sink writes to standard error.
    qv32::platform::setMessageSink(nullptr);
    qv32::platform::ShowErrorMessage(qv32::kUndetectableErrorText);
    return 1;
  }
  // Everything is saved and released: the sender of the signal learns that it ended the program.
  if (endSignal != 0) qv32::platform::EndAsKilledBy(endSignal);
  return status;
}
