/*
 * A plain widget that paints either its image or its flat colour, and passes presses and moves to
 * whichever callbacks its owner has set.
 */
#include "mainwin/ColorsDialogBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv32 {

ColorsDialogBox::ColorsDialogBox(QWidget* parent, const QString& name) : QWidget(parent) {
  setObjectName(name);
  // Without tracking, move events would arrive only while a mouse button is held.
  setMouseTracking(true);
}

void ColorsDialogBox::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ColorsDialogBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (image.isNull())
    painter.fillRect(rect(), color_);
  else
    painter.drawImage(0, 0, image);
}

void ColorsDialogBox::mousePressEvent(QMouseEvent* event) {
  if (onPress) onPress(event->button(), event->position().toPoint());
}

void ColorsDialogBox::mouseMoveEvent(QMouseEvent* event) {
  if (onMove) onMove(event->position().toPoint());
}

}  // namespace qv32
