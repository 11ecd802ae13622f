// Every top-level window of the program on a real Wayland compositor. The title bar Qt draws for
// a Wayland window offers maximise on every window, and the compositor ends a client whose window
// shows another size than the one it configured for the maximised state: each fixed-size window
// must live through its maximise and a repaint. A box lies over the window it belongs to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "mainwin/Colors.h"
#include "mainwin/Controls.h"
#include "mainwin/OptsDialog.h"
#include "platform/qt/QtMessageSink.h"
#include "platform/qt/Screen.h"
#include "tests/mainwin/MainFormFixture.h"
#include "tests/support/LaterShot.h"
#include "tests/wayland/CompositorSupport.h"

namespace qv32::testing {
namespace {

// A fixed-size window once its title bar's maximise was answered and it was drawn again.
struct AfterMaximise {
  bool maximised = true;
  QSize size;
  QSize minimum;
  QSize maximum;
};

// Maximises `window` as its title bar's button does, then makes it draw itself again as a key
// press and the pointer over a button do. A protocol error ends the program on the way.
AfterMaximise maximiseAndRepaint(QWidget& window) {
  window.windowHandle()->setWindowStates(Qt::WindowMaximized);
  settle();
  static_cast<void>(QTest::qWaitFor(
      [&] { return !window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized); }, kPatienceMs));
  QTest::keyClick(&window, Qt::Key_Tab);
  window.repaint();
  settle();
  return {window.windowHandle()->windowStates().testFlag(Qt::WindowMaximized), window.size(), window.minimumSize(),
          window.maximumSize()};
}

void expectKeptItsSize(const std::vector<AfterMaximise>& answers, QSize fixed) {
  ASSERT_FALSE(answers.empty()) << "the window was never shown";
  for (const AfterMaximise& answer : answers) {
    EXPECT_FALSE(answer.maximised);
    EXPECT_EQ(answer.size, fixed);
    EXPECT_EQ(answer.minimum, fixed);
    EXPECT_EQ(answer.maximum, fixed);
  }
}

class WindowsOnTheCompositor : public MainFormTest {
 protected:
  TMainForm& showMainWindow() {
    TMainForm& form = create(32, platform::primaryScreenSize());
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    settle();
    return form;
  }

  // Maximises the modal window on top twice once it is shown, then lets `close` end it.
  std::unique_ptr<QTimer> maximiseTheModalWindow(std::vector<AfterMaximise>& answers, QSize& shownSize,
                                                 const std::function<void(QWidget&)>& close) {
    return later(0, [&answers, &shownSize, close] {
      QWidget* window = QApplication::activeModalWidget();
      if (window == nullptr || !QTest::qWaitForWindowExposed(window)) return;
      settle();
      shownSize = window->size();
      for (int round = 0; round < 2; ++round) answers.push_back(maximiseAndRepaint(*window));
      close(*window);
    });
  }
};

TEST_F(WindowsOnTheCompositor, TheOptionsDialogAndThePaletteDesignerLiveThroughTheirMaximise) {
  TMainForm& form = showMainWindow();
  const struct {
    const char* name;
    std::function<void()> showModal;
  } dialogs[] = {
      {"options", [&] { form.options().optsDlg().ShowModal(); }},
      {"palette designer", [&] { form.options().colsDlg().ShowModal(); }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    std::vector<AfterMaximise> answers;
    QSize shown;
    const auto look = maximiseTheModalWindow(answers, shown, [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
    d.showModal();
    EXPECT_EQ(shown, QSize(640, 560));
    expectKeptItsSize(answers, shown);
  }
  form.repaint();
  settle();
}

TEST_F(WindowsOnTheCompositor, AnErrorBoxLivesThroughItsMaximiseAndLiesOverItsWindow) {
  TMainForm& form = showMainWindow();
  const platform::ScopedQtMessages boxes;
  std::vector<AfterMaximise> answers;
  QSize shown;
  QWindow* over = nullptr;
  QString text;
  // A refused area: the box comes from the Calculate road as a user meets it.
  form_->findChild<StringGrid*>("ResolutionSG")->selectCell(2, 0);
  // Typed keys would reach the line edit's input method, which a compositor without a seat lacks.
  find<QLineEdit>("XLeftME")->setText("abc");
  const auto look = maximiseTheModalWindow(answers, shown, [&](QWidget& box) {
    over = box.windowHandle()->transientParent();
    if (auto* messageBox = qobject_cast<QMessageBox*>(&box); messageBox != nullptr) text = messageBox->text();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  clickCalculate();
  ASSERT_FALSE(text.isEmpty()) << "no box was shown";
  expectKeptItsSize(answers, shown);
  EXPECT_EQ(over, form.windowHandle());
}

}  // namespace
}  // namespace qv32::testing
