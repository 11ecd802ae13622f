// The animation window's tests run headless with one QApplication and the numerics and the
// engine started as the program starts them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "engine/TypeDefaults.h"
#include "numerics/QV32Glob.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The windows keep settings and make folders in the user's home: the tests get a home of their own.
  const QTemporaryDir home;
  ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
  qv32::QV32GlobInitialize();
  qv32::FractalEngineInitialize();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  qv32::QV32GlobFinalize();
  return result;
}
