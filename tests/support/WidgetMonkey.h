#pragma once
// What the seeded window monkeys share: the texts and keys a user gives, finding a control again
// by a locator that survives a fresh window, what a user can reach, and the plain actions on the
// common controls, each made with real mouse and key events.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qv32::testing::monkey {

// Texts a user types: numbers in and out of range, extreme ones, garbage and nothing.
inline const char* const kTexts[] = {"0",     "1",       "-1",   "2",   "-2",         "0.5",        "-0.75",
                                     "1e308", "-1e308",  "-0",   "99999999", "1e-30", "0.0000000001", "16",
                                     "3.14159265358979323846264338327950288", "abc", "1.2.3", "", "   ", "50",
                                     "64",    "150",     "100%", "-",   "+",          "1,5",        "nan",
                                     "inf",   "4096",    "4097", "8",   "255",        "0.001",      "1000000"};

// Keys that end an edit, choose in a combo box or move a slider.
inline constexpr Qt::Key kEditEnds[] = {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab};
inline constexpr Qt::Key kComboKeys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown};
inline constexpr Qt::Key kSliderKeys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Left,
                                          Qt::Key_Right};
// Keys pressed on whatever has the focus.
inline constexpr Qt::Key kFocusKeys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Up,   Qt::Key_Down,
                                         Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Home,  Qt::Key_End,  Qt::Key_PageUp,
                                         Qt::Key_Delete, Qt::Key_Tab,    Qt::Key_Minus, Qt::Key_Plus, Qt::Key_5};
inline constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
inline constexpr Qt::KeyboardModifier kModifiers[] = {Qt::NoModifier, Qt::AltModifier, Qt::ControlModifier,
                                                      Qt::ShiftModifier};

template <typename Table>
constexpr int countOf(const Table& table) {
  return static_cast<int>(std::size(table));
}

inline int upTo(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

template <typename T>
T* pick(std::mt19937& rng, const std::vector<T*>& from) {
  return from.empty() ? nullptr : from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// ---- Locating controls ----
// A locator is the control's object name, or, for an unnamed one, the name of its nearest named
// ancestor with '#' and its place among that ancestor's controls of the same kind.

inline QWidget* namedAncestor(QWidget* w, const QWidget& root) {
  QWidget* p = w->parentWidget();
  while (p != nullptr && p != &root && p->objectName().isEmpty()) p = p->parentWidget();
  return p;
}

template <typename T>
std::string locatorOf(T* w, QWidget& root) {
  if (!w->objectName().isEmpty()) return w->objectName().toStdString();
  QWidget* anchor = namedAncestor(w, root);
  if (anchor == nullptr) anchor = &root;
  const QList<T*> all = anchor->template findChildren<T*>();
  return anchor->objectName().toStdString() + "#" + std::to_string(all.indexOf(w));
}

template <typename T>
T* locate(QWidget& root, const std::string& locator) {
  const auto hash = locator.find('#');
  if (hash == std::string::npos) {
    if (root.objectName().toStdString() == locator) return qobject_cast<T*>(&root);
    return root.findChild<T*>(QString::fromStdString(locator));
  }
  const QString anchorName = QString::fromStdString(locator.substr(0, hash));
  QWidget* anchor = root.objectName() == anchorName ? &root : root.findChild<QWidget*>(anchorName);
  if (anchor == nullptr) return nullptr;
  const QList<T*> all = anchor->template findChildren<T*>();
  const int index = std::stoi(locator.substr(hash + 1));
  return index >= 0 && index < all.size() ? all[index] : nullptr;
}

// What a user can reach: shown, enabled and not covered by its parents' edges.
inline bool reachable(const QWidget* w) { return w->isVisible() && w->isEnabled() && !w->visibleRegion().isEmpty(); }

// The reachable controls of a kind, without the ones the monkey leaves alone (by object name).
template <typename T>
std::vector<T*> reachableOf(QWidget& root, const std::function<bool(const QString&)>& leftAlone) {
  std::vector<T*> found;
  for (T* w : root.findChildren<T*>())
    if (reachable(w) && !leftAlone(w->objectName())) found.push_back(w);
  return found;
}

// ---- Plain actions; each is false when its control is gone or out of reach (a replayed list
// on a changed window) ----

inline bool clickButton(QWidget& root, const std::string& target) {
  auto* b = locate<QAbstractButton>(root, target);
  if (b == nullptr || !reachable(b)) return false;
  // Check boxes and radio buttons take a click on their mark.
  const bool marked = qobject_cast<QCheckBox*>(b) != nullptr || qobject_cast<QRadioButton*>(b) != nullptr;
  const QPoint at = marked ? QPoint(6, b->height() / 2) : b->rect().center();
  QTest::mouseClick(b, Qt::LeftButton, {}, at);
  return true;
}

inline bool chooseInCombo(QWidget& root, const std::string& target, int key, int presses) {
  auto* c = locate<QComboBox>(root, target);
  if (c == nullptr || !reachable(c)) return false;
  c->setFocus(Qt::MouseFocusReason);
  for (int i = 0; i < presses; ++i) QTest::keyClick(c, kComboKeys[key]);
  return true;
}

// Clicks into the edit, replaces its text by typing and leaves it by the ending key.
inline bool typeInto(QWidget& root, const std::string& target, const std::string& text, int end) {
  auto* e = locate<QLineEdit>(root, target);
  if (e == nullptr || !reachable(e)) return false;
  const QPointer<QLineEdit> edit(e);
  QTest::mouseClick(e, Qt::LeftButton);
  if (edit.isNull() || !reachable(e)) return true;
  e->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, QString::fromStdString(text));
  if (QApplication::focusWidget() != nullptr) QTest::keyClick(QApplication::focusWidget(), kEditEnds[end]);
  return true;
}

inline bool switchTab(QWidget& root, const std::string& target, int tab) {
  auto* t = locate<QTabWidget>(root, target);
  if (t == nullptr || !reachable(t) || tab >= t->count()) return false;
  QTabBar* bar = t->tabBar();
  const QRect r = bar->tabRect(tab);
  if (!bar->rect().contains(r.center())) return false;
  QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
  return true;
}

inline bool clickListItem(QWidget& root, const std::string& target, int item, bool doubleClick) {
  auto* l = locate<QListWidget>(root, target);
  if (l == nullptr || !reachable(l) || item >= l->count()) return false;
  l->scrollToItem(l->item(item));
  const QPoint at = l->visualItemRect(l->item(item)).center();
  const QPointer<QWidget> viewport(l->viewport());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  if (doubleClick && !viewport.isNull()) QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  return true;
}

// A key on a slider or a spin box, as the keyboard moves it; T is the kind the locator counts.
template <typename T>
bool moveByKey(QWidget& root, const std::string& target, int key) {
  auto* s = locate<T>(root, target);
  if (s == nullptr || !reachable(s)) return false;
  s->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(s, kSliderKeys[key]);
  return true;
}

}  // namespace qv32::testing::monkey
