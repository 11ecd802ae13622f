#pragma once
// A fixed-size picture or a plain colour with mouse callbacks: the pickers, the result strip,
// the anchor boxes and the colour under the cursor in the palette designer.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

namespace qv32 {

class ColorsDialogBox : public QWidget {
 public:
  ColorsDialogBox(QWidget* parent, const QString& name);

  // A picture of the box's size; an empty image paints the plain colour instead.
  QImage image;
  void setColor(const QColor& color);
  [[nodiscard]] const QColor& color() const { return color_; }

  std::function<void(Qt::MouseButton button, QPoint position)> onPress;
  std::function<void(QPoint position)> onMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QColor color_{0xC0, 0xC0, 0xC0};
};

}  // namespace qv32
