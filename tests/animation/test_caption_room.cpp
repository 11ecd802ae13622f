// Every caption of the animation window's panels is readable whole on the screens of the main
// window's five size modes, at the platform's default font.
#include <gtest/gtest.h>

#include <QFrame>
#include <QTest>

#include "tests/animation/AnimFixture.h"
#include "tests/support/CutTexts.h"

namespace qv32 {
namespace {

using testing::cutTexts;

class AnimCaptionRoomTest : public testing::AnimFormTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(AnimCaptionRoomTest, PanelsCutNoCaption) {
  AnimFormHost host;
  const QSize screen = GetParam();
  host.screenSize = [screen] { return screen; };
  host.input = &pump_;
  host.manualTimer = true;
  form_ = std::make_unique<TAnimForm>(host);
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  // The information and play-control panels come and go with the player: all are measured.
  for (const char* panel : {"MainPanel", "InfoPanel", "CtrlPanel"}) find<QFrame>(panel)->show();
  for (const auto& cut : cutTexts(form_.get())) ADD_FAILURE() << cut;
}

INSTANTIATE_TEST_SUITE_P(SizeModeScreens, AnimCaptionRoomTest,
                         ::testing::Values(QSize(800, 600), QSize(1024, 768), QSize(1152, 864), QSize(1280, 1024),
                                           QSize(1600, 1200)),
                         [](const auto& screen) { return "Width" + std::to_string(screen.param.width()); });

}  // namespace
}  // namespace qv32
