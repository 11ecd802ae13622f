// The message sinks: the default one never blocks, a recorder keeps what was shown.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Messages.h"

namespace {

using namespace qv32::platform;

TEST(Messages, DefaultSinkWritesToStandardErrorAndAnswersNo) {
  // Passing nullptr must give back null here, so the default sink is the one in place while
  // standard error is captured.
  ASSERT_EQ(setMessageSink(nullptr), nullptr);
  ::testing::internal::CaptureStderr();
  ShowErrorMessage("Too many colours");
  // The default sink prints the question to standard error and answers no without waiting for
  // input.
  const bool yes = messages().ask("Overwrite?");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(yes);
  EXPECT_NE(err.find("qv32 error: Too many colours"), std::string::npos) << err;
  EXPECT_NE(err.find("Overwrite?"), std::string::npos) << err;
}

TEST(Messages, RecorderKeepsKindsTextsAndAnswers) {
  ScopedMessageRecorder recorder;
  ShowErrorMessage("first");
  messages().show(MessageKind::Warning, "second");
  // A recorder answers no until setAnswer changes it, and it records each question as a
  // Confirmation entry.
  EXPECT_FALSE(messages().ask("third?"));
  recorder->setAnswer(true);
  EXPECT_TRUE(messages().ask("fourth?"));
  const auto entries = recorder->entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].kind, MessageKind::Error);
  EXPECT_EQ(entries[0].text, "first");
  EXPECT_EQ(entries[1].kind, MessageKind::Warning);
  EXPECT_EQ(entries[2].kind, MessageKind::Confirmation);
  EXPECT_EQ(entries[2].text, "third?");
  EXPECT_EQ(recorder->lastText(), "fourth?");
  EXPECT_EQ(recorder->count(), 4u);
  // clear empties the entries, so lastText falls back to an empty string.
  recorder->clear();
  EXPECT_EQ(recorder->count(), 0u);
  EXPECT_EQ(recorder->lastText(), "");
}

TEST(Messages, ScopedRecordersNestAndRestore) {
  ScopedMessageRecorder outer;
  {
    ScopedMessageRecorder inner;
    ShowErrorMessage("to inner");
    EXPECT_EQ(inner->count(), 1u);
    EXPECT_EQ(outer->count(), 0u);
  }
  // Leaving the inner scope puts the outer recorder back as the sink.
  ShowErrorMessage("to outer");
  EXPECT_EQ(outer->lastText(), "to outer");
  EXPECT_EQ(outer->count(), 1u);
}

TEST(Messages, RecorderTakesReportsFromManyThreads) {
  ScopedMessageRecorder recorder;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 250; ++i) ShowErrorMessage("worker");
    });
  for (auto& t : threads) t.join();
  // Four threads each send 250 reports, so all 1000 must be counted, with none lost to concurrent
  // appends.
  EXPECT_EQ(recorder->count(), 1000u);
}

}  // namespace
