/*
 * Paints a colour with an image over it, the image scaled until it covers the widget. The setup
 * overloads all end in the one that takes both values, so each call replaces colour and image
 * together and schedules a repaint.
 */
#include "ui/foundation/AspectFillView.h"

#include <QPainter>

AspectFillView::AspectFillView(QWidget* parent) : QWidget(parent) {}

AspectFillView::~AspectFillView() = default;

void AspectFillView::setupWithColor(const QColor& color, const QImage& image) {
  // Stored as transparent, so paintEvent's alpha test skips the fill.
  backgroundColor_ = color.isValid() ? color : QColor(Qt::transparent);
  contents_ = image;
  update();
}

void AspectFillView::setupWithColor(const QColor& color) {
  setupWithColor(color, QImage());
}

void AspectFillView::setupWithImage(const QImage& image) {
  setupWithColor(QColor(), image);
}

QImage AspectFillView::getCurrentImage() const {
  return contents_;
}

void AspectFillView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0) painter.fillRect(rect(), backgroundColor_);
  if (contents_.isNull() || width() <= 0 || height() <= 0) return;

  // Scale to cover the bounds, keep the aspect ratio, centre, and crop what overflows.
  const QSizeF imageSize = contents_.deviceIndependentSize();
  if (imageSize.isEmpty()) return;
  // The larger ratio covers both sides: a 100 by 50 image in a 200 by 200 view gives max(2, 4) =
  // 4, is drawn 400 by 200 and starts at x = -100.
  const double scale = std::max(width() / imageSize.width(), height() / imageSize.height());
  const QSizeF drawn = imageSize * scale;
  const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
  painter.setClipRect(rect());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, contents_);
}
