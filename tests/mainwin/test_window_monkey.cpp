// A seeded monkey in the main window: a few hundred random user actions per seed (clicks on
// buttons, check boxes, radio buttons, tabs, grid cells, list items and the pictures; combo
// choices by key; texts typed into edits and left by Tab or Enter; the maximise and minimise
// commands, a changed screen, F1, the 4D switch and Calculate), each made with real mouse and key
// events and each followed by a check that the window is still in a state it can be in. A modal
// dialog gets a few random actions of its own before it is confirmed or cancelled; an interactive
// loop gets a few keys before both mouse buttons end it, as a user ends it; the file dialogs are
// scripted. A run that breaks prints the actions that led there as table rows: given to step() one
// by one on a fresh window, they do the same again.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "mainwin/Colors.h"
#include "mainwin/Controls.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/MainMessages.h"
#include "mainwin/WindowLayout.h"
#include "numerics/Globals.h"
#include "platform/qt/FileDialogs.h"
#include "tests/support/ScopedTempDir.h"
#include "tests/support/WidgetMonkey.h"

namespace qv32::testing {
namespace {

using monkey::kButtons;
using monkey::kComboKeys;
using monkey::kEditEnds;
using monkey::kFocusKeys;
using monkey::kModifiers;
using monkey::kSliderKeys;
using monkey::kTexts;
using monkey::locate;
using monkey::locatorOf;
using monkey::pick;
using monkey::reachable;

// ---- Actions ----

enum class Act {
  Click, Combo, Type, Tab, Grid, List, Slider,  // on a control of the window or of a dialog over it
  Picture, Box, Maximize, Minimize, WideKey, Screen, Calculate, Key  // on the window only
};

// One user action on a control named by its locator: its object name, or, for an unnamed one,
// the name of its nearest named ancestor with '#' and its place among that ancestor's controls
// of the same kind. Replayed on a fresh window, the same list does the same.
struct Action {
  Act act = Act::Calculate;
  std::string target;
  int a = 0;            // item, tab, key, button, screen or cell column
  int b = 0;            // presses, cell row, ending key, modifiers
  int x = 0, y = 0;     // a point inside the control, in its own pixels
  std::string text;     // typed text
  int dialog = 0;       // the answer of a file dialog: 0 cancel, else an entry of kDialogPaths
  bool accept = false;  // a modal dialog is confirmed rather than cancelled
  std::uint32_t inside = 0;  // seeds the actions made inside a dialog or loop this action opens

  [[nodiscard]] std::string describe() const {
    static const char* const kNames[] = {"Click",    "Combo",    "Type",    "Tab",    "Grid",
                                         "List",     "Slider",   "Picture", "Box",    "Maximize",
                                         "Minimize", "WideKey",  "Screen",  "Calculate", "Key"};
    std::ostringstream s;
    s << "{Act::" << kNames[static_cast<int>(act)] << ", \"" << target << "\", " << a << ", " << b << ", " << x
      << ", " << y << ", \"" << text << "\", " << dialog << ", " << (accept ? "true" : "false") << ", " << inside
      << "u}";
    return s.str();
  }
};

// The names a scripted file dialog answers with, in the test's temporary directory; the last
// ones exist from the start and hold no picture.
constexpr const char* kDialogPaths[] = {"",          "view",       "view.QVR",  "view.bmp",  "view.gif",
                                        "view.jpg",  "view.QVF",   "view.QVP",  "junk.QVR",  "empty.QVR",
                                        "junk.bmp",  "junk.QVF",   "missing/x.QVR"};
constexpr int kDialogPathCount = static_cast<int>(std::size(kDialogPaths));

// Keys pressed inside an interactive loop before both buttons end it.
constexpr Qt::Key kLoopKeys[] = {Qt::Key_Space,  Qt::Key_Return, Qt::Key_Plus,   Qt::Key_Minus,    Qt::Key_Left,
                                 Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,   Qt::Key_PageUp,   Qt::Key_PageDown};
// Screens a user may switch to while the program runs; the last is too small for any window mode.
const QSize kScreens[] = {QSize(800, 600),   QSize(1024, 768),  QSize(1152, 864), QSize(1280, 1024),
                          QSize(1600, 1200), QSize(1920, 1080), QSize(1366, 768), QSize(640, 480)};
// Controls a monkey leaves alone: they end the program, start a browser or another window.
bool leftAlone(const QString& name) {
  return name == "ExitBtn" || name == "HelpBtn" || name == "AnimBtn";
}

template <typename T>
std::vector<T*> reachableOf(QWidget& root) {
  return monkey::reachableOf<T>(root, leftAlone);
}

// ---- The monkey ----

struct MonkeyRun {
  std::uint32_t seed;
  std::int32_t bitsPerPixel;
  QSize screen;
  int steps;
};

void PrintTo(const MonkeyRun& r, std::ostream* os) {
  *os << "seed " << r.seed << ", " << r.bitsPerPixel << " bpp, " << r.screen.width() << "x" << r.screen.height();
}

class WindowMonkey : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    savedFlags_ = OptionFlags;
    writeFile("junk.QVR", std::string(300, '\x5A'));
    writeFile("empty.QVR", {});
    writeFile("junk.bmp", "BM\x10\x00");
    writeFile("junk.QVF", std::string("QVF") + std::string(40, '\xFF'));
  }
  void TearDown() override {
    breaker_.reset();
    for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton}) QTest::mouseRelease(form_.get(), held);
    MainFormTest::TearDown();
    OptionFlags = savedFlags_;
  }

  void writeFile(const char* name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // A window that starts cheap: a small self-defined picture with few iterations.
  TMainForm& start(std::int32_t bitsPerPixel, QSize screen) {
    TMainForm& form = create(bitsPerPixel, screen);
    EXPECT_TRUE(form.created());
    form.files().setFileDialogs(&dialogs_);
    find<TColsDlg>("ColsDlg")->setFileDialogs(&dialogs_);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    // A user starts with no button held; the test tool keeps what earlier tests left pressed.
    for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton}) QTest::mouseRelease(&form, held);
    find<StringGrid>("ResolutionSG")->selectCell(0, 0);
    type("XSizeME", "64");
    type("YSizeME", "48");
    type("IterME", "60");
    clickCalculate();
    recorder_->clear();
    // Acts in what blocks, then closes it: a modal dialog, or the loop of the box the action
    // pressed. A timer is not run again while its own handler runs, so the work is done from a
    // single shot of its own: a dialog opened from a dialog gets its turn as well.
    breaker_ = std::make_unique<QTimer>();
    QObject::connect(breaker_.get(), &QTimer::timeout, [this] {
      checkHang();
      if (stepPending_) return;
      stepPending_ = true;
      QTimer::singleShot(0, breaker_.get(), [this] {
        stepPending_ = false;
        stepInBlocking();
      });
    });
    breaker_->start(10);
    return form;
  }

  void stepInBlocking() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (insideSteps_ < kStepsInside) {
        ++insideSteps_;
        const std::optional<Action> act = chooseControl(*modal, insideRng_);
        if (act) {
          inside_.push_back(modal->objectName().toStdString() + ": " + act->describe());
          performControl(*modal, *act);
        }
        return;
      }
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        if (current_.accept) dialog->accept();
        else dialog->reject();
      } else {
        modal->close();
      }
      return;
    }
    if (loopBox_ != nullptr) {
      if (insideSteps_ < kStepsInside && upTo(insideRng_, 2) == 0) {
        ++insideSteps_;
        QTest::keyClick(loopBox_, kLoopKeys[upTo(insideRng_, static_cast<int>(std::size(kLoopKeys)))]);
        return;
      }
      ++loopPresses_;
      QTest::mouseRelease(loopBox_, Qt::LeftButton);
      QTest::mouseRelease(loopBox_, Qt::RightButton);
      QTest::mousePress(loopBox_, Qt::LeftButton);
      QTest::mousePress(loopBox_, Qt::RightButton);
    }
  }

  void checkHang() {
    if (actionClock_.isValid() && actionClock_.elapsed() > kHangMs) {
      std::fprintf(stderr, "monkey: the action hangs: %s\n", current_.describe().c_str());
      printTrace();
      std::abort();
    }
  }

  // ---- Choosing an action from what the window shows ----

  static int upTo(std::mt19937& rng, int n) { return monkey::upTo(rng, n); }
  int upTo(int n) { return upTo(rng_, n); }

  // An action on one of the controls of `root` (the window or a dialog over it).
  static std::optional<Action> chooseControl(QWidget& root, std::mt19937& rng) {
    Action act;
    const int roll = upTo(rng, 100);
    if (roll < 38) {
      QAbstractButton* b = pick(rng, reachableOf<QAbstractButton>(root));
      if (b == nullptr) return std::nullopt;
      act.act = Act::Click;
      act.target = locatorOf(b, root);
    } else if (roll < 51) {
      QComboBox* c = pick(rng, reachableOf<QComboBox>(root));
      if (c == nullptr) return std::nullopt;
      act.act = Act::Combo;
      act.target = locatorOf(c, root);
      act.a = upTo(rng, static_cast<int>(std::size(kComboKeys)));
      act.b = 1 + upTo(rng, 3);  // presses
    } else if (roll < 77) {
      std::vector<QLineEdit*> edits;
      for (QLineEdit* e : reachableOf<QLineEdit>(root))
        if (!e->isReadOnly() && qobject_cast<QComboBox*>(e->parentWidget()) == nullptr) edits.push_back(e);
      QLineEdit* e = pick(rng, edits);
      if (e == nullptr) return std::nullopt;
      act.act = Act::Type;
      act.target = locatorOf(e, root);
      act.text = kTexts[upTo(rng, static_cast<int>(std::size(kTexts)))];
      act.b = upTo(rng, static_cast<int>(std::size(kEditEnds)));
    } else if (roll < 86) {
      QTabWidget* t = pick(rng, reachableOf<QTabWidget>(root));
      if (t == nullptr) return std::nullopt;
      act.act = Act::Tab;
      act.target = locatorOf(t, root);
      act.a = upTo(rng, t->count());
    } else if (roll < 91) {
      StringGrid* g = pick(rng, reachableOf<StringGrid>(root));
      if (g == nullptr || g->columnCount() == 0 || g->rowCount() == 0) return std::nullopt;
      act.act = Act::Grid;
      act.target = locatorOf(g, root);
      act.a = upTo(rng, g->columnCount());
      act.b = upTo(rng, g->rowCount());
    } else if (roll < 96) {
      QListWidget* l = pick(rng, reachableOf<QListWidget>(root));
      if (l == nullptr || l->count() == 0) return std::nullopt;
      act.act = Act::List;
      act.target = locatorOf(l, root);
      act.a = upTo(rng, l->count());
      act.b = upTo(rng, 2);  // double click
    } else {
      QSlider* s = pick(rng, reachableOf<QSlider>(root));
      if (s == nullptr) return std::nullopt;
      act.act = Act::Slider;
      act.target = locatorOf(s, root);
      act.a = upTo(rng, static_cast<int>(std::size(kSliderKeys)));
    }
    return act;
  }

  // The 4D view first computes its whole volume, and Space inside it renders the volume magnified:
  // at the large resolutions and magnifications that takes seconds, a user's choice but not one
  // for a quick test.
  bool tooCostly(const QWidget& box) {
    if (box.objectName() != "QuatPB") return false;
    const QuatPanelState& q = form_->fourD().quatState();
    const auto number = [](const QLineEdit* edit) {
      return edit->text().remove(QLatin1Char('%')).remove(QLatin1Char('x')).trimmed().toInt();
    };
    return q.resolCB->currentIndex() > kCheapQuatResolution || number(q.srcDst) > kCheapQuatRatio ||
           number(q.magn) > kCheapMagnification;
  }

  std::optional<Action> choose() {
    TMainForm& form = *form_;
    const int roll = upTo(100);
    const int dialog = upTo(3) == 0 ? 0 : upTo(kDialogPathCount);
    const bool accept = upTo(2) == 0;
    const auto inside = static_cast<std::uint32_t>(rng_());
    std::optional<Action> act;
    if (roll < 74) {
      act = chooseControl(form, rng_);
    } else if (roll < 82) {
      platform::PaintBoxWidget& pb = form.mainPaintBox();
      if (!reachable(&pb)) return std::nullopt;
      act.emplace();
      act->act = Act::Picture;
      act->target = "MainPB";
      act->a = upTo(2) == 0 ? 0 : upTo(static_cast<int>(std::size(kButtons)));
      act->b = upTo(static_cast<int>(std::size(kModifiers)));
      act->x = upTo(std::max(1, pb.width()));
      act->y = upTo(std::max(1, pb.height()));
    } else if (roll < 90) {
      std::vector<platform::PaintBoxWidget*> boxes;
      for (platform::PaintBoxWidget* p : reachableOf<platform::PaintBoxWidget>(form))
        if (p != &form.mainPaintBox()) boxes.push_back(p);
      platform::PaintBoxWidget* p = pick(rng_, boxes);
      if (p == nullptr || tooCostly(*p)) return std::nullopt;
      act.emplace();
      act->act = Act::Box;
      act->target = locatorOf(p, form);
      act->a = upTo(2);
      act->x = upTo(std::max(1, p->width()));
      act->y = upTo(std::max(1, p->height()));
    } else {
      act.emplace();
      act->act = roll < 92   ? Act::Maximize
                 : roll < 93 ? Act::Minimize
                 : roll < 94 ? Act::WideKey
                 : roll < 95 ? Act::Screen
                 : roll < 98 ? Act::Key
                             : Act::Calculate;
      act->a = act->act == Act::Key ? upTo(static_cast<int>(std::size(kFocusKeys)))
                                    : upTo(static_cast<int>(std::size(kScreens)));
    }
    if (act) {
      act->dialog = dialog;
      act->accept = accept;
      act->inside = inside;
    }
    return act;
  }

  // ---- Doing an action ----

  // False when the control is gone or out of reach (a replayed list on a changed window).
  static bool performControl(QWidget& root, const Action& act) {
    switch (act.act) {
      case Act::Click:
        return monkey::clickButton(root, act.target);
      case Act::Combo:
        return monkey::chooseInCombo(root, act.target, act.a, act.b);
      case Act::Type:
        return monkey::typeInto(root, act.target, act.text, act.b);
      case Act::Tab:
        return monkey::switchTab(root, act.target, act.a);
      case Act::Grid: {
        auto* g = locate<StringGrid>(root, act.target);
        if (g == nullptr || !reachable(g) || act.a >= g->columnCount() || act.b >= g->rowCount()) return false;
        QTableWidgetItem* item = g->item(act.b, act.a);
        const QRect r = item != nullptr ? g->visualItemRect(item) : QRect();
        if (!g->viewport()->rect().contains(r.center())) return false;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        return true;
      }
      case Act::List:
        return monkey::clickListItem(root, act.target, act.a, act.b == 1);
      case Act::Slider:
        return monkey::moveByKey<QSlider>(root, act.target, act.a);
      default:
        return false;
    }
  }

  bool perform(const Action& act) {
    TMainForm& form = *form_;
    current_ = act;
    insideRng_.seed(act.inside);
    insideSteps_ = 0;
    inside_.clear();
    dialogs_.cancel();
    if (act.dialog > 0)
      dialogs_.answer(QString::fromStdString((dir_ / kDialogPaths[act.dialog]).string()), 1 + act.a % 3);
    actionClock_.start();
    bool done = true;
    switch (act.act) {
      case Act::Picture: {
        platform::PaintBoxWidget& pb = form.mainPaintBox();
        if (!reachable(&pb)) return false;
        const QPoint at(std::min(act.x, pb.width() - 1), std::min(act.y, pb.height() - 1));
        const Qt::KeyboardModifiers mods(kModifiers[act.b]);
        // Half of the presses drag to a second point before they let go.
        std::mt19937 drag(act.inside);
        const auto within = [&drag](int size) { return static_cast<int>(drag() % static_cast<unsigned>(size)); };
        const QPoint to = drag() % 2 == 0 ? at : QPoint(within(pb.width()), within(pb.height()));
        QTest::mouseMove(&pb, at);
        QTest::mousePress(&pb, kButtons[act.a], mods, at);
        if (to != at) QTest::mouseMove(&pb, (at + to) / 2);
        if (to != at) QTest::mouseMove(&pb, to);
        QTest::mouseRelease(&pb, kButtons[act.a], mods, to);
        break;
      }
      case Act::Box: {
        auto* p = locate<platform::PaintBoxWidget>(form, act.target);
        if (p == nullptr || !reachable(p)) return false;
        const QPoint at(std::min(act.x, p->width() - 1), std::min(act.y, p->height() - 1));
        loopBox_ = p;
        QTest::mouseClick(p, act.a == 0 ? Qt::LeftButton : Qt::RightButton, {}, at);
        loopBox_ = nullptr;
        // Letting go of the buttons that ended a loop.
        QTest::mouseRelease(p, Qt::LeftButton);
        QTest::mouseRelease(p, Qt::RightButton);
        break;
      }
      case Act::Maximize:
        form.WMSysCommand(TMainForm::SystemCommand::Maximize);
        break;
      case Act::Minimize:
        form.WMSysCommand(TMainForm::SystemCommand::Minimize);
        form.showNormal();
        break;
      case Act::Screen:
        // The user changes the screen and comes back to the program.
        screen_ = kScreens[act.a];
        form.AppOnActivate();
        break;
      case Act::Key: {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || leftAlone(focus->objectName())) return false;
        QTest::keyClick(focus, kFocusKeys[act.a]);
        break;
      }
      case Act::WideKey:
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &form, Qt::Key_F1);
        break;
      case Act::Calculate:
        if (!reachable(find<QWidget>("CalcBtn"))) return false;
        clickCalculate();
        break;
      default:
        done = performControl(form, act);
        break;
    }
    actionClock_.invalidate();
    // A user comes back to the window after a dialog.
    if (QApplication::activeWindow() != &form) form.activateWindow();
    return done;
  }

  // ---- What must hold after every action ----

  void expectConsistent(const Action& act, std::size_t messagesBefore) {
    TMainForm& form = *form_;
    ASSERT_FALSE(ProgramEndRequested());
    ASSERT_TRUE(form.hasFractals());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed open";

    TFractal& f = form.mainFractal();
    const std::int32_t w = f.GetWidth();
    const std::int32_t h = f.GetHeight();
    ASSERT_TRUE(w >= 1 && w <= 4096 && h >= 1 && h <= 4096) << w << "x" << h;
    const std::int32_t mode = f.GetColorMode();
    ASSERT_TRUE(mode == 1 || mode == 2 || mode == 4) << mode;
    ASSERT_NE(f.GetBuffer(), nullptr);
    ASSERT_GE(static_cast<std::int64_t>(f.GetBufferSize()), static_cast<std::int64_t>((w * mode + 3) / 4 * 4) * h);
    EXPECT_TRUE(f.GetState() >= fsNotInitialized && f.GetState() <= fsDisplayed) << f.GetState();

    const bool fourD = form.fourDMode();
    EXPECT_EQ(find<QFrame>("QuatPanel")->isVisible(), fourD) << "the 4D panel, in 4D mode: " << fourD;
    EXPECT_EQ(find<QFrame>("RightPanel")->isVisible(), !fourD) << "the sheets, in 4D mode: " << fourD;
    EXPECT_EQ(find<QPushButton>("QuatBtn")->text(), fourD ? "&2D/3D" : "&4D");
    EXPECT_EQ(form.fourD().fourDObjects(), fourD) << "the 4D objects, in 4D mode: " << fourD;

    const std::int32_t error = form.lastError();
    ASSERT_TRUE(error >= 0 && error < kMainMessageCount) << error;
    EXPECT_TRUE(error == kMsgNoError || !MainErrorMessages[static_cast<std::size_t>(error)].empty()) << error;
    EXPECT_TRUE(form.sizeMode() >= kMinSizeMode && form.sizeMode() <= kMaxSizeMode) << form.sizeMode();

    // The window has the size one of its modes takes with this frame on one of the screens (a
    // larger screen leaves the window as it is), and what it shows lies within its parent.
    const QSize frame = form.frameGeometry().size() - form.size();
    bool modeSize = false;
    for (const QSize screen : kScreens)
      for (std::int32_t m = kMinSizeMode; m <= kMaxSizeMode; ++m) {
        const LayoutRect place =
            centredWindow(*sizeModeSpec(m), screen.width(), screen.height(), {frame.width(), frame.height()});
        modeSize = modeSize || form.size() == QSize(place.width, place.height);
      }
    EXPECT_TRUE(modeSize) << form.width() << "x" << form.height();
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      if (widget->objectName() == "ViewPanel") continue;  // laid one pixel over its panel's frame
      const QWidget* parent = widget->parentWidget();
      // The main picture scrolls within its area; tab pages are sized by their page control.
      const bool ownPlace = widget == &form.mainPaintBox() || qobject_cast<const QStackedWidget*>(parent) != nullptr;
      if (widget->objectName().isEmpty() || !widget->isVisible() || parent == nullptr || ownPlace || widget->isWindow())
        continue;
      EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(widget->geometry()))
          << widget->objectName().toStdString() << " at " << widget->x() << "," << widget->y() << " " << widget->width()
          << "x" << widget->height() << " in " << parent->objectName().toStdString() << " " << parent->width() << "x"
          << parent->height();
    }

    // The history sheet lists every view it keeps.
    EXPECT_EQ(static_cast<std::size_t>(find<QListWidget>("HistLB")->count()), form.historySheet().history().count());

    // A calculation the window did not refuse shows the main fractal, one pixel per pixel.
    if (act.act == Act::Calculate && recorder_->count() == messagesBefore && !fourD && !form.foreignPicture()) {
      EXPECT_EQ(f.GetState(), fsDisplayed);
      EXPECT_EQ(form.mainPaintBox().size(), QSize(w, h));
      EXPECT_EQ(mismatchesWithBuffer(mainPicture(), f), 0);
    }
  }

  void printTrace() const {
    std::fprintf(stderr, "monkey: %zu actions so far:\n", done_.size());
    for (const Action& a : done_) std::fprintf(stderr, "  %s,\n", a.describe().c_str());
    for (const std::string& a : inside_) std::fprintf(stderr, "  inside the last one: %s\n", a.c_str());
  }

  // Does one action and checks the window after it; false once the window is broken.
  bool step(const Action& act) {
    const bool trace = std::getenv("QV32_MONKEY_TRACE") != nullptr;
    const std::size_t before = recorder_->count();
    done_.push_back(act);
    if (trace) std::fprintf(stderr, "%s  // loop presses %d\n", act.describe().c_str(), loopPresses_);
    const bool performed = perform(act);
    if (trace)
      for (const std::string& a : inside_) std::fprintf(stderr, "    inside %s\n", a.c_str());
    if (performed) expectConsistent(act, before);
    if (!::testing::Test::HasFailure()) return true;
    printTrace();
    return false;
  }

  void runMonkey(int steps) {
    int made = 0;
    for (int tries = 0; made < steps && tries < steps * 4; ++tries) {
      const std::optional<Action> act = choose();
      if (!act) continue;
      ++made;
      if (!step(*act)) return;
    }
    EXPECT_EQ(made, steps) << "the window offered too little to do";
  }

  static constexpr qint64 kHangMs = 20000;
  static constexpr int kStepsInside = 6;
  static constexpr int kCheapQuatResolution = 8;  // 96 * 96 * 96
  static constexpr int kCheapQuatRatio = 125;     // percent of it
  static constexpr int kCheapMagnification = 4;

  std::uint8_t savedFlags_ = 0;
  test::ScopedTempDir dir_{"qv32-monkey"};
  platform::ScriptedFileDialogs dialogs_;
  std::unique_ptr<QTimer> breaker_;
  QWidget* loopBox_ = nullptr;
  int loopPresses_ = 0;
  bool stepPending_ = false;
  std::mt19937 insideRng_;
  int insideSteps_ = 0;
  std::vector<std::string> inside_;
  Action current_;
  QElapsedTimer actionClock_;
  std::vector<Action> done_;
  std::mt19937 rng_;
};

class WindowMonkeyRun : public WindowMonkey, public ::testing::WithParamInterface<MonkeyRun> {};

TEST_P(WindowMonkeyRun, RandomUserActionsLeaveTheWindowConsistent) {
  const MonkeyRun& run = GetParam();
  // For a longer hunt by hand: QV32_MONKEY_SEED shifts every seed, QV32_MONKEY_STEPS sets the length.
  const char* shift = std::getenv("QV32_MONKEY_SEED");
  const char* steps = std::getenv("QV32_MONKEY_STEPS");
  rng_.seed(run.seed + (shift != nullptr ? static_cast<std::uint32_t>(std::atoi(shift)) : 0u));
  start(run.bitsPerPixel, run.screen);
  runMonkey(steps != nullptr ? std::atoi(steps) : run.steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindowMonkeyRun,
                         ::testing::Values(MonkeyRun{1, 32, QSize(1024, 768), 300},
                                           MonkeyRun{2, 16, QSize(1280, 1024), 300},
                                           MonkeyRun{3, 8, QSize(800, 600), 300},
                                           MonkeyRun{4, 32, QSize(1600, 1200), 300}),
                         [](const ::testing::TestParamInfo<MonkeyRun>& run) {
                           return "Seed" + std::to_string(run.param.seed) + "_" +
                                  std::to_string(run.param.bitsPerPixel) + "bpp";
                         });

}  // namespace
}  // namespace qv32::testing
