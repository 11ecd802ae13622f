#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/qt/QtMessageSink.h"

namespace qv32::platform {
namespace {

struct Shown {
  MessageKind kind = MessageKind::Information;
  QString text;
  QThread* thread = nullptr;
  int count = 0;
};

TEST(QtMessageSinkTest, ReportFromAnotherThreadIsShownOnTheGuiThread) {
  Shown shown;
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
  EXPECT_EQ(shown.text.split(u'\n').size(), 2);
  EXPECT_FALSE(sink.ask("No?"));
}

TEST(QtMessageSinkTest, ScopedSinkIsInForceOnlyWithinItsScope) {
  int calls = 0;
  MessageSink* before = &messages();
  {
    ScopedQtMessages scoped([&calls](MessageKind, const QString&) { return ++calls, false; });
    ShowErrorMessage("inside");
    EXPECT_NE(&messages(), before);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(&messages(), before);
}

}  // namespace
}  // namespace qv32::platform
