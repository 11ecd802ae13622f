/*
 * Shows messages and questions through Qt on the thread the sink lives on. show and ask both pass
 * through presentOnGuiThread, which turns the UTF-8 text into a QString and runs the presenter
 * either directly or, from another thread, queued onto the sink's thread while the caller blocks
 * for its answer. The default presenter maps each kind to one modal box; only a confirmation
 * answered Yes yields true.
 */
#include "platform/qt/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "platform/qt/WindowSystem.h"

namespace qv32::platform {

namespace {

QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
  // The box's parent is the window it belongs to: a compositor shows it over that window and
  // keeps it above.
  const QPointer<QMessageBox> box =
      new QMessageBox(icon, QCoreApplication::applicationName(), text, buttons, windowInUse());
  box->exec();
  // The owner may have gone, and the box with it, while the box was shown.
  if (box.isNull()) return QMessageBox::NoButton;
  const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
  // The answer is read before the box is freed. The box is freed here because a parent, if it has
  // one, would keep it alive until the parent itself goes.
  delete box.data();
  return answer;
}

}  // namespace

QtMessageSink::QtMessageSink(Presenter presenter)
    : presenter_(presenter ? std::move(presenter) : Presenter(&QtMessageSink::showMessageBox)) {}

void QtMessageSink::show(MessageKind kind, std::string_view text) { presentOnGuiThread(kind, text); }

bool QtMessageSink::ask(std::string_view text) { return presentOnGuiThread(MessageKind::Confirmation, text); }

bool QtMessageSink::presentOnGuiThread(MessageKind kind, std::string_view text) {
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // A blocking queued call to the object's own thread would wait on itself, so that thread calls
  // the presenter directly.
  if (QThread::currentThread() == thread()) return presenter_(kind, qtext);
  bool answer = false;
  // The caller waits until the lambda has run, so capturing qtext by reference stays valid.
  QMetaObject::invokeMethod(
      this, [this, kind, &qtext] { return presenter_(kind, qtext); }, Qt::BlockingQueuedConnection, &answer);
  return answer;
}

bool QtMessageSink::showMessageBox(MessageKind kind, const QString& text) {
  switch (kind) {
    case MessageKind::Error:
      runBox(QMessageBox::Critical, text, QMessageBox::Ok);
      return false;
    case MessageKind::Information:
      runBox(QMessageBox::Information, text, QMessageBox::Ok);
      return false;
    case MessageKind::Warning:
      runBox(QMessageBox::Warning, text, QMessageBox::Ok);
      return false;
    case MessageKind::Confirmation:
      return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  return false;
}

}  // namespace qv32::platform
