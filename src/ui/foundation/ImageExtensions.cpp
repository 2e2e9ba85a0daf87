/*
 * Recolours images, encodes them to PNG and decodes picture files or bytes. Saving goes through
 * the encoder first, so the file is opened only once complete PNG bytes exist. The deferred decode
 * runs on the global queue and reports on the main queue; the other functions finish on the
 * calling thread. Nothing is kept between calls.
 */
#include "ui/foundation/ImageExtensions.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace foundation {

QImage tinted(const QImage& image, const QColor& color) {
  if (image.isNull()) {
    return image;
  }
  QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&copy);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  // The painter works in device-independent units: a 200-pixel-wide image at ratio 2 is filled as
  // 100 units.
  painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
  painter.end();
  return copy;
}

QByteArray pngRepresentation(const QImage& image) {
  if (image.isNull()) {
    return QByteArray();
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || png.isEmpty()) {
    return QByteArray();
  }
  return png;
}

bool writePNG(const QImage& image, const QString& filePath, bool atomically) {
  const QByteArray png = pngRepresentation(image);
  if (png.isEmpty()) {
    return false;
  }
  QString error;
  if (atomically) {
    QSaveFile file(filePath);
    // Until commit() the bytes sit in a temporary file, so a failed or short write leaves the old
    // file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit()) {
      return true;
    }
    error = file.errorString();
  } else {
    QFile file(filePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size()) {
      file.close();
      // Closing flushes buffered bytes and can itself fail, so the error is checked after it.
      if (file.error() == QFileDevice::NoError) {
        return true;
      }
    }
    error = file.errorString();
  }
  DLogError("%s: writing PNG to %@ failed: %@", __func__, filePath, error);
  return false;
}

QImage readPictureFile(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

void decodeToFillLater(const QByteArray& bytes, const QSize& target, std::function<void(const QImage&)> done) {
  platform::DispatchQueue::global()->async([bytes, target, done = std::move(done)] {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // A 4000x2000 picture for a 200x200 target decodes to 400x200, uncropped. Without a size from
    // the header it decodes at full size.
    if (full.isValid() && !full.isEmpty()) reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    platform::DispatchQueue::main()->async([image, done] { done(image); });
  });
}

}  // namespace foundation
