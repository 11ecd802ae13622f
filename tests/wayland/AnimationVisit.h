#pragma once
// The tests on the compositor that open the animation window the way a user does: from the main
// window's button, with ShowModal's own loop running.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "animation/AnimationEntry.h"
#include "mainwin/Controls.h"
#include "tests/mainwin/MainFormFixture.h"
#include "tests/support/LaterShot.h"
#include "tests/wayland/CompositorSupport.h"

namespace qv32::testing {

class AnimationWindowOnTheCompositor : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramEndRequest(); }
  void TearDown() override { ResetProgramEndRequest(); }

  // Opens the animation window from the main window's button `times` times; each time, once the
  // compositor shows the window, `whileShown` runs and then Exit closes the window.
  void visitTheAnimationWindow(int times, const std::function<void(TAnimForm&)>& whileShown) {
    std::unique_ptr<QTimer> look;
    const auto visit = [&](TAnimForm& anim) {
      look = later(0, [&] {
        if (QTest::qWaitForWindowExposed(&anim)) {
          settle();
          whileShown(anim);
        } else {
          ADD_FAILURE() << "the animation window was never shown";
        }
        anim.ExitBtnClick();
      });
      anim.ShowModal();
    };
    MainFormHost host;
    host.environment = &environment_;
    host.animationWindow = AnimationWindowEntry(std::make_shared<AnimationHandOver>(visit));
    TMainForm form(host);
    ASSERT_TRUE(form.created());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < times; ++i) form.options().AnimBtnMouseDown(Qt::LeftButton);
  }

  platform::ScopedMessageRecorder messages_;
  CountingEnvironment environment_;
};

}  // namespace qv32::testing
