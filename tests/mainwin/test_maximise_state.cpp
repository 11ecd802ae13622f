// The maximise of the window system, as it reaches the window: a click on the title bar's button
// or the program's own request. Where the program places its windows it steps the size mode at
// once; where a compositor decides, once the compositor has taken the maximised state back. The
// offscreen platform answers as a compositor does: its own size first, then the state's report.
#include <QTest>
#include <QWindow>
#include <functional>

#include "tests/mainwin/MainFormFixture.h"

namespace qv32::testing {
namespace {

constexpr int kPatienceMs = 10000;

TEST_F(MainFormTest, EveryMaximiseOfTheWindowSystemStepsTheSizeModeAndLeavesTheWindowFixed) {
  const struct {
    const char* name;
    platform::WindowPlacement placement;
    std::function<void(TMainForm&)> maximise;
  } cases[] = {
      {"the title bar, placed by the program", platform::WindowPlacement::ByProgram,
       [](TMainForm& form) { form.windowHandle()->setWindowStates(Qt::WindowMaximized); }},
      {"the title bar, placed by the compositor", platform::WindowPlacement::ByCompositor,
       [](TMainForm& form) { form.windowHandle()->setWindowStates(Qt::WindowMaximized); }},
      {"the program's request, placed by the compositor", platform::WindowPlacement::ByCompositor,
       [](TMainForm& form) { form.showMaximized(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    placement_ = c.placement;
    TMainForm& form = create(32, QSize(1920, 1080));
    ASSERT_EQ(form.sizeMode(), 4);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const struct {
      std::int32_t mode;
      QSize window;
    } steps[] = {{3, QSize(1154, 864)}, {4, QSize(1282, 1024)}};
    for (const auto& step : steps) {
      c.maximise(form);
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.sizeMode() == step.mode && form.size() == step.window; },
                                  kPatienceMs))
          << "mode " << form.sizeMode() << ", " << ::testing::PrintToString(form.size());
      // One maximise is one step, and the window stays in its new fixed size.
      QTest::qWait(50);
      EXPECT_EQ(form.sizeMode(), step.mode);
      EXPECT_FALSE(form.isMaximized());
      EXPECT_EQ(form.size(), step.window);
      EXPECT_EQ(form.minimumSize(), step.window);
      EXPECT_EQ(form.maximumSize(), step.window);
    }
    EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  }
}

}  // namespace
}  // namespace qv32::testing
