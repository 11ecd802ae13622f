/*
 * Checks two ways the program ends with a failure, each seen through the recorded message, the
 * program-end request and the exit status: an exception escaping an event handler, and a processor
 * refused at initialisation.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

#include "mainwin/MainMessages.h"
#include "mainwin/QV32Application.h"
#include "mainwin/QV32Main.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    // Only QEvent::User throws; every other event takes the normal QObject path.
    if (e->type() == QEvent::User) throw std::runtime_error("out of memory");
    return QObject::event(e);
  }
};

TEST(ApplicationTest, ExceptionFromAHandlerIsShownAndEndsTheProgramWithAFailure) {
  // The end request is process-wide state, so it is cleared before and after each test to keep
  // tests independent.
  ResetProgramEndRequest();
  platform::ScopedMessageRecorder recorder;
  ThrowingObject object;
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::processEvents();  // must not throw out of the dispatch
  auto* app = qobject_cast<QV32Application*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->failed());
  ASSERT_EQ(recorder->count(), 1u);
  EXPECT_EQ(recorder->lastText(), kUndetectableErrorText);
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_EQ(ProgramExitStatus(), 1);
  ResetProgramEndRequest();
}

TEST(ApplicationTest, OldProcessorIsRefusedBeforeAnyWindowExists) {
  ResetProgramEndRequest();
  platform::ScopedMessageRecorder recorder;
  const std::int32_t cpu = CpuType;
  CpuType = 386;
  QV32MainInitialization();
  // Restored straight after initialisation so no later check sees 386.
  CpuType = cpu;
  ASSERT_EQ(recorder->count(), 1u);
  EXPECT_EQ(recorder->entries()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(recorder->lastText(), kCpuTooOldText);
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_NE(ProgramExitStatus(), 0);
  ResetProgramEndRequest();

  QV32MainInitialization();  // the machine running the tests is newer
  EXPECT_FALSE(ProgramEndRequested());
}

}  // namespace
}  // namespace qv32
