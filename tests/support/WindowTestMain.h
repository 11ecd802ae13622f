#pragma once
// The main of the window tests: headless, one application object of type App for the whole run,
// a home of their own, and the numerics and the engine started as the program starts them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "engine/TypeDefaults.h"
#include "numerics/QV32Glob.h"

namespace qv32::testing {

template <typename App>
int RunWindowTests(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  App app(argc, argv);
  // The windows keep settings and make folders in the user's home: the tests get a home of their own.
  const QTemporaryDir home;
  ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
  QV32GlobInitialize();
  FractalEngineInitialize();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QV32GlobFinalize();
  return result;
}

}  // namespace qv32::testing
