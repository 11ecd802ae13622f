#include "mainwin/QV32Start.h"

#include <QApplication>

#include "engine/TypeDefaults.h"
#include "mainwin/MainMessages.h"
#include "mainwin/QV32Main.h"
#include "numerics/QV32Glob.h"
#include "platform/Display.h"
#include "platform/Messages.h"

namespace qv32 {

StartedModules::StartedModules()
    : gifLibrary_(pictureFormats_, clipboard_, platform::displayBitsPerPixel()) {}

std::unique_ptr<StartedModules> StartModules() {
  QV32GlobInitialize();
  FractalEngineInitialize();
  auto started = std::make_unique<StartedModules>();
  QV32MainInitialization();
  return started;
}

int RunMainWindow(MainFormHost host) {
  int status = 0;
  try {
    if (!ProgramEndRequested()) {
      TMainForm form(std::move(host));
      // quit() before exec() would be lost: a request made during creation is tested here.
      if (!ProgramEndRequested()) {
        form.show();
        status = QApplication::exec();
      }
    }
  } catch (...) {
    platform::ShowErrorMessage(kUndetectableErrorText);
    RequestProgramEnd(1);
  }
  return ProgramEndRequested() ? ProgramExitStatus() : status;
}

}  // namespace qv32
