#pragma once
// The application object. No exception may cross Qt's event dispatch: one that escapes an event
// handler is caught here, shown with the message every user of this program knows, and ends
// the program with a non-zero status. Every top-level window it shows answers the window
// system's maximise within the platform's rules.
#include <QApplication>

namespace qv32 {

class QV32Application final : public QApplication {
  Q_OBJECT

 public:
  QV32Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // An exception has been caught since the start.
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace qv32
