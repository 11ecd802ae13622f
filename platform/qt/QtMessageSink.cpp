#include "platform/qt/QtMessageSink.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace qv32::platform {

QtMessageSink::QtMessageSink(Presenter presenter)
    : presenter_(presenter ? std::move(presenter) : Presenter(&QtMessageSink::showMessageBox)) {}

void QtMessageSink::show(MessageKind kind, std::string_view text) { presentOnGuiThread(kind, text); }

bool QtMessageSink::ask(std::string_view text) { return presentOnGuiThread(MessageKind::Confirmation, text); }

bool QtMessageSink::presentOnGuiThread(MessageKind kind, std::string_view text) {
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (QThread::currentThread() == thread()) return presenter_(kind, qtext);
  bool answer = false;
  QMetaObject::invokeMethod(
      this, [this, kind, &qtext] { return presenter_(kind, qtext); }, Qt::BlockingQueuedConnection, &answer);
  return answer;
}

bool QtMessageSink::showMessageBox(MessageKind kind, const QString& text) {
  const QString title = QCoreApplication::applicationName();
  switch (kind) {
    case MessageKind::Error:
      QMessageBox::critical(nullptr, title, text);
      return false;
    case MessageKind::Information:
      QMessageBox::information(nullptr, title, text);
      return false;
    case MessageKind::Warning:
      QMessageBox::warning(nullptr, title, text);
      return false;
    case MessageKind::Confirmation:
      return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  return false;
}

}  // namespace qv32::platform
