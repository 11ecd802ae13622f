#pragma once
// A main window made for a test: fixed display depth and screen, a recording message sink (no
// box ever blocks) and an environment store that counts its calls.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/SearchFeature.h"
#include "mainwin/ThreeDFeature.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/ZoomFeature.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "tests/support/BufferPicture.h"
#include "tests/support/FindNamed.h"
#include "tests/support/QtPrinters.h"

namespace qv32::testing {

struct CountingEnvironment final : EnvironmentStore {
  int loads = 0;
  int saves = 0;
  void load(TMainForm&) override { ++loads; }
  void save(TMainForm&) override { ++saves; }
};

class MainFormTest : public ::testing::Test {
 public:
  void SetUp() override { ResetProgramEndRequest(); }
  void TearDown() override {
    form_.reset();
    ResetProgramEndRequest();
  }

  TMainForm& create(std::int32_t bitsPerPixel = 32, QSize screen = QSize(800, 600), std::int32_t forcedMode = 0) {
    bitsPerPixel_ = bitsPerPixel;
    screen_ = screen;
    MainFormHost host;
    // Read at each call, so a test can change the display or the screen of a running window.
    host.displayBitsPerPixel = [this] { return bitsPerPixel_; };
    host.screenSize = [this] { return screen_; };
    host.forcedSizeMode = forcedMode;
    host.environment = &environment_;
    host.windowPlacement = placement_;
    form_ = std::make_unique<TMainForm>(host);
    return *form_;
  }

  template <typename T>
  T* find(const char* name) {
    return FindNamed<T>(*form_, name);
  }

  // Replaces a field's text as a user would: select all, type.
  void type(const char* field, const QString& text) {
    QLineEdit* edit = find<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  void clickCalculate() { QTest::mouseClick(find<QWidget>("CalcBtn"), Qt::LeftButton); }

  QImage mainPicture() { return form_->mainPaintBox().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::int32_t bitsPerPixel_ = 32;
  QSize screen_;
  std::optional<platform::WindowPlacement> placement_;  // none: the running platform's
  platform::ScopedMessageRecorder recorder_;
  CountingEnvironment environment_;
  std::unique_ptr<TMainForm> form_;
};

// The worker threads of the fractals that follow the thread choice: the main fractal, then the
// preview, search, Julia and 3D views.
inline std::vector<std::int32_t> calculatingThreadCounts(TMainForm& form) {
  using View = ViewsFeature::ViewFractal;
  std::vector<std::int32_t> counts{form.mainFractal().ThreadCount};
  for (const View which : {View::Preview, View::Search, View::Julia, View::ThreeDSource})
    counts.push_back(form.views().viewFractal(which).ThreadCount);
  return counts;
}

}  // namespace qv32::testing
