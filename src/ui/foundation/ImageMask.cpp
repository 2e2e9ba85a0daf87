/*
 * Recolours, rotates, mirrors and flattens images, and derives a translucent average colour.
 * Rotation and mirroring draw in points onto a transparent canvas that keeps the source's pixel
 * ratio. Flattening instead produces one pixel per point, and toCGImageRef sends that bitmap
 * through PNG in memory and back. Sources are not modified, though a rotation by a whole number of
 * turns returns the image it was given.
 */
#include "ui/foundation/ImageMask.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/foundation/ImageFilters.h"

namespace foundation {

namespace {

// A transparent canvas of the point size at the image's pixel ratio.
QImage canvasFor(const QImage& image, const QSizeF& pointSize) {
  const qreal dpr = image.devicePixelRatio();
  // At ratio 2 a width of 10.4 points becomes 21 pixels. The minimum of 1 keeps a tiny size from
  // rounding to a null image that cannot be painted on.
  QImage canvas(qMax(1, qRound(pointSize.width() * dpr)), qMax(1, qRound(pointSize.height() * dpr)),
                QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(dpr);
  canvas.fill(Qt::transparent);
  return canvas;
}

}  // namespace

QImage maskColor(const QImage& image, const QColor& color) {
  if (image.isNull()) {
    return QImage();
  }
  if (!color.isValid()) {
    return image.copy();
  }
  QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&copy);
  // Source-in replaces the pixel colour outright and keeps only its alpha as a factor: opaque red
  // over a pixel of alpha 128 gives red at alpha 128, whatever colour was there.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
  painter.end();
  return copy;
}

QImage imageRotated(const QImage& image, float angle) {
  // fmod keeps the sign, so 450 becomes 90 and -450 becomes -90; this is why the tests below list
  // negative angles too.
  const float r = std::fmod(angle, 360.0f);
  if (r == 0.0f || image.isNull()) {
    return image;
  }
  const QSizeF size = image.deviceIndependentSize();
  const qreal w = size.width();
  const qreal h = size.height();
  QSizeF canvasSize;
  if (r == 90.0f || r == 270.0f || r == -90.0f || r == -270.0f) {
    // A quarter turn swaps the sides: 100 by 60 points becomes 60 by 100.
    canvasSize = QSizeF(h, w);
  } else if (r == 180.0f || r == -180.0f) {
    canvasSize = QSizeF(w, h);
  } else {
    const qreal side = std::max(w, h) + 20;
    canvasSize = QSizeF(side, side);
  }
  QImage canvas = canvasFor(image, canvasSize);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Moving the origin to the canvas centre before rotating, then drawing from (-w/2, -h/2), turns
  // the image about its own centre.
  painter.translate(canvasSize.width() / 2, canvasSize.height() / 2);
  // The y axis points down here, so a counter-clockwise turn is a negative Qt angle.
  painter.rotate(-r);
  painter.drawImage(QRectF(-w / 2, -h / 2, w, h), image);
  painter.end();
  return canvas;
}

QImage flipHorizontally(const QImage& image) {
  if (image.isNull()) {
    return QImage();
  }
  const QSizeF size = image.deviceIndependentSize();
  QImage canvas = canvasFor(image, size);
  QPainter painter(&canvas);
  // With the shift set before the mirroring scale, x lands at width - x; the scale alone would put
  // everything left of the canvas.
  painter.translate(size.width(), 0);
  painter.scale(-1, 1);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(QRectF(QPointF(0, 0), size), image);
  painter.end();
  return canvas;
}

QImage bitmapImageRepresentation(const QImage& image) {
  if (image.isNull()) {
    return QImage();
  }
  const QSizeF size = image.deviceIndependentSize();
  // The cast drops fractions: 101 pixels at ratio 2 are 50.5 points and give 50 pixels. Less than
  // one point on either side gives a null image.
  const int width = static_cast<int>(size.width());
  const int height = static_cast<int>(size.height());
  if (width < 1 || height < 1) {
    return QImage();
  }
  QImage bitmap(width, height, QImage::Format_RGBA8888_Premultiplied);
  bitmap.fill(Qt::transparent);
  QPainter painter(&bitmap);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QRectF(QPointF(0, 0), size), image);
  painter.end();
  return bitmap;
}

QImage toCGImageRef(const QImage& image) {
  const QImage bitmap = bitmapImageRepresentation(image);
  if (bitmap.isNull()) {
    return QImage();
  }
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "png");
  writer.setCompression(0);  // lossless either way; favour speed
  if (!writer.write(bitmap) || png.isEmpty()) {
    return QImage();
  }
  // A second buffer over the same bytes starts reading at position 0, whereas the writing one
  // stands at the end.
  QBuffer in(&png);
  in.open(QIODevice::ReadOnly);
  QImageReader reader(&in, "png");
  return reader.read();  // the first (only) image; null when unreadable
}

QColor averageColor(const QImage& image) {
  if (image.isNull()) {
    return QColor();
  }
  const QColor mean = areaAverage(image, image.rect());
  if (!mean.isValid()) {
    return QColor();
  }
  // The mean alpha is discarded for a fixed 0.6, but the channels are premultiplied means, so
  // transparent parts darken the result: half opaque red, half transparent gives red 128.
  QColor color(mean.red(), mean.green(), mean.blue());
  color.setAlphaF(0.6f);
  return color;
}

}  // namespace foundation
