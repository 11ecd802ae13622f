/*
 * Keeps one process-wide message sink in an atomic pointer and falls back to a static writer to
 * standard error. messages() reads the pointer on each call, so a sink swapped in by
 * setMessageSink serves the next message on any thread.
 */
#include "platform/Messages.h"

#include <atomic>
#include <cstdio>

namespace qv32::platform {

namespace {

class StderrMessages final : public MessageSink {
 public:
  void show(MessageKind kind, std::string_view text) override {
    const char* label = kind == MessageKind::Error ? "error" : kind == MessageKind::Warning ? "warning" : "note";
    std::fprintf(stderr, "qv32 %s: %.*s\n", label, static_cast<int>(text.size()), text.data());
  }
  bool ask(std::string_view text) override {
    show(MessageKind::Confirmation, text);
    // Standard error cannot answer, so every question is taken as No.
    return false;
  }
};

StderrMessages& defaultSink() {
  // Built once on first use; the language makes that construction thread-safe.
  static StderrMessages sink;
  return sink;
}

std::atomic<MessageSink*> installedSink{nullptr};

}  // namespace

MessageSink& messages() {
  MessageSink* sink = installedSink.load(std::memory_order_acquire);
  return sink != nullptr ? *sink : defaultSink();
}

// exchange returns the previous sink in the same atomic step, so nested scoped recorders restore
// it in reverse order.
MessageSink* setMessageSink(MessageSink* sink) { return installedSink.exchange(sink, std::memory_order_acq_rel); }

void ShowErrorMessage(std::string_view text) { messages().show(MessageKind::Error, text); }

void RecordingMessages::show(MessageKind kind, std::string_view text) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({kind, std::string(text)});
}

bool RecordingMessages::ask(std::string_view text) {
  const std::lock_guard lock(mutex_);
  // Questions are logged as Confirmation entries and answered with the value from setAnswer, No by
  // default.
  entries_.push_back({MessageKind::Confirmation, std::string(text)});
  return answer_;
}

std::vector<RecordingMessages::Entry> RecordingMessages::entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

std::string RecordingMessages::lastText() const {
  const std::lock_guard lock(mutex_);
  return entries_.empty() ? std::string() : entries_.back().text;
}

std::size_t RecordingMessages::count() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

void RecordingMessages::clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace qv32::platform
