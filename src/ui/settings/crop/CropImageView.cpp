/*
 * Paints the chosen picture and reports its drawn geometry, worked out from the widget's current
 * size on each call, so the rectangle painted and the one others measure from agree.
 */
#include <QPainter>

#include "ui/settings/crop/CropImageViewController.h"

CropImageView::CropImageView(QWidget* parent) : QWidget(parent) {}

void CropImageView::setImage(const QImage& image) {
  image_ = image;
  update();
}

QRectF CropImageView::scaledImageRect() const {
  if (image_.isNull()) return {};
  // A 4000 by 3000 picture in a 400 by 400 view is drawn at (0, 50) as 400 by 300, a ratio of 0.1.
  const QSizeF drawn = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return {(width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height()};
}

QPointF CropImageView::originalImageRatio() const {
  if (image_.isNull()) return {};
  const QRectF drawn = scaledImageRect();
  return {drawn.width() / image_.width(), drawn.height() / image_.height()};
}

void CropImageView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!image_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaledImageRect(), image_);
  }
}
