// Renders the program's icon with its own engine at build time: the start image of the main
// window, calculated off screen and written as a PNG.
#include <QImage>
#include <cstdio>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "numerics/Globals.h"
#include "numerics/QV32Glob.h"
#include "platform/MemoryPaintBox.h"

namespace {

constexpr std::int32_t kIconSize = 128;
constexpr std::int32_t kTrueColour = 4;  // bytes per pixel of the picture the engine paints

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <icon.png>\n", argv[0]);
    return 2;
  }
  qv32::ScreenColorMode = kTrueColour;
  qv32::QV32GlobInitialize();
  qv32::FractalEngineInitialize();
  qv32::platform::MemoryPaintBox box(kIconSize, kIconSize);
  int status = 1;
  {
    qv32::TFractal fractal(&box);
    if (fractal.SetSize(kIconSize, kIconSize) && fractal.Calculate() && fractal.Display()) {
      QImage icon(kIconSize, kIconSize, QImage::Format_RGB32);
      for (std::int32_t y = 0; y < kIconSize; ++y)
        for (std::int32_t x = 0; x < kIconSize; ++x) icon.setPixel(x, y, 0xFF000000u | box.pixel(x, y));
      if (icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) status = 0;
    }
  }
  qv32::QV32GlobFinalize();
  if (status != 0) std::fprintf(stderr, "%s: the icon could not be made\n", argv[0]);
  return status;
}
