#pragma once
// An animation window for the recorder, player and composer tests: scripted dialogs and a
// snapshot of the view's pixels after every frame the player shows.
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include "platform/qt/FileDialogs.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "tests/animation/AnimFixture.h"

namespace qv32::testing {

class RecorderTest : public AnimFormTest {
 public:
  static constexpr std::int32_t kSize = 128;

  TAnimForm& open(std::int32_t colorMode = 4) {
    ScreenColorMode = colorMode;
    AnimFormHost host;
    host.screenSize = [] { return QSize(800, 600); };
    host.input = &pump_;
    host.manualTimer = true;
    host.dialogs = &dialogs_;
    host.frameShown = [this] {
      ++shown_;
      if (keepFrames_) played_.push_back(Pixels(form_->view()));
      if (onFrame_) onFrame_();
    };
    form_ = std::make_unique<TAnimForm>(host);
    TFracParams record = records_.make(-2, 1, 1.5L, -1.5L, kSize, kSize, ntSingle, 48);
    record.PrecisionMode = 1;
    EXPECT_TRUE(form_->SetStartParams(record, true));
    return *form_;
  }

  // The screen point of a place in the picture, as a share of its width and height.
  platform::ScreenPoint at(double fx, double fy) {
    platform::PaintBoxWidget& box = form_->animPaintBox();
    const QPoint origin = box.mapToGlobal(QPoint(0, 0));
    return {origin.x() + static_cast<int>(fx * box.width()), origin.y() + static_cast<int>(fy * box.height())};
  }

  void press(std::int32_t buttons) { pump_.push({platform::InputKind::MouseDown, 0, 0, 0, buttons, 0}); }
  void release(std::int32_t buttons) { pump_.push({platform::InputKind::MouseUp, 0, 0, 0, buttons, 0}); }
  void key(std::int32_t code) { pump_.push({platform::InputKind::KeyDown, code, 0, 0, 0, 0}); }

  QString status() { return find<QLabel>("AnimStatusLab")->text(); }

  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const auto& entry : recorder_->entries()) texts.push_back(entry.text);
    return texts;
  }

  platform::ScriptedFileDialogs dialogs_;
  QTemporaryDir dir_;
  bool keepFrames_ = true;
  std::int32_t shown_ = 0;
  std::vector<std::vector<std::uint8_t>> played_;
  std::function<void()> onFrame_;
};

}  // namespace qv32::testing
