/*
 * paint() prepares a cleared canvas and sets the circular clip before it calls the callback;
 * stretched() and centred() supply only the drawing.
 */
#include "ui/foundation/CircleImage.h"

#include <QPainter>
#include <QPainterPath>

namespace circleimage {

QImage paint(int side, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw) {
  // The size is in pixels: side 40 at ratio 2 gives 80 by 80, while painting still uses 40 units.
  QImage out(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(devicePixelRatio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  draw(painter);
  return out;
}

QImage stretched(const QImage& image, int side) {
  return paint(side, 1.0, [&](QPainter& painter) { painter.drawImage(QRectF(0, 0, side, side), image); });
}

QImage centred(const QImage& image, int side) {
  const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return paint(side, 1.0, [&](QPainter& painter) {
    // The overhang is split evenly: 400 by 200 for side 100 scales to 200 by 100 and starts at x =
    // -50.
    painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
  });
}

}  // namespace circleimage
