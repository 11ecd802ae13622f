#pragma once
// The main window's side of the animation window: it hands over its displayed 2D view, shows
// the window modally and, when the user left a bookmark there, takes the animation's view back
// as its own. With "Keep animation window in background" the window survives between visits.
#include <QtGlobal>
#include <functional>
#include <memory>

#include "animation/Animation.h"

namespace qv32 {

class TMainForm;

class AnimationHandOver {
 public:
  // How the window's modal run is made; empty: TAnimForm::ShowModal. Tests script the visit.
  using Visit = std::function<void(TAnimForm&)>;

  explicit AnimationHandOver(Visit visit = {}, AnimFormHost host = {});
  ~AnimationHandOver();
  AnimationHandOver(const AnimationHandOver&) = delete;
  AnimationHandOver& operator=(const AnimationHandOver&) = delete;

  // The animation button once the main window's own checks passed (the cycling is stopped).
  void run(TMainForm& main, Qt::MouseButton button);

  // The window while it exists (between visits only when it is kept).
  [[nodiscard]] TAnimForm* window() const { return form_.get(); }
  [[nodiscard]] std::int32_t windowsCreated() const { return created_; }

 private:
  Visit visit_;
  AnimFormHost host_;
  std::unique_ptr<TAnimForm> form_;
  std::int32_t created_ = 0;
};

// The function the program puts into MainFormHost::animationWindow; it owns its hand-over,
// which therefore lives as long as the main window.
[[nodiscard]] std::function<void(TMainForm&, Qt::MouseButton)> AnimationWindowEntry(
    std::shared_ptr<AnimationHandOver> handOver = std::make_shared<AnimationHandOver>());

}  // namespace qv32
