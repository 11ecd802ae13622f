#pragma once
// Message boxes through Qt. A box is always shown on the GUI thread: a report from any other
// thread waits there until the user has confirmed it.
#include <QObject>
#include <QString>
#include <functional>

#include "platform/Messages.h"

namespace qv32::platform {

class QtMessageSink final : public QObject, public MessageSink {
  Q_OBJECT

 public:
  // Shows one box and returns whether the user answered Yes (questions only). The default shows
  // a modal QMessageBox; tests hand in their own so that nothing blocks.
  using Presenter = std::function<bool(MessageKind kind, const QString& text)>;

  // Must be created on the GUI thread.
  explicit QtMessageSink(Presenter presenter = {});

  void show(MessageKind kind, std::string_view text) override;
  bool ask(std::string_view text) override;

  static bool showMessageBox(MessageKind kind, const QString& text);

 private:
  bool presentOnGuiThread(MessageKind kind, std::string_view text);

  Presenter presenter_;
};

// Installs a QtMessageSink as the process's message sink for the lifetime of the scope.
class ScopedQtMessages {
 public:
  explicit ScopedQtMessages(QtMessageSink::Presenter presenter = {})
      : sink_(std::move(presenter)), previous_(setMessageSink(&sink_)) {}
  ~ScopedQtMessages() { setMessageSink(previous_); }
  ScopedQtMessages(const ScopedQtMessages&) = delete;
  ScopedQtMessages& operator=(const ScopedQtMessages&) = delete;

 private:
  QtMessageSink sink_;
  MessageSink* previous_;
};

}  // namespace qv32::platform
