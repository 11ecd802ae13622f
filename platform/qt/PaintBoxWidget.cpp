#include "platform/qt/PaintBoxWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QString>
#include <algorithm>
#include <new>

#include "platform/qt/BitmapImage.h"

namespace qv32::platform {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;

QColor toQColor(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(kOpaque | (rgb & 0x00FFFFFFu))); }

// Qt copies a 32-bit picture's top byte as it lies, and ours carry 0 there, not the 0xFF Qt
// takes for granted: a compositor would show the desktop through them. The bitmap keeps its
// bytes (the files are written from it), so the surface is mended, once over what was drawn.
void makeOpaque(QImage& surface, const QRect& drawn) {
  const QRect area = drawn.intersected(surface.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* const line = reinterpret_cast<QRgb*>(surface.scanLine(y)) + area.left();
    std::for_each(line, line + area.width(), [](QRgb& pixel) { pixel |= kOpaque; });
  }
}

}  // namespace

class PaintBoxWidget::Surface final : public PaintBox {
 public:
  explicit Surface(PaintBoxWidget& owner) : owner_(owner) {}

  [[nodiscard]] std::int32_t width() const override { return owner_.surface_.width(); }
  [[nodiscard]] std::int32_t height() const override { return owner_.surface_.height(); }
  [[nodiscard]] std::uint32_t backgroundColor() const override { return owner_.background_; }

  void fillRect(const Rect& area, std::uint32_t color) override {
    if (owner_.surface_.isNull()) return;
    QPainter painter(&owner_.surface_);
    painter.fillRect(QRect(area.x, area.y, area.width, area.height), toQColor(color));
  }

  void drawText(std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t color,
                TextBackground background = TextBackground::Opaque) override {
    if (owner_.surface_.isNull()) return;
    QPainter painter(&owner_.surface_);
    painter.setFont(owner_.font());
    painter.setPen(toQColor(color));
    painter.setBackgroundMode(background == TextBackground::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter.setBackground(toQColor(owner_.background_));
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QRect room(x, y, owner_.surface_.width() - x, owner_.surface_.height() - y);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, qtext);
  }

  void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override {
    const QImage image = wrap(bitmap);
    if (image.isNull() || owner_.surface_.isNull()) return;
    QPainter painter(&owner_.surface_);
    painter.drawImage(QPoint(x, y), image);
    painter.end();
    opaqueIfNeeded(image, QRect(QPoint(x, y), image.size()));
  }

  void stretchBitmap(const Rect& target, const Bitmap& bitmap) override {
    const QImage image = wrap(bitmap);
    if (image.isNull() || owner_.surface_.isNull() || target.width <= 0 || target.height <= 0) return;
    const QRect area(target.x, target.y, target.width, target.height);
    QPainter painter(&owner_.surface_);
    // Nearest pixel, like a plain stretch blit: colour indexes must not be blended.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, image);
    painter.end();
    opaqueIfNeeded(image, area);
  }

  void realizePalette(const ColorTable& colors) override {
    owner_.realizedPalette_ = colors;
    owner_.paletteRealized_ = true;
  }

  // The caller keeps the event loop blocked while it calculates, so only a synchronous repaint
  // puts the progress on the screen.
  void flush() override { owner_.repaint(); }

 private:
  QImage wrap(const Bitmap& bitmap) const {
    return wrapBitmap(bitmap, owner_.paletteRealized_ ? &owner_.realizedPalette_ : nullptr);
  }

  // The other depths are converted on drawing and come out opaque.
  void opaqueIfNeeded(const QImage& drawn, const QRect& area) {
    if (drawn.format() == QImage::Format_RGB32) makeOpaque(owner_.surface_, area);
  }

  PaintBoxWidget& owner_;
};

PaintBoxWidget::PaintBoxWidget(QWidget* parent, std::uint32_t background)
    : QWidget(parent), background_(background & 0x00FFFFFFu), adapter_(std::make_unique<Surface>(*this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

PaintBoxWidget::~PaintBoxWidget() = default;

PaintBox& PaintBoxWidget::paintBox() { return *adapter_; }

void PaintBoxWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), toQColor(background_));
  if (!surface_.isNull()) painter.drawImage(event->rect().topLeft(), surface_, event->rect());
}

void PaintBoxWidget::setBoxSize(int width, int height) {
  syncSurface(QSize(width, height));
  resize(width, height);
}

void PaintBoxWidget::resizeEvent(QResizeEvent* event) {
  syncSurface(event->size());
  QWidget::resizeEvent(event);
}

void PaintBoxWidget::syncSurface(QSize size) {
  size = size.expandedTo(QSize(0, 0));
  if (size == surface_.size()) return;
  if (size.isEmpty()) {
    surface_ = QImage();
    return;
  }
  // Keep what was drawn where it still fits; the new part shows the background.
  QImage resized(size, QImage::Format_RGB32);
  if (resized.isNull()) throw std::bad_alloc();
  resized.fill(toQColor(background_));
  if (!surface_.isNull()) {
    QPainter painter(&resized);
    painter.drawImage(QPoint(0, 0), surface_);
  }
  surface_ = std::move(resized);
}

}  // namespace qv32::platform
