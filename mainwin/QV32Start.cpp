#include "mainwin/QV32Start.h"

#include "engine/TypeDefaults.h"
#include "mainwin/QV32Main.h"
#include "numerics/QV32Glob.h"
#include "platform/Display.h"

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

}  // namespace qv32
