#include "ui/chat/IMBackgroundView.h"

#include <QPainter>
#include <utility>

IMBackgroundView::IMBackgroundView(QWidget* parent) : QWidget(parent) {
  // The table above it shows through where it is transparent; the wallpaper never takes input.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

IMBackgroundView::~IMBackgroundView() = default;

void IMBackgroundView::setImage(const QImage& image) {
  image_ = image;
  // Whether a new picture covers every pixel is known once it is scaled; until then the view
  // beneath paints as usual. The picture already scaled keeps its mark.
  setAttribute(Qt::WA_OpaquePaintEvent,
               !image.isNull() && image.cacheKey() == scaled_.from.cacheKey() && scaled_.opaque);
  update();
}

namespace {

// Whether every pixel of a premultiplied picture is fully opaque.
bool everyPixelOpaque(const QImage& image) {
  const int width = image.width();
  const int height = image.height();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QRgb all = 0xff000000u;
    for (int x = 0; x < width; ++x) all &= line[x];
    if (qAlpha(all) != 255) return false;
  }
  return true;
}

}  // namespace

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
  const auto fits = [&](const Scaled& entry) {
    return entry.pixmap.size() == pixels && entry.from.cacheKey() == image_.cacheKey();
  };
  if (!fits(scaled_)) {
    std::swap(scaled_, previous_);
    if (!fits(scaled_)) {
      ++scalings_;
      QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
      canvas.fill(Qt::transparent);
      QPainter scale(&canvas);
      scale.setRenderHint(QPainter::SmoothPixmapTransform);
      const QSizeF logical = QSizeF(image_.size()) / image_.devicePixelRatio();
      scale.scale(ratio, ratio);
      scale.drawImage(aspectFillRect(logical, QRectF(rect())), image_);
      scale.end();
      // A picture without see-through pixels is kept without alpha, so that each paint is a plain
      // copy, and the view is marked opaque, so that nothing beneath it is painted first.
      const bool opaque = !canvas.isNull() && everyPixelOpaque(canvas);
      if (opaque) canvas = std::move(canvas).convertToFormat(QImage::Format_RGB32);
      scaled_.pixmap = QPixmap::fromImage(std::move(canvas));
      scaled_.pixmap.setDevicePixelRatio(ratio);
      scaled_.from = image_;
      scaled_.opaque = opaque;
    }
    setAttribute(Qt::WA_OpaquePaintEvent, scaled_.opaque);
  }
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.drawPixmap(
      exposed, scaled_.pixmap,
      QRectF(exposed.x() * ratio, exposed.y() * ratio, exposed.width() * ratio, exposed.height() * ratio));
}
