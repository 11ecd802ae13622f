#pragma once
// A paint box on screen: a widget over a backing image. The engines draw into the image through
// the PaintBox interface; the widget only copies the image to the screen, so a repaint from
// scratch shows exactly what was drawn last.
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/PaintBox.h"

namespace qv32::platform {

class PaintBoxWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PaintBoxWidget(QWidget* parent = nullptr, std::uint32_t background = 0x00C0C0C0);
  ~PaintBoxWidget() override;
  PaintBoxWidget(const PaintBoxWidget&) = delete;
  PaintBoxWidget& operator=(const PaintBoxWidget&) = delete;

  // The interface handed to a fractal or renderer; it lives as long as the widget.
  [[nodiscard]] PaintBox& paintBox();
  // What the box shows, one pixel per widget pixel.
  [[nodiscard]] const QImage& surface() const { return surface_; }

  // Resizes widget and image at once; a hidden widget gets its resize event only when shown,
  // and a fractal may draw before that.
  void setBoxSize(int width, int height);

  void setBackgroundColor(std::uint32_t rgb) { background_ = rgb & 0x00FFFFFFu; }
  [[nodiscard]] std::uint32_t backgroundColor() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void syncSurface(QSize size);

  class Surface;
  friend class Surface;

  std::uint32_t background_;
  QImage surface_;
  ColorTable realizedPalette_{};
  bool paletteRealized_ = false;
  std::unique_ptr<Surface> adapter_;
};

}  // namespace qv32::platform
