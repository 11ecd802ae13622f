#pragma once
// The fixture every engine test starts from: a true-colour display, the default size limits, the
// engine's tables built, and message boxes recorded instead of shown.
#include <gtest/gtest.h>

#include "engine/TypeDefaults.h"
#include "numerics/Globals.h"
#include "platform/Messages.h"

namespace qv32::testing_support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenColorMode = 4;
    MaxResolutionX = 4096;
    MaxResolutionY = 4096;
    FractalEngineInitialize();
  }
  platform::ScopedMessageRecorder messages;
};

}  // namespace qv32::testing_support
