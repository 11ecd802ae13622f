#include "platform/qt/BoxClickFilter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace qv32::platform {

BoxClickFilter::BoxClickFilter(QWidget* box, Qt::MouseButtons buttons, Handler onClick)
    : QObject(box), buttons_(buttons), onClick_(std::move(onClick)) {
  box->installEventFilter(this);
}

bool BoxClickFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The second press of a double click arrives as its own event type.
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (!press && type != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if ((mouse->button() & buttons_) == 0) return false;
  if (press) {
    // A click is one button alone: another one held with it cancels the click.
    pressed_ = mouse->buttons() == mouse->button() ? mouse->button() : Qt::NoButton;
    return true;
  }
  const bool clicked = mouse->button() == pressed_ &&
                       static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
  if (mouse->button() == pressed_ || mouse->buttons() == Qt::NoButton) pressed_ = Qt::NoButton;
  if (clicked) onClick_(mouse->button());
  return true;
}

}  // namespace qv32::platform
