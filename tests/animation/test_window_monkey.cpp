// A seeded monkey in the animation window: a few hundred random user actions per seed (clicks on
// buttons, check boxes and radio buttons, combo choices by key, numbers and garbage typed into
// edits, texts into the memo, tab switches, trackbars and spin boxes, list clicks, drags on the
// picture, presses on the captions, the scout and the play control, keys on whatever has the
// focus, close and hide requests and changed screens), each made with real mouse and key events
// and each followed by a check that the window is in a state it can be in. The window runs as the
// main window runs it: modally, visit after visit, each visit ended by "E&xit", a close or a hide.
//
// Navigation, the scout, a replay, a play list and their waits are loops: while one runs, a timer
// gives it a few keys, cursor moves, wheel turns and button presses, now and then a close or a
// hide request (after which the loop must end by itself), and then ends it as a user would:
// Pause, Escape, both buttons, Space. A run that breaks prints the actions that led there as table
// rows: given to step() one by one on a fresh window, they do the same again.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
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

#include "animation/Display3D.h"
#include "animation/Panels.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/PaintBoxWidget.h"
#include "tests/animation/AnimFixture.h"
#include "tests/support/BufferPicture.h"
#include "tests/support/ScopedTempDir.h"
#include "tests/support/WidgetMonkey.h"

namespace qv32::testing {
namespace {

using monkey::countOf;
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
  Click, Combo, Type, Memo, Tab, List, Slider, Spin,  // on a control
  Picture, Press, Key, Close, Hide, Screen            // on the window
};

struct Action {
  Act act = Act::Click;
  std::string target;
  int a = 0;         // item, tab, key, button or screen
  int b = 0;         // presses, ending key, double click, modifiers
  int x = 0, y = 0;  // a point inside the control, in its own pixels
  std::string text;  // typed text
  int dialog = 0;    // the answer of a file dialog: 0 cancel, else an entry of kDialogPaths
  std::uint32_t inside = 0;  // seeds what is done inside a loop this action starts

  [[nodiscard]] std::string describe() const {
    static const char* const kNames[] = {"Click",   "Combo", "Type", "Memo",  "Tab",  "List",  "Slider",
                                         "Spin",    "Picture", "Press", "Key", "Close", "Hide", "Screen"};
    std::ostringstream s;
    s << "{Act::" << kNames[static_cast<int>(act)] << ", \"" << target << "\", " << a << ", " << b << ", " << x
      << ", " << y << ", \"" << text << "\", " << dialog << ", " << inside << "u}";
    return s.str();
  }
};

// The names a scripted file dialog answers with, in the test's directory; the junk ones exist from
// the start, the others once the monkey saved them.
constexpr const char* kDialogPaths[] = {"",          "anim.QVA",  "play.QVP",  "page.QVT",      "junk.QVA",
                                        "junk.QVP",  "junk.QVT",  "junk.QVB",  "empty.QVA",     "missing/x.QVA"};

// Memo texts: lines, empty lines, long ones and nothing.
const char* const kMemoTexts[] = {"Hello", "two\nlines", "\n\n\n", "", "a very long line of text that is wider than the screen is",
                                  "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"};

// Keys given to a running loop: the navigation's and the player's own and some it ignores.
constexpr Qt::Key kLoopKeys[] = {Qt::Key_Space, Qt::Key_Return,   Qt::Key_Plus,  Qt::Key_Minus, Qt::Key_Left,
                                 Qt::Key_Right, Qt::Key_Up,       Qt::Key_Down,  Qt::Key_PageUp, Qt::Key_PageDown,
                                 Qt::Key_A,     Qt::Key_Escape,   Qt::Key_Pause, Qt::Key_5};

// The screens of the window-size modes.
const QSize kScreens[] = {QSize(800, 600), QSize(1024, 768), QSize(1152, 864), QSize(1280, 1024), QSize(1600, 1200)};

// Places that react to the press itself, with the button that pressed: captions move their
// panels, the group boxes switch the navigator pad and the scout, the scout's box starts its loop.
constexpr const char* kPressables[] = {"NavCaptionPanel", "InfoCaptionPanel", "CtrlCaptionPanel", "NavigationGB",
                                       "ScoutGB",         "ScoutPB",          "NavZoomSB",        "CtrlPrevBtn",
                                       "CtrlNextBtn",     "TextEdit",         "TextMemo",         "PlayListLB"};

// The messages whose cause a test can tell from the window's state before the click.
constexpr const char* kNoRecordText = "Please record an animation\nor stop recording first.";
constexpr const char* kAlreadyRecordingText = "You are already recording.\nClick `Stop\xC2\xB4 before starting a new record.";
constexpr const char* kNotRecordingText = "You are not recording.\nClick `Rec\xC2\xB4 to start a new record.";

// A source of more pixels than this makes the relief a matter of seconds: a user's choice, not
// one for a quick test.
constexpr double kCheapSourceSide = 1100;

bool leftAlone(const QString&) { return false; }

template <typename T>
std::vector<T*> reachableOf(QWidget& root) {
  return monkey::reachableOf<T>(root, leftAlone);
}

// ---- The monkey ----

struct MonkeyRun {
  std::uint32_t seed;
  std::int32_t colorMode;
  bool region4x3;
  int steps;
  // The screens the run starts on and changes among: entries of kScreens.
  std::vector<int> screens;
};

void PrintTo(const MonkeyRun& r, std::ostream* os) {
  *os << "seed " << r.seed << ", colour mode " << r.colorMode << ", screens";
  for (const int s : r.screens) *os << " " << kScreens[s].width() << "x" << kScreens[s].height();
}

// The state the due messages are told from.
struct Before {
  bool recording = false;
  bool recordAvailable = false;
  bool playListEmpty = true;
  std::size_t messages = 0;
};

class AnimWindowMonkey : public ::testing::Test {
 protected:
  void SetUp() override {
    savedColorMode_ = ScreenColorMode;
    savedFlags_ = OptionFlags;
    savedDir_ = QDir::currentPath();
    // The composer lists the working folder: the test's files are what it offers.
    QDir::setCurrent(QString::fromStdString(dir_.path().string()));
    writeFile("junk.QVA", std::string(300, '\x5A'));
    writeFile("empty.QVA", {});
    writeFile("junk.QVP", std::string("QV32") + std::string(60, '\xFF'));
    writeFile("junk.QVT", "QVT\x01garbage");
    writeFile("junk.QVB", std::string(100, '\x01'));
  }
  void TearDown() override {
    breaker_.reset();
    for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton})
      if (form_) QTest::mouseRelease(&form_->animPaintBox(), held);
    form_.reset();
    QDir::setCurrent(savedDir_);
    ScreenColorMode = savedColorMode_;
    OptionFlags = savedFlags_;
  }

  void writeFile(const char* name, const std::string& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }

  // A window as the main window makes it: its own input, timer thread and screen; the file
  // dialogs scripted.
  TAnimForm& start(const MonkeyRun& run) {
    ScreenColorMode = run.colorMode;
    screens_ = run.screens;
    // For a hunt by hand: QV32_MONKEY_SCREENS=all lets every run change among all size modes.
    if (const char* all = std::getenv("QV32_MONKEY_SCREENS"); all != nullptr && std::string(all) == "all") {
      screens_.clear();
      for (int i = 0; i < countOf(kScreens); ++i) screens_.push_back(i);
    }
    screen_ = kScreens[screens_.front()];
    AnimFormHost host;
    host.screenSize = [this] { return screen_; };
    host.dialogs = &dialogs_;
    form_ = std::make_unique<TAnimForm>(host);
    const long double height = run.region4x3 ? 1.875L : 2.5L;
    EXPECT_TRUE(form_->SetStartParams(records_.make(-2.0L, 0.5L, height / 2, -height / 2, 200, 200, ntSingle, 60), true));
    // Acts in what blocks: a loop of the window or a dialog. A timer is not run again while its
    // own handler runs, so the work is done from a single shot of its own.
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
    return *form_;
  }

  // ---- Inside a loop ----

  // A modal window other than the animation window, which runs modally itself.
  [[nodiscard]] QWidget* dialogOver() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal == form_.get() ? nullptr : modal;
  }

  [[nodiscard]] bool loopRunning() const { return actionRunning_ && !form_->eraseEnabled(); }

  void stepInBlocking() {
    if (QWidget* modal = dialogOver()) {
      ADD_FAILURE() << "a dialog opened over the animation window: " << modal->objectName().toStdString();
      modal->close();
      return;
    }
    if (!loopRunning()) return;
    TAnimForm& form = *form_;
    if (closedInLoop_) {
      // A closed or hidden window ends its loops: no key is given until it had its time.
      if (!closeClock_.hasExpired(kCloseGraceMs)) return;
      if (!closeFailed_) {
        closeFailed_ = true;
        ADD_FAILURE() << "a loop kept running " << kCloseGraceMs << " ms after the window was "
                      << (closedBy_ == Act::Close ? "closed" : "hidden") << ": " << current_.describe();
      }
    } else if (insideSteps_ < kStepsInside && monkey::upTo(insideRng_, 2) == 0) {
      ++insideSteps_;
      actInLoop();
      return;
    }
    // Ends it as a user ends one: Pause ends a play, Escape a loop or a wait, both buttons a
    // navigation, Space a pause.
    platform::PaintBoxWidget& pb = form.animPaintBox();
    switch (endings_++ % 4) {
      case 0:
        QTest::keyClick(&form, Qt::Key_Pause);
        break;
      case 1:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
      case 2:
        QTest::mouseRelease(&pb, Qt::LeftButton);
        QTest::mouseRelease(&pb, Qt::RightButton);
        QTest::mousePress(&pb, Qt::LeftButton);
        QTest::mousePress(&pb, Qt::RightButton);
        break;
      default:
        QTest::keyClick(&form, Qt::Key_Space);
        break;
    }
  }

  void actInLoop() {
    TAnimForm& form = *form_;
    platform::PaintBoxWidget& pb = form.animPaintBox();
    const int roll = monkey::upTo(insideRng_, 24);
    const QPoint at(monkey::upTo(insideRng_, std::max(1, pb.width())), monkey::upTo(insideRng_, std::max(1, pb.height())));
    std::string did;
    if (roll < 9) {
      const Qt::Key key = kLoopKeys[monkey::upTo(insideRng_, countOf(kLoopKeys))];
      QTest::keyClick(&form, key);
      did = "key " + std::to_string(key);
    } else if (roll < 15) {
      // Where the cursor rests steers the navigation.
      QCursor::setPos(pb.mapToGlobal(at));
      QTest::mouseMove(&pb, at);
      did = "cursor to " + std::to_string(at.x()) + "," + std::to_string(at.y());
    } else if (roll < 18) {
      const int delta = monkey::upTo(insideRng_, 2) == 0 ? 120 : -120;
      QWheelEvent wheel(QPointF(at), QPointF(pb.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&pb, &wheel);
      did = "wheel " + std::to_string(delta);
    } else if (roll < 22) {
      const Qt::MouseButton button = kButtons[monkey::upTo(insideRng_, 2)];
      if (monkey::upTo(insideRng_, 2) == 0) {
        QTest::mousePress(&pb, button, {}, at);
        did = "press " + std::to_string(button);
      } else {
        QTest::mouseRelease(&pb, button, {}, at);
        did = "release " + std::to_string(button);
      }
    } else {
      closedBy_ = roll == 22 ? Act::Close : Act::Hide;
      closedInLoop_ = true;
      closeClock_.start();
      if (closedBy_ == Act::Close) {
        form.close();
        did = "close request";
      } else {
        form.hide();
        did = "hide";
      }
    }
    inside_.push_back(did);
  }

  void checkHang() {
    if (actionClock_.isValid() && actionClock_.elapsed() > kHangMs) {
      std::fprintf(stderr, "monkey: the action hangs: %s\n", current_.describe().c_str());
      printTrace();
      std::abort();
    }
  }

  // ---- Choosing an action from what the window shows ----

  int upTo(int n) { return monkey::upTo(rng_, n); }

  // The side of the relief's source the window would calculate at a resolution of `side`.
  [[nodiscard]] double sourceSide(int side) const {
    auto* percent = FindNamed<QSpinBox>(*form_, "SrcDstUD");
    auto* edit = FindNamed<QLineEdit>(*form_, "SrcDstME");
    // An edit not yet left may hold any ratio up to the largest.
    const int ratio = edit->text() == QString("%1%").arg(percent->value()) ? percent->value() : percent->maximum();
    return side * ratio / 100.0;
  }

  // Controls whose every choice could ask for a relief source of seconds.
  [[nodiscard]] bool tooCostly(const QString& name) const {
    const TAnimForm& form = *form_;
    const TDisplayMode mode = const_cast<TAnimForm&>(form).displayModes().displayMode();
    if (name == "DisplayAsCB") return sourceSide(const_cast<TAnimForm&>(form).view().GetWidth()) > kCheapSourceSide;
    if (name == "ResolCB") return mode == TDisplayMode::Relief && sourceSide(AnimResolutions.back()) > kCheapSourceSide;
    return false;
  }

  std::optional<Action> chooseControl() {
    QWidget& root = *form_;
    Action act;
    const int roll = upTo(100);
    if (roll < 40) {
      QAbstractButton* b = pick(rng_, reachableOf<QAbstractButton>(root));
      if (b == nullptr) return std::nullopt;
      act.act = Act::Click;
      act.target = locatorOf(b, root);
    } else if (roll < 54) {
      std::vector<QComboBox*> combos;
      for (QComboBox* c : reachableOf<QComboBox>(root))
        if (!tooCostly(c->objectName())) combos.push_back(c);
      QComboBox* c = pick(rng_, combos);
      if (c == nullptr) return std::nullopt;
      act.act = Act::Combo;
      act.target = locatorOf(c, root);
      act.a = upTo(countOf(kComboKeys));
      act.b = 1 + upTo(3);  // presses
    } else if (roll < 70) {
      std::vector<QLineEdit*> edits;
      for (QLineEdit* e : reachableOf<QLineEdit>(root))
        if (!e->isReadOnly() && qobject_cast<QComboBox*>(e->parentWidget()) == nullptr) edits.push_back(e);
      QLineEdit* e = pick(rng_, edits);
      if (e == nullptr) return std::nullopt;
      act.act = Act::Type;
      act.target = locatorOf(e, root);
      act.text = kTexts[upTo(countOf(kTexts))];
      act.b = upTo(countOf(kEditEnds));
    } else if (roll < 73) {
      QPlainTextEdit* m = pick(rng_, reachableOf<QPlainTextEdit>(root));
      if (m == nullptr) return std::nullopt;
      act.act = Act::Memo;
      act.target = locatorOf(m, root);
      act.text = kMemoTexts[upTo(countOf(kMemoTexts))];
    } else if (roll < 84) {
      QTabWidget* t = pick(rng_, reachableOf<QTabWidget>(root));
      if (t == nullptr) return std::nullopt;
      act.act = Act::Tab;
      act.target = locatorOf(t, root);
      act.a = upTo(t->count());
    } else if (roll < 91) {
      QListWidget* l = pick(rng_, reachableOf<QListWidget>(root));
      if (l == nullptr || l->count() == 0) return std::nullopt;
      act.act = Act::List;
      act.target = locatorOf(l, root);
      act.a = upTo(l->count());
      act.b = upTo(2);  // double click
    } else if (roll < 96) {
      QAbstractSlider* s = pick(rng_, reachableOf<QAbstractSlider>(root));
      if (s == nullptr) return std::nullopt;
      act.act = Act::Slider;
      act.target = locatorOf(s, root);
      act.a = upTo(countOf(kSliderKeys));
    } else {
      QAbstractSpinBox* s = pick(rng_, reachableOf<QAbstractSpinBox>(root));
      if (s == nullptr) return std::nullopt;
      act.act = Act::Spin;
      act.target = locatorOf(s, root);
      act.a = upTo(countOf(kSliderKeys));
    }
    return act;
  }

  std::optional<Action> choose() {
    TAnimForm& form = *form_;
    const int roll = upTo(100);
    const int dialog = upTo(3) == 0 ? 0 : upTo(countOf(kDialogPaths));
    const auto inside = static_cast<std::uint32_t>(rng_());
    std::optional<Action> act;
    if (roll < 72) {
      act = chooseControl();
    } else if (roll < 78) {
      platform::PaintBoxWidget& pb = form.animPaintBox();
      if (!reachable(&pb)) return std::nullopt;
      act.emplace();
      act->act = Act::Picture;
      act->target = "AnimPB";
      act->a = upTo(countOf(kButtons));
      act->b = upTo(countOf(kModifiers));
      act->x = upTo(std::max(1, pb.width()));
      act->y = upTo(std::max(1, pb.height()));
    } else if (roll < 90) {
      auto* w = form.findChild<QWidget*>(kPressables[upTo(countOf(kPressables))]);
      if (w == nullptr || !reachable(w)) return std::nullopt;
      act.emplace();
      act->act = Act::Press;
      act->target = w->objectName().toStdString();
      act->a = upTo(countOf(kButtons));
      act->b = upTo(3);  // a press, a double click, or both buttons at once
      act->x = upTo(std::max(1, w->width()));
      act->y = upTo(std::max(1, w->height()));
    } else if (roll < 96) {
      QWidget* focus = QApplication::focusWidget();
      if (focus == nullptr || tooCostly(focus->objectName())) return std::nullopt;
      act.emplace();
      act->act = Act::Key;
      act->a = upTo(countOf(kFocusKeys));
    } else {
      act.emplace();
      act->act = roll < 97 ? Act::Close : roll < 98 ? Act::Hide : Act::Screen;
      act->a = screens_[static_cast<std::size_t>(upTo(static_cast<int>(screens_.size())))];
    }
    if (act) {
      act->dialog = dialog;
      act->inside = inside;
    }
    return act;
  }

  // ---- Doing an action ----

  bool performControl(const Action& act) {
    QWidget& root = *form_;
    switch (act.act) {
      case Act::Click:
        return monkey::clickButton(root, act.target);
      case Act::Combo:
        return monkey::chooseInCombo(root, act.target, act.a, act.b);
      case Act::Type:
        return monkey::typeInto(root, act.target, act.text, act.b);
      case Act::Memo: {
        auto* m = locate<QPlainTextEdit>(root, act.target);
        if (m == nullptr || !reachable(m)) return false;
        QTest::mouseClick(m->viewport(), Qt::LeftButton);
        QTest::keyClick(m, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m, Qt::Key_Delete);
        for (const char c : act.text) {
          if (c == '\n') QTest::keyClick(m, Qt::Key_Return);
          else QTest::keyClicks(m, QString(QChar(c)));
        }
        return true;
      }
      case Act::Tab:
        return monkey::switchTab(root, act.target, act.a);
      case Act::List:
        return monkey::clickListItem(root, act.target, act.a, act.b == 1);
      case Act::Slider:
        return monkey::moveByKey<QAbstractSlider>(root, act.target, act.a);
      case Act::Spin:
        return monkey::moveByKey<QAbstractSpinBox>(root, act.target, act.a);
      default:
        return false;
    }
  }

  bool press(const Action& act) {
    auto* w = form_->findChild<QWidget*>(QString::fromStdString(act.target));
    if (w == nullptr || !reachable(w)) return false;
    // A list takes its presses on its viewport, a memo on its own.
    if (auto* list = qobject_cast<QListWidget*>(w)) w = list->viewport();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) w = memo->viewport();
    const QPoint at(std::min(act.x, w->width() - 1), std::min(act.y, w->height() - 1));
    // A press may start a loop that ends with the window closed: a hidden window takes no more.
    const QPointer<QWidget> target(w);
    const auto still = [&target] { return !target.isNull() && target->isVisible(); };
    if (act.b == 2) {
      QTest::mousePress(w, Qt::LeftButton, {}, at);
      if (still()) QTest::mousePress(w, Qt::RightButton, {}, at);
      if (still()) QTest::mouseRelease(w, Qt::RightButton, {}, at);
      if (still()) QTest::mouseRelease(w, Qt::LeftButton, {}, at);
      return true;
    }
    QTest::mouseClick(w, kButtons[act.a], {}, at);
    if (act.b == 1 && still()) QTest::mouseDClick(w, kButtons[act.a], {}, at);
    return true;
  }

  bool perform(const Action& act) {
    TAnimForm& form = *form_;
    current_ = act;
    insideRng_.seed(act.inside);
    insideSteps_ = 0;
    endings_ = 0;
    inside_.clear();
    closedInLoop_ = closeFailed_ = false;
    dialogs_.cancel();
    if (act.dialog > 0) dialogs_.answer(QString::fromStdString((dir_.path() / kDialogPaths[act.dialog]).string()));
    actionClock_.start();
    actionRunning_ = true;
    bool done = true;
    switch (act.act) {
      case Act::Picture: {
        platform::PaintBoxWidget& pb = form.animPaintBox();
        if (!reachable(&pb)) {
          done = false;
          break;
        }
        const QPoint at(std::min(act.x, pb.width() - 1), std::min(act.y, pb.height() - 1));
        const Qt::KeyboardModifiers mods(kModifiers[act.b]);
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
      case Act::Press:
        done = press(act);
        break;
      case Act::Key: {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
          done = false;
          break;
        }
        QTest::keyClick(focus, kFocusKeys[act.a]);
        break;
      }
      case Act::Close:
        form.close();
        break;
      case Act::Hide:
        form.hide();
        break;
      case Act::Screen:
        // The user changes the screen: the window comes back on the new one at its next visit.
        screen_ = kScreens[act.a];
        form.hide();
        break;
      default:
        done = performControl(act);
        break;
    }
    actionRunning_ = false;
    actionClock_.invalidate();
    // Letting go of the buttons that ended a loop.
    for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton})
      QTest::mouseRelease(&form.animPaintBox(), held);
    return done;
  }

  // ---- What must hold after every action ----

  [[nodiscard]] bool windowOpen() const { return form_->isVisible() && form_->modalResult() == 0; }

  [[nodiscard]] Before before() {
    TAnimSession& session = form_->session();
    return {session.Recording.load(), session.RecordAvailable, form_->composer().playList().empty(),
            recorder_->count()};
  }

  // A message box only where one is due: the buttons whose message the state before tells give
  // exactly it, and the actions that show nothing show nothing.
  void expectDueMessages(const Action& act, const Before& was) {
    const std::vector<platform::RecordingMessages::Entry> all = recorder_->entries();
    std::vector<std::string> shown;
    for (std::size_t i = was.messages; i < all.size(); ++i) shown.push_back(all[i].text);
    for (const std::string& text : shown) EXPECT_FALSE(text.empty()) << "an empty message box";
    const bool mayShow = act.act == Act::Click || act.act == Act::Combo || act.act == Act::Key ||
                         act.act == Act::List || act.act == Act::Type || act.act == Act::Press;
    if (!mayShow) {
      EXPECT_TRUE(shown.empty()) << "a message box after " << act.describe() << ": " << shown.front();
      return;
    }
    if (act.act != Act::Click) return;
    std::optional<std::string> due;
    bool only = true;  // the due message is all that comes
    const std::string& t = act.target;
    if (t == "PlayAnimSB" || t == "RepeatAnimSB") {
      if (!was.recordAvailable || was.recording) due = kNoRecordText;
    } else if (t == "RecAnimSB") {
      if (was.recording) due = kAlreadyRecordingText;
    } else if (t == "StopAnimSB") {
      if (!was.recording) due = kNotRecordingText;
    } else if (t == "SaveAnimBtn") {
      if (!was.recordAvailable) due = kAnimSaveWithoutRecord.text;
    } else if (t == "PlayPlayListBtn" || t == "CtrlPlayBtn" || t == "CtrlRepeatBtn" || t == "CtrlRunBtn") {
      if (was.recording) due = kPlayStopRecording.text;
      else if (was.playListEmpty) due = kPlayNothingToPlay.text;
    } else if (t == "RepeatPlayListBtn") {
      if (was.playListEmpty) due = kPlayNothingToPlay.text;
    } else if (t == "SavePlayListBtn") {
      if (was.playListEmpty) due = kPlayNothingToSave.text;
    } else {
      only = false;
    }
    if (due) {
      EXPECT_EQ(shown, std::vector<std::string>{*due}) << act.describe();
    } else if (only) {
      for (const char* never : {kNoRecordText, kAlreadyRecordingText, kNotRecordingText})
        for (const std::string& text : shown) EXPECT_NE(text, never) << act.describe();
    }
  }

  void expectOpenWindowConsistent(const Action& act) {
    TAnimForm& form = *form_;
    EXPECT_TRUE(form.eraseEnabled()) << "a loop or a play kept the background after it ended";
    EXPECT_TRUE(form.animPaintBox().isVisible()) << "the picture stayed hidden after a play";
    const TDisplayMode mode = form.displayModes().displayMode();
    ASSERT_NE(mode, TDisplayMode::Picture) << "a play's picture item outlived its play";
    const int item = FindNamed<QComboBox>(form, "DisplayAsCB")->currentIndex();
    const int expectedItem = mode == TDisplayMode::Plane    ? 0
                             : mode == TDisplayMode::Shaded ? kShadedItem
                                                            : form.display3D().subMode3D();
    EXPECT_EQ(item, expectedItem) << "\"Dimension:\" shows another mode than the window's " << static_cast<int>(mode);
    EXPECT_EQ(FindNamed<QComboBox>(form, "DisplayAsCB")->isEnabled(), !form.session().Recording.load())
        << "\"Dimension:\" can change while recording, or not after it";

    // The window covers the screen, and every control lies within its parent.
    EXPECT_EQ(form.geometry(), QRect(QPoint(0, 0), screen_));
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      const QWidget* parent = widget->parentWidget();
      // Tab pages are sized by their page control.
      const bool ownPlace = qobject_cast<const QStackedWidget*>(parent) != nullptr;
      if (widget->objectName().isEmpty() || !widget->isVisible() || parent == nullptr || ownPlace || widget->isWindow())
        continue;
      // Scrolled content may be larger than its view, as far as its scroll bars reach (a bar
      // itself comes up on the next turn of the event loop).
      if (const auto* scroll = qobject_cast<const QScrollArea*>(parent->parentWidget());
          scroll != nullptr && parent == scroll->viewport()) {
        EXPECT_TRUE(widget->width() <= parent->width() ||
                    (scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                     scroll->horizontalScrollBar()->maximum() >= widget->width() - parent->width()))
            << widget->objectName().toStdString() << " is wider than its view and cannot be scrolled after "
            << act.describe();
        EXPECT_TRUE(widget->height() <= parent->height() ||
                    (scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                     scroll->verticalScrollBar()->maximum() >= widget->height() - parent->height()))
            << widget->objectName().toStdString() << " is higher than its view and cannot be scrolled after "
            << act.describe();
        continue;
      }
      EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(widget->geometry()))
          << widget->objectName().toStdString() << " at " << widget->x() << "," << widget->y() << " " << widget->width()
          << "x" << widget->height() << " in " << parent->objectName().toStdString() << " " << parent->width() << "x"
          << parent->height() << " after " << act.describe();
    }

    // The picture shows the view's buffer (unless its colours cycle).
    TFractal& view = form.view();
    const bool cycling = ScreenColorMode == 1 && form.navigator().cyclingPosition() != 0;
    if (mode == TDisplayMode::Plane && view.GetState() >= fsCalculated && !cycling) {
      const QImage& shown = form.animPaintBox().surface();
      ASSERT_EQ(shown.size(), form.animPaintBox().size());
      EXPECT_EQ(mismatchesWithStretchedBuffer(shown.convertToFormat(QImage::Format_RGB32), view), 0)
          << "the picture is not the view's after " << act.describe();
    }
  }

  // After a visit: the window is gone from the screen and nothing of it runs.
  void expectClosed() {
    TAnimForm& form = *form_;
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.infoPanel().timerRunning()) << "the animation timer runs on after the window closed";
    EXPECT_TRUE(form.eraseEnabled()) << "a loop was left running when the window closed";
    EXPECT_EQ(dialogOver(), nullptr);
  }

  void printTrace() const {
    std::fprintf(stderr, "monkey: %zu actions so far:\n", done_.size());
    for (const Action& a : done_) std::fprintf(stderr, "  %s,\n", a.describe().c_str());
    for (const std::string& a : inside_) std::fprintf(stderr, "  inside the last one: %s\n", a.c_str());
  }

  // Does one action and checks the window after it; false once the window is broken.
  bool step(const Action& act) {
    const bool trace = std::getenv("QV32_MONKEY_TRACE") != nullptr;
    const Before was = before();
    done_.push_back(act);
    if (trace) std::fprintf(stderr, "%s\n", act.describe().c_str());
    const bool performed = perform(act);
    if (trace)
      for (const std::string& a : inside_) std::fprintf(stderr, "    inside %s\n", a.c_str());
    if (performed) {
      EXPECT_EQ(dialogOver(), nullptr) << "a dialog stayed open";
      expectDueMessages(act, was);
      if (windowOpen()) expectOpenWindowConsistent(act);
    }
    if (!::testing::Test::HasFailure()) return true;
    printTrace();
    return false;
  }

  // One modal run of the window, its actions made from inside it; ended by "E&xit" when they
  // are all made and the window is still open.
  void visit(int steps) {
    TAnimForm& form = *form_;
    QTimer::singleShot(0, &form, [this, steps, &form] {
      for (int tries = 0; made_ < steps && tries < steps * 4 && windowOpen() && !broken_; ++tries) {
        const std::optional<Action> act = choose();
        if (!act) continue;
        ++made_;
        broken_ = !step(*act);
      }
      if (windowOpen()) QTest::mouseClick(FindNamed<QWidget>(form, "ExitBtn"), Qt::LeftButton);
      if (windowOpen()) form.hide();  // the exit button out of reach
    });
    const std::int32_t result = form.ShowModal();
    EXPECT_TRUE(result >= 0 && result <= 2) << result;
    expectClosed();
    if (::testing::Test::HasFailure() && !broken_) {
      printTrace();
      broken_ = true;
    }
  }

  void runMonkey(int steps) {
    for (int visits = 0; made_ < steps && !broken_ && visits < steps; ++visits) visit(steps);
    EXPECT_EQ(made_, steps) << "the window offered too little to do";
  }

  static constexpr qint64 kHangMs = 30000;
  static constexpr qint64 kCloseGraceMs = 2000;
  static constexpr int kStepsInside = 8;

  std::int32_t savedColorMode_ = 4;
  std::uint8_t savedFlags_ = 0;
  QString savedDir_;
  test::ScopedTempDir dir_{"qv32-anim-monkey"};
  platform::ScopedMessageRecorder recorder_;
  platform::ScriptedFileDialogs dialogs_;
  RecordMaker records_;
  std::vector<int> screens_;
  QSize screen_;
  std::unique_ptr<TAnimForm> form_;
  std::unique_ptr<QTimer> breaker_;
  bool stepPending_ = false;
  bool actionRunning_ = false;
  bool closedInLoop_ = false;
  bool closeFailed_ = false;
  Act closedBy_ = Act::Close;
  QElapsedTimer closeClock_;
  int endings_ = 0;
  std::mt19937 insideRng_;
  int insideSteps_ = 0;
  std::vector<std::string> inside_;
  Action current_;
  QElapsedTimer actionClock_;
  std::vector<Action> done_;
  int made_ = 0;
  bool broken_ = false;
  std::mt19937 rng_;
};

class AnimWindowMonkeyRun : public AnimWindowMonkey, public ::testing::WithParamInterface<MonkeyRun> {};

TEST_P(AnimWindowMonkeyRun, RandomUserActionsLeaveTheWindowConsistent) {
  const MonkeyRun& run = GetParam();
  // For a longer hunt by hand: QV32_MONKEY_SEED shifts every seed, QV32_MONKEY_STEPS sets the length.
  const char* shift = std::getenv("QV32_MONKEY_SEED");
  const char* steps = std::getenv("QV32_MONKEY_STEPS");
  rng_.seed(run.seed + (shift != nullptr ? static_cast<std::uint32_t>(std::atoi(shift)) : 0u));
  start(run);
  runMonkey(steps != nullptr ? std::atoi(steps) : run.steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnimWindowMonkeyRun,
                         ::testing::Values(MonkeyRun{1, 4, false, 200, {0, 1, 2, 3, 4}}, MonkeyRun{2, 2, true, 200, {3, 0}},
                                           MonkeyRun{3, 1, false, 200, {4, 1}}, MonkeyRun{4, 4, true, 200, {1, 2, 0}}),
                         [](const ::testing::TestParamInfo<MonkeyRun>& run) {
                           return "Seed" + std::to_string(run.param.seed) + "_mode" +
                                  std::to_string(run.param.colorMode);
                         });

}  // namespace
}  // namespace qv32::testing
