#pragma once
// A click on a box (a paint box or a button drawn as one): a mouse button pressed on the box and
// released over it. A release alone is no click, so the release that ends a loop started by a
// click (the loop takes the press) never starts it again.
#include <QObject>
#include <functional>

class QWidget;

namespace qv32::platform {

class BoxClickFilter final : public QObject {
 public:
  using Handler = std::function<void(Qt::MouseButton)>;

  // Filters the box's mouse buttons in `buttons` and calls `onClick` with the button of each
  // click. The filter belongs to the box.
  BoxClickFilter(QWidget* box, Qt::MouseButtons buttons, Handler onClick);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Qt::MouseButtons buttons_;
  Qt::MouseButton pressed_ = Qt::NoButton;
  Handler onClick_;
};

}  // namespace qv32::platform
