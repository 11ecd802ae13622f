#pragma once
// The window's own Qt input pump, made when the loop a test starts first asks for input and
// dropped by the test once that loop has returned: the click or key that starts the loop reaches
// its control as it does in the running program, and what comes after it goes to the loop. The
// pump is told whether the pointer may be placed, so either platform's way can be tried on any.
// Outside a loop a pump without a window answers.
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "platform/Input.h"
#include "platform/qt/QtInputPump.h"

namespace qv32::testing {

class LoopInputPump final : public platform::InputPump {
 public:
  explicit LoopInputPump(bool pointerPlaceable) : placeable_(pointerPlaceable) {
    outside_.setPointerPlaceable(placeable_);
  }

  // The loop about to start runs in `window`.
  void expectLoopIn(QWidget* window) { window_ = window; }
  // The loop has returned: the window's input goes to its controls again.
  void finish() {
    eachPass_ = nullptr;
    loop_.reset();
    window_ = nullptr;
  }
  [[nodiscard]] bool made() const { return loop_.has_value(); }

  // Each question for the next event is one pass of the loop; `action` runs first in each.
  void onEachPass(std::function<void()> action) { eachPass_ = std::move(action); }

  std::optional<platform::InputEvent> nextEvent() override {
    platform::QtInputPump& source = pump();
    if (made() && eachPass_) eachPass_();
    return source.nextEvent();
  }
  void waitForInput(std::optional<platform::MonotonicTime> deadline) override { pump().waitForInput(deadline); }
  [[nodiscard]] platform::ScreenPoint cursorPos() const override { return pump().cursorPos(); }
  void setCursorPos(platform::ScreenPoint position) override { pump().setCursorPos(position); }
  void centreCursor(platform::ScreenPoint centre) override { pump().centreCursor(centre); }
  void clipCursor(std::optional<platform::ScreenRect> area) override { pump().clipCursor(area); }

 private:
  platform::QtInputPump& pump() const {
    if (!loop_ && window_ != nullptr) {
      loop_.emplace(window_);
      loop_->setPointerPlaceable(placeable_);
    }
    return loop_ ? *loop_ : outside_;
  }

  bool placeable_;
  QWidget* window_ = nullptr;
  std::function<void()> eachPass_;
  // Made on the loop's first question, which may be a reading of the cursor.
  mutable std::optional<platform::QtInputPump> loop_;
  mutable platform::QtInputPump outside_{nullptr};
};

}  // namespace qv32::testing
