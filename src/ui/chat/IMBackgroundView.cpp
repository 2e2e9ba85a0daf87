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

void IMBackgroundView::paintEvent(QPaintEvent* /*event*/) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF logical = QSizeF(image_.size()) / image_.devicePixelRatio();
  painter.drawImage(aspectFillRect(logical, QRectF(rect())), image_);
}
