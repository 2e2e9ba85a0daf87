#include "ui/chat/IMBackgroundView.h"

#include <QPainter>

IMBackgroundView::IMBackgroundView(QWidget* parent) : QWidget(parent) {
  // The table above it shows through where it is transparent; the wallpaper never takes input.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

IMBackgroundView::~IMBackgroundView() = default;

void IMBackgroundView::setImage(const QImage& image) {
  image_ = image;
  update();
}

QRectF IMBackgroundView::aspectFillRect(const QSizeF& imageSize, const QRectF& bounds) {
  if (imageSize.isEmpty()) return {};
  const double scale = std::max(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
  const QSizeF size = imageSize * scale;
  return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
                size.height());
}

void IMBackgroundView::paintEvent(QPaintEvent* event) {
  if (image_.isNull()) return;
  // The rows scroll over the wallpaper, so it repaints often: it is scaled once per size and
  // picture, and each paint only copies the exposed part.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (scaled_.size() != pixels || scaledFrom_.cacheKey() != image_.cacheKey()) {
    scaled_ = QPixmap(pixels);
    scaled_.fill(Qt::transparent);
    QPainter scale(&scaled_);
    scale.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF logical = QSizeF(image_.size()) / image_.devicePixelRatio();
    scale.scale(ratio, ratio);
    scale.drawImage(aspectFillRect(logical, QRectF(rect())), image_);
    scale.end();
    scaled_.setDevicePixelRatio(ratio);
    scaledFrom_ = image_;
  }
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.drawPixmap(
      exposed, scaled_,
      QRectF(exposed.x() * ratio, exposed.y() * ratio, exposed.width() * ratio, exposed.height() * ratio));
}
