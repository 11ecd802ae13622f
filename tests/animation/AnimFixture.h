#pragma once
// An animation window made for a test: a fixed screen, true colour unless the test asks for
// palette mode, a recording message sink, a scripted input pump and no timer thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "animation/Animation.h"
#include "animation/ColourCycling.h"
#include "animation/Composer.h"
#include "animation/DisplayModes.h"
#include "animation/FrameSteps.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/Player.h"
#include "animation/Recorder.h"
#include "animation/Scout.h"
#include "animation/InstructionEditor.h"
#include "animation/TextPages.h"
#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "numerics/Globals.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "tests/support/AreaOf.h"
#include "tests/support/FindNamed.h"

namespace qv32::testing {

// A fractal record over a window given by its edges, in the numeric type asked for, with a
// fixed iteration count so that a smaller image cannot choose other iterations.
class RecordMaker {
 public:
  RecordMaker() : source_(TFractalKind::OffScreen) {}

  TFracParams make(long double xl, long double xr, long double yt, long double yb, std::int32_t width,
                   std::int32_t height, TNumericType type = ntSingle, std::int32_t iterations = 64) {
    source_.SetPrecisionMode(1);
    // The view's pixels are the screen's: the record asks for them.
    if (source_.GetColorMode() != ScreenColorMode) source_.SetColorMode(ScreenColorMode);
    if (source_.GetNumericType() != type) source_.SetNumericType(type);
    source_.SetSizeNoCheck(TSize{width, height});
    TFracArea area;
    source_.FloatToNumber(area.XL, xl);
    source_.FloatToNumber(area.XR, xr);
    source_.FloatToNumber(area.YT, yt);
    source_.FloatToNumber(area.YB, yb);
    source_.SetArea(area);
    source_.SetIterations(iterations);
    TFracParams record;
    source_.GetParams(record);
    return record;
  }

 private:
  TFractal source_;  // the records point at its palette
};

// The pixels a fresh fractal calculates for a record.
inline std::vector<std::uint8_t> Calculated(const TFracParams& record) {
  TFractal f(TFractalKind::OffScreen);
  f.SetParams(record);
  f.Calculate();
  return {f.GetBuffer(), f.GetBuffer() + f.GetBufferSize()};
}

inline std::vector<std::uint8_t> Pixels(const TFractal& f) { return {f.GetBuffer(), f.GetBuffer() + f.GetBufferSize()}; }


class AnimFormTest : public ::testing::Test {
 public:
  void SetUp() override {
    savedColorMode_ = ScreenColorMode;
    savedFlags_ = OptionFlags;
    ScreenColorMode = 4;
  }
  void TearDown() override {
    form_.reset();
    ScreenColorMode = savedColorMode_;
    OptionFlags = savedFlags_;
  }

  // `input` replaces the scripted pump as the window's input.
  TAnimForm& create(std::int32_t colorMode = 4, platform::InputPump* input = nullptr) {
    ScreenColorMode = colorMode;
    AnimFormHost host;
    host.screenSize = [] { return QSize(800, 600); };
    host.input = input != nullptr ? input : &pump_;
    host.manualTimer = true;
    host.windowPlacement = placement_;
    form_ = std::make_unique<TAnimForm>(host);
    return *form_;
  }

  template <typename T>
  T* find(const char* name) {
    return FindNamed<T>(*form_, name);
  }

  std::optional<platform::WindowPlacement> placement_;  // none: the running platform's
  std::int32_t savedColorMode_ = 4;
  std::uint8_t savedFlags_ = 0;
  platform::ScopedMessageRecorder recorder_;
  platform::ScriptedInputPump pump_;
  RecordMaker records_;
  std::unique_ptr<TAnimForm> form_;
};

}  // namespace qv32::testing
