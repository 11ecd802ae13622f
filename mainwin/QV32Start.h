#pragma once
// The start of the program's modules, in the order their users need them.
#include <memory>

#include "gif/GifClipboard.h"
#include "mainwin/QV32Main.h"
#include "platform/qt/QtClipboard.h"

namespace qv32 {

namespace platform {
class EndSignalNotifier;
}

// What the started modules hold until the program ends. The GIF library registers its file
// type and clipboard format on construction and withdraws them on destruction.
class StartedModules {
 public:
  StartedModules();
  StartedModules(const StartedModules&) = delete;
  StartedModules& operator=(const StartedModules&) = delete;

  [[nodiscard]] const gif::TPictureFormats& pictureFormats() const { return pictureFormats_; }
  [[nodiscard]] const gif::TGifLibrary& gifLibrary() const { return gifLibrary_; }

 private:
  gif::TPictureFormats pictureFormats_;
  platform::QtClipboard clipboard_;
  gif::TGifLibrary gifLibrary_;
};

// Starts the numerics, the engine, the GIF library and the main window's module; the GIF
// library is up before the main window's module starts. Needs the application object.
std::unique_ptr<StartedModules> StartModules();

// Creates the main window and runs the event loop until the program ends; the exit status. An
// exception escaping the window's creation is shown as the undetectable error and ends the
// program with a failure, while the application still exists to show it. Each of `endSignals`
// closes the window as its close request does, also one that came before the window was made;
// one that comes while the window is destroyed, writing the settings, is only remembered.
int RunMainWindow(MainFormHost host = {}, platform::EndSignalNotifier* endSignals = nullptr);

}  // namespace qv32
