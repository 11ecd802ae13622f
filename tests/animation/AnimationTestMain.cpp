// The animation window's tests run headless with one QApplication and the numerics and the
// engine started as the program starts them.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "engine/TypeDefaults.h"
#include "numerics/QV32Glob.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  qv32::QV32GlobInitialize();
  qv32::FractalEngineInitialize();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  qv32::QV32GlobFinalize();
  return result;
}
