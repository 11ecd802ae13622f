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
#include "tests/support/FindNamed.h"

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

// Counts the pixels of a picture that differ from what a fractal's buffer shows in its colour
// mode: palette indexes through the palette, 16-bit words decoded field by field (red bits
// 11-15, green 6-10, blue 0-4), 32-bit words as 0x00RRGGBB.
inline int mismatchesWithBuffer(const QImage& picture, const TFractal& fractal) {
  const std::int32_t width = fractal.GetWidth();
  const std::int32_t height = fractal.GetHeight();
  const std::int32_t mode = fractal.GetColorMode();
  const std::int32_t rowBytes = (width * mode + 3) / 4 * 4;
  const std::uint8_t* buffer = fractal.GetBuffer();
  const TPalette256& palette = fractal.GetLogPalette();
  int mismatches = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = buffer + static_cast<std::ptrdiff_t>(y) * rowBytes;
    for (std::int32_t x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0, tolerance = 0;
      if (mode == 1) {
        const TPaletteEntry& e = palette.entries[row[x]];
        r = e.r, g = e.g, b = e.b;
      } else if (mode == 2) {
        const unsigned w = row[2 * x] | (unsigned(row[2 * x + 1]) << 8);
        r = int((w >> 11) & 31) * 255 / 31, g = int((w >> 6) & 31) * 255 / 31, b = int(w & 31) * 255 / 31;
        tolerance = 8;
      } else {
        b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
      }
      const QRgb shown = picture.pixel(x, y);
      if (std::abs(qRed(shown) - r) > tolerance || std::abs(qGreen(shown) - g) > tolerance ||
          std::abs(qBlue(shown) - b) > tolerance)
        ++mismatches;
    }
  }
  return mismatches;
}

}  // namespace qv32::testing
