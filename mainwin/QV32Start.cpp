#include "mainwin/QV32Start.h"

#include <QApplication>

#include "engine/TypeDefaults.h"
#include "mainwin/MainMessages.h"
#include "mainwin/QV32Main.h"
#include "numerics/QV32Glob.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/qt/EndSignalNotifier.h"

namespace qv32 {

namespace {

// Hands the end signals to the window's close request while the window lives.
class ClosedBySignals {
 public:
  ClosedBySignals(platform::EndSignalNotifier* notifier, TMainForm& form) : notifier_(notifier) {
    if (notifier_ != nullptr) notifier_->setHandler([&form](int) { form.close(); });
  }
  ~ClosedBySignals() {
    if (notifier_ != nullptr) notifier_->setHandler({});
  }
  ClosedBySignals(const ClosedBySignals&) = delete;
  ClosedBySignals& operator=(const ClosedBySignals&) = delete;

 private:
  platform::EndSignalNotifier* notifier_;
};

}  // namespace

StartedModules::StartedModules()
    : gifLibrary_(pictureFormats_, clipboard_, platform::displayBitsPerPixel()) {}

std::unique_ptr<StartedModules> StartModules() {
  QV32GlobInitialize();
  FractalEngineInitialize();
  auto started = std::make_unique<StartedModules>();
  QV32MainInitialization();
  return started;
}

int RunMainWindow(MainFormHost host, platform::EndSignalNotifier* endSignals) {
  int status = 0;
  try {
    if (!ProgramEndRequested()) {
      TMainForm form(std::move(host));
      // Declared after the form, so it lets go of the form before the form is destroyed.
      const ClosedBySignals closedBySignals(endSignals, form);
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
