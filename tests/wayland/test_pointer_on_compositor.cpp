// The pointer on a real Wayland compositor, which lets no client move it: a navigation started
// with the pointer resting on its button keeps the picture still, and a colour typed after the
// palette designer's right-click reaches Take as typed although the pointer was left over the
// colour space. The user's pointer is played by Qt's own input events, which is where the
// program reads it from on Wayland.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "animation/AnimationEntry.h"
#include "animation/Navigator.h"
#include "engine/Fractal.h"
#include "mainwin/Colors.h"
#include "mainwin/ColorsDialogBox.h"
#include "platform/qt/PaintBoxWidget.h"
#include "tests/mainwin/MainFormFixture.h"
#include "tests/support/LaterShot.h"
#include "tests/wayland/AnimationVisit.h"
#include "tests/wayland/CompositorSupport.h"

namespace qv32::testing {
namespace {

constexpr int kRestMs = 2000;
constexpr int kLookEveryMs = 100;

std::vector<std::uint8_t> pixelsOf(const TFractal& f) { return {f.GetBuffer(), f.GetBuffer() + f.GetBufferSize()}; }

int differingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

using PointerOnTheCompositor = AnimationWindowOnTheCompositor;

TEST_F(PointerOnTheCompositor, ANavigationStartedByItsButtonHoldsStillWithThePointerAtRest) {
  int mostDiffering = -1;
  int looks = 0;
  visitTheAnimationWindow(1, [&](TAnimForm& anim) {
    QWindow* window = anim.windowHandle();
    auto* button = FindNamed<QPushButton>(anim, "NavigateBtn");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QPoint onButton = button->mapTo(&anim, button->rect().center());
    QTest::mouseMove(window, onButton);
    ASSERT_EQ(QCursor::pos(), anim.mapToGlobal(onButton)) << "the pointer rests on the button";
    // Only a pointer outside the picture's middle third would steer from the screen's centre.
    const platform::PaintBoxWidget& box = anim.animPaintBox();
    const QPoint inBox = box.mapFrom(&anim, onButton);
    const bool middle = inBox.x() >= box.width() / 3 && inBox.x() <= box.width() * 2 / 3 &&
                        inBox.y() >= box.height() / 3 && inBox.y() <= box.height() * 2 / 3;
    ASSERT_FALSE(middle) << "the button lies in the picture's middle third";

    const std::vector<std::uint8_t> before = pixelsOf(anim.view());
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
      mostDiffering = std::max(mostDiffering, differingBytes(pixelsOf(anim.view()), before));
      if (++looks == kRestMs / kLookEveryMs) QTest::keyClick(&anim, Qt::Key_Escape);
    });
    looker.start(kLookEveryMs);
    QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
  });
  EXPECT_GE(looks, kRestMs / kLookEveryMs) << "the navigation ran";
  EXPECT_EQ(mostDiffering, 0) << "picture bytes changed with the pointer at rest";
  EXPECT_EQ(messages_->count(), 0u) << messages_->lastText();
}

TEST_F(PointerOnTheCompositor, AColourTypedAfterTheDesignersRightClickArrivesAtTake) {
  const std::int32_t savedColorMode = ScreenColorMode;
  ScreenColorMode = 4;
  // The headless compositor has no keyboard, and Qt's Wayland input panel, which a line edit
  // asks for at each key release, then reads a text input that does not exist.
  const bool savedAutoSip = qApp->autoSipEnabled();
  qApp->setAutoSipEnabled(false);
  {
    TColsDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    settle();
    QWindow* window = dialog.windowHandle();
    const ColorsDialogBox& space = *dialog.ColorSpacePB;
    const auto inWindow = [&](const QWidget& widget, QPoint at) { return widget.mapTo(&dialog, at); };
    QTest::mouseMove(window, inWindow(space, {60, 120}));
    QTest::mouseClick(window, Qt::RightButton, {}, inWindow(space, {60, 120}));
    EXPECT_EQ(dialog.focusWidget(), dialog.RedME);
    // The compositor left the pointer over the colour space.
    EXPECT_EQ(QCursor::pos(), dialog.mapToGlobal(inWindow(space, {60, 120})));
    for (auto [edit, text] : {std::pair{dialog.RedME, "10"}, std::pair{dialog.GreenME, "20"}, std::pair{dialog.BlueME, "30"}}) {
      edit->selectAll();
      QTest::keyClicks(edit, text);
    }
    for (const QPoint at : {QPoint(70, 100), QPoint(250, 40), QPoint(383, 190)}) QTest::mouseMove(window, inWindow(space, at));
    const QPoint take = inWindow(*dialog.TakeBtn, dialog.TakeBtn->rect().center());
    QTest::mouseMove(window, take);
    QTest::mouseClick(window, Qt::LeftButton, {}, take);
    settle();
    EXPECT_EQ(dialog.Anchor(0), 10u | 20u << 8 | 30u << 16);
  }
  qApp->setAutoSipEnabled(savedAutoSip);
  ScreenColorMode = savedColorMode;
}

}  // namespace
}  // namespace qv32::testing
