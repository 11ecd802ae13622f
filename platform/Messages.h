#pragma once
// The modal message boxes through which the engines and windows report to the user. The GUI
// installs a sink that shows a box on its own thread (whatever thread reports); tests install a
// RecordingMessages so nothing ever blocks. Texts are UTF-8.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv32::platform {

enum class MessageKind { Error, Information, Warning, Confirmation };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows the text with one OK button and returns when it was confirmed.
  virtual void show(MessageKind kind, std::string_view text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool ask(std::string_view text) = 0;
};

// The sink in force; before any is installed, messages go to standard error and questions
// are answered No.
MessageSink& messages();
// Installs a sink (nullptr restores the default) and returns the previous one. The caller keeps
// ownership and must uninstall it before it dies.
MessageSink* setMessageSink(MessageSink* sink);

// Shorthand for an error box with an OK button.
void ShowErrorMessage(std::string_view text);

class RecordingMessages final : public MessageSink {
 public:
  struct Entry {
    MessageKind kind;
    std::string text;
  };
  void show(MessageKind kind, std::string_view text) override;
  bool ask(std::string_view text) override;

  void setAnswer(bool yes) { answer_ = yes; }
  [[nodiscard]] std::vector<Entry> entries() const;
  [[nodiscard]] std::string lastText() const;
  [[nodiscard]] std::size_t count() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  bool answer_ = false;
};

// Installs a RecordingMessages for the lifetime of the scope.
class ScopedMessageRecorder {
 public:
  ScopedMessageRecorder() : previous_(setMessageSink(&recorder_)) {}
  ~ScopedMessageRecorder() { setMessageSink(previous_); }
  ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
  ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;
  RecordingMessages& operator*() { return recorder_; }
  RecordingMessages* operator->() { return &recorder_; }

 private:
  RecordingMessages recorder_;
  MessageSink* previous_;
};

}  // namespace qv32::platform
