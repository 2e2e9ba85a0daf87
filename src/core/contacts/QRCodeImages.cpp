// The QR-code images of QRCodeManager.
#include <qrencode.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/contacts/QRCodeManager.h"

namespace {

// One pixel per module, black on white, with the quiet zone around it; null when the bytes do
// not fit a code.
QImage codeImage(const QByteArray& bytes, QRecLevel level) {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                        level),
      &QRcode_free);
  if (!code) return {};
  const int quiet = QRCodeManager::kQuietZoneModules;
  const int side = code->width + 2 * quiet;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      if (code->data[y * code->width + x] & 1) image.setPixel(quiet + x, quiet + y, qRgb(0, 0, 0));
    }
  }
  return image;
}

}  // namespace

QImage QRCodeManager::createQRCodeImageWithString(const QString& text, double size) {
  return creatNonInterpolatedUIImageFormCIImage(codeImage(text.toUtf8(), QR_ECLEVEL_L), size);
}

QImage QRCodeManager::createQRCodeImageWithURL(const QString& url, double size) {
  // No level chosen: the generator's default, M.
  return creatNonInterpolatedUIImageFormCIImage(codeImage(url.toLatin1(), QR_ECLEVEL_M), size);
}

QImage QRCodeManager::createQRCodeCIImageWithType(qint32 type, const QJsonValue& content) {
  const QString link = createQRCodeStringWithType(type, content);
  if (link.isNull()) return {};
  return codeImage(link.toLatin1(), QR_ECLEVEL_M);
}

QImage QRCodeManager::createQRCodeImageWithType(qint32 type, const QJsonValue& content, double size) {
  return creatNonInterpolatedUIImageFormCIImage(createQRCodeCIImageWithType(type, content), size);
}

QImage QRCodeManager::creatNonInterpolatedUIImageFormCIImage(const QImage& image, double size) {
  if (image.isNull()) return {};
  // Larger sides than an image can hold are not asked for; they are kept from overflowing.
  constexpr double kLargestSide = 32768;
  const int side = std::isfinite(size) ? static_cast<int>(std::ceil(std::clamp(size, 0.0, kLargestSide))) : 0;
  if (image.width() >= side) return image;
  QImage scaled(side, side, QImage::Format_RGB32);
  scaled.fill(Qt::white);
  QPainter painter(&scaled);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(0, 0, side, side), image);
  return scaled;
}
