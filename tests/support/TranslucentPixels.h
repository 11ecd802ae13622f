#pragma once
// What a widget hands to the window system, rendered into the kind of surface a Wayland
// compositor receives (one that keeps alpha), and how many of its pixels are not fully opaque
// there: a compositor that blends shows the desktop through each of them.
#include <QImage>
#include <QWidget>

namespace qv32::testing {

inline int translucentPixels(QWidget& widget) {
  QImage shown(widget.size(), QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::transparent);
  widget.render(&shown);
  int translucent = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (qAlpha(shown.pixel(x, y)) != 255) ++translucent;
  return translucent;
}

}  // namespace qv32::testing
