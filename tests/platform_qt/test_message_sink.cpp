/*
 * Checks QtMessageSink, which hands each report and question to a presenter callback. The callback
 * must run on the GUI thread even when a worker thread reports, and it must get UTF-8 text as
 * Unicode with its line breaks. ScopedQtMessages replaces the global messages() sink only for its
 * own lifetime. The box from QtMessageSink::showMessageBox must belong to the active window, to an
 * open modal dialog, or, when no window is active, to the visible main window. The box is found
 * and answered by key from a zero-delay timer that fires inside its own modal loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/qt/QtMessageSink.h"

namespace qv32::platform {
namespace {

// Holds the last call the presenter got; count counts every call.
struct Shown {
  MessageKind kind = MessageKind::Information;
  QString text;
  QThread* thread = nullptr;
  int count = 0;
};

TEST(QtMessageSinkTest, ReportFromAnotherThreadIsShownOnTheGuiThread) {
  Shown shown;
  // The presenter returns true, and ask passes that back as its answer; the second test returns
  // false and gets false.
  QtMessageSink sink([&shown](MessageKind kind, const QString& text) {
    shown.kind = kind;
    shown.text = text;
    shown.thread = QThread::currentThread();
    ++shown.count;
    return true;
  });
  std::atomic<bool> done{false};
  bool answer = false;
  std::thread worker([&] {
    sink.show(MessageKind::Error, "Use `Single\xC2\xB4\nnow");
    answer = sink.ask("Sure?");
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();

  EXPECT_EQ(shown.count, 2);
  EXPECT_EQ(shown.thread, QCoreApplication::instance()->thread());
  // ask was the last call, so its kind, not Error, is the one left in shown.
  EXPECT_EQ(shown.kind, MessageKind::Confirmation);
  EXPECT_TRUE(answer);
}

TEST(QtMessageSinkTest, TextArrivesAsUnicodeWithItsLineBreaks) {
  Shown shown;
  QtMessageSink sink([&shown](MessageKind kind, const QString& text) {
    shown.kind = kind;
    shown.text = text;
    return false;
  });
  sink.show(MessageKind::Error, "Use `Single\xC2\xB4\nor `Double\xC2\xB4");
  EXPECT_EQ(shown.kind, MessageKind::Error);
  EXPECT_EQ(shown.text, QString::fromUtf16(u"Use `Single\u00B4\nor `Double\u00B4"));
  // Two parts after splitting show that the "\n" stayed a line break.
  EXPECT_EQ(shown.text.split(u'\n').size(), 2);
  EXPECT_FALSE(sink.ask("No?"));
}

TEST(QtMessageSinkTest, ScopedSinkIsInForceOnlyWithinItsScope) {
  int calls = 0;
  MessageSink* before = &messages();
  {
    // The comma expression counts the call and then returns false.
    ScopedQtMessages scoped([&calls](MessageKind, const QString&) { return ++calls, false; });
    ShowErrorMessage("inside");
    EXPECT_NE(&messages(), before);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(&messages(), before);
}

// What a shown box was: its parent widget and the window a compositor keeps it above.
struct BoxSeen {
  bool shown = false;
  QWidget* parent = nullptr;
  QWindow* transientParent = nullptr;
  QString text;
  bool answer = false;
};

// Shows a box of `kind` through the sink's own presenter and answers it with `key` once seen.
BoxSeen showBox(MessageKind kind, Qt::Key key = Qt::Key_Return) {
  BoxSeen seen;
  // showMessageBox blocks in the box's modal loop, so this zero-delay timer fires from within it,
  // once the box is the active modal widget.
  const auto look = std::make_unique<QTimer>();
  look->setSingleShot(true);
  QObject::connect(look.get(), &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !QTest::qWaitForWindowExposed(box)) return;
    // Assigning the whole aggregate leaves answer false; it is set only after showMessageBox
    // returns, at 546.
    seen = {true, box->parentWidget(), box->windowHandle()->transientParent(), box->text()};
    QTest::keyClick(box, key);
  });
  look->start(0);
  seen.answer = QtMessageSink::showMessageBox(kind, "Invalid number.");
  return seen;
}

TEST(QtMessageBoxTest, EveryBoxBelongsToTheWindowInUse) {
  QWidget main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  for (const MessageKind kind :
       {MessageKind::Error, MessageKind::Information, MessageKind::Warning, MessageKind::Confirmation}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // The previous round's box took the activation, so main is made active again before each box.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const BoxSeen seen = showBox(kind);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.parent, &main);
    EXPECT_EQ(seen.transientParent, main.windowHandle());
    EXPECT_EQ(seen.text, "Invalid number.");
  }
}

TEST(QtMessageBoxTest, ABoxOverAModalDialogBelongsToTheDialog) {
  QWidget main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QDialog dialog(&main);
  BoxSeen seen;
  const auto inside = std::make_unique<QTimer>();
  inside->setSingleShot(true);
  QObject::connect(inside.get(), &QTimer::timeout, [&] {
    // This runs inside dialog.exec(), so the box opens while the dialog is the modal window;
    // reject then ends exec at 583.
    if (QTest::qWaitForWindowExposed(&dialog)) seen = showBox(MessageKind::Error);
    dialog.reject();
  });
  inside->start(0);
  dialog.exec();
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.parent, &dialog);
  EXPECT_EQ(seen.transientParent, dialog.windowHandle());
}

// A compositor gives the focus only to a seat's windows: without one no window is active.
TEST(QtMessageBoxTest, WithNoWindowActiveTheBoxBelongsToTheVisibleMainWindow) {
  // hidden is never shown, so the box must pass over it and take main as its parent.
  QWidget hidden;
  QWidget main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  const BoxSeen seen = showBox(MessageKind::Warning);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.parent, &main);
}

TEST(QtMessageBoxTest, AQuestionIsAnsweredByItsKeys) {
  QWidget main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // Return accepts the confirmation and Escape declines it, per the two expectations.
  EXPECT_TRUE(showBox(MessageKind::Confirmation, Qt::Key_Return).answer);
  EXPECT_FALSE(showBox(MessageKind::Confirmation, Qt::Key_Escape).answer);
}

}  // namespace
}  // namespace qv32::platform
